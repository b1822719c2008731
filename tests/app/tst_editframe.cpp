// The frame preview dialog: the picture it draws for each layer selection,
// its zoom, and that it works on a copy of the frame.
#include "EditFrameUnit.h"

#include "AppTestMain.h"
#include "CTPSpriteUnit.h"
#include "ColorComboBox.h"
#include "ExtSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using TRows = std::vector<std::optional<std::vector<std::uint16_t>>>;

// Colour words in layout 1 (5-6-5).
const std::uint16_t Red16 = 0xF800;   // (248, 0, 0)
const std::uint16_t Blue16 = 0x001F;  // (0, 0, 248)
const std::uint16_t Green16 = 0x07C0; // (0, 248, 0)

// One row of six pixels: a colour run of red and blue, a shadow run of two,
// a feathered green pixel with alpha $80, and a last transparent pixel.
TCTPSpriteFrame SampleFrame()
{
    // The words are read in order: 0x0C02 is followed by its two colour words, 0x0D02 stands alone
    // because a shadow run carries no colours, 0x0F80 is followed by one colour word, and 0xFA01
    // closes the row. The widths add up to 2 + 2 + 1 + 1 = 6.
    TCTPSpriteFrame frame;
    frame.SetRows(TRows{std::vector<std::uint16_t>{0x0C02, Red16, Blue16, 0x0D02, 0x0F80, Green16, 0xFA01}});
    return frame;
}

// A frame of the given size whose rows are all empty.
TCTPSpriteFrame BlankFrame(int width, int height)
{
    // TRows(n) holds n empty optionals, so there are no pixel words from which a width could
    // follow; it is set by hand once the rows are in place.
    TCTPSpriteFrame frame;
    frame.SetRows(TRows(std::size_t(height)));
    frame.SetWidth(std::uint32_t(width));
    return frame;
}

// Reads the top row as plain 0xRRGGBB. QImage::pixel returns the alpha in the top byte, which is
// masked off so that the values compare equal to the constants below.
QList<QRgb> Row0(const QImage &image)
{
    QList<QRgb> pixels;
    for (int x = 0; x < image.width(); ++x)
        pixels << (image.pixel(x, 0) & 0xFFFFFFu);
    return pixels;
}

// These are 0xRRGGBB with a zero top byte, while the dialog's colour properties hold blue in the
// high byte and red in the low one. The shadow colour 0x008080 therefore appears as Olive,
// 0x808000, and 0x0000FF as pure red.
const QRgb Fuchsia = 0xFF00FF, Black = 0x000000, White = 0xFFFFFF, Red = 0xF80000, Blue = 0x0000F8,
           Green = 0x00F800, Grey = 0x808080, PureRed = 0xFF0000, Olive = 0x808000;
// Green at alpha $80 over fuchsia: (0*128 + 255*127) div 255 = 127 for red and
// blue, 248*128 div 255 = 124 for green.
const QRgb Feathered = 0x7F7C7F;

} // namespace

// The tests build their own form, so no check box, colour or zoom carries over from one to the
// next. They drive the form's public widgets directly and read the result from Picture() and from
// the iSprite view.
class TestEditFrame : public QObject {
    Q_OBJECT

private slots:
    void createdState();
    void layerSelections_data();
    void layerSelections();
    void noLayerDrawsLikeAllLayers();
    void colourChoiceRedrawsAndPropertiesDoNot();
    void zoomSizesTheViewWithoutDrawing();
    void typedZoomTextMustNameAZoom();
    void framesWithoutAPictureSize();
    void worksOnACopy();
    void opensOnTheBlocksCurrentFrame();
};

void TestEditFrame::createdState()
{
    TEditFrameForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Edit Sprite Frame"));
    QCOMPARE(form.btnOK->text(), QStringLiteral("&OK"));
    QCOMPARE(form.btnCancel->text(), QStringLiteral("&Cancel"));
    QCOMPARE(form.btnHelp->text(), QStringLiteral("&Help"));
    QCOMPARE(form.lSpriteNumber->text(), QStringLiteral("Insert at possition:"));
    QCOMPARE(form.cbRenderImage->text(), QStringLiteral("Frame &Image"));
    QCOMPARE(form.cbRenderTranspMask->text(), QStringLiteral("Transparency &Mask"));
    QCOMPARE(form.cbRenderShadow->text(), QStringLiteral("&Shadow"));
    QCOMPARE(form.lBGColor->text(), QStringLiteral("&Background Color"));
    QCOMPARE(form.lShColor->text(), QStringLiteral("S&hadow Color"));
    QCOMPARE(form.lZoom->text(), QStringLiteral("&Zoom Factor"));
    // Item i of the list stands for zoom i + 1: index 0 is 1x and index 7 is 8x. The zoom test
    // relies on the same offset.
    QCOMPARE(form.cbZoom->count(), 8);
    QCOMPARE(form.cbZoom->itemText(0), QStringLiteral("Zoom 1x"));
    QCOMPARE(form.cbZoom->itemText(7), QStringLiteral("Zoom 8x"));
    QCOMPARE(form.cbZoom->currentIndex(), 0);
    QCOMPARE(form.Zoom(), quint16(1));
    QCOMPARE(form.BGColor(), 0xFF00FFu);
    QCOMPARE(form.SHColor(), 0u);
    QCOMPARE(form.seSpriteNumber->Value(), 0);
    QVERIFY(!form.cbRenderImage->isChecked() && !form.cbRenderTranspMask->isChecked() &&
            !form.cbRenderShadow->isChecked());
    QVERIFY(!form.Frame().HasImage());
    QVERIFY(form.Picture().isNull());

    // An image to show gets the caption with its number; none changes nothing.
    QVERIFY(!form.PrepareForFrame(nullptr, 3));
    QCOMPARE(form.windowTitle(), QStringLiteral("Edit Sprite Frame"));
    const TCTPSpriteFrame frame = SampleFrame();
    QVERIFY(form.PrepareForFrame(&frame, 3));
    QCOMPARE(form.windowTitle(), QStringLiteral("Replace Sprite Frame number 3"));
    QCOMPARE(form.Picture().size(), QSize(6, 1));
}

void TestEditFrame::layerSelections_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<quint32>("shadowColor");
    QTest::addColumn<QList<QRgb>>("expected");

    using L = QList<QRgb>;
    // Expected pixels follow the sample row: two coloured, two shadow, one feathered, one
    // transparent. With no layer chosen the feathered pixel is blended over the background and the
    // shadow is drawn.
    QTest::newRow("none: combined") << false << false << false << 0x008080u
                                    << L{Red, Blue, Olive, Olive, Feathered, Fuchsia};
    QTest::newRow("image and mask: masked pixels") << true << true << false << 0x008080u
                                                   << L{Red, Blue, Fuchsia, Fuchsia, Feathered, Fuchsia};
    // Without the mask the alpha plays no part, so the feathered pixel appears in its full green.
    QTest::newRow("image") << true << false << false << 0x008080u
                           << L{Red, Blue, Fuchsia, Fuchsia, Green, Fuchsia};
    // The mask shows coverage: white for the colour run, 0x808080 for alpha $80, and black for
    // shadow as well as transparent pixels.
    QTest::newRow("mask: on black") << false << true << false << 0x008080u
                                    << L{White, White, Black, Black, Grey, Black};
    QTest::newRow("shadow") << false << false << true << 0x008080u
                            << L{Fuchsia, Fuchsia, Olive, Olive, Fuchsia, Fuchsia};
    QTest::newRow("image and shadow") << true << false << true << 0x008080u
                                      << L{Red, Blue, Olive, Olive, Green, Fuchsia};
    QTest::newRow("mask and shadow") << false << true << true << 0x008080u
                                     << L{White, White, Olive, Olive, Grey, Black};
    // A black shadow could not be told from the mask's black ground, so pure red is expected here.
    // The next row shows that a fuchsia ground needs no such change.
    QTest::newRow("mask and black shadow: red") << false << true << true << 0u
                                                << L{White, White, PureRed, PureRed, Grey, Black};
    QTest::newRow("image and black shadow stays black") << true << false << true << 0u
                                                        << L{Red, Blue, Black, Black, Green, Fuchsia};
}

void TestEditFrame::layerSelections()
{
    QFETCH(bool, image);
    QFETCH(bool, mask);
    QFETCH(bool, shadow);
    QFETCH(quint32, shadowColor);
    QFETCH(QList<QRgb>, expected);

    TEditFrameForm form;
    // Colour and layers are set before the frame because writing the colour does not redraw;
    // SetFrame then draws with everything in place.
    form.SetSHColor(shadowColor);
    form.cbRenderImage->setChecked(image);
    form.cbRenderTranspMask->setChecked(mask);
    form.cbRenderShadow->setChecked(shadow);
    form.SetFrame(SampleFrame());
    QCOMPARE(Row0(form.Picture()), expected);
    QCOMPARE(Row0(form.iSprite->Picture()), expected);
}

void TestEditFrame::noLayerDrawsLikeAllLayers()
{
    TEditFrameForm form;
    form.SetSHColor(0x0000FF);
    form.SetFrame(SampleFrame());
    // copy() makes a deep copy, so later redraws cannot touch the picture kept for comparison.
    const QImage none = form.Picture().copy();
    form.cbRenderImage->click();
    form.cbRenderTranspMask->click();
    QVERIFY(form.Picture() != none); // masked pixels: no shadow
    form.cbRenderShadow->click();
    QCOMPARE(form.Picture(), none);
}

void TestEditFrame::colourChoiceRedrawsAndPropertiesDoNot()
{
    TEditFrameForm form;
    form.SetFrame(SampleFrame());
    QCOMPARE(Row0(form.Picture()).last(), Fuchsia);

    // Writing the colour through the property draws nothing...
    form.SetBGColor(0xFFFFFF);
    QCOMPARE(Row0(form.Picture()).last(), Fuchsia);
    // ...the user's choice of a colour does.
    form.cbBGColor->setCurrentIndex(9); // "Red"
    // The test emits the signal itself to stand in for the user's choice; the new index alone is
    // not what is being tested.
    emit form.cbBGColor->Changed();
    QCOMPARE(Row0(form.Picture()).last(), QRgb(0xFF0000));
    form.cbShColor->setCurrentIndex(12); // "Blue"
    emit form.cbShColor->Changed();
    // Pixel 2 is the first shadow pixel. No layer is checked, so the combined drawing includes the
    // shadow.
    QCOMPARE(Row0(form.Picture())[2], QRgb(0x0000FF));
}

void TestEditFrame::zoomSizesTheViewWithoutDrawing()
{
    TEditFrameForm form;
    form.SetZoom(3);
    form.SetFrame(BlankFrame(40, 30));
    QCOMPARE(form.Picture().size(), QSize(40, 30));
    // The picture keeps the frame's size and the view alone is scaled: 40 * 3 = 120 by 30 * 3 =
    // 90.
    QCOMPARE(form.iSprite->size(), QSize(120, 90));
    QCOMPARE(form.cbZoom->currentIndex(), 2);

    // This background is a probe: if choosing a zoom redrew the picture, pixel (5, 5) would turn
    // green instead of staying fuchsia.
    form.SetBGColor(0x00FF00); // not drawn yet
    form.cbZoom->setCurrentIndex(0);
    // Qt sends activated() for a user's choice but not for setCurrentIndex, so it is emitted by
    // hand.
    emit form.cbZoom->activated(0);
    QCOMPARE(form.Zoom(), quint16(1));
    QCOMPARE(form.iSprite->size(), QSize(40, 30));
    QCOMPARE(form.Picture().size(), QSize(40, 30));
    QCOMPARE(form.Picture().pixel(5, 5) & 0xFFFFFFu, QRgb(Fuchsia));

    form.SetZoom(8);
    QCOMPARE(form.iSprite->size(), QSize(320, 240));
    QCOMPARE(form.cbZoom->currentText(), QStringLiteral("Zoom 8x"));
}

void TestEditFrame::typedZoomTextMustNameAZoom()
{
    TEditFrameForm form;
    form.SetFrame(BlankFrame(10, 10));
    form.SetZoom(2);
    // Text that matches no item leaves both zoom and view as they were. The match ignores case, so
    // "zoom 4X" below selects 4x and the view becomes 10 * 4 = 40 wide.
    form.cbZoom->setEditText(QStringLiteral("zz"));
    QCOMPARE(form.Zoom(), quint16(2));
    QCOMPARE(form.iSprite->size(), QSize(20, 20));
    form.cbZoom->setEditText(QString());
    QCOMPARE(form.Zoom(), quint16(2));
    form.cbZoom->setEditText(QStringLiteral("zoom 4X"));
    QCOMPARE(form.Zoom(), quint16(4));
    QCOMPARE(form.iSprite->size(), QSize(40, 40));
}

void TestEditFrame::framesWithoutAPictureSize()
{
    TEditFrameForm form;
    form.SetZoom(4);
    form.SetFrame(SampleFrame());
    // 6 * 4 = 24 by 1 * 4 = 4. Starting from a real size makes sure that the zero sizes below come
    // from the new frames.
    QCOMPARE(form.iSprite->size(), QSize(24, 4));

    // An image without image: no picture, no view.
    form.SetFrame(TCTPSpriteFrame());
    QVERIFY(form.Picture().isNull());
    QCOMPARE(form.iSprite->size(), QSize(0, 0));

    // One too large to draw is refused quietly.
    form.SetFrame(BlankFrame(20000, 20000));
    QVERIFY(form.Picture().isNull());
    QCOMPARE(form.iSprite->size(), QSize(0, 0));
    // The frame itself is kept although its picture of 400 million pixels is refused.
    QCOMPARE(form.Frame().Height(), std::uint16_t(20000));
}

void TestEditFrame::worksOnACopy()
{
    TEditFrameForm form;
    // The source lives on the heap so that it can be altered and then destroyed while the form
    // lives. A form that merely pointed at it would not reliably report width 6.
    auto source = std::make_unique<TCTPSpriteFrame>(SampleFrame());
    form.SetFrame(*source);
    source->SetRows(TRows{std::vector<std::uint16_t>{0xFA03}});
    source.reset();
    QCOMPARE(form.Frame().Width(), 6u);
    // This click redraws after the source is gone, so the pixels must come from the form's own
    // frame.
    form.cbRenderImage->click();
    QCOMPARE(Row0(form.Picture()).first(), QRgb(Red));
    // OK and Cancel close the dialog and hand nothing back.
    form.show();
    form.btnOK->click();
    QVERIFY(!form.isVisible());
}

void TestEditFrame::opensOnTheBlocksCurrentFrame()
{
    TEditFrameForm form;
    TCTPMoveAnim block;
    QVERIFY(!form.PrepareForBlock(&block)); // no frames
    QVERIFY(!form.PrepareForBlock(nullptr));

    block.SetNumFrames(4); // five headings, ten images per frame
    block.GetFrame(3)->Assign(BlankFrame(7, 5));
    // An image's index is 2 * frames * heading + frame, here 19 for heading 2. Its 9 x 9 size
    // would show up below if the current heading were used.
    block.GetFrame(2 * 4 * 2 + 3)->Assign(BlankFrame(9, 9));
    block.SetCurHeading(2);
    block.SetCurFrame(3);
    QVERIFY(form.PrepareForBlock(&block));
    QCOMPARE(form.windowTitle(), QStringLiteral("Replace Sprite Frame number 3"));
    QCOMPARE(form.Picture().size(), QSize(7, 5)); // the first heading's frame 3

    // A frame number beyond the block's images opens nothing.
    block.SetCurFrame(40);
    // Four frames of ten images make 40, numbered 0 to 39, so 40 is the first number out of range.
    QVERIFY(!form.PrepareForBlock(&block));
    QCOMPARE(form.windowTitle(), QStringLiteral("Replace Sprite Frame number 3"));
    // Nothing done in the dialog reaches the block.
    block.SetCurFrame(3);
    form.PrepareForBlock(&block);
    form.cbRenderShadow->click();
    QCOMPARE(block.GetFrame(3)->Width(), 7u);
}

KAVRIN_APP_TEST_MAIN(TestEditFrame)
#include "tst_editframe.moc"
