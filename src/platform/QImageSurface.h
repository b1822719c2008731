// A drawing surface over a QImage (32-bit RGB), on which frame images are
// drawn for the screen. Colours cross as TColor values (0x00BBGGRR); the
// image keeps them as QRgb (0xFFRRGGBB). Every read and write is checked
// against the picture's bounds (the base class drops what lies outside).
//
// Like a canvas, the surface has one current brush that FillBrushRect paints
// with: a solid colour, or a tile picture repeated from the surface's
// top-left corner. The surface keeps its own reference to a tile in use, so
// the tile stays valid while it is the brush whatever happens to the list it
// came from.
#pragma once

#include "DrawSurface.h"

#include <QImage>

class TQImageSurface : public TDrawSurface {
public:
    TQImageSurface() = default;
    // "Out of memory" when the size exceeds MaxImagePixels or cannot be had.
    TQImageSurface(int AWidth, int AHeight, TColor Color = 0) { SetSize(AWidth, AHeight, Color); }

    // A new picture of the size (negative sizes count as 0), filled with
    // Color; the old contents are dropped. On "Out of memory" the surface is
    // left without a picture.
    void SetSize(int AWidth, int AHeight, TColor Color = 0);

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }

    // The picture's scan lines (0xFFRRGGBB), detached from any copy of the
    // image so that painting them changes this surface only. None while the
    // surface has no picture, and none for a derived class, which may watch
    // or veto writes through the hooks.
    TPixelLines PixelLines() override;

    // The picture: a null image while the surface has no size.
    const QImage &Image() const { return FImage; }

    // The brush: a solid colour (a system colour is resolved when it paints),
    // or a tile. A null tile makes the brush solid.
    void SetBrushColor(TColor Color);
    void SetBrushTile(const QImage &Tile);
    TColor BrushColor() const { return FBrushColor; }
    bool BrushIsTile() const { return !FBrushTile.isNull(); }
    const QImage &BrushTile() const { return FBrushTile; }
    // Paints the part of the rectangle that lies on the surface with the
    // brush; a tile pattern is anchored at the surface's (0, 0).
    void FillBrushRect(std::int64_t Left, std::int64_t Top, std::int64_t RectWidth, std::int64_t RectHeight);

    static constexpr QRgb ToQRgb(TColor Color)
    {
        return 0xFF000000u | (Color & 0xFFu) << 16 | (Color & 0xFF00u) | (Color >> 16 & 0xFFu);
    }
    static constexpr TColor FromQRgb(QRgb Pixel)
    {
        return (Pixel & 0xFFu) << 16 | (Pixel & 0xFF00u) | (Pixel >> 16 & 0xFFu);
    }

protected:
    TColor ReadPixel(int X, int Y) const override;
    void WritePixel(int X, int Y, TColor Color) override;
    void ReadRow(int X, int Y, int Count, TColor *Colors) const override;
    void WriteRow(int X, int Y, int Count, const TColor *Colors) override;
    void FillPlainRect(int Left, int Top, int Right, int Bottom, TColor Color) override;

private:
    QImage FImage;
    TColor FBrushColor = 0xFFFFFF;
    QImage FBrushTile;
};

// The plain colour a system colour index stands for in the palette of the
// running application (button face, window, highlight, ...); the stock
// desktop colour for an index the palette has no role for.
TColor PaletteSystemColor(std::uint8_t Index);
// Makes ColorToRGB resolve system colours from the application's palette as
// it is now; call again after the palette changed.
void InstallPaletteColorResolver();
