// Writing a frame image as a Targa or a bitmap file, one rendition per
// writer. A Targa writer draws into a pixel array over BackColor (alpha 0)
// and writes the array; a bitmap writer draws onto a surface filled with
// BackColor and writes it as a 24-bit bitmap. Both build the whole file in
// memory before it replaces the target, so a failure while drawing or
// encoding leaves an existing file untouched. An image without image writes
// nothing and is no failure.
//
// The shadow writers differ on purpose: the Targa one paints shadow runs in
// the solid shadow colour, the bitmap one blends the background half-way
// towards it.
#include "CTPGraphUnit.h"

#include "BMPFileUnit.h"
#include "DrawSurface.h"
#include "TGAFileUnit.h"

template <class TDraw>
void TCTPGraphic::SaveToTGA(const std::string &FileName, TColor BackColor, TFileWriter &Writer, TDraw &&Draw) const
{
    if (!HasImage())
        return;
    TImageArray32 pixels;
    InitImageArray32(pixels, static_cast<std::uint16_t>(Width()), FHeight, BackColor);
    Draw(pixels);
    SaveAsTGA(pixels, FileName, Writer);
}

template <class TDraw>
void TCTPGraphic::SaveToBMP(const std::string &FileName, TColor BackColor, TFileWriter &Writer, TDraw &&Draw) const
{
    if (!HasImage())
        return;
    CheckImageSize(Width(), FHeight);
    TMemorySurface bitmap(static_cast<int>(Width()), FHeight, BackColor);
    Draw(bitmap);
    SaveAsBMP(FileName, bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), Writer);
}

void TCTPGraphic::SavePixelsToTGA(const std::string &FileName, TColor BackColor, TFileWriter &Writer) const
{
    SaveToTGA(FileName, BackColor, Writer, [&](TImageArray32 &P) { DrawPixelsToArray(0, 0, P); });
}

void TCTPGraphic::SaveMaskToTGA(const std::string &FileName, TColor BackColor, TColor MaskColor,
                                TFileWriter &Writer) const
{
    SaveToTGA(FileName, BackColor, Writer, [&](TImageArray32 &P) { DrawMaskToArray(0, 0, P, MaskColor); });
}

void TCTPGraphic::SaveMaskedPixelsToTGA(const std::string &FileName, TColor BackColor, TFileWriter &Writer) const
{
    SaveToTGA(FileName, BackColor, Writer, [&](TImageArray32 &P) { DrawMaskedPixelsToArray(0, 0, P); });
}

void TCTPGraphic::SaveShadowToTGA(const std::string &FileName, TColor BackColor, TColor ShadowColor,
                                  TFileWriter &Writer) const
{
    SaveToTGA(FileName, BackColor, Writer, [&](TImageArray32 &P) { DrawShadowToArray(0, 0, P, ShadowColor); });
}

void TCTPGraphic::SaveCombinedToTGA(const std::string &FileName, TColor BackColor, TColor ShadowColor,
                                    std::uint8_t ShadowMode, TFileWriter &Writer) const
{
    SaveToTGA(FileName, BackColor, Writer,
              [&](TImageArray32 &P) { DrawCombinedToArray(0, 0, P, ShadowColor, ShadowMode); });
}

void TCTPGraphic::SavePixelsToBMP(const std::string &FileName, TColor BackColor, TFileWriter &Writer) const
{
    SaveToBMP(FileName, BackColor, Writer, [&](TDrawSurface &C) { DrawPixels(0, 0, C); });
}

void TCTPGraphic::SaveMaskToBMP(const std::string &FileName, TColor BackColor, TColor MaskColor,
                                TFileWriter &Writer) const
{
    SaveToBMP(FileName, BackColor, Writer, [&](TDrawSurface &C) { DrawMask(0, 0, C, MaskColor); });
}

void TCTPGraphic::SaveMaskedPixelsToBMP(const std::string &FileName, TColor BackColor, TFileWriter &Writer) const
{
    SaveToBMP(FileName, BackColor, Writer, [&](TDrawSurface &C) { DrawMaskedPixels(0, 0, C); });
}

void TCTPGraphic::SaveShadowToBMP(const std::string &FileName, TColor BackColor, TColor ShadowColor,
                                  TFileWriter &Writer) const
{
    SaveToBMP(FileName, BackColor, Writer, [&](TDrawSurface &C) { DrawDarkenedShadow(0, 0, C, ShadowColor); });
}

void TCTPGraphic::SaveCombinedToBMP(const std::string &FileName, TColor BackColor, TColor ShadowColor,
                                    std::uint8_t ShadowMode, TFileWriter &Writer) const
{
    SaveToBMP(FileName, BackColor, Writer, [&](TDrawSurface &C) { DrawCombined(0, 0, C, ShadowColor, ShadowMode); });
}
