// The frame view: what each choice of layers draws over the background
// colour or a background tile, the strip's tiles and the tile number, the
// surface following the block on show, zoom and nearest-neighbour painting,
// the frame-size panel, and the colour menus with their marks and swatches.
#include "ViewTestWindow.h"

#include "AppErrors.h"
#include "AppTestMain.h"
#include "ExtSpinEdit.h"

#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace viewtest;
using Pixels = std::vector<TColor>;
Q_DECLARE_METATYPE(Pixels)

namespace {

void SetLayers(TMainForm *form, bool i, bool m, bool s)
{
    form->aRenderImage->setChecked(i);
    form->aRenderTranspMask->setChecked(m);
    form->aRenderShadow->setChecked(s);
}

// A strip of Tiles tiles, each TileWidth x 1; pixel (0, 0) is magenta.
QString WriteStrip(TViewWindow &w, const QString &name, const std::vector<QRgb> &pixels)
{
    QImage strip(int(pixels.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < int(pixels.size()); ++x)
        strip.setPixel(x, 0, pixels[std::size_t(x)]);
    const QString path = w.Dir.filePath(name);
    strip.save(path, "BMP");
    return path;
}

QStringList Marked(QActionGroup *group)
{
    QStringList marked;
    for (QAction *action : group->actions())
        if (action->isChecked())
            marked << action->text();
    return marked;
}

} // namespace

class TestFrameView : public QObject {
    Q_OBJECT

private slots:
    void layersDrawnByToggles_data();
    void layersDrawnByToggles();
    void tileIsTheBackground();
    void stripSetsTheTileNumber_data();
    void stripSetsTheTileNumber();
    void unreadableStripFailsAndKeepsTiles();
    void surfaceFollowsTheBlockOnShow();
    void hugeFrameSizeReportedOnce();
    void zoom_data();
    void zoom();
    void viewPaintsWholePixelBlocks();
    void failedDrawing();
    void framePanel();
    void colourMenusAtStart_data();
    void colourMenusAtStart();
    void colourItems();
    void customColours();
    void swatchesHaveAlpha();
    void togglesRedrawUnlessPlaying();
};

// Pixels 0..4 of the mixed row: colour $0000F8, feathered white at alpha
// $80, two shadow pixels, one pixel the frame never draws. Background
// magenta, no tile.
void TestFrameView::layersDrawnByToggles_data()
{
    QTest::addColumn<bool>("i");
    QTest::addColumn<bool>("m");
    QTest::addColumn<bool>("s");
    QTest::addColumn<int>("shadowMode");
    QTest::addColumn<uint>("shadowColour");
    QTest::addColumn<Pixels>("expected");

    const TColor bg = 0xFF00FF, feathered = 0xFB7CFB;
    QTest::newRow("none: combined") << false << false << false << 0 << 0u << Pixels{0x0000F8, feathered, 0, 0, bg};
    QTest::newRow("all: combined") << true << true << true << 0 << 0u << Pixels{0x0000F8, feathered, 0, 0, bg};
    QTest::newRow("combined, shadow inverted") << false << false << false << 2 << 0u
                                               << Pixels{0x0000F8, feathered, 0x00FF00, 0x00FF00, bg};
    QTest::newRow("image and mask: masked pixels") << true << true << false << 0 << 0u
                                                   << Pixels{0x0000F8, feathered, bg, bg, bg};
    QTest::newRow("image alone") << true << false << false << 0 << 0u << Pixels{0x0000F8, 0xF8F8F8, bg, bg, bg};
    QTest::newRow("mask alone, on black") << false << true << false << 0 << 0u
                                          << Pixels{0xFFFFFF, 0x808080, 0, 0, 0};
    QTest::newRow("mask and black shadow: shadow in red") << false << true << true << 0 << 0u
                                                          << Pixels{0xFFFFFF, 0x808080, 0xFF, 0xFF, 0};
    QTest::newRow("mask and blue shadow") << false << true << true << 0 << 0xFF0000u
                                          << Pixels{0xFFFFFF, 0x808080, 0xFF0000, 0xFF0000, 0};
    QTest::newRow("shadow alone, inverted") << false << false << true << 2 << 0u
                                            << Pixels{bg, bg, 0x00FF00, 0x00FF00, bg};
    QTest::newRow("image and shadow") << true << false << true << 0 << 0x00FF00u
                                      << Pixels{0x0000F8, 0xF8F8F8, 0x00FF00, 0x00FF00, bg};
    QTest::newRow("system shadow colour resolved") << false << false << true << 0 << 0x8000000Fu
                                                   << Pixels{bg, bg, TestButtonFace, TestButtonFace, bg};
}

void TestFrameView::layersDrawnByToggles()
{
    QFETCH(bool, i);
    QFETCH(bool, m);
    QFETCH(bool, s);
    QFETCH(int, shadowMode);
    QFETCH(uint, shadowColour);
    QFETCH(Pixels, expected);

    TViewWindow w;
    w.Open(MixedSprite());
    w->FSettings.Colors.FBGColor = 0xFF00FF;
    w->FSettings.Colors.FSHColor = shadowColour;
    w->FSettings.Preferences.FShadowMode = quint8(shadowMode);
    SetLayers(w.Form.get(), i, m, s);
    w->ShowFrame(0);
    QCOMPARE(w.Row(), expected);
    QVERIFY(w.Prompter.Messages.isEmpty());
}

void TestFrameView::tileIsTheBackground()
{
    TViewWindow w;
    // Tiles of 2 x 1: [key, red] [blue, key] [green, green]; the key is
    // magenta, the strip's top-left pixel.
    WriteStrip(w, "strip.bmp", {0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF00FF, 0xFF00FF00, 0xFF00FF00});
    w->LoadBackgroundImages("strip.bmp", 2, 1);
    QCOMPARE(w->ilBackGround.Count(), 3);
    // A frame of five transparent pixels shows the fill alone.
    w.Open(SingleSprite(5, 1, 1, {fixture::Record({std::vector<std::uint16_t>{0xFA05}}),
                                  fixture::Record({std::vector<std::uint16_t>{0xFA05}})},
                        {0}));
    w->FSettings.Colors.FBGColor = 0x00FFFF;  // yellow
    w->seBGImgNum->SetValue(1);
    const Pixels tile1{0xFF0000, 0x00FFFF, 0xFF0000, 0x00FFFF, 0xFF0000};
    QCOMPARE(w.Row(), tile1);

    // The mask alone keeps the tile as the background.
    SetLayers(w.Form.get(), false, true, false);
    w->ShowFrame(0);
    QCOMPARE(w.Row(), tile1);

    // With one tile the tile number has no limits; a number past the tile
    // gives the solid colour (black for the mask alone).
    w->LoadBackgroundImages("strip.bmp", 4, 1);
    QCOMPARE(w->seBGImgNum->MaxValue(), 0);
    w->seBGImgNum->SetValue(1);
    QCOMPARE(w->seBGImgNum->Value(), 1);
    QCOMPARE(w.Row(), tile1);  // the tile in use stays until the next drawing
    w->ShowFrame(0);
    QCOMPARE(w.Row(), Pixels(5, 0));
    SetLayers(w.Form.get(), false, false, false);
    w->ShowFrame(0);
    QCOMPARE(w.Row(), Pixels(5, 0x00FFFF));

    // The tile in use follows a new background colour and a strip loaded
    // again at the same tile size: tile 0 is [key, red, blue, key].
    w->seBGImgNum->SetValue(0);
    QCOMPARE(w.Row(), (Pixels{0x00FFFF, 0x0000FF, 0xFF0000, 0x00FFFF, 0x00FFFF}));
    w->miColorBgWhite->trigger();
    QCOMPARE(w.Row(), (Pixels{0xFFFFFF, 0x0000FF, 0xFF0000, 0xFFFFFF, 0xFFFFFF}));
    WriteStrip(w, "other.bmp", {0xFF000000, 0xFF00FF00, 0xFF000000, 0xFF00FF00});
    w->LoadBackgroundImages("other.bmp", 4, 1);
    w->ShowFrame(0);
    QCOMPARE(w.Row(), (Pixels{0xFFFFFF, 0x00FF00, 0xFFFFFF, 0x00FF00, 0xFFFFFF}));
}

void TestFrameView::stripSetsTheTileNumber_data()
{
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<int>("tiles");

    QTest::newRow("three tiles, columns left over") << 300 << 94 << 72 << 3;
    QTest::newRow("one tile") << 100 << 94 << 72 << 1;
    QTest::newRow("narrower than a tile") << 50 << 94 << 72 << 0;
    QTest::newRow("tile width 0") << 300 << 0 << 72 << 0;
    QTest::newRow("tile height below 1") << 300 << 94 << -5 << 0;
}

void TestFrameView::stripSetsTheTileNumber()
{
    QFETCH(int, stripWidth);
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    QFETCH(int, tiles);

    TViewWindow w;
    QImage strip(stripWidth, 72, QImage::Format_RGB32);
    strip.fill(Qt::darkGreen);
    strip.save(w.Dir.filePath("terrain strip.bmp"), "BMP");
    w->seBGImgNum->SetValue(0);
    w->LoadBackgroundImages("terrain strip.bmp", tileWidth, tileHeight);
    QCOMPARE(w->ilBackGround.Count(), tiles);
    QCOMPARE(w->seBGImgNum->MaxValue(), tiles - 1);
    QCOMPARE(w->seBGImgNum->Value(), 0);
    QVERIFY(w->seBGImgNum->isEnabled());

    // A missing strip changes nothing and leaves the tile number disabled.
    w->LoadBackgroundImages("no such strip.bmp", tileWidth, tileHeight);
    QCOMPARE(w->ilBackGround.Count(), tiles);
    QVERIFY(!w->seBGImgNum->isEnabled());
}

void TestFrameView::unreadableStripFailsAndKeepsTiles()
{
    TViewWindow w;
    QImage strip(188, 72, QImage::Format_RGB32);
    strip.fill(Qt::darkGreen);
    strip.save(w.Dir.filePath("good.bmp"), "BMP");
    strip.save(w.Dir.filePath("photo.bmp"), "JPEG");  // a JPEG behind a bitmap's name
    w->LoadBackgroundImages("good.bmp", 94, 72);
    QCOMPARE(w->ilBackGround.Count(), 2);

    bool failed = false;
    try {
        w->LoadBackgroundImages(w.Dir.filePath("photo.bmp"), 94, 72);
    } catch (const Exception &e) {
        failed = !e.Message().empty();
    }
    QVERIFY(failed);
    QCOMPARE(w->ilBackGround.Count(), 2);
    QVERIFY(!w->seBGImgNum->isEnabled());
}

void TestFrameView::surfaceFollowsTheBlockOnShow()
{
    TViewWindow w;
    fixture::Block move = fixture::PentaBlock();  // 3 x 2
    fixture::Block idle = fixture::UniBlock();
    idle.dirFlag = 0;
    idle.width = 7;
    idle.height = 4;
    fixture::UnitBlocks blocks;
    blocks[0] = move;
    blocks[2] = idle;
    w.Open(fixture::Unit13(blocks, fixture::Footer()));
    w->SetZoom(3);
    QCOMPARE(w.Surface().Image().size(), QSize(3, 2));
    QCOMPARE(w->iSprite->size(), QSize(9, 6));

    w->lbAnim->setCurrentRow(1);
    w->lbAnimClick(w->lbAnim);
    QCOMPARE(w->FCurAnim, &w->FSpriteFile->IdleAnim());
    QCOMPARE(w.Surface().Image().size(), QSize(7, 4));
    QCOMPARE(w->iSprite->size(), QSize(21, 12));
}

void TestFrameView::hugeFrameSizeReportedOnce()
{
    TViewWindow w;
    const fixture::Bytes record = fixture::Record({MixedRow()});
    Guarded([&] { w.Open(SingleSprite(65535, 65534, 1, {record, record}, {0})); });
    QCOMPARE(w.Prompter.Messages.size(), 1);
    QCOMPARE(w.Prompter.Messages[0].Text, QStringLiteral("Out of memory"));
    QVERIFY(w.Surface().Image().isNull());
    // Later drawings neither retry nor report again.
    w->miColorBgWhite->trigger();
    w->aRenderShadow->trigger();
    w->aPlayPlay->trigger();
    w.Tick();
    w->aPlayStop->trigger();
    QCOMPARE(w.Prompter.Messages.size(), 1);
}

void TestFrameView::zoom_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("zoom");

    QTest::newRow("in") << 3 << "in" << 4;
    QTest::newRow("in from 8 stays") << 8 << "in" << 8;
    QTest::newRow("in from 12 gives 8") << 12 << "in" << 8;
    QTest::newRow("out") << 3 << "out" << 2;
    QTest::newRow("out from 1 stays") << 1 << "out" << 1;
    QTest::newRow("out from 12") << 12 << "out" << 11;
    QTest::newRow("item 5") << 1 << "5" << 5;
    QTest::newRow("12 from the settings") << 12 << "" << 12;
    QTest::newRow("0 counts as 1") << 0 << "" << 1;
    QTest::newRow("negative counts as 1") << -3 << "" << 1;
}

void TestFrameView::zoom()
{
    QFETCH(int, start);
    QFETCH(QString, command);
    QFETCH(int, zoom);

    TViewWindow w;
    w.Open(MixedSprite());
    w->SetZoom(start);
    if (command == "in")
        w->aViewZoomIn->trigger();
    else if (command == "out")
        w->aViewZoomOut->trigger();
    else if (!command.isEmpty())
        w->miZoom[std::size_t(command.toInt() - 1)]->trigger();
    QCOMPARE(w->FZoom, zoom);
    QCOMPARE(w->iSprite->size(), QSize(5 * zoom, zoom));
    for (int i = 0; i < 8; ++i)
        QCOMPARE(w->miZoom[std::size_t(i)]->isChecked(), i + 1 == zoom);
    // Zooming never redraws the surface.
    QCOMPARE(w.Surface().Image().size(), QSize(5, 1));

    // A factor whose product overflows 32 bits gives the largest widget.
    w->SetZoom(3 << 29);
    QCOMPARE(w->iSprite->size(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void TestFrameView::viewPaintsWholePixelBlocks()
{
    TViewWindow w;
    w.Open(MixedSprite());
    w->FSettings.Colors.FBGColor = 0xFF00FF;
    w->ShowFrame(0);
    w->SetZoom(4);
    const QImage shown = w->iSprite->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(20, 4));
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            QCOMPARE(shown.pixel(x, y), w.Surface().Image().pixel(x / 4, 0));
}

void TestFrameView::failedDrawing()
{
    // Image 5 does not exist: the combined drawing ignores the failure, a
    // single layer stops playback, which draws frame 0 and stops nothing
    // more.
    TViewWindow w;
    w.Open(ColourSprite(2, {0, 1}));
    w->FSettings.Colors.FBGColor = 0x123456;
    w->PlayTimer->start();
    w->RenderFrame(5, 0);
    QVERIFY(w->PlayTimer->isActive());
    QCOMPARE(w.Row(), Pixels{0x123456});

    w->FCurAnim->SetCurFrame(1);
    SetLayers(w.Form.get(), true, false, false);
    w->RenderFrame(5, 0);
    QVERIFY(!w->PlayTimer->isActive());
    QCOMPARE(w->FCurAnim->CurFrame(), 0);
    QCOMPARE(w.Row(), Pixels{ImageColour(0)});
    QVERIFY(w.Prompter.Messages.isEmpty());

    // A heading past the block's images: frame 0 fails as well, and Stop's
    // redraw of it ends there instead of stopping again and again.
    w->FCurAnim->SetCurHeading(3);
    w->PlayTimer->start();
    w->FCurAnim->SetCurFrame(1);
    w->ShowFrame(1);
    QVERIFY(!w->PlayTimer->isActive());
    QCOMPARE(w->FCurAnim->CurFrame(), 0);
    QCOMPARE(w.Row(), Pixels{0x123456});
    QVERIFY(w.Prompter.Messages.isEmpty());
}

void TestFrameView::framePanel()
{
    TViewWindow w;
    // Frame images of 1 x 1 but image 2 of 3 x 2 (heading 0 has images 0-3).
    fixture::Block idle;
    idle.dirFlag = 1;
    idle.width = 3;
    idle.height = 2;
    idle.numFrames = 4;
    for (int i = 0; i < 8; ++i)
        idle.records.push_back(i == 2 ? fixture::RecordR() : ColourRecord(ImageWord(i)));
    idle.seq = fixture::SequenceS2();
    w.Open(fixture::Single7(idle));
    QCOMPARE(w->StatusPanelText(2), QStringLiteral("1x1"));

    // Heading 3, frame 2: the panel names image 2, counted in heading 0.
    w->FCurAnim->SetCurFrame(2);
    w->FCurAnim->SetCurHeading(3);
    w->RenderFrame(2, 3);
    QCOMPARE(w->StatusPanelText(2), QStringLiteral("%1x2").arg(w->FCurAnim->GetFrame(2)->Width()));

    // A current frame beyond the images keeps the text and shows no box.
    w->FCurAnim->SetCurFrame(40);
    w->miColorBgBlack->trigger();  // redraws the current frame
    QCOMPARE(w->StatusPanelText(2), QStringLiteral("%1x2").arg(w->FCurAnim->GetFrame(2)->Width()));
    QVERIFY(w.Prompter.Messages.isEmpty());
}

void TestFrameView::colourMenusAtStart_data()
{
    QTest::addColumn<uint>("bg");
    QTest::addColumn<uint>("customBg");
    QTest::addColumn<uint>("sh");
    QTest::addColumn<uint>("customSh");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("bgMarks");
    QTest::addColumn<QStringList>("shMarks");

    QTest::newRow("plain colours") << 0x000080u << 0u << 0x808080u << 0x123456u << 0 << QStringList{"&Maroon"}
                                   << QStringList{"&Gray"};
    QTest::newRow("custom wins over the fixed colour") << 0x0000FFu << 0x0000FFu << 0x808080u << 0x808080u << 1
                                                       << QStringList{"&Custom"} << QStringList{"&Custom"};
    QTest::newRow("system") << 0x8000000Fu << 0u << 0x8000000Fu << 0u << 0 << QStringList{"S&ystem"}
                            << QStringList{"S&ystem"};
    QTest::newRow("invert after the colours") << 0xFFFFFFu << 0u << 0u << 0u << 2 << QStringList{"&White"}
                                              << QStringList{"&Invert"};
    QTest::newRow("no match: no mark") << 0x010203u << 0u << 0x040506u << 0u << 1 << QStringList{}
                                       << QStringList{};
}

void TestFrameView::colourMenusAtStart()
{
    QFETCH(uint, bg);
    QFETCH(uint, customBg);
    QFETCH(uint, sh);
    QFETCH(uint, customSh);
    QFETCH(int, mode);
    QFETCH(QStringList, bgMarks);
    QFETCH(QStringList, shMarks);

    TViewWindow w;
    w->FSettings.Colors.FBGColor = bg;
    w->FSettings.Colors.FCustomBGColor = customBg;
    w->FSettings.Colors.FSHColor = sh;
    w->FSettings.Colors.FCustomSHColor = customSh;
    w->FSettings.Preferences.FShadowMode = quint8(mode);
    w->InitColorMenus();
    QCOMPARE(Marked(w->BgColorGroup), bgMarks);
    QCOMPARE(Marked(w->ShColorGroup), shMarks);
    QCOMPARE(w->miColorBgCustom->data().toUInt(), customBg);
    QCOMPARE(w->miColorBgSystem->data().toUInt(), 0x8000000Fu);
    QCOMPARE(w->miColorBgBlue->data().toUInt(), 0xFF0000u);
    QCOMPARE(w->miColorshTeal->data().toUInt(), 0x808000u);
    // The Custom swatches show the custom colours.
    QCOMPARE(w->ilColorMenu[16].toImage().pixel(8, 8), TQImageSurface::ToQRgb(customBg));
    QCOMPARE(w->ilColorMenu[18].toImage().pixel(8, 8), TQImageSurface::ToQRgb(customSh));
}

void TestFrameView::colourItems()
{
    TViewWindow w;
    // Before any file: the colour changes and nothing fails.
    w->miColorBgTeal->trigger();
    QCOMPARE(w->FSettings.Colors.FBGColor, 0x808000u);
    QCOMPARE(Marked(w->BgColorGroup), QStringList{"&Teal"});
    QVERIFY(w.Prompter.Messages.isEmpty());

    w.Open(MixedSprite());
    // Clicking the marked item again keeps it marked.
    w->miColorBgTeal->trigger();
    QCOMPARE(Marked(w->BgColorGroup), QStringList{"&Teal"});
    QCOMPARE(w.Row().back(), 0x808000u);

    // Invert twice from a marked shadow colour: mode 1, nothing marked.
    w->miColorShRed->trigger();
    QCOMPARE(w->FSettings.Colors.FSHColor, 0x0000FFu);
    w->miColorShInvert->trigger();
    QCOMPARE(w->FSettings.Preferences.FShadowMode, quint8(2));
    QCOMPARE(Marked(w->ShColorGroup), QStringList{"&Invert"});
    QCOMPARE(w.Row()[2], 0xFFFFFFu ^ 0x808000u);  // the inverted background
    w->miColorShInvert->trigger();
    QCOMPARE(w->FSettings.Preferences.FShadowMode, quint8(1));
    QCOMPARE(Marked(w->ShColorGroup), QStringList{});

    // A shadow colour ends inversion.
    w->miColorShInvert->trigger();
    w->miColorShLime->trigger();
    QCOMPARE(w->FSettings.Preferences.FShadowMode, quint8(1));
    QCOMPARE(Marked(w->ShColorGroup), QStringList{"&Lime"});
}

void TestFrameView::customColours()
{
    TViewWindow w;
    w.Open(MixedSprite());
    w->miColorBgNavy->trigger();

    // Cancel: nothing changes, marks included.
    w.Prompter.ColorAnswers.enqueue(QColor());
    w->miColorBgCustom->trigger();
    QCOMPARE(w->FSettings.Colors.FBGColor, 0x800000u);
    QCOMPARE(Marked(w->BgColorGroup), QStringList{"&Navy"});

    w.Prompter.ColorAnswers.enqueue(QColor(0x11, 0x22, 0x33));
    w->miColorBgCustom->trigger();
    QCOMPARE(w->FSettings.Colors.FCustomBGColor, 0x332211u);
    QCOMPARE(w->FSettings.Colors.FBGColor, 0x332211u);
    QCOMPARE(w->miColorBgCustom->data().toUInt(), 0x332211u);
    QCOMPARE(Marked(w->BgColorGroup), QStringList{"&Custom"});
    QCOMPARE(w.Row().back(), 0x332211u);
    QCOMPARE(w->ilColorMenu[16].toImage().pixel(8, 8), qRgb(0x11, 0x22, 0x33));

    // The shadow's Custom opens with the colour last accepted.
    w->FSettings.Preferences.FShadowMode = 2;
    w.Prompter.ColorAnswers.enqueue(QColor(0x40, 0x50, 0x60));
    w->miColorShCustom->trigger();
    QCOMPARE(w->FSettings.Colors.FCustomSHColor, 0x605040u);
    QCOMPARE(w->FSettings.Colors.FSHColor, 0x605040u);
    QCOMPARE(w->FSettings.Preferences.FShadowMode, quint8(1));
    QCOMPARE(w->SelectColorDialog, QColor(0x40, 0x50, 0x60));
    QCOMPARE(Marked(w->ShColorGroup), QStringList{"&Custom"});
}

void TestFrameView::swatchesHaveAlpha()
{
    TViewWindow w;
    for (quint32 colour : {0x000000u, 0xFFFFFFu, 0x8000000Fu}) {
        w->DrawColorGlyph(16, colour);
        const QImage glyph = w->ilColorMenu[16].toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(glyph.size(), QSize(18, 16));
        const QRgb inside = 0xFF000000u | TQImageSurface::ToQRgb(ColorToRGB(colour));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 18; ++x) {
                const bool swatch = y >= 3 && y <= 12;
                const bool border = swatch && (x == 0 || x == 17 || y == 3 || y == 12);
                const QRgb expected = !swatch ? 0u : border ? 0xFF000000u : inside;
                QCOMPARE(glyph.pixel(x, y) & (swatch ? 0xFFFFFFFFu : 0xFF000000u), expected);
            }
    }
}

void TestFrameView::togglesRedrawUnlessPlaying()
{
    // The ticks read the toggles themselves (tst_playback); a toggle redraws
    // the still view only.
    TViewWindow w;
    w.Open(MixedSprite());
    w->aRenderShadow->trigger();
    QCOMPARE(w.Row()[0], TColor(w->FSettings.Colors.FBGColor & 0xFFFFFF));  // redrawn: the shadow alone
    w->aRenderImage->trigger();
    w->aRenderTranspMask->trigger();

    // While playing a toggle does not redraw.
    w->aPlayPlay->trigger();
    w->FSettings.Colors.FBGColor = 0x00FF00;
    w->aRenderImage->trigger();
    QVERIFY(w.Row().back() != 0x00FF00u);
    // Nor does Invert; a colour item does (mask and shadow now, on black,
    // the shadow inverting it).
    const Pixels shown = w.Row();
    w->miColorShInvert->trigger();
    QCOMPARE(w.Row(), shown);
    w->miColorBgGreen->trigger();
    QCOMPARE(w->FSettings.Colors.FBGColor, 0x008000u);
    QCOMPARE(w.Row(), (Pixels{0xFFFFFF, 0x808080, 0xFFFFFF, 0xFFFFFF, 0}));
}

KAVRIN_APP_TEST_MAIN(TestFrameView)
#include "tst_frameview.moc"
