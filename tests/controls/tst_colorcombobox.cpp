// The colour combo box: its entries and their colours, SelColor both ways,
// the change signal only for the user's choice, the drawing of one entry,
// and a failing handler of the choice.
#include "ColorComboBox.h"
#include "Guarded.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

// Byte 0 becomes red, byte 1 green and byte 2 blue, so 0x123456 gives QColor(0x56, 0x34, 0x12).
// The top byte is dropped, so a system colour such as 0x8000000F cannot be turned into a drawn
// colour here; the rows that expect one take it from the palette.
QColor Rgb(std::uint32_t platformColor)
{
    return QColor(platformColor & 0xFF, (platformColor >> 8) & 0xFF, (platformColor >> 16) & 0xFF);
}

// A palette whose roles are all different, so a drawn pixel tells which
// role it came from.
QPalette DistinctPalette()
{
    // setColor() without a colour group sets the role for the active, inactive and disabled groups
    // alike, so a disabled box finds the same colours in this palette.
    QPalette pal;
    pal.setColor(QPalette::Base, QColor(0x11, 0x22, 0x33));
    pal.setColor(QPalette::Highlight, QColor(0x44, 0x55, 0x66));
    pal.setColor(QPalette::HighlightedText, QColor(0x77, 0x88, 0x99));
    pal.setColor(QPalette::Text, QColor(0xAA, 0xBB, 0xCC));
    pal.setColor(QPalette::Button, QColor(0xD0, 0xC8, 0xB8));
    pal.setColor(QPalette::ButtonText, QColor(0x0A, 0x0B, 0x0C));
    return pal;
}

// The match is exact, with no tolerance for blended edges, which is why the drawing test switches
// antialiasing off. The area must lie inside the image.
bool ContainsColor(const QImage &image, const QRect &area, const QColor &color)
{
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops: QRect(4, 2, 50, 12) covers x 4 to 53 and y 2 to 13.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

} // namespace

// Qt Test runs the private slots; one with the _data ending fills a table, and its partner then
// runs once per row. The test functions create their own box, so no selection or custom colour
// carries over from one to the next.
class TestColorComboBox : public QObject {
    Q_OBJECT

private slots:
    void newBoxHasEighteenEntriesAndBlue();
    void entryColours_data();
    void entryColours();
    void writeSelColor_data();
    void writeSelColor();
    void noSelectionReadsCustomColor();
    void onlyTheUsersChoiceSignals();
    void resolvesPlatformColours_data();
    void resolvesPlatformColours();
    void drawsEntry_data();
    void drawsEntry();
    void failingChoiceHandlerGoesToTheErrorHandler();
};

void TestColorComboBox::newBoxHasEighteenEntriesAndBlue()
{
    TColorComboBox box;
    // The position in this list is the index in the box, which puts "Blue" at 12, "Custom" at 16
    // and "System" at 17. Other tests rely on these neighbours when they press an arrow key.
    const QStringList names = QStringLiteral("Black,Maroon,Green,Olive,Navy,Purple,Teal,Gray,Silver,Red,Lime,Yellow,"
                                             "Blue,Fuchsia,Aqua,White,Custom,System")
                                  .split(u',');
    // Checked before the loop, so that itemText() is asked for existing entries and a surplus
    // entry is noticed too.
    QCOMPARE(box.count(), 18);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(box.itemText(i), names[i]);
    QVERIFY(!box.isEditable());
    QCOMPARE(box.currentText(), QStringLiteral("Blue"));
    QCOMPARE(box.SelColor(), 0xFF0000u);
    QCOMPARE(box.CustomColor(), 0x808080u);
    QCOMPARE(box.view()->sizeHintForRow(0), 16);
}

void TestColorComboBox::entryColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("color");
    QTest::addColumn<uint>("textColor");
    // Red is byte 0: "Maroon" is $000080 and "Navy" $800000.
    QTest::newRow("Black") << "Black" << 0x000000u << 0xFFFFFFu;
    QTest::newRow("Maroon") << "Maroon" << 0x000080u << 0xFFFFFFu;
    QTest::newRow("Green") << "Green" << 0x008000u << 0xFFFFFFu;
    QTest::newRow("Olive") << "Olive" << 0x008080u << 0xFFFFFFu;
    QTest::newRow("Navy") << "Navy" << 0x800000u << 0xFFFFFFu;
    QTest::newRow("Purple") << "Purple" << 0x800080u << 0xFFFFFFu;
    QTest::newRow("Teal") << "Teal" << 0x808000u << 0xFFFFFFu;
    QTest::newRow("Gray") << "Gray" << 0x808080u << 0xFFFFFFu;
    QTest::newRow("Silver") << "Silver" << 0xC0C0C0u << 0x000000u;
    QTest::newRow("Red") << "Red" << 0x0000FFu << 0xFFFFFFu;
    QTest::newRow("Lime") << "Lime" << 0x00FF00u << 0x000000u;
    QTest::newRow("Yellow") << "Yellow" << 0x00FFFFu << 0x000000u;
    QTest::newRow("Blue") << "Blue" << 0xFF0000u << 0xFFFFFFu;
    QTest::newRow("Fuchsia") << "Fuchsia" << 0xFF00FFu << 0x000000u;
    QTest::newRow("Aqua") << "Aqua" << 0xFFFF00u << 0x000000u;
    QTest::newRow("White") << "White" << 0xFFFFFFu << 0x000000u;
    // The text colour of "Custom" is the custom colour with its low 24 bits inverted: 0x808080 ^
    // 0xFFFFFF = 0x7F7F7F.
    QTest::newRow("Custom") << "Custom" << 0x808080u << 0x7F7F7Fu;
    // With the top bit set these are system colour numbers and not RGB values; SelColor() hands
    // them out unresolved.
    QTest::newRow("System") << "System" << 0x8000000Fu << 0x80000012u;
}

void TestColorComboBox::entryColours()
{
    QFETCH(QString, name);
    QFETCH(uint, color);
    QFETCH(uint, textColor);
    TColorComboBox box;
    const int index = box.findText(name);
    // findText() gives -1 for a missing name, which setCurrentIndex() would accept as "no
    // selection" and SelColor() would answer with the custom colour.
    QVERIFY(index >= 0);
    box.setCurrentIndex(index);
    QCOMPARE(box.SelColor(), color);
    QCOMPARE(TColorComboBox::EntryTextColor(index, box.CustomColor()), textColor);
    // Every listed colour selects its own entry again ("Custom" holds gray
    // here, which selects "Gray").
    if (index != TColorComboBox::CustomIndex) {
        // Moving to "Black" first makes the write below do the selecting; otherwise the entry
        // would still be current from above and the check would prove nothing.
        box.setCurrentIndex(0);
        box.SetSelColor(color);
        QCOMPARE(box.currentText(), name);
    }
}

// The rows fix the order of the search: a colour found in the list selects its entry and leaves
// the custom colour alone, and another one is stored as the custom colour and selects "Custom".
void TestColorComboBox::writeSelColor_data()
{
    QTest::addColumn<uint>("customBefore");
    QTest::addColumn<uint>("written");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<uint>("customAfter");
    QTest::newRow("unlisted colour") << 0x808080u << 0x123456u << "Custom" << 0x123456u;
    QTest::newRow("other system colour") << 0x808080u << 0x80000005u << "Custom" << 0x80000005u;
    QTest::newRow("button face") << 0x123456u << 0x8000000Fu << "System" << 0x123456u;
    QTest::newRow("listed colour") << 0x123456u << 0x0000FFu << "Red" << 0x123456u;
    // Here both "Gray" and "Custom" hold the written colour, and the listed entry wins.
    QTest::newRow("gray equal to custom") << 0x808080u << 0x808080u << "Gray" << 0x808080u;
    // All 32 bits count: a top byte makes a listed colour unlisted.
    QTest::newRow("listed colour with top byte") << 0x808080u << 0x010000FFu << "Custom" << 0x010000FFu;
}

void TestColorComboBox::writeSelColor()
{
    QFETCH(uint, customBefore);
    QFETCH(uint, written);
    QFETCH(QString, selected);
    QFETCH(uint, customAfter);
    TColorComboBox box;
    // Has to come before SetSelColor(), which may overwrite the custom colour; customAfter then
    // shows whether it did.
    box.SetCustomColor(customBefore);
    box.SetSelColor(written);
    QCOMPARE(box.currentText(), selected);
    QCOMPARE(box.SelColor(), written);
    QCOMPARE(box.CustomColor(), customAfter);
}

void TestColorComboBox::noSelectionReadsCustomColor()
{
    TColorComboBox box;
    box.setCurrentIndex(-1);
    QCOMPARE(box.SelColor(), 0x808080u);
    // With nothing selected the custom colour is read at the time of the call, so a later change
    // shows through at once.
    box.SetCustomColor(0x00ABCDEFu);
    QCOMPARE(box.SelColor(), 0x00ABCDEFu);
    // A position beyond the table (items added by a caller) reads the same.
    box.addItem(QStringLiteral("Extra"));
    // The built-in entries occupy 0 to 17, so 18 is the added item, for which there is no colour.
    box.setCurrentIndex(18);
    QCOMPARE(box.SelColor(), 0x00ABCDEFu);
}

void TestColorComboBox::onlyTheUsersChoiceSignals()
{
    TColorComboBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy spy(&box, &TColorComboBox::Changed);
    // The three writes cover an unlisted colour, a listed one and the system colour. They leave
    // "System" selected and 0x123456 as the custom colour, which the keyboard step below depends
    // on.
    box.SetSelColor(0x123456);
    box.SetSelColor(0x0000FF);
    box.SetSelColor(0x8000000F);
    QCOMPARE(spy.count(), 0);

    // The user picks the entry above "System" with the keyboard.
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(box.currentText(), QStringLiteral("Custom"));
    QCOMPARE(box.SelColor(), 0x123456u);

    // And "Black" from the open list with the mouse.
    box.showPopup();
    QAbstractItemView *view = box.view();
    // The list may need some event processing before it shows, so its visibility is polled before
    // the click.
    QTRY_VERIFY(view->isVisible());
    // visualRect() is in viewport coordinates, so the click has to be sent to the viewport and not
    // to the view.
    const QRect item = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(box.SelColor(), 0x000000u);
}

// The last row's colour works out to 0x80FFFFFA: the inversion flips the low three bytes and keeps
// the top bit, so it still counts as a system colour, and the unknown number resolves to black.
void TestColorComboBox::resolvesPlatformColours_data()
{
    QTest::addColumn<uint>("color");
    QTest::addColumn<QColor>("expected");
    const QPalette pal = DistinctPalette();
    QTest::newRow("plain") << 0x00563412u << QColor(0x12, 0x34, 0x56);
    QTest::newRow("button face") << 0x8000000Fu << pal.color(QPalette::Button);
    QTest::newRow("button text") << 0x80000012u << pal.color(QPalette::ButtonText);
    // Custom text colour of a system custom colour: an index nobody knows.
    QTest::newRow("unknown index") << (0x80000005u ^ 0xFFFFFFu) << QColor(0, 0, 0);
}

void TestColorComboBox::resolvesPlatformColours()
{
    QFETCH(uint, color);
    QFETCH(QColor, expected);
    QCOMPARE(TColorComboBox::ResolveColor(color, DistinctPalette()), expected);
}

void TestColorComboBox::drawsEntry_data()
{
    QTest::addColumn<uint>("selColor");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("ring");
    QTest::addColumn<QColor>("swatch");
    QTest::addColumn<QColor>("text");
    const QPalette pal = DistinctPalette();
    // The expected text colour is the inverted custom colour: 0x123456 ^ 0xFFFFFF = 0xEDCBA9.
    QTest::newRow("custom") << 0x123456u << false << true << pal.color(QPalette::Base) << Rgb(0x123456)
                            << Rgb(0xEDCBA9);
    // Selection changes the ring alone; swatch and text keep the colours of the entry.
    QTest::newRow("selected red") << 0x0000FFu << true << true << pal.color(QPalette::Highlight) << Rgb(0x0000FF)
                                  << Rgb(0xFFFFFF);
    QTest::newRow("system") << 0x8000000Fu << false << true << pal.color(QPalette::Base)
                            << pal.color(QPalette::Button) << pal.color(QPalette::ButtonText);
    // A disabled box draws a gray swatch and gray text in place of the entry's red and white.
    QTest::newRow("disabled") << 0x0000FFu << false << false << pal.color(QPalette::Base) << Rgb(0xC0C0C0)
                              << Rgb(0x808080);
}

void TestColorComboBox::drawsEntry()
{
    QFETCH(uint, selColor);
    QFETCH(bool, selected);
    QFETCH(bool, enabled);
    QFETCH(QColor, ring);
    QFETCH(QColor, swatch);
    QFETCH(QColor, text);
    TColorComboBox box;
    box.setPalette(DistinctPalette());
    QFont font = box.font();
    font.setStyleStrategy(QFont::NoAntialias); // text pixels in the exact colour
    font.setPixelSize(11);
    box.setFont(font);
    box.SetSelColor(selColor);
    box.setEnabled(enabled);

    const QRect rect(0, 0, 120, 16);
    QImage image(rect.size(), QImage::Format_RGB32);
    // Magenta is none of the expected colours, so a pixel that PaintEntry() leaves out stays
    // recognisable for the last check.
    image.fill(Qt::magenta);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        box.PaintEntry(painter, rect, box.currentIndex(), selected);
    }
    // The outer ring keeps the entry background.
    for (const QPoint p : {QPoint(0, 0), QPoint(119, 15), QPoint(60, 0), QPoint(0, 8)})
        QCOMPARE(image.pixelColor(p), ring);
    // A black outline one pixel in, to the second-last column and row.
    for (const QPoint p : {QPoint(1, 1), QPoint(118, 1), QPoint(1, 14), QPoint(118, 14), QPoint(60, 14)})
        QCOMPARE(image.pixelColor(p), QColor(Qt::black));
    // Inside it the swatch, with the bold name in the text colour at the
    // left and plain swatch at the right.
    for (const QPoint p : {QPoint(2, 2), QPoint(117, 13), QPoint(110, 3)})
        QCOMPARE(image.pixelColor(p), swatch);
    QVERIFY(ContainsColor(image, QRect(4, 2, 50, 12), text));
    QVERIFY(!ContainsColor(image, QRect(0, 0, 120, 16), QColor(Qt::magenta)));
}

// A handler of the user's choice that fails goes to the error
// handler, never back through the combo box into Qt.
void TestColorComboBox::failingChoiceHandlerGoesToTheErrorHandler()
{
    // Static, so that the handler can reach it without capturing anything; being static it also
    // keeps its content between runs and is cleared first.
    static QStringList failures;
    failures.clear();
    // The handler is shared by the whole program, so the previous one is kept and put back at the
    // end.
    const TErrorHandler previous = SetErrorHandler([](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            failures << QString::fromUtf8(e.what());
        }
    });
    TColorComboBox box;
    connect(&box, &TColorComboBox::Changed, this, [] { throw std::runtime_error("colour failed"); });
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down);  // chooses the next entry
    // The selection has moved on to index 13 although the handler of the signal threw.
    QCOMPARE(box.currentIndex(), TColorComboBox::BlueIndex + 1);
    QCOMPARE(failures, QStringList{"colour failed"});
    SetErrorHandler(previous);
}

QTEST_MAIN(TestColorComboBox)
#include "tst_colorcombobox.moc"
