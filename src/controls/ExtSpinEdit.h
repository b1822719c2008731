// The spin edit: a one-line field for a whole number with a narrow pair of
// arrow buttons inside its right edge.
//
// The number lives only as the field's text. Reading Value() converts the
// text (a text that does not convert reads as MinValue()); SetValue() clamps
// the number and writes its text. The field can show and read the number in
// hexadecimal (Hex, HexWidth), wrap from one limit to the other when stepped
// past it (Loop) and show small or large arrow pictures (SmallArrows). Equal
// limits mean no limits at all.
//
// Three classes: TExtSpinEdit, the field; TMySpinButton, the pair of arrows
// that always belongs to a field; TMyTimerSpeedButton, one arrow, which
// repeats its click while it is held down (first after 400 ms, then every
// 100 ms, only while the pointer stays on it).
//
// No failure leaves the controls into Qt: a step that fails, or a handler of
// Changed() or Click() that fails, ends the arrows' repeat and goes to the
// program's error handler (Guarded.h), where Qt called in.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QPointer>

#include <cstdint>

class QTimer;

// One arrow: a flat push button that shows one picture, shows itself pressed
// while the left button is held over it and clicks when that button is
// released over it. With the repeat flag set, a press starts a timer that
// clicks again while the arrow is held: first after 400 ms, then every
// 100 ms, each time only if the arrow is shown pressed.
class TMyTimerSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int InitRepeatPause = 400; // ms before the first repeat
    static constexpr int RepeatPause = 100;     // ms between repeats

    explicit TMyTimerSpeedButton(QWidget *parent = nullptr);

    // Repeat while held (set for the arrows of a TMySpinButton).
    bool AllowTimer() const { return FAllowTimer; }
    void SetAllowTimer(bool Value) { FAllowTimer = Value; }
    // Draw a focus rectangle over the arrow.
    bool FocusRect() const { return FFocusRect; }
    void SetFocusRect(bool Value);

    // The picture, black on transparent, drawn centred.
    QImage Glyph() const { return FGlyph; }
    void SetGlyph(const QImage &Glyph);

    // The repeat timer; null until the first press, then it lives as long as
    // the arrow.
    QTimer *RepeatTimer() const { return FRepeatTimer; }
    void StopRepeat();

    // Clicks the arrow: emits Click(). If a handler fails, the repeat stops
    // and the failure goes to the error handler.
    void FireClick();

public slots:
    // One tick of the repeat timer: the interval becomes 100 ms, then the
    // arrow clicks if it is shown pressed (FireClick()).
    void TimerExpired();

signals:
    // The arrow's click: on release over it, and on each repeat tick.
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage FGlyph;
    QTimer *FRepeatTimer = nullptr;
    bool FAllowTimer = false;
    bool FFocusRect = false;
};

// The pair of arrows: the up arrow above the down arrow, overlapping by one
// pixel, at least 15 pixels wide.
class TMySpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TMySpinButton(QWidget *parent = nullptr);

    TMyTimerSpeedButton *UpButton() const { return FUpButton; }
    TMyTimerSpeedButton *DownButton() const { return FDownButton; }

    // The arrow pictures. Setting a null image loads the built-in picture,
    // small or large by the SmallArrows of the owning TExtSpinEdit.
    QImage UpGlyph() const;
    void SetUpGlyph(const QImage &Glyph);
    QImage DownGlyph() const;
    void SetDownGlyph(const QImage &Glyph);

    // The control that takes the keyboard focus when an arrow is pressed
    // (cleared when it is destroyed).
    QWidget *FocusControl() const { return FFocusControl; }
    void SetFocusControl(QWidget *Control) { FFocusControl = Control; }

    // Whether the pair itself takes the focus (off by default). While it
    // holds the focus, Space clicks the focused arrow and the Up and Down
    // keys select that arrow and click it.
    bool TabStop() const;
    void SetTabStop(bool Value);
    TMyTimerSpeedButton *FocusedButton() const { return FFocusedButton; }

    // Ends the repeat of both arrows.
    void StopRepeat();

signals:
    void UpClick();
    void DownClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AdjustSize();
    void SetFocusBtn(TMyTimerSpeedButton *Btn);
    QImage BuiltInGlyph(bool Up) const;

    TMyTimerSpeedButton *FUpButton;
    TMyTimerSpeedButton *FDownButton;
    TMyTimerSpeedButton *FFocusedButton;
    QPointer<QWidget> FFocusControl;
};

class TExtSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TExtSpinEdit(QWidget *parent = nullptr);
    ~TExtSpinEdit() override;

    // The text as a number; MinValue() when it does not convert.
    int Value() const;
    // Clamps Value, then writes its text. Changed() fires only when the text
    // actually changes.
    void SetValue(int Value);

    // Plain fields: changing one neither clamps nor rewrites the text.
    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value) { FMinValue = Value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value) { FMaxValue = Value; }
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = Value; }
    // Typing, pasting and cutting allowed.
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool Value);
    // Wrap-around of the arrows.
    bool Loop() const { return FLoop; }
    void SetLoop(bool Value) { FLoop = Value; }

    // Hexadecimal text with at least HexWidth digits. Writing either reads
    // Value under the old setting and writes it again under the new one.
    bool Hex() const { return FHex; }
    void SetHex(bool Value);
    std::uint16_t HexWidth() const { return FHexWidth; }
    void SetHexWidth(std::uint16_t Value);

    // Small (7 x 5) or large (9 x 6) arrow pictures.
    bool SmallArrows() const { return FSmallArrows; }
    void SetSmallArrows(bool Value);

    // Select the whole text when the focus arrives other than by a click on
    // the field.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }

    // The field and its arrows take input.
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool Value) { setEnabled(Value); }

    TMySpinButton *Button() const { return FButton; }

    // Whether a typed character may enter the text.
    virtual bool IsValidChar(QChar Key) const;

    // The number that SetValue() would write for Value: unchanged when the
    // limits are equal (saturated to 32 bits), else below MinValue gives
    // MinValue, else above MaxValue gives MaxValue.
    int CheckValue(std::int64_t Value) const;

    // Minimum height of the field for a font cell height H, a screen font
    // cell height S and a border height B.
    static int MinHeightFor(int H, int S, int B);
    // Minimum height for the current font.
    int MinHeight() const;

    // The beep of a refused key or step; QApplication::beep() unless a test
    // replaces it. Returns the previous procedure.
    using TBeepProc = void (*)();
    static TBeepProc SetBeepProc(TBeepProc Proc);

public slots:
    // One step up or down; the arrows and the Up and Down keys call them
    // (through Step()). On a read-only field they beep and change nothing.
    virtual void UpClick();
    virtual void DownClick();

signals:
    // The text changed: by typing, by an arrow or by SetValue().
    void Changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs UpClick or DownClick where Qt called in: a failure ends the
    // arrows' repeat and goes to the error handler.
    void Step(void (TExtSpinEdit::*Click)());
    void SetValue64(std::int64_t Value);
    bool TextLocked() const;
    void SetEditRect();
    void LayoutButton();
    static void Beep();

    int FMinValue = 0;
    int FMaxValue = 0;
    int FIncrement = 1;
    TMySpinButton *FButton = nullptr;
    bool FEditorEnabled = true;
    bool FLoop = false;
    bool FHex = false;
    std::uint16_t FHexWidth = 2;
    bool FSmallArrows = true;
    bool FAutoSelect = true;
    // The focus came with a mouse press that may be on an arrow.
    bool FMouseFocusPending = false;
};
