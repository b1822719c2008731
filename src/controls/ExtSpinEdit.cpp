#include "ExtSpinEdit.h"

#include "Guarded.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>
#include <climits>

// The arrow pictures live in the library's resources; a static library must
// register them itself. Q_INIT_RESOURCE must be used outside any namespace.
static void InitSpinEditResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(ExtSpinEdit);
        return true;
    }();
    (void)done;
}

namespace {

void DefaultBeep()
{
    QApplication::beep();
}

TExtSpinEdit::TBeepProc gBeepProc = DefaultBeep;

// The text as a signed 32-bit decimal number: leading blanks, one sign, at
// least one digit and nothing after the digits.
bool ParseDecimal(const QString &Text, int &Result)
{
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n && Text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (Text[i] == u'+' || Text[i] == u'-')) {
        negative = Text[i] == u'-';
        ++i;
    }
    if (i >= n)
        return false;
    std::int64_t v = 0;
    for (; i < n; ++i) {
        const char16_t c = Text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        if (v > std::int64_t(INT_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return false;
    Result = int(v);
    return true;
}

// The text as hexadecimal digits of either case, nothing else, whose value
// fits in 32 bits (any number of leading zeros); eight digits with the top
// bit set give a negative number.
bool ParseHex(const QString &Text, int &Result)
{
    if (Text.isEmpty())
        return false;
    std::uint64_t v = 0;
    for (const QChar ch : Text) {
        const char16_t c = ch.unicode();
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            return false;
        v = v * 16 + digit;
        if (v > 0xFFFFFFFFu)
            return false;
    }
    Result = int(std::uint32_t(v));
    return true;
}

// Key presses that change the text other than by typing a character.
bool ChangesText(const QKeyEvent *Event)
{
    static const QKeySequence::StandardKey editing[] = {
        QKeySequence::Paste,           QKeySequence::Cut,
        QKeySequence::Undo,            QKeySequence::Redo,
        QKeySequence::Delete,          QKeySequence::Backspace,
        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteCompleteLine,
    };
    for (const auto key : editing)
        if (Event->matches(key))
            return true;
    const int key = Event->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
        return true;
    // The line edit's own Unix shortcuts that delete text.
    if ((Event->modifiers() & Qt::ControlModifier) && (key == Qt::Key_U || key == Qt::Key_K))
        return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// TMyTimerSpeedButton

TMyTimerSpeedButton::TMyTimerSpeedButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &TMyTimerSpeedButton::FireClick);
}

void TMyTimerSpeedButton::StopRepeat()
{
    if (FRepeatTimer)
        FRepeatTimer->stop();
}

void TMyTimerSpeedButton::FireClick()
{
    Guarded([this] { emit Click(); }, [this] { StopRepeat(); });
}

void TMyTimerSpeedButton::SetFocusRect(bool Value)
{
    if (FFocusRect != Value) {
        FFocusRect = Value;
        update();
    }
}

void TMyTimerSpeedButton::SetGlyph(const QImage &Glyph)
{
    FGlyph = Glyph;
    update();
}

void TMyTimerSpeedButton::TimerExpired()
{
    FRepeatTimer->setInterval(RepeatPause);
    // The arrow holds the mouse only while it is on screen, enabled and the
    // left button is still down. Once it has lost the mouse (its field was
    // hidden or disabled, or the release went elsewhere) no release will
    // come to stop the repeat: stop it here.
    if (!isVisible() || !isEnabled() || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        FRepeatTimer->stop();
        setDown(false);
        return;
    }
    if (isDown())
        FireClick();
}

void TMyTimerSpeedButton::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    // Any button is taken here, so that a press never reaches the field.
    event->accept();
    if (FAllowTimer) {
        if (!FRepeatTimer) {
            FRepeatTimer = new QTimer(this);
            connect(FRepeatTimer, &QTimer::timeout, this, &TMyTimerSpeedButton::TimerExpired);
        }
        FRepeatTimer->setInterval(InitRepeatPause);
        FRepeatTimer->start();
    }
}

void TMyTimerSpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The button's own handling clicks once more over the arrow; the timer
    // stops afterwards.
    QAbstractButton::mouseReleaseEvent(event);
    StopRepeat();
    event->accept();
}

void TMyTimerSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool down = isDown();
    qDrawWinButton(&painter, rect(), palette(), down, &palette().brush(QPalette::Button));
    if (!FGlyph.isNull()) {
        QImage glyph = FGlyph.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (!isEnabled()) {
            QPainter tint(&glyph);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(glyph.rect(), palette().color(QPalette::Disabled, QPalette::WindowText));
        }
        const int offset = down ? 1 : 0;
        painter.drawImage((width() - glyph.width()) / 2 + offset, (height() - glyph.height()) / 2 + offset,
                          glyph);
    }
    if (FFocusRect) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3);
        if (down)
            option.rect.translate(1, 1);
        option.backgroundColor = palette().color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// ---------------------------------------------------------------------------
// TMySpinButton

TMySpinButton::TMySpinButton(QWidget *parent) : QWidget(parent)
{
    InitSpinEditResources();
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);

    FUpButton = new TMyTimerSpeedButton(this);
    FUpButton->SetAllowTimer(true);
    FUpButton->installEventFilter(this);
    connect(FUpButton, &TMyTimerSpeedButton::Click, this, &TMySpinButton::UpClick);

    FDownButton = new TMyTimerSpeedButton(this);
    FDownButton->SetAllowTimer(true);
    FDownButton->installEventFilter(this);
    connect(FDownButton, &TMyTimerSpeedButton::Click, this, &TMySpinButton::DownClick);

    FFocusedButton = FUpButton;
    SetUpGlyph(QImage());
    SetDownGlyph(QImage());
    resize(20, 25);
    AdjustSize();
}

QImage TMySpinButton::BuiltInGlyph(bool Up) const
{
    const auto *owner = qobject_cast<const TExtSpinEdit *>(parentWidget());
    const bool small = owner ? owner->SmallArrows() : true;
    QString name = Up ? QStringLiteral("SpinUp") : QStringLiteral("SpinDown");
    if (small)
        name.prepend(QStringLiteral("Small"));
    return QImage(QStringLiteral(":/controls/") + name, "XPM");
}

QImage TMySpinButton::UpGlyph() const
{
    return FUpButton->Glyph();
}

void TMySpinButton::SetUpGlyph(const QImage &Glyph)
{
    FUpButton->SetGlyph(Glyph.isNull() ? BuiltInGlyph(true) : Glyph);
}

QImage TMySpinButton::DownGlyph() const
{
    return FDownButton->Glyph();
}

void TMySpinButton::SetDownGlyph(const QImage &Glyph)
{
    FDownButton->SetGlyph(Glyph.isNull() ? BuiltInGlyph(false) : Glyph);
}

bool TMySpinButton::TabStop() const
{
    return (focusPolicy() & Qt::TabFocus) != 0;
}

void TMySpinButton::SetTabStop(bool Value)
{
    setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

void TMySpinButton::AdjustSize()
{
    const int w = std::max(width(), 15);
    if (w != width()) {
        resize(w, height());
        if (!testAttribute(Qt::WA_PendingResizeEvent))
            return; // the resize event lays out the arrows
    }
    const int h = height();
    FUpButton->setGeometry(0, 0, w, h / 2);
    const int u = FUpButton->height();
    FDownButton->setGeometry(0, u - 1, w, h - u + 1);
}

void TMySpinButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    AdjustSize();
}

void TMySpinButton::StopRepeat()
{
    FUpButton->StopRepeat();
    FDownButton->StopRepeat();
}

void TMySpinButton::SetFocusBtn(TMyTimerSpeedButton *Btn)
{
    if (!TabStop() || !isEnabled() || Btn == FFocusedButton)
        return;
    FFocusedButton->SetFocusRect(false);
    FFocusedButton = Btn;
    if (hasFocus())
        FFocusedButton->SetFocusRect(true);
    update();
}

bool TMySpinButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        (watched == FUpButton || watched == FDownButton)) {
        Guarded([&] {
            SetFocusBtn(static_cast<TMyTimerSpeedButton *>(watched));
            QWidget *control = FFocusControl;
            if (control && (control->focusPolicy() & Qt::TabFocus) && control->isEnabled() &&
                control->isVisible() && !control->hasFocus())
                control->setFocus(Qt::OtherFocusReason);
            else if (TabStop() && !hasFocus() && isEnabled() && isVisible())
                setFocus(Qt::OtherFocusReason);
        });
    }
    return QWidget::eventFilter(watched, event);
}

void TMySpinButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        FFocusedButton->FireClick();
        break;
    case Qt::Key_Up:
        SetFocusBtn(FUpButton);
        FUpButton->FireClick();
        break;
    case Qt::Key_Down:
        SetFocusBtn(FDownButton);
        FDownButton->FireClick();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TMySpinButton::focusInEvent(QFocusEvent *event)
{
    FFocusedButton->SetFocusRect(true);
    QWidget::focusInEvent(event);
}

void TMySpinButton::focusOutEvent(QFocusEvent *event)
{
    FFocusedButton->SetFocusRect(false);
    QWidget::focusOutEvent(event);
}

// ---------------------------------------------------------------------------
// TExtSpinEdit

TExtSpinEdit::TExtSpinEdit(QWidget *parent) : QLineEdit(parent)
{
    // FSmallArrows is already true: making the arrows reads it.
    FButton = new TMySpinButton(this);
    FButton->resize(15, 17);
    FButton->setVisible(true);
    FButton->SetFocusControl(this);
    connect(FButton, &TMySpinButton::UpClick, this, [this] { Step(&TExtSpinEdit::UpClick); });
    connect(FButton, &TMySpinButton::DownClick, this, [this] { Step(&TExtSpinEdit::DownClick); });
    // The text changes inside the line edit's own code (typing, setText):
    // a handler of Changed() that fails is caught here, before it could
    // unwind through it.
    connect(this, &QLineEdit::textChanged, this, [this] {
        Guarded([this] { emit Changed(); }, [this] { FButton->StopRepeat(); });
    });
    FButton->UpButton()->installEventFilter(this);
    FButton->DownButton()->installEventFilter(this);
    // The platform's edit took no drops.
    setAcceptDrops(false);
    setText(QStringLiteral("0"));
    setMinimumHeight(MinHeight());
    LayoutButton();
}

TExtSpinEdit::~TExtSpinEdit() = default;

TExtSpinEdit::TBeepProc TExtSpinEdit::SetBeepProc(TBeepProc Proc)
{
    const TBeepProc old = gBeepProc;
    gBeepProc = Proc ? Proc : DefaultBeep;
    return old;
}

void TExtSpinEdit::Beep()
{
    gBeepProc();
}

int TExtSpinEdit::CheckValue(std::int64_t Value) const
{
    if (FMinValue == FMaxValue)
        return int(std::clamp<std::int64_t>(Value, INT_MIN, INT_MAX));
    // The lower limit is tested first, so that with MinValue above MaxValue
    // a number below MinValue still gives MinValue.
    if (Value < FMinValue)
        return FMinValue;
    if (Value > FMaxValue)
        return FMaxValue;
    return int(Value);
}

int TExtSpinEdit::Value() const
{
    int result;
    const bool ok = FHex ? ParseHex(text(), result) : ParseDecimal(text(), result);
    return ok ? result : FMinValue;
}

void TExtSpinEdit::SetValue(int Value)
{
    SetValue64(Value);
}

void TExtSpinEdit::SetValue64(std::int64_t Value)
{
    const int v = CheckValue(Value);
    QString s;
    if (FHex)
        s = QString::number(std::uint32_t(v), 16).toUpper().rightJustified(FHexWidth, u'0');
    else
        s = QString::number(v);
    if (s != text())
        setText(s);
}

void TExtSpinEdit::SetEditorEnabled(bool Value)
{
    FEditorEnabled = Value;
}

void TExtSpinEdit::SetHex(bool Value)
{
    const int v = this->Value();
    FHex = Value;
    SetValue(v);
}

void TExtSpinEdit::SetHexWidth(std::uint16_t Value)
{
    const int v = this->Value();
    FHexWidth = Value;
    SetValue(v);
}

void TExtSpinEdit::SetSmallArrows(bool Value)
{
    FSmallArrows = Value;
    FButton->SetUpGlyph(QImage());
    FButton->SetDownGlyph(QImage());
}

bool TExtSpinEdit::IsValidChar(QChar Key) const
{
    const char16_t c = Key.unicode();
    const QString separator = QLocale::system().decimalPoint();
    bool valid = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
                 (!separator.isEmpty() && Key == separator.front()) || (c < 32 && c != 13);
    if (FHex && ((c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
        valid = true;
    if (!FEditorEnabled && valid && (c >= 32 || c == 8))
        valid = false;
    return valid;
}

void TExtSpinEdit::Step(void (TExtSpinEdit::*Click)())
{
    Guarded([this, Click] { (this->*Click)(); }, [this] { FButton->StopRepeat(); });
}

void TExtSpinEdit::UpClick()
{
    if (isReadOnly()) {
        Beep();
        return;
    }
    const std::int64_t v = std::int64_t(Value()) + FIncrement;
    if (v > FMaxValue && FLoop)
        SetValue64(v - FMaxValue + FMinValue - 1);
    else
        SetValue64(v);
}

void TExtSpinEdit::DownClick()
{
    if (isReadOnly()) {
        Beep();
        return;
    }
    const std::int64_t v = std::int64_t(Value()) - FIncrement;
    if (v < FMinValue && FLoop)
        SetValue64(std::int64_t(FMaxValue) - (FMinValue - v - 1));
    else
        SetValue64(v);
}

bool TExtSpinEdit::TextLocked() const
{
    return !FEditorEnabled || isReadOnly();
}

void TExtSpinEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    switch (key) {
    case Qt::Key_Up:
        Step(&TExtSpinEdit::UpClick);
        event->accept();
        return;
    case Qt::Key_Down:
        Step(&TExtSpinEdit::DownClick);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is no valid character: it beeps, and it is taken here so
        // that it does not press a dialog's default button either.
        Beep();
        event->accept();
        return;
    default:
        break;
    }
    if (key == Qt::Key_Backspace && plain && !IsValidChar(QChar(8))) {
        Beep();
        event->accept();
        return;
    }
    // Every text that the line edit would insert is checked: it inserts a
    // printable text unless Ctrl (with or without Shift) alone is held, so
    // also one typed with Alt or Meta held, and a formatting character
    // always.
    const QString typed = event->text();
    const Qt::KeyboardModifiers held = mods & ~Qt::KeypadModifier;
    const bool ctrlOnly = held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool inserts = !typed.isEmpty() && (typed.front().category() == QChar::Other_Format ||
                                              (!ctrlOnly && typed.front().isPrint()));
    if (inserts) {
        for (const QChar c : typed) {
            if (!IsValidChar(c)) {
                Beep();
                event->accept();
                return;
            }
        }
    } else if (TextLocked() && ChangesText(event)) {
        event->accept(); // paste, cut, delete, undo: ignored without a beep
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TExtSpinEdit::focusInEvent(QFocusEvent *event)
{
    // A press on an arrow gives the field the focus "by mouse" too; the
    // press that follows tells which (see eventFilter).
    FMouseFocusPending = event->reason() == Qt::MouseFocusReason;
    if (FAutoSelect && event->reason() != Qt::MouseFocusReason)
        selectAll();
    QLineEdit::focusInEvent(event);
}

void TExtSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu takes the focus only for a moment: the field keeps it.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    const int v = Value();
    const int clamped = CheckValue(v);
    if (clamped != v)
        SetValue(clamped);
}

int TExtSpinEdit::MinHeightFor(int H, int S, int B)
{
    return H + std::min(S, H) / 4 + 4 * B + 2;
}

int TExtSpinEdit::MinHeight() const
{
    const int h = QFontMetrics(font()).height();
    const int s = QFontMetrics(QApplication::font()).height();
    return MinHeightFor(h, s, 1);
}

void TExtSpinEdit::SetEditRect()
{
    setTextMargins(0, 0, FButton->width() + 2, 0);
}

void TExtSpinEdit::LayoutButton()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int fw = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this) : 0;
    const int aw = FButton->width();
    if (fw > 0)
        FButton->setGeometry(width() - fw - 1 - aw, fw, aw, height() - 2 * fw - 1);
    else
        FButton->setGeometry(width() - aw, 1, aw, height() - 3);
    SetEditRect();
}

void TExtSpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int minHeight = MinHeight();
    if (height() < minHeight) {
        // The resize event of the new height places the arrows.
        resize(width(), minHeight);
        return;
    }
    LayoutButton();
}

void TExtSpinEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        setMinimumHeight(MinHeight());
        LayoutButton();
    }
}

void TExtSpinEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (TextLocked()) {
        // The line edit's own menu texts (translated as the line edit
        // translates them, shortcut after a tab).
        const QString editing[] = {QLineEdit::tr("&Undo"), QLineEdit::tr("&Redo"), QLineEdit::tr("Cu&t"),
                                   QLineEdit::tr("&Paste"), QLineEdit::tr("Delete")};
        for (QAction *action : menu->actions()) {
            const QString caption = action->text().section(u'\t', 0, 0);
            if (std::find(std::begin(editing), std::end(editing), caption) != std::end(editing))
                action->setEnabled(false);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TExtSpinEdit::mousePressEvent(QMouseEvent *event)
{
    FMouseFocusPending = false;
    QLineEdit::mousePressEvent(event);
}

void TExtSpinEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the selection on X11.
    if (event->button() == Qt::MiddleButton && TextLocked()) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

bool TExtSpinEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The focus that a press on an arrow brought selects the whole text, as
    // a focus from anywhere but the field itself does.
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == FButton->UpButton() || watched == FButton->DownButton())) {
        Guarded([&] {
            if (FMouseFocusPending && FAutoSelect)
                selectAll();
        });
        FMouseFocusPending = false;
    }
    return QLineEdit::eventFilter(watched, event);
}

void TExtSpinEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (TextLocked()) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void TExtSpinEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (TextLocked()) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void TExtSpinEdit::dropEvent(QDropEvent *event)
{
    if (TextLocked()) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}
