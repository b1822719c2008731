/*
 * Keeps a surface's pixels in a 32-bit QImage and looks up system colours in the application
 * palette. SetSize creates the picture; after that, reads, writes and fills work directly on its
 * scan lines, converting between TColor and QRgb on the way. The pixel and row methods and
 * FillPlainRect do no clipping, so their coordinates must already lie inside the picture, while a
 * tiled FillBrushRect clips for itself. The palette functions at the end touch no surface: they
 * fill a table that the system colour resolver reads.
 */
#include "QImageSurface.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <array>
#include <typeinfo>

void TQImageSurface::SetSize(int AWidth, int AHeight, TColor Color)
{
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    // The old picture goes first, so an exception from here on leaves the surface empty, not at
    // its old size.
    FImage = QImage();
    CheckImageSize(std::uint64_t(AWidth), std::uint64_t(AHeight));
    if (AWidth == 0 || AHeight == 0)
        return;
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    if (image.isNull())
        throw EOutOfMemory();
    image.fill(ToQRgb(ColorToRGB(Color)));
    FImage = std::move(image);
}

TPixelLines TQImageSurface::PixelLines()
{
    // Only an object of exactly this class hands out its memory; a derived class gets an empty
    // result, as does a surface without a picture.
    if (typeid(*this) != typeid(TQImageSurface) || FImage.isNull())
        return {};
    // bits() detaches a shared picture; RGB32 lines are whole pixels long.
    auto *lines = reinterpret_cast<std::uint32_t *>(FImage.bits());
    // The stride is in pixels, not bytes. The pointer goes stale once SetSize replaces the
    // picture.
    return {lines, std::ptrdiff_t(FImage.bytesPerLine() / 4), 0xFF000000u};
}

TColor TQImageSurface::ReadPixel(int X, int Y) const
{
    return FromQRgb(reinterpret_cast<const QRgb *>(FImage.constScanLine(Y))[X]);
}

void TQImageSurface::WritePixel(int X, int Y, TColor Color)
{
    // Unlike constScanLine() in the read methods, scanLine() first detaches a picture shared with
    // another QImage, so that copy keeps its pixels.
    reinterpret_cast<QRgb *>(FImage.scanLine(Y))[X] = ToQRgb(Color);
}

void TQImageSurface::ReadRow(int X, int Y, int Count, TColor *Colors) const
{
    const QRgb *from = reinterpret_cast<const QRgb *>(FImage.constScanLine(Y)) + X;
    for (int k = 0; k < Count; ++k)
        Colors[k] = FromQRgb(from[k]);
}

void TQImageSurface::WriteRow(int X, int Y, int Count, const TColor *Colors)
{
    QRgb *to = reinterpret_cast<QRgb *>(FImage.scanLine(Y)) + X;
    for (int k = 0; k < Count; ++k)
        to[k] = ToQRgb(Colors[k]);
}

// Right and Bottom are exclusive, and Left must not exceed Right.
void TQImageSurface::FillPlainRect(int Left, int Top, int Right, int Bottom, TColor Color)
{
    const QRgb pixel = ToQRgb(Color);
    for (int y = Top; y < Bottom; ++y) {
        auto *line = reinterpret_cast<QRgb *>(FImage.scanLine(y));
        std::fill(line + Left, line + Right, pixel);
    }
}

void TQImageSurface::SetBrushColor(TColor Color)
{
    FBrushColor = Color;
    // FillBrushRect prefers a tile to the colour, so the tile must go for the new colour to show.
    FBrushTile = QImage();
}

void TQImageSurface::SetBrushTile(const QImage &Tile)
{
    // RGB32 lets FillBrushRect copy tile rows as whole QRgb values. A null tile brings back
    // FBrushColor.
    FBrushTile = Tile.isNull() ? QImage() : Tile.convertToFormat(QImage::Format_RGB32);
}

void TQImageSurface::FillBrushRect(std::int64_t Left, std::int64_t Top, std::int64_t RectWidth,
                                   std::int64_t RectHeight)
{
    if (FBrushTile.isNull()) {
        FillRect(Left, Top, RectWidth, RectHeight, FBrushColor);
        return;
    }
    // The far edges come from the unclipped Left and Top: Left -5 with width 20 ends at 15, not
    // 20.
    const std::int64_t right = std::min<std::int64_t>(Left + std::max<std::int64_t>(RectWidth, 0), Width());
    const std::int64_t bottom = std::min<std::int64_t>(Top + std::max<std::int64_t>(RectHeight, 0), Height());
    const int left = int(std::max<std::int64_t>(Left, 0));
    const int top = int(std::max<std::int64_t>(Top, 0));
    if (left >= right || top >= bottom)
        return;
    const int tw = FBrushTile.width();
    const int th = FBrushTile.height();
    for (int y = top; y < int(bottom); ++y) {
        auto *line = reinterpret_cast<QRgb *>(FImage.scanLine(y));
        // The pattern is anchored at the surface's origin, not the rectangle's corner, so
        // adjoining fills join without a seam.
        const auto *tile = reinterpret_cast<const QRgb *>(FBrushTile.constScanLine(y % th));
        int x = left;
        while (x < int(right)) {
            // Copy the rest of the tile's row, or up to the right edge.
            const int from = x % tw;
            // With a tile 8 wide and x running from 5 to 20, the runs are 3, 8 and 4 pixels.
            const int n = std::min(tw - from, int(right) - x);
            std::copy(tile + from, tile + from + n, line + x);
            x += n;
        }
    }
}

TColor PaletteSystemColor(std::uint8_t Index)
{
    // Without an application object there is no palette to ask, so the defaults serve.
    if (!qGuiApp)
        return DefaultSystemColor(Index);
    const QPalette palette = QGuiApplication::palette();
    auto role = [&](QPalette::ColorGroup group, QPalette::ColorRole r) {
        return TQImageSurface::FromQRgb(palette.color(group, r).rgb());
    };
    switch (Index) {
    case 5:  return role(QPalette::Active, QPalette::Base);            // window
    case 8:  return role(QPalette::Active, QPalette::Text);            // window text
    case 13: return role(QPalette::Active, QPalette::Highlight);       // highlight
    case 14: return role(QPalette::Active, QPalette::HighlightedText); // highlight text
    case 15: return role(QPalette::Active, QPalette::Button);          // button face
    case 16: return role(QPalette::Active, QPalette::Dark);            // button shadow
    case 17: return role(QPalette::Disabled, QPalette::Text);          // grey text
    case 18: return role(QPalette::Active, QPalette::ButtonText);      // button text
    case 20: return role(QPalette::Active, QPalette::Light);           // button highlight
    default: return DefaultSystemColor(Index);
    }
}

void InstallPaletteColorResolver()
{
    // A table taken once: the resolver runs for every pixel painted in a
    // system colour, and asking the palette each time would be slow.
    std::array<TColor, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)] = PaletteSystemColor(std::uint8_t(i));
    // The lambda owns a copy of the table, so later palette changes show only after another call.
    // A call made before the application object exists stores just the defaults.
    SetSystemColorResolver([table](std::uint8_t Index) { return table[Index]; });
}
