/*
 * Loads a Windows bitmap and cuts it into equal tiles that callers fetch by index. LoadFromFile
 * runs the whole path: it resolves the name, checks that the file is there, sets the tile size,
 * reads the picture and cuts it. TileOver depends on FTransparentColor and FTiles coming from the
 * same cut.
 */
#include "BackgroundStrip.h"

#include "FileUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

TBackgroundStrip::TBackgroundStrip() : FTileSize(DefaultTileWidth, DefaultTileHeight) {}

QString TBackgroundStrip::ResolvePath(const QString &FileName, const QString &ProgramDir)
{
    if (QDir::isAbsolutePath(FileName))
        return FileName;
    if (ProgramDir.endsWith(QLatin1Char('/')))
        return ProgramDir + FileName;
    return ProgramDir + QLatin1Char('/') + FileName;
}

bool TBackgroundStrip::FileExists(const QString &Path)
{
    if (Path.isEmpty())
        return false;
    const QFileInfo info(Path);
    return info.exists() && !info.isDir();
}

QImage TBackgroundStrip::LoadBitmap(const QString &Path)
{
    // The bytes are read first, by the reader that never blocks and takes
    // regular files only: a FIFO or a device in the picture's place fails as
    // an unreadable file does.
    std::vector<std::uint8_t> data;
    try {
        data = ReadWholeFile(QFile::encodeName(Path).toStdString());
    } catch (const Exception &e) {
        throw EInvalidBitmap(e.Message());
    }
    // fromRawData copies nothing, so bytes only points into data. The vector is declared outside
    // the try block because it must outlive the buffer and the reader.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    // Only the bitmap reader may be used: told to guess, Qt would happily
    // read a JPEG or a PNG that merely carries a .bmp name.
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull()) {
        QString message = reader.errorString();
        if (message.isEmpty())
            message = QStringLiteral("Unable to read image data");
        throw EInvalidBitmap(message.toStdString());
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

void TBackgroundStrip::SetTileSize(int TileWidth, int TileHeight)
{
    QSize size(TileWidth, TileHeight);
    if (size != FTileSize) {
        FTileSize = size;
        // Tiles cut at the old size would no longer match FTileSize. With an unchanged size they
        // stay, even if the load that follows fails.
        FTiles.clear();
    }
}

void TBackgroundStrip::Cut(const QImage &Strip)
{
    FTiles.clear();
    if (Strip.isNull())
        return;
    const QImage strip = Strip.convertToFormat(QImage::Format_RGB32);
    // Format_RGB32 pixels carry 0xFF in the top byte; forcing it here lets TileOver compare whole
    // 32-bit values.
    FTransparentColor = strip.pixel(0, 0) | 0xFF000000u;

    const int width = FTileSize.width();
    const int height = FTileSize.height();
    if (width < 1 || height < 1)
        return;
    // Integer division drops the remainder: a strip 200 pixels wide at width 94 gives 2 tiles, and
    // its last 12 columns go unused.
    const int count = strip.width() / width;
    if (count == 0)
        return;
    // The cast comes first so that the whole product is computed in 64 bits and a huge tile height
    // cannot wrap past the limit.
    if (qint64(count) * width * height > MaxTilePixels)
        throw EOutOfMemory();

    FTiles.reserve(count);
    for (int i = 0; i < count; ++i) {
        QImage tile(width, height, QImage::Format_RGB32);
        if (tile.isNull())
            throw EOutOfMemory();
        // The fill must precede the drawing, which covers only rows the strip has: with 50 rows
        // and a tile height of 72, rows 50 to 71 keep this colour.
        tile.fill(FTransparentColor);
        QPainter painter(&tile);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), strip, QRect(i * width, 0, width, height));
        painter.end();
        FTiles.append(tile);
    }
}

bool TBackgroundStrip::LoadFromFile(const QString &FileName, const QString &ProgramDir, int TileWidth,
                                    int TileHeight)
{
    const QString path = ResolvePath(FileName, ProgramDir);
    if (!FileExists(path))
        return false;
    SetTileSize(TileWidth, TileHeight);
    Cut(LoadBitmap(path));
    return true;
}

void TBackgroundStrip::Clear()
{
    FTiles.clear();
}

QImage TBackgroundStrip::Tile(int Index) const
{
    if (Index < 0 || Index >= FTiles.size())
        return QImage();
    return FTiles[Index];
}

QImage TBackgroundStrip::TileOver(int Index, QRgb Background) const
{
    if (Index < 0 || Index >= FTiles.size())
        return QImage();
    QImage tile = FTiles[Index];
    // The copy still shares its pixels with the stored tile; detaching keeps that one raw for
    // later calls with another background.
    tile.detach();
    const QRgb transparent = FTransparentColor;
    const QRgb background = Background | 0xFF000000u;
    for (int y = 0; y < tile.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(tile.scanLine(y));
        for (int x = 0; x < tile.width(); ++x)
            if (line[x] == transparent)
                line[x] = background;
    }
    return tile;
}
