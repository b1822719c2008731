// The background picture strip: a Windows bitmap cut into tiles of one size,
// laid side by side from the left edge, whose top-left pixel gives the
// transparent colour. The main window's view draws a tile behind the frame
// (the transparent pixels showing the background colour); the options
// dialog shows the tiles as a preview (the transparent pixels in white).
//
// The strip keeps its tiles "raw": every pixel of the transparent colour is
// still that colour, and the rows a short strip lacks are filled with it too.
// TileOver() gives a tile with those pixels replaced by a background.
#pragma once

#include "SysUtils.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// A strip file that exists but cannot be read as a Windows bitmap. The
// message is the image reader's.
class EInvalidBitmap : public Exception {
    using Exception::Exception;
};

class TBackgroundStrip {
public:
    // The default tile size of a strip.
    static constexpr int DefaultTileWidth = 94;
    static constexpr int DefaultTileHeight = 72;
    // The most pixels all tiles of one strip may hold together. Tile sizes
    // come from the settings file; a height far beyond any picture must not
    // make the program try to allocate gigabytes. Cut() refuses more with
    // EOutOfMemory.
    static constexpr qint64 MaxTilePixels = qint64(64) * 1024 * 1024;

    TBackgroundStrip();

    // The path of a strip name: an absolute name is taken as it is, any other
    // name inside ProgramDir (no trailing separator needed).
    static QString ResolvePath(const QString &FileName, const QString &ProgramDir);
    // Whether a strip file is there: anything but a folder (a folder is
    // none; a FIFO or a device is there, and LoadBitmap refuses it).
    static bool FileExists(const QString &Path);
    // Reads Path as a Windows bitmap only, whatever its name or content says
    // otherwise, as 32-bit RGB (alpha dropped). EInvalidBitmap when that
    // fails: "Cannot open file <path>" when the file cannot be read (no
    // access, no regular file, more than 4 GiB; nothing blocks), else the
    // reader's message (a JPEG, a damaged file).
    static QImage LoadBitmap(const QString &Path);

    // The tile size. Setting a size other than the current one empties the
    // tile list, as setting the size of an image list does.
    QSize TileSize() const { return FTileSize; }
    void SetTileSize(int TileWidth, int TileHeight);

    // Cuts Strip at the current tile size: the transparent colour becomes
    // Strip's pixel (0, 0), the list is emptied, and tile i receives the
    // strip's columns i * width to (i + 1) * width - 1 from row 0 on (rows
    // the strip lacks stay the transparent colour). Whole tiles only: columns
    // beyond the last whole tile are dropped. A tile width or height below 1,
    // or a null strip, gives no tiles.
    void Cut(const QImage &Strip);

    // LoadBackgroundImages as the main window runs it: resolve FileName
    // against ProgramDir; when no file is there return false and change
    // nothing; otherwise set the tile size (a changed size empties the list),
    // read the file as a bitmap (EInvalidBitmap on failure, the list as step
    // one left it) and cut it; return true.
    bool LoadFromFile(const QString &FileName, const QString &ProgramDir, int TileWidth, int TileHeight);

    void Clear();
    int Count() const { return int(FTiles.size()); }
    bool IsEmpty() const { return FTiles.isEmpty(); }
    // The transparent colour (RGB, alpha 255) of the last cut; meaningless
    // while there are no tiles.
    QRgb TransparentColor() const { return FTransparentColor; }
    // Tile Index as cut (transparent pixels still in the transparent colour);
    // a null image for an index outside 0 to Count() - 1.
    QImage Tile(int Index) const;
    // Tile Index with every pixel of exactly the transparent colour replaced
    // by Background (RGB; its alpha is ignored); a null image for an index
    // outside 0 to Count() - 1.
    QImage TileOver(int Index, QRgb Background) const;

private:
    QSize FTileSize;
    QRgb FTransparentColor = 0;
    QList<QImage> FTiles;
};
