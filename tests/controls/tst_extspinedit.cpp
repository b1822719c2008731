// The spin edit: reading and writing its text, stepping and wrapping, typed
// keys and the guards of a locked editor, focus handling, layout, the arrow
// pictures, and the arrows' press-and-hold repeat driven by real mouse
// events.
#include "Guarded.h"
#include "ExtSpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <climits>
#include <stdexcept>

namespace {

// Counted globally because the beep hook is a plain function without a context. init() sets it
// back to 0 before each test function and each data row.
int gBeeps = 0;

void CountBeep()
{
    ++gBeeps;
}

// Catches what escapes an event handler, as the program's application
// object does as a last net, and records its message: nothing should.
class TCatchingApplication : public QApplication {
public:
    using QApplication::QApplication;
    // Stays empty as long as no exception gets out of an event handler. The failure test clears it
    // before its run and compares it with an empty string at the end.
    QString Caught;
    // Qt delivers events to widgets through this function, so the try block surrounds the handlers
    // of every widget in the test program. A caught exception is reported as an unhandled event
    // and the test goes on to its own checks.
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            Caught = QString::fromUtf8(e.what());
            return false;
        }
    }
};

// What the error handler was given.
QStringList gFailures;

// An exception_ptr cannot be inspected directly; rethrowing it is the way to get at the message.
void RecordFailure(std::exception_ptr Failure)
{
    try {
        std::rethrow_exception(Failure);
    } catch (const std::exception &e) {
        gFailures << QString::fromUtf8(e.what());
    }
}

// The point is in the widget's own coordinates, as the QTest mouse functions and SendMove() expect
// it.
QPoint Centre(const QWidget *w)
{
    return w->rect().center();
}

// A drag is described by two button values: NoButton as the cause of the event, since a move
// presses nothing, and LeftButton as the state still held. sendEvent() delivers it at once, so the
// arrow has handled the move when this returns. The position may lie outside the widget.
void SendMove(QWidget *w, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

class TestExtSpinEdit : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. The hook is static, so one call covers the fields created later.
    void initTestCase() { TExtSpinEdit::SetBeepProc(CountBeep); }
    void init() { gBeeps = 0; }

    void newFieldShowsZeroWithDefaults();
    void readsText_data();
    void readsText();
    void writesText_data();
    void writesText();
    void hexSettingRewritesTheSameNumber();
    void steps_data();
    void steps();
    void changedFiresOnlyOnRealChange();
    void keys_data();
    void keys();
    void readOnlyStepsBeepAndChangeNothing();
    void lockedEditorContextMenuOffersNoEditing();
    void focusOutClampsAndKeepsBadText();
    void focusInSelectsAllUnlessByMouse();
    void minimumHeight_data();
    void minimumHeight();
    void layoutOfFieldAndArrows();
    void arrowPictures_data();
    void arrowPictures();
    void arrowClickByMouse();
    void holdRepeatsWhileOverArrow();
    void holdRepeatsWithTheRealTimer();
    void repeatEndsWhenTheArrowLosesTheMouse();
    void failuresGoToTheErrorHandler_data();
    void failuresGoToTheErrorHandler();
};

// A new field has MinValue equal to MaxValue, which means "no limits" while Loop is off, so these
// defaults allow negative and large values alike.
void TestExtSpinEdit::newFieldShowsZeroWithDefaults()
{
    TExtSpinEdit e;
    QCOMPARE(e.text(), QStringLiteral("0"));
    QCOMPARE(e.Value(), 0);
    QCOMPARE(e.MinValue(), 0);
    QCOMPARE(e.MaxValue(), 0);
    QCOMPARE(e.Increment(), 1);
    QVERIFY(e.EditorEnabled());
    QVERIFY(!e.Loop());
    QVERIFY(!e.Hex());
    QCOMPARE(e.HexWidth(), std::uint16_t(2));
    QVERIFY(e.SmallArrows());
}

void TestExtSpinEdit::readsText_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // MinValue is 3 and MaxValue 0 in every row, so a failure reads as 3.
    QTest::newRow("plain") << false << "12" << 12;
    // Blanks are accepted in front of a decimal number but not behind it; compare the row
    // "trailing blank".
    QTest::newRow("leading blanks") << false << "  12" << 12;
    QTest::newRow("plus sign") << false << "+7" << 7;
    QTest::newRow("negative") << false << "-5" << -5;
    // This row and the next are the ends of the 32-bit range; one step further out on either side
    // counts as unreadable and is not cut down to the limit.
    QTest::newRow("largest") << false << "2147483647" << INT_MAX;
    QTest::newRow("smallest") << false << "-2147483648" << INT_MIN;
    QTest::newRow("too large") << false << "2147483648" << 3;
    QTest::newRow("too small") << false << "-2147483649" << 3;
    QTest::newRow("letters") << false << "abc" << 3;
    QTest::newRow("empty") << false << "" << 3;
    QTest::newRow("sign only") << false << "-" << 3;
    QTest::newRow("trailing blank") << false << "12 " << 3;
    QTest::newRow("two signs") << false << "+-1" << 3;
    QTest::newRow("hex prefix in decimal") << false << "$10" << 3;
    QTest::newRow("hex digits in decimal") << false << "1f" << 3;
    QTest::newRow("hex lower") << true << "ff" << 255;
    QTest::newRow("hex upper") << true << "FF" << 255;
    // Hex text is taken as a 32-bit pattern, so the top bit makes the number negative: FFFFFFFF is
    // -1.
    QTest::newRow("hex top bit") << true << "FFFFFFFF" << -1;
    QTest::newRow("hex 80000000") << true << "80000000" << INT_MIN;
    // The size of the number decides, not the count of digits: these ten digits are still 10,
    // while the nine digits of the next row need a 33rd bit.
    QTest::newRow("hex leading zeros beyond eight") << true << "000000000A" << 10;
    QTest::newRow("hex beyond 32 bits") << true << "100000000" << 3;
    // Hex text takes digits alone; the sign and the leading blank that decimal text allows make it
    // unreadable.
    QTest::newRow("hex sign") << true << "-1" << 3;
    QTest::newRow("hex blank") << true << " ff" << 3;
    QTest::newRow("hex empty") << true << "" << 3;
    QTest::newRow("hex letter g") << true << "1g" << 3;
}

void TestExtSpinEdit::readsText()
{
    QFETCH(bool, hex);
    QFETCH(QString, text);
    QFETCH(int, expected);
    TExtSpinEdit e;
    // Unreadable text yields MinValue. Readable text is returned as it stands, without clamping:
    // "-5" gives -5 although it is below 3.
    e.SetMinValue(3);
    // Set before the text, because SetHex() rewrites the text that is already in the field.
    e.SetHex(hex);
    e.setText(text);
    QCOMPARE(e.Value(), expected);
}

void TestExtSpinEdit::writesText_data()
{
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("hexWidth");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readBack");
    // Equal limits switch clamping off, so -5 is written unchanged although both limits are 0.
    QTest::newRow("no limits, negative") << 0 << 0 << false << 2 << -5 << "-5" << -5;
    QTest::newRow("no limits, large") << 0 << 0 << false << 2 << INT_MAX << "2147483647" << INT_MAX;
    QTest::newRow("above max") << 5 << 9 << false << 2 << 20 << "9" << 9;
    QTest::newRow("below min") << 5 << 9 << false << 2 << 1 << "5" << 5;
    // With MinValue above MaxValue the lower limit is tested first.
    QTest::newRow("min above max, above") << 0 << -1 << false << 2 << 5 << "-1" << -1;
    // Testing the lower limit first decides the outcome: -3 is below 0 and becomes 0, and the
    // upper limit of -1 is not applied afterwards. In the row before, 5 passes the lower test and
    // is cut to -1.
    QTest::newRow("min above max, below") << 0 << -1 << false << 2 << -3 << "0" << 0;
    QTest::newRow("hex padded") << 0 << 0 << true << 2 << 10 << "0A" << 10;
    // The width is a minimum: 300 is 12C and keeps its three digits at width 2.
    QTest::newRow("hex wider than width") << 0 << 0 << true << 2 << 300 << "12C" << 300;
    QTest::newRow("hex negative") << 0 << 0 << true << 2 << -1 << "FFFFFFFF" << -1;
    QTest::newRow("hex width 10 reads back") << 0 << 0 << true << 10 << 10 << "000000000A" << 10;
    // The number itself takes eight digits, FFFFFFFE for -2, and the rest of the width is filled
    // with zeros, which reading ignores again.
    QTest::newRow("hex width 10 negative") << 0 << 0 << true << 10 << -2 << "00FFFFFFFE" << -2;
    // Zero still shows one digit at width 0, so the field does not become empty.
    QTest::newRow("hex width 0") << 0 << 0 << true << 0 << 0 << "0" << 0;
}

void TestExtSpinEdit::writesText()
{
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(bool, hex);
    QFETCH(int, hexWidth);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(int, readBack);
    TExtSpinEdit e;
    // The settings come first and SetValue() last: setting a limit does not touch the text, so the
    // value has to be written with all of them in place.
    e.SetHex(hex);
    e.SetHexWidth(std::uint16_t(hexWidth));
    e.SetMinValue(minValue);
    e.SetMaxValue(maxValue);
    e.SetValue(value);
    QCOMPARE(e.text(), text);
    // Reading back shows that the written form can be parsed under the same settings.
    QCOMPARE(e.Value(), readBack);
}

void TestExtSpinEdit::hexSettingRewritesTheSameNumber()
{
    TExtSpinEdit e;
    e.setText(QStringLiteral("10"));
    // The number is read under the old setting and written under the new one: "10" is read as ten
    // and becomes 0A, not hex 10.
    e.SetHex(true);
    QCOMPARE(e.text(), QStringLiteral("0A"));
    e.SetHexWidth(4);
    QCOMPARE(e.text(), QStringLiteral("000A"));
    e.SetHex(false);
    QCOMPARE(e.text(), QStringLiteral("10"));

    // The limits are plain fields: changing them leaves the text alone.
    e.SetMinValue(20);
    e.SetMaxValue(30);
    QCOMPARE(e.text(), QStringLiteral("10"));
    // Rewriting under a new setting clamps.
    e.SetHex(true);
    // The old text "10" is below the new lower limit, so 20 is written, which is hex 14, padded to
    // the width of 4 that was set further up.
    QCOMPARE(e.text(), QStringLiteral("0014"));
}

void TestExtSpinEdit::steps_data()
{
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<int>("increment");
    QTest::addColumn<bool>("loop");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("expected");
    // With Loop on, a sum beyond one end continues from the other, as if the limits were
    // neighbours: 9 + 1 lands on 0.
    QTest::newRow("loop 9 up") << 0 << 9 << 1 << true << 9 << true << 0;
    QTest::newRow("loop 0 down") << 0 << 9 << 1 << true << 0 << false << 9;
    // The overshoot is kept when wrapping. The range 0 to 9 holds 10 values, so 8 + 3 = 11 becomes
    // 11 - 10 = 1, and in the next row 1 - 3 = -2 becomes 8.
    QTest::newRow("loop by 3, 8 up") << 0 << 9 << 3 << true << 8 << true << 1;
    QTest::newRow("loop by 3, 1 down") << 0 << 9 << 3 << true << 1 << false << 8;
    QTest::newRow("no loop 9 up") << 0 << 9 << 1 << false << 9 << true << 9;
    QTest::newRow("no loop 0 down") << 0 << 9 << 1 << false << 0 << false << 0;
    QTest::newRow("inside") << 0 << 9 << 1 << false << 4 << true << 5;
    // With equal limits and Loop off there is no lower bound, so a step below zero is taken.
    QTest::newRow("no limits, below zero") << 0 << 0 << 1 << false << 0 << false << -1;
    QTest::newRow("no limits, up") << 0 << 0 << 1 << false << 5 << true << 6;
    // Loop changes the meaning of equal limits: the value stays at 0 here, where the rows without
    // Loop move freely.
    QTest::newRow("equal limits, loop up") << 0 << 0 << 1 << true << 0 << true << 0;
    QTest::newRow("equal limits, loop down") << 0 << 0 << 1 << true << 0 << false << 0;
    // Sums beyond 32 bits: computed exactly, then clamped.
    QTest::newRow("no limits, saturates up") << 0 << 0 << 1 << false << INT_MAX << true << INT_MAX;
    QTest::newRow("no limits, saturates down") << 0 << 0 << 1 << false << INT_MIN << false << INT_MIN;
    QTest::newRow("max limit, big step") << -10 << INT_MAX << 5 << false << INT_MAX - 1 << true << INT_MAX;
    // The range holds INT_MAX + 11 values. The step gives INT_MAX + 4, and taking the size of the
    // range off leaves -7.
    QTest::newRow("loop past INT_MAX") << -10 << INT_MAX << 5 << true << INT_MAX - 1 << true << -7;
    // The same at the other end: INT_MIN + 1 - 5 is INT_MIN - 4, and adding the size of the range,
    // 11 - INT_MIN, gives 7.
    QTest::newRow("loop past INT_MIN") << INT_MIN << 10 << 5 << true << INT_MIN + 1 << false << 7;
    // The largest possible overshoot, INT_MIN - INT_MAX, which needs all 32 bits and a sign on
    // top.
    QTest::newRow("huge increment") << 0 << 0 << INT_MAX << false << INT_MIN << false << INT_MIN;
}

void TestExtSpinEdit::steps()
{
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(int, increment);
    QFETCH(bool, loop);
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(int, expected);
    TExtSpinEdit e;
    e.SetMinValue(minValue);
    e.SetMaxValue(maxValue);
    e.SetIncrement(increment);
    e.SetLoop(loop);
    e.SetValue(start);
    // Makes sure that the starting value was not clamped, so that a failure below points at the
    // step itself.
    QCOMPARE(e.Value(), start);
    if (up)
        e.UpClick();
    else
        e.DownClick();
    QCOMPARE(e.Value(), expected);
    // A step that is stopped by a limit is silent; the beep belongs to refused input.
    QCOMPARE(gBeeps, 0);
}

void TestExtSpinEdit::changedFiresOnlyOnRealChange()
{
    TExtSpinEdit e;
    e.SetMinValue(0);
    e.SetMaxValue(9);
    e.SetValue(9);
    // Connected after the field has been set up, so that writing the first 9 is not counted.
    QSignalSpy spy(&e, &TExtSpinEdit::Changed);
    e.SetValue(9);
    e.SetValue(12); // clamps to the same text
    QCOMPARE(spy.count(), 0);
    e.SetValue(4);
    QCOMPARE(spy.count(), 1);
    e.UpClick();
    QCOMPARE(spy.count(), 2);
    // This write does send the signal, so the spy is cleared before the step that must not.
    e.SetValue(9);
    spy.clear();
    e.UpClick(); // stays 9
    QCOMPARE(spy.count(), 0);
}

// A refused character beeps and leaves the text alone. Accepted ones are inserted as typed,
// without checking that the result is a number: "12+" and "12-" are allowed while typing.
void TestExtSpinEdit::keys_data()
{
    QTest::addColumn<bool>("editorEnabled");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");
    // The field shows "12" with the cursor at the end, the clipboard holds
    // "99", and every row has MinValue = MaxValue = 0.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    // Taken from the system locale, since the accepted separator depends on it and is not a point
    // everywhere.
    const QString sep = QLocale::system().decimalPoint();
    QTest::newRow("digit") << true << false << int(Qt::Key_3) << "3" << none << "123" << 0;
    QTest::newRow("plus") << true << false << int(Qt::Key_Plus) << "+" << none << "12+" << 0;
    QTest::newRow("minus") << true << false << int(Qt::Key_Minus) << "-" << none << "12-" << 0;
    // There is no fixed key code for the separator, so the row sends key 0 and lets the text carry
    // the character.
    QTest::newRow("decimal separator") << true << false << 0 << sep << none << QStringLiteral("12") + sep << 0;
    QTest::newRow("letter") << true << false << int(Qt::Key_A) << "a" << none << "12" << 1;
    QTest::newRow("blank") << true << false << int(Qt::Key_Space) << " " << none << "12" << 1;
    // The letter keeps its case; the field does not turn typed digits into the upper case it
    // writes itself.
    QTest::newRow("hex letter") << true << true << int(Qt::Key_A) << "a" << none << "12a" << 0;
    QTest::newRow("hex upper letter") << true << true << int(Qt::Key_F) << "F" << shift << "12F" << 0;
    QTest::newRow("hex non-hex letter") << true << true << int(Qt::Key_G) << "g" << none << "12" << 1;
    QTest::newRow("enter") << true << false << int(Qt::Key_Return) << "\r" << none << "12" << 1;
    QTest::newRow("keypad enter") << true << false << int(Qt::Key_Enter) << "\r" << none << "12" << 1;
    QTest::newRow("backspace") << true << false << int(Qt::Key_Backspace) << "\b" << none << "1" << 0;
    // Pasting goes past the check for single characters and inserts the clipboard at the cursor:
    // "12" and "99" give "1299".
    QTest::newRow("paste") << true << false << int(Qt::Key_V) << "v" << ctrl << "1299" << 0;
    QTest::newRow("up key") << true << false << int(Qt::Key_Up) << "" << none << "13" << 0;
    QTest::newRow("down key") << true << false << int(Qt::Key_Down) << "" << none << "11" << 0;

    // With the editor locked even characters that would be valid are refused with a beep, as are
    // Backspace and Enter.
    QTest::newRow("locked digit") << false << false << int(Qt::Key_3) << "3" << none << "12" << 1;
    QTest::newRow("locked hex letter") << false << true << int(Qt::Key_A) << "a" << none << "12" << 1;
    QTest::newRow("locked backspace") << false << false << int(Qt::Key_Backspace) << "\b" << none << "12" << 1;
    QTest::newRow("locked enter") << false << false << int(Qt::Key_Return) << "\r" << none << "12" << 1;
    // Everything else that would change the text is ignored without a beep.
    QTest::newRow("locked delete") << false << false << int(Qt::Key_Delete) << "" << none << "12" << 0;
    QTest::newRow("locked paste") << false << false << int(Qt::Key_V) << "v" << ctrl << "12" << 0;
    QTest::newRow("locked shift-insert") << false << false << int(Qt::Key_Insert) << "" << shift << "12" << 0;
    QTest::newRow("locked cut") << false << false << int(Qt::Key_X) << "x" << ctrl << "12" << 0;
    QTest::newRow("locked ctrl-backspace") << false << false << int(Qt::Key_Backspace) << "" << ctrl << "12" << 0;
    QTest::newRow("locked ctrl-u") << false << false << int(Qt::Key_U) << "u" << ctrl << "12" << 0;
    QTest::newRow("locked ctrl-k") << false << false << int(Qt::Key_K) << "k" << ctrl << "12" << 0;
    // A character typed with Alt held (no mnemonic took it) would still be
    // inserted by the line edit: it goes through the same check.
    const int alt = Qt::AltModifier;
    QTest::newRow("alt letter") << true << false << int(Qt::Key_A) << "a" << alt << "12" << 1;
    QTest::newRow("alt ctrl letter") << true << false << int(Qt::Key_A) << "a" << (alt | ctrl) << "12" << 1;
    QTest::newRow("alt digit") << true << false << int(Qt::Key_3) << "3" << alt << "123" << 0;
    QTest::newRow("locked alt digit") << false << false << int(Qt::Key_3) << "3" << alt << "12" << 1;
    // The arrows still step.
    QTest::newRow("locked up key") << false << false << int(Qt::Key_Up) << "" << none << "13" << 0;
}

void TestExtSpinEdit::keys()
{
    QFETCH(bool, editorEnabled);
    QFETCH(bool, hex);
    QFETCH(int, key);
    QFETCH(QString, keyText);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    QFETCH(int, beeps);
    // Filled for each row, so that a paste that gets through shows in the text and a cut that gets
    // through shows in the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    TExtSpinEdit e;
    // The other way round, SetHex() would read "12" as decimal and rewrite it as "0C".
    e.SetHex(hex);
    e.setText(QStringLiteral("12"));
    e.SetEditorEnabled(editorEnabled);
    // Delete and cut need something after the cursor or a selection.
    if (key == Qt::Key_Delete || key == Qt::Key_X)
        e.setSelection(0, 1);
    // Code and text are passed separately, so that a row can pair any key with any character, as
    // the keyboard does with Ctrl or Alt held. Click sends both press and release.
    QTest::sendKeyEvent(QTest::Click, &e, Qt::Key(key), keyText, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(e.text(), expected);
    QCOMPARE(gBeeps, beeps);
    // A locked cut must not copy either, which the text alone would not show.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("99"));
}

void TestExtSpinEdit::readOnlyStepsBeepAndChangeNothing()
{
    QWidget window;
    auto *e = new TExtSpinEdit(&window);
    e->SetValue(5);
    // This is the read-only state of QLineEdit, separate from EditorEnabled: a merely locked field
    // still steps with the arrows, a read-only one does not.
    e->setReadOnly(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(e, &TExtSpinEdit::Changed);
    QTest::keyClick(e, Qt::Key_Up);
    QTest::mouseClick(e->Button()->DownButton(), Qt::LeftButton, Qt::NoModifier, Centre(e->Button()->DownButton()));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(e->text(), QStringLiteral("5"));
    // One beep for the Up key and one for the click on the arrow; the paste is ignored silently.
    QCOMPARE(gBeeps, 2);
    QCOMPARE(spy.count(), 0);
}

void TestExtSpinEdit::lockedEditorContextMenuOffersNoEditing()
{
    QApplication::clipboard()->setText(QStringLiteral("99"));
    // The unlocked pass shows that the captions are found in the ordinary menu, so the locked pass
    // cannot succeed just by looking for the wrong names.
    for (const bool locked : {false, true}) {
        TExtSpinEdit e;
        e.SetEditorEnabled(!locked);
        // Copy is offered only with something selected, and the check below wants it enabled in
        // both passes.
        e.selectAll();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), e.mapToGlobal(QPoint(2, 2)));
        // The menu is found afterwards as a child of the field, so opening it must not block this
        // call until the user closes it.
        QApplication::sendEvent(&e, &event);
        QMenu *menu = e.findChild<QMenu *>();
        QVERIFY(menu);
        int editing = 0;
        for (QAction *action : menu->actions()) {
            // An action's text may hold a tab with the shortcut and an ampersand for the mnemonic:
            // "Cu&t", tab, "Ctrl+X" is reduced to "Cut".
            const QString caption = action->text().section(u'\t', 0, 0).remove(u'&');
            if (caption == QLatin1String("Cut") || caption == QLatin1String("Paste") ||
                caption == QLatin1String("Delete") || caption == QLatin1String("Undo")) {
                ++editing;
                if (locked)
                    QVERIFY(!action->isEnabled());
            }
            if (caption == QLatin1String("Copy"))
                QVERIFY(action->isEnabled());
        }
        // Counting the matches keeps the loop from passing with nothing checked.
        QCOMPARE(editing, 4);
        menu->close();
    }
}

void TestExtSpinEdit::focusOutClampsAndKeepsBadText()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *e = new TExtSpinEdit;
    auto *other = new QLineEdit;
    layout->addWidget(e);
    layout->addWidget(other);
    e->SetMinValue(5);
    e->SetMaxValue(9);
    window.show();
    // Keyboard focus is given to widgets of the active window, so without this the focus changes
    // below would not take place.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    struct Row {
        const char *typed;
        const char *after;
    };
    // The limits are 5 and 9: readable numbers are clamped to them, while "abc" and the empty text
    // stay as they are, for the user to correct, and do not turn into MinValue.
    const Row rows[] = {{"20", "9"}, {"1", "5"}, {"7", "7"}, {"abc", "abc"}, {"", ""}};
    for (const Row &row : rows) {
        e->setFocus(Qt::TabFocusReason);
        QVERIFY(e->hasFocus());
        // setText() leaves the limits out of account, so the text can be out of range until the
        // focus goes.
        e->setText(QString::fromLatin1(row.typed));
        // Moving the focus to the neighbour triggers the clamping in the field.
        other->setFocus(Qt::TabFocusReason);
        QCOMPARE(e->text(), QString::fromLatin1(row.after));
    }
}

void TestExtSpinEdit::focusInSelectsAllUnlessByMouse()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *e = new TExtSpinEdit;
    auto *other = new QLineEdit;
    layout->addWidget(e);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    e->SetValue(1234);

    // Takes the focus away first, so that the next setFocus() is a real change; the selection is
    // cleared so that a leftover one cannot satisfy the check.
    other->setFocus();
    e->deselect();
    e->setFocus(Qt::OtherFocusReason);
    QCOMPARE(e->selectedText(), QStringLiteral("1234"));

    other->setFocus();
    e->deselect();
    // The point lies at the left end of the text, well away from the arrows at the right.
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(3, e->height() / 2));
    QVERIFY(e->hasFocus());
    // After a click the cursor belongs where the user put it, so nothing is selected.
    QCOMPARE(e->selectedText(), QString());

    // Pressing an arrow moves the focus to the field, which selects all.
    other->setFocus();
    e->deselect();
    TMyTimerSpeedButton *upArrow = e->Button()->UpButton();
    QVERIFY(!e->hasFocus());
    // Press and release are sent separately, because the focus moves on the press and the step
    // follows on the release.
    QTest::mousePress(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
    QVERIFY(e->hasFocus());
    QCOMPARE(e->selectedText(), QStringLiteral("1234"));
    QTest::mouseRelease(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
    QCOMPARE(e->Value(), 1235);
}

// The rows agree with fontHeight + min(fontHeight, screenFontHeight) / 4 + 4 * border + 2 in whole
// numbers: 13 + 3 + 4 + 2 = 22, 16 + 3 + 4 + 2 = 25 and 13 + 3 + 8 + 2 = 26.
void TestExtSpinEdit::minimumHeight_data()
{
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<int>("screenFontHeight");
    QTest::addColumn<int>("border");
    QTest::addColumn<int>("expected");
    QTest::newRow("13 16 1") << 13 << 16 << 1 << 22;
    QTest::newRow("screen font smaller") << 16 << 13 << 1 << 25;
    QTest::newRow("thick border") << 13 << 13 << 2 << 26;
}

void TestExtSpinEdit::minimumHeight()
{
    QFETCH(int, fontHeight);
    QFETCH(int, screenFontHeight);
    QFETCH(int, border);
    QFETCH(int, expected);
    // The calculation is static and takes its measures as arguments, so the result does not depend
    // on the fonts of the machine that runs the test.
    QCOMPARE(TExtSpinEdit::MinHeightFor(fontHeight, screenFontHeight, border), expected);
}

void TestExtSpinEdit::layoutOfFieldAndArrows()
{
    TExtSpinEdit e;
    // A height of 5 is far below the least height and has to be raised, which the comparison below
    // checks.
    e.resize(80, 5);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QCOMPARE(e.height(), e.MinHeight());

    // A bigger font raises the least height.
    QFont big = e.font();
    big.setPixelSize(40);
    e.setFont(big);
    QVERIFY(e.MinHeight() >= 40);
    QCOMPARE(e.minimumHeight(), e.MinHeight());

    e.resize(80, e.MinHeight() + 10);
    // A shown window may take its new size with a delay, so the height is polled.
    QTRY_COMPARE(e.height(), e.MinHeight() + 10);
    const QRect pair = e.Button()->geometry();
    QCOMPARE(pair.width(), 15);
    QVERIFY(e.rect().contains(pair));
    // right() is the last column of the pair, so this keeps at least the outermost column of the
    // field free for its frame.
    QVERIFY(pair.right() < e.width() - 1);
    // The text margin is 2 wider than the 15 of the pair, so the text ends before the arrows
    // begin.
    QCOMPARE(e.textMargins().right(), 17);

    // The pair on its own: at least 15 wide, the arrows overlapping by one.
    TMySpinButton buttons;
    buttons.resize(15, 17);
    buttons.show();
    QVERIFY(QTest::qWaitForWindowExposed(&buttons));
    // At a height of 17 the upper arrow covers rows 0 to 7 and the lower one rows 7 to 16. They
    // share row 7, so the heights add up to 18, one more than the pair.
    QCOMPARE(buttons.UpButton()->geometry(), QRect(0, 0, 15, 8));
    QCOMPARE(buttons.DownButton()->geometry(), QRect(0, 7, 15, 10));
    // The width is raised from 10 to 15, while the height of 20 is kept and divided into 10 and
    // 11, again with one shared row.
    buttons.resize(10, 20);
    QTRY_COMPARE(buttons.width(), 15);
    QCOMPARE(buttons.UpButton()->geometry(), QRect(0, 0, 15, 10));
    QCOMPARE(buttons.DownButton()->geometry(), QRect(0, 9, 15, 11));
}

void TestExtSpinEdit::arrowPictures_data()
{
    QTest::addColumn<bool>("small");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QSize>("size");
    // Per row: the first and last black column, or -1 for a row without.
    QTest::addColumn<QList<QPoint>>("rows");
    using P = QPoint;
    // A QPoint serves here as a pair of columns: P(3, 5) makes columns 3 to 5 black. The picture
    // has an empty row above and below, and the triangle widens by one column on each side per
    // row.
    QTest::newRow("SpinUp") << false << true << QSize(9, 6)
                            << QList<QPoint>{P(-1, -1), P(4, 4), P(3, 5), P(2, 6), P(1, 7), P(-1, -1)};
    QTest::newRow("SpinDown") << false << false << QSize(9, 6)
                              << QList<QPoint>{P(-1, -1), P(1, 7), P(2, 6), P(3, 5), P(4, 4), P(-1, -1)};
    QTest::newRow("SmallSpinUp") << true << true << QSize(7, 5)
                                 << QList<QPoint>{P(-1, -1), P(3, 3), P(2, 4), P(1, 5), P(-1, -1)};
    QTest::newRow("SmallSpinDown") << true << false << QSize(7, 5)
                                   << QList<QPoint>{P(-1, -1), P(1, 5), P(2, 4), P(3, 3), P(-1, -1)};
}

void TestExtSpinEdit::arrowPictures()
{
    QFETCH(bool, small);
    QFETCH(bool, up);
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, rows);
    TExtSpinEdit e;
    // Sets the opposite first, so that the second call is a real change whatever the default is.
    e.SetSmallArrows(!small);
    e.SetSmallArrows(small); // the pictures follow the setting both ways
    // Converted to a format with an alpha channel, so that the transparent background can be told
    // from black.
    const QImage glyph = (up ? e.Button()->UpGlyph() : e.Button()->DownGlyph())
                             .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(glyph.size(), size);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool black = x >= rows[y].x() && x <= rows[y].y() && rows[y].x() >= 0;
            // Black pixels must match in colour and full opacity. For the others the alpha alone
            // is compared, since the colour stored under a fully transparent pixel is not visible.
            const QRgb pixel = glyph.pixel(x, y);
            if (black)
                QCOMPARE(pixel, qRgba(0, 0, 0, 255));
            else
                QCOMPARE(qAlpha(pixel), 0);
        }
    }
}

void TestExtSpinEdit::arrowClickByMouse()
{
    TExtSpinEdit e;
    e.resize(80, 22);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QSignalSpy spy(&e, &TExtSpinEdit::Changed);
    TMyTimerSpeedButton *upArrow = e.Button()->UpButton();
    TMyTimerSpeedButton *downArrow = e.Button()->DownButton();

    QTest::mouseClick(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
    QCOMPARE(e.Value(), 1);
    QTest::mouseClick(downArrow, Qt::LeftButton, Qt::NoModifier, Centre(downArrow));
    QTest::mouseClick(downArrow, Qt::LeftButton, Qt::NoModifier, Centre(downArrow));
    // One step up and two down from 0. Without limits the value goes below zero.
    QCOMPARE(e.Value(), -1);
    QCOMPARE(spy.count(), 3);

    // Released away from the arrow: no step.
    QTest::mousePress(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
    // The press happened on the arrow, but the move takes the mouse off it before the release,
    // which cancels the click.
    SendMove(upArrow, QPoint(-20, -20));
    QTest::mouseRelease(upArrow, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    QCOMPARE(e.Value(), -1);
    // The press had started the repeat timer, and the release has to stop it outside the arrow as
    // well.
    QVERIFY(!upArrow->RepeatTimer()->isActive());

    // Another button neither steps nor reaches the field.
    QTest::mouseClick(upArrow, Qt::RightButton, Qt::NoModifier, Centre(upArrow));
    QCOMPARE(e.Value(), -1);

    // A disabled field's arrows do nothing.
    e.SetEnabled(false);
    // Compared with the value before, since a disabled field refuses the click without any other
    // sign.
    QTest::mouseClick(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
    QCOMPARE(e.Value(), -1);
}

void TestExtSpinEdit::holdRepeatsWhileOverArrow()
{
    TExtSpinEdit e;
    e.resize(80, 22);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    TMyTimerSpeedButton *upArrow = e.Button()->UpButton();

    QTest::mousePress(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
    // Taken after the press and checked for null before use, because the test reads its state
    // directly.
    QTimer *timer = upArrow->RepeatTimer();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    // The first wait is longer than the later ones, so that a short click does not start
    // repeating.
    QCOMPARE(timer->interval(), 400);
    QCOMPARE(e.Value(), 0); // a press alone does not step

    // Calls the tick by hand in place of waiting for the timer, which keeps the count of steps
    // exact.
    upArrow->TimerExpired();
    // The first tick shortens the interval from 400 to 100 ms for the rest of the hold.
    QCOMPARE(timer->interval(), 100);
    QCOMPARE(e.Value(), 1);
    upArrow->TimerExpired();
    QCOMPARE(e.Value(), 2);

    // Off the arrow the ticks go on but do not step; back on, they step.
    SendMove(upArrow, QPoint(-20, -20));
    upArrow->TimerExpired();
    QCOMPARE(e.Value(), 2);
    // The timer must survive leaving the arrow; otherwise coming back with the button held could
    // not resume the steps.
    QVERIFY(timer->isActive());
    SendMove(upArrow, Centre(upArrow));
    upArrow->TimerExpired();
    QCOMPARE(e.Value(), 3);

    // Release over the arrow: one more step, then the timer stops.
    QTest::mouseRelease(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
    // Three ticks have stepped over the arrow and the release adds the fourth step.
    QCOMPARE(e.Value(), 4);
    QVERIFY(!timer->isActive());

    // The next press starts again at 400 ms.
    QTest::mousePress(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
    QCOMPARE(timer->interval(), 400);
    QTest::mouseRelease(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
    // Without a tick in between, press and release together make a single step.
    QCOMPARE(e.Value(), 5);
}

void TestExtSpinEdit::holdRepeatsWithTheRealTimer()
{
    TExtSpinEdit e;
    e.resize(80, 22);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    TMyTimerSpeedButton *downArrow = e.Button()->DownButton();
    QTest::mousePress(downArrow, Qt::LeftButton, Qt::NoModifier, Centre(downArrow));
    // Two ticks are due after about 400 + 100 ms; the long limit leaves room for a slow machine.
    // The wait processes events, which lets the timer fire.
    QTRY_VERIFY_WITH_TIMEOUT(e.Value() <= -2, 3000);
    QTest::mouseRelease(downArrow, Qt::LeftButton, Qt::NoModifier, Centre(downArrow));
    // Read after the release, as that makes a step of its own.
    const int released = e.Value();
    // Longer than the repeat interval of 100 ms, so a timer still running would change the value
    // in this time.
    QTest::qWait(150);
    QCOMPARE(e.Value(), released);
}

void TestExtSpinEdit::repeatEndsWhenTheArrowLosesTheMouse()
{
    // A held arrow whose field is hidden, or disabled, no longer receives
    // the release: the ticks that follow must not go on stepping the value.
    for (const bool hide : {true, false}) {
        // A new field for each pass, because the first one ends hidden with its arrow still
        // pressed.
        TExtSpinEdit e;
        e.resize(80, 22);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        TMyTimerSpeedButton *upArrow = e.Button()->UpButton();
        QTest::mousePress(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
        // One tick with the arrow in use proves that the repeat was working before it is
        // interrupted.
        upArrow->TimerExpired();
        QCOMPARE(e.Value(), 1);
        if (hide)
            e.hide();
        else
            e.SetEnabled(false);
        // The first tick after the loss has to notice it and stop the timer; the second shows that
        // a further one does no harm.
        upArrow->TimerExpired();
        upArrow->TimerExpired();
        QCOMPARE(e.Value(), 1);
        QVERIFY(!upArrow->RepeatTimer()->isActive());
    }
}

// A failing handler of Changed(), or a failing step, reached by each way Qt
// calls into the field: the failure goes to the error handler and
// nothing unwinds through Qt to the application object. A failure ends the
// arrows' repeat.
void TestExtSpinEdit::failuresGoToTheErrorHandler_data()
{
    // The route names are compared as text in the test function, so the two have to agree. A
    // failing step is combined with the four routes that call UpClick(); typing and losing the
    // focus do not step and are listed with the failing change handler alone.
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("failingStep");
    for (const bool step : {false, true}) {
        const char *what = step ? "failing step" : "failing change handler";
        for (const char *route : {"repeat tick", "arrow click", "Up key", "arrow pair's Space key"})
            QTest::addRow("%s, %s", what, route) << QString(route) << step;
    }
    QTest::newRow("failing change handler, typing") << QString("typing") << false;
    QTest::newRow("failing change handler, focus out") << QString("focus out") << false;
}

void TestExtSpinEdit::failuresGoToTheErrorHandler()
{
    QFETCH(QString, route);
    QFETCH(bool, failingStep);
    // The cast holds because main() creates the application as a TCatchingApplication.
    auto *app = static_cast<TCatchingApplication *>(qApp);
    app->Caught.clear();
    gFailures.clear();
    const TErrorHandler previous = SetErrorHandler(RecordFailure);

    // A local subclass is enough to override the virtual step; it needs no signals or slots of its
    // own.
    struct TFailingSteps : TExtSpinEdit {
        bool Fail = false;
        void UpClick() override
        {
            // Steps first and throws afterwards, so the value is 1 at the end in both kinds of
            // row.
            TExtSpinEdit::UpClick();
            if (Fail)
                throw std::runtime_error("step failed");
        }
    } e;
    e.SetMinValue(0);
    // The upper limit matters for the focus row, where 99 has to be clamped.
    e.SetMaxValue(50);
    e.resize(80, 22);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    TMyTimerSpeedButton *upArrow = e.Button()->UpButton();
    // Switched on after the field is set up and shown, so that the failures recorded come from the
    // route under test.
    e.Fail = failingStep;
    if (!failingStep)
        connect(&e, &TExtSpinEdit::Changed, this, [] { throw std::runtime_error("redraw failed"); });
    const QString expected = failingStep ? "step failed" : "redraw failed";

    if (route == "repeat tick") {
        QTest::mousePress(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
        QVERIFY(upArrow->RepeatTimer()->isActive());
        upArrow->TimerExpired();
        // The failure in the tick has to stop the timer, or the same failure would be reported
        // again every 100 ms while the button is held.
        QVERIFY(!upArrow->RepeatTimer()->isActive());
        // Released off the arrow, because a release over it would step again and add a second
        // failure.
        QTest::mouseRelease(upArrow, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    } else if (route == "arrow click") {
        QTest::mouseClick(upArrow, Qt::LeftButton, Qt::NoModifier, Centre(upArrow));
    } else if (route == "Up key") {
        e.setFocus();
        QTest::keyClick(&e, Qt::Key_Up);
    } else if (route == "arrow pair's Space key") {
        // The pair has to be able to take the focus before it can receive the Space key, which
        // then steps upwards.
        e.Button()->SetTabStop(true);
        e.Button()->setFocus();
        QTest::keyClick(e.Button(), Qt::Key_Space);
    } else if (route == "typing") {
        e.setFocus();
        // Places the cursor behind the "0" and drops the selection made on focus, so the typed 3
        // gives "03", which reads as 3.
        e.setCursorPosition(1);
        QTest::keyClick(&e, Qt::Key_3);
    } else if (route == "focus out") {
        e.setText("99");  // the handler fails here already
        // Discards the failure of setText(), so that the one counted at the end comes from
        // clamping on focus loss.
        gFailures.clear();
        QLineEdit other;
        other.show();
        e.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        other.activateWindow();
        other.setFocus();
        // The change of active window can take some time, so the loss of focus is polled.
        QTRY_VERIFY(!e.hasFocus());
        QCOMPARE(e.Value(), 50);  // clamped, which changed the text
    }
    if (route != "focus out")
        QCOMPARE(e.Value(), route == "typing" ? 3 : 1);
    // Comparing the whole list also rules out a failure that is reported twice.
    QCOMPARE(gFailures, QStringList{expected});
    QCOMPARE(app->Caught, QString());
    // Puts the earlier handler back, since the setting outlives this test function.
    SetErrorHandler(previous);
}

int main(int argc, char **argv)
{
    // An own main() takes the place of QTEST_MAIN, which would create a plain QApplication without
    // the catching notify().
    TCatchingApplication app(argc, argv);
    // Makes Qt assume 96 dots per inch, so that font heights, and the layout that follows from
    // them, do not vary with the screen's resolution.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestExtSpinEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_extspinedit.moc"
