// A drawing surface over a QImage (32-bit RGB), on which frame images are
// drawn for the screen. Colours cross as TColor values (0x00BBGGRR); the
// image keeps them as QRgb (0xFFRRGGBB).
#pragma once

#include "DrawSurface.h"

#include <QImage>

class TQImageSurface : public TDrawSurface {
public:
    TQImageSurface() = default;
    // "Out of memory" when the size exceeds MaxImagePixels or cannot be had.
    TQImageSurface(int AWidth, int AHeight, TColor Color = 0) { SetSize(AWidth, AHeight, Color); }

    // A new picture of the size (negative sizes count as 0), filled with
    // Color; the old contents are dropped.
    void SetSize(int AWidth, int AHeight, TColor Color = 0);

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }

    // The picture: a null image while the surface has no size.
    const QImage &Image() const { return FImage; }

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
    void FillPlainRect(int Left, int Top, int Right, int Bottom, TColor Color) override;

private:
    QImage FImage;
};
