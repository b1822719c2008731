#include "QImageSurface.h"

#include <algorithm>

void TQImageSurface::SetSize(int AWidth, int AHeight, TColor Color)
{
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    CheckImageSize(std::uint64_t(AWidth), std::uint64_t(AHeight));
    if (AWidth == 0 || AHeight == 0) {
        FImage = QImage();
        return;
    }
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    if (image.isNull()) {
        FImage = QImage();
        throw EOutOfMemory();
    }
    image.fill(ToQRgb(ColorToRGB(Color)));
    FImage = std::move(image);
}

TColor TQImageSurface::ReadPixel(int X, int Y) const
{
    return FromQRgb(reinterpret_cast<const QRgb *>(FImage.constScanLine(Y))[X]);
}

void TQImageSurface::WritePixel(int X, int Y, TColor Color)
{
    reinterpret_cast<QRgb *>(FImage.scanLine(Y))[X] = ToQRgb(Color);
}

void TQImageSurface::FillPlainRect(int Left, int Top, int Right, int Bottom, TColor Color)
{
    const QRgb pixel = ToQRgb(Color);
    for (int y = Top; y < Bottom; ++y) {
        auto *line = reinterpret_cast<QRgb *>(FImage.scanLine(y));
        std::fill(line + Left, line + Right, pixel);
    }
}
