// The background picture strip: reading only Windows bitmaps, cutting whole
// tiles, the transparent colour, and what a failed or missing file leaves.
#include "AppTestMain.h"
#include "BackgroundStrip.h"
#include "PicturePreviewDialog.h"
#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// qRgb sets alpha to 255, so this compares equal to what pixel() returns for an opaque pixel.
const QRgb Magenta = qRgb(255, 0, 255);

// A strip whose column x has the colour (x, 100, 200) except where the
// top-left pixel's colour is painted: pixel (0,0) and every pixel (x, 1)
// with x a multiple of 10 are magenta.
QImage MakeStrip(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Green stays 100 here, so no column colour can equal magenta by accident; only the pixels
    // painted below match it. Red wraps at 256: column 281 gets 25.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, 100, 200));
    image.setPixel(0, 0, Magenta);
    // The height check keeps setPixel inside a strip of one row.
    for (int x = 0; x < width; x += 10)
        if (height > 1)
            image.setPixel(x, 1, Magenta);
    return image;
}

} // namespace

class TestBackgroundStrip : public QObject {
    Q_OBJECT

private slots:
    void cutsWholeTiles_data();
    void cutsWholeTiles();
    void tilesCopyTheirColumnsAndPadWithTheTransparentColour();
    void tileOverReplacesOnlyTheTransparentColour();
    void tileSizeChangeEmptiesTheList();
    void hugeTileSizeIsRefused();
    void loadsOnlyBitmaps();
    void loadFromFileResolvesAndKeepsTilesWhenNothingIsThere();
    void failedReadKeepsTilesUnlessTheSizeChanged();
    void specialFilesAreRefusedAtOnce();
    void picturePreviewShowsNothingForSpecialFiles();
};

void TestBackgroundStrip::cutsWholeTiles_data()
{
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<int>("tileWidth");
    QTest::addColumn<int>("tileHeight");
    QTest::addColumn<int>("tiles");

    // Three tiles take 282 columns; the 18 left over are too few for a fourth and are dropped.
    QTest::newRow("300 wide, 94 gives three") << 300 << 94 << 72 << 3;
    QTest::newRow("exactly one tile") << 94 << 94 << 72 << 1;
    QTest::newRow("narrower than a tile") << 50 << 94 << 72 << 0;
    // Sizes of zero or below must give an empty list, neither a division by zero nor a negative
    // count.
    QTest::newRow("width 0") << 300 << 0 << 72 << 0;
    QTest::newRow("negative width") << 300 << -5 << 72 << 0;
    QTest::newRow("height 0") << 300 << 94 << 0 << 0;
    QTest::newRow("negative height") << 300 << 94 << -1 << 0;
    QTest::newRow("1 x 1 tiles") << 7 << 1 << 1 << 7;
}

void TestBackgroundStrip::cutsWholeTiles()
{
    QFETCH(int, stripWidth);
    QFETCH(int, tileWidth);
    QFETCH(int, tileHeight);
    QFETCH(int, tiles);

    TBackgroundStrip strip;
    strip.SetTileSize(tileWidth, tileHeight);
    strip.Cut(MakeStrip(stripWidth, 72));
    QCOMPARE(strip.Count(), tiles);
    for (int i = 0; i < strip.Count(); ++i)
        QCOMPARE(strip.Tile(i).size(), QSize(tileWidth, tileHeight));
    // One past the last tile and -1 both give a null image instead of reading outside the list;
    // with no tiles, index 0 is already past the end.
    QVERIFY(strip.Tile(tiles).isNull());
    QVERIFY(strip.Tile(-1).isNull());
}

void TestBackgroundStrip::tilesCopyTheirColumnsAndPadWithTheTransparentColour()
{
    TBackgroundStrip strip;
    strip.SetTileSize(94, 72);
    strip.Cut(MakeStrip(300, 50)); // lower than the tiles
    QCOMPARE(strip.Count(), 3);
    QCOMPARE(strip.TransparentColor(), Magenta);

    // Tile 2 starts at column 188 and ends at 281.
    const QImage tile = strip.Tile(2);
    QCOMPARE(tile.pixel(0, 5), qRgb(188, 100, 200));
    // Column 188 + 93 = 281, whose red is 281 - 256 = 25.
    QCOMPARE(tile.pixel(93, 5), qRgb(281 % 256, 100, 200));
    QCOMPARE(tile.pixel(2, 1), Magenta); // column 190 was painted magenta
    // Rows 50 to 71 are beyond the strip: the transparent colour.
    QCOMPARE(tile.pixel(10, 49), qRgb(198, 100, 200));
    // Row 49 is the strip's last and row 50 the first of 22 padded rows, so this pair of checks
    // pins the boundary exactly.
    QCOMPARE(tile.pixel(10, 50), Magenta);
    QCOMPARE(tile.pixel(93, 71), Magenta);
}

void TestBackgroundStrip::tileOverReplacesOnlyTheTransparentColour()
{
    TBackgroundStrip strip;
    QImage image = MakeStrip(94, 72);
    image.setPixel(5, 5, qRgb(255, 0, 254)); // one off magenta: not transparent
    // No tile size is set, so the default applies; the 94 x 72 picture gives exactly one tile.
    strip.Cut(image);
    QCOMPARE(strip.Count(), 1);

    const QImage white = strip.TileOver(0, qRgb(255, 255, 255));
    QCOMPARE(white.pixel(0, 0), qRgb(255, 255, 255));
    // Column 10 of row 1 was painted magenta and is replaced, while its neighbour at column 11,
    // checked below, keeps its own colour.
    QCOMPARE(white.pixel(10, 1), qRgb(255, 255, 255));
    QCOMPARE(white.pixel(5, 5), qRgb(255, 0, 254));
    QCOMPARE(white.pixel(11, 1), qRgb(11, 100, 200));

    // The raw tile is untouched, and a background with alpha 0 still paints opaque.
    QCOMPARE(strip.Tile(0).pixel(0, 0), Magenta);
    QCOMPARE(strip.TileOver(0, 0x00123456u).pixel(0, 0), qRgb(0x12, 0x34, 0x56));
    QVERIFY(strip.TileOver(1, 0).isNull());
}

void TestBackgroundStrip::tileSizeChangeEmptiesTheList()
{
    TBackgroundStrip strip;
    strip.Cut(MakeStrip(300, 72));
    QCOMPARE(strip.Count(), 3);
    strip.SetTileSize(94, 72); // the same size: kept
    QCOMPARE(strip.Count(), 3);
    // The strip would still yield three tiles at width 100, so a count of 0 shows that the list is
    // emptied and not cut again; a new Cut is needed to fill it.
    strip.SetTileSize(100, 72);
    QCOMPARE(strip.Count(), 0);
    QCOMPARE(strip.TileSize(), QSize(100, 72));
}

void TestBackgroundStrip::hugeTileSizeIsRefused()
{
    // A tile height from an edited settings file must not allocate gigabytes.
    TBackgroundStrip strip;
    // One such tile would need 94 * 1000000000 * 4 bytes, about 376 GB, and its pixel count alone
    // does not fit in 32 bits.
    strip.SetTileSize(94, 1000000000);
    QVERIFY_THROWS_EXCEPTION(EOutOfMemory, strip.Cut(MakeStrip(300, 72)));
    QCOMPARE(strip.Count(), 0);
}

void TestBackgroundStrip::loadsOnlyBitmaps()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QImage image = MakeStrip(188, 72);
    QVERIFY(image.save(dir.filePath("strip.bmp"), "BMP"));
    QVERIFY(image.save(dir.filePath("strip.jpg"), "JPEG"));
    // JPEG and PNG data under a .bmp name show that the extension alone does not make a file
    // acceptable.
    QVERIFY(image.save(dir.filePath("jpeg named.bmp"), "JPEG"));
    QVERIFY(image.save(dir.filePath("png named.bmp"), "PNG"));
    {
        // The inner block closes the file, and so flushes it, before it is read back.
        QFile damaged(dir.filePath("damaged.bmp"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The length is passed because the data holds zero bytes, at which a plain string write
        // would stop. The 14 bytes, counting the literal's final zero, begin with the bitmap
        // signature but leave no room for the header that must follow.
        damaged.write("BM\x10\0\0\0garbage", 14);
    }

    const QImage loaded = TBackgroundStrip::LoadBitmap(dir.filePath("strip.bmp"));
    QCOMPARE(loaded.format(), QImage::Format_RGB32);
    QCOMPARE(loaded.size(), QSize(188, 72));
    QCOMPARE(loaded.pixel(100, 10), qRgb(100, 100, 200));

    for (const char *name : {"strip.jpg", "jpeg named.bmp", "png named.bmp", "damaged.bmp"}) {
        try {
            TBackgroundStrip::LoadBitmap(dir.filePath(name));
            // Reached only if LoadBitmap returns. An exception of another type is not caught here
            // and fails the test too.
            QFAIL(qPrintable(QStringLiteral("%1 was read as a bitmap").arg(name)));
        } catch (const EInvalidBitmap &e) {
            QVERIFY2(!e.Message().empty(), name);
        }
    }
}

void TestBackgroundStrip::loadFromFileResolvesAndKeepsTilesWhenNothingIsThere()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(MakeStrip(300, 72).save(dir.filePath("terrain strip.bmp"), "BMP"));
    QVERIFY(QDir(dir.path()).mkdir("folder.bmp"));

    // A relative name is joined to the folder; an absolute one comes back unchanged, and the path
    // need not exist.
    QCOMPARE(TBackgroundStrip::ResolvePath("terrain strip.bmp", dir.path()), dir.filePath("terrain strip.bmp"));
    QCOMPARE(TBackgroundStrip::ResolvePath("/abs/x.bmp", dir.path()), QStringLiteral("/abs/x.bmp"));

    TBackgroundStrip strip;
    QVERIFY(strip.LoadFromFile("terrain strip.bmp", dir.path(), 94, 72));
    QCOMPARE(strip.Count(), 3);

    // A missing file, a folder and an empty name: nothing happens, not even
    // the tile size changes.
    for (const QString &name : {QStringLiteral("missing.bmp"), QStringLiteral("folder.bmp"), QString()}) {
        // The 10 x 10 size differs from the current one on purpose: applying it before the file is
        // found would empty the list or change TileSize. The result is false, not an exception.
        QVERIFY(!strip.LoadFromFile(name, dir.path(), 10, 10));
        QCOMPARE(strip.Count(), 3);
        QCOMPARE(strip.TileSize(), QSize(94, 72));
    }

    // An absolute name ignores the base folder, so a folder that does not exist does no harm.
    // Widths 94 and 100 both give three tiles, which is why the tile's width is checked as well.
    QVERIFY(strip.LoadFromFile(dir.filePath("terrain strip.bmp"), "/nowhere", 100, 72));
    QCOMPARE(strip.Count(), 3);
    QCOMPARE(strip.Tile(0).width(), 100);
}

void TestBackgroundStrip::failedReadKeepsTilesUnlessTheSizeChanged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(MakeStrip(300, 72).save(dir.filePath("good.bmp"), "BMP"));
    // The file exists but holds JPEG data, so loading gets past the missing-file case and fails in
    // the reading.
    QVERIFY(MakeStrip(300, 72).save(dir.filePath("bad.bmp"), "JPEG"));

    TBackgroundStrip strip;
    QVERIFY(strip.LoadFromFile("good.bmp", dir.path(), 94, 72));
    QVERIFY_THROWS_EXCEPTION(EInvalidBitmap, strip.LoadFromFile("bad.bmp", dir.path(), 94, 72));
    QCOMPARE(strip.Count(), 3);
    // The new size takes effect although the read fails: tiles cut at 94 would not match width 50,
    // so the list ends up empty and TileSize reports 50 x 72.
    QVERIFY_THROWS_EXCEPTION(EInvalidBitmap, strip.LoadFromFile("bad.bmp", dir.path(), 50, 72));
    QCOMPARE(strip.Count(), 0);
    QCOMPARE(strip.TileSize(), QSize(50, 72));
}

void TestBackgroundStrip::specialFilesAreRefusedAtOnce()
{
    // A folder is no file, as before; a FIFO, a device and a file over
    // 4 GiB are there, and reading them fails at once as reading a file
    // without access does, keeping the tiles cut before.
    QTemporaryDir dir;
    QVERIFY(MakeStrip(300, 72).save(dir.filePath("good.bmp"), "BMP"));
    const std::vector<TSpecialFile> files = MakeSpecialFiles(dir.path().toStdString(), ".bmp");
    QVERIFY(files.size() >= 3);
    const TFifoRelease release(files[0].Path);
    TBackgroundStrip strip;
    QVERIFY(strip.LoadFromFile("good.bmp", dir.path(), 94, 72));
    for (const TSpecialFile &file : files) {
        const QString path = QString::fromStdString(file.Path);
        if (file.Kind == "folder") {
            QVERIFY(!TBackgroundStrip::FileExists(path));
            QVERIFY(!strip.LoadFromFile(path, dir.path(), 94, 72));
            continue;
        }
        QVERIFY2(TBackgroundStrip::FileExists(path), file.Kind.c_str());
        try {
            strip.LoadFromFile(path, dir.path(), 94, 72);
            QFAIL(qPrintable(QStringLiteral("the %1 was read").arg(QString::fromStdString(file.Kind))));
        } catch (const EInvalidBitmap &e) {
            QCOMPARE(QString::fromStdString(e.Message()), QStringLiteral("Cannot open file ") + path);
        }
        QCOMPARE(strip.Count(), 3);
    }
    QVERIFY(!release.Blocked());
}

void TestBackgroundStrip::picturePreviewShowsNothingForSpecialFiles()
{
    // The chooser of the background picture previews what the user points
    // at: a FIFO, a device or a file over 4 GiB shows no preview at once.
    QTemporaryDir dir;
    QVERIFY(MakeStrip(40, 30).save(dir.filePath("good.bmp"), "BMP"));
    const std::vector<TSpecialFile> files = MakeSpecialFiles(dir.path().toStdString(), ".bmp");
    QVERIFY(files.size() >= 3);
    const TFifoRelease release(files[0].Path);
    TPicturePreviewDialog dialog;
    for (const TSpecialFile &file : files) {
        dialog.ShowPreview(dir.filePath("good.bmp"));
        QCOMPARE(dialog.PictureSize(), QSize(40, 30));
        dialog.ShowPreview(QString::fromStdString(file.Path));
        QVERIFY2(dialog.PreviewImage().isNull(), file.Kind.c_str());
    }
    QVERIFY(!release.Blocked());
}

KAVRIN_APP_TEST_MAIN(TestBackgroundStrip)
#include "tst_backgroundstrip.moc"
