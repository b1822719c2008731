// The pixel array that frame images are drawn into for Targa files, and the
// Targa writer.
//
// Targa layout written here (all fields little-endian):
//   18-byte header: ID length 0, no colour map, image type 2 (uncompressed
//   true colour), colour map fields 0, origin (0, 0), width and height as
//   16-bit values, 32 bits per pixel, descriptor 8 (eight alpha bits, first
//   stored row at the bottom, rows left to right);
//   then the pixels, bottom row first, each as the bytes blue, green, red,
//   alpha. Nothing follows: the file is exactly 18 + 4 * width * height bytes.
#pragma once

#include "FileUtils.h"
#include "MiscColors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pixels addressed as column x, then row y (Pixels[x][y]), each a TRGBQuad.
// Stored row by row, so that a row can be drawn and written in one sweep.
// A width of 0 means no columns, and then the height is 0 too.
class TImageArray32 {
public:
    class TColumn {
    public:
        TRGBQuad &operator[](int Y) const { return FFirst[std::size_t(Y) * FStride]; }
    private:
        friend class TImageArray32;
        TColumn(TRGBQuad *First, std::size_t Stride) : FFirst(First), FStride(Stride) {}
        TRGBQuad *FFirst;
        std::size_t FStride;
    };
    class TConstColumn {
    public:
        TRGBQuad operator[](int Y) const { return FFirst[std::size_t(Y) * FStride]; }
    private:
        friend class TImageArray32;
        TConstColumn(const TRGBQuad *First, std::size_t Stride) : FFirst(First), FStride(Stride) {}
        const TRGBQuad *FFirst;
        std::size_t FStride;
    };

    int Width() const { return FWidth; }
    int Height() const { return FWidth == 0 ? 0 : FHeight; }
    bool Contains(std::int64_t X, std::int64_t Y) const
    {
        return X >= 0 && Y >= 0 && X < Width() && Y < Height();
    }

    TColumn operator[](int X) { return TColumn(FPixels.data() + X, std::size_t(FWidth)); }
    TConstColumn operator[](int X) const { return TConstColumn(FPixels.data() + X, std::size_t(FWidth)); }

    // Row Y, Width() pixels from the left.
    TRGBQuad *Row(int Y) { return FPixels.data() + std::size_t(Y) * std::size_t(FWidth); }
    const TRGBQuad *Row(int Y) const { return FPixels.data() + std::size_t(Y) * std::size_t(FWidth); }

    // Discards the contents and makes AWidth columns of AHeight pixels, each
    // Fill. "Out of memory" when the size is beyond MaxImagePixels or cannot
    // be had; the array is then empty.
    void SetSize(int AWidth, int AHeight, TRGBQuad Fill);

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<TRGBQuad> FPixels;
};

// Gives Pixels Width columns of Height pixels, every pixel the colour Color
// with alpha 0. A system colour value is first resolved to the colour it
// stands for (see ColorToRGB).
void InitImageArray32(TImageArray32 &Pixels, std::uint16_t Width, std::uint16_t Height, TColor Color);

// The bytes of the Targa file of Pixels.
std::vector<std::uint8_t> EncodeTGA(const TImageArray32 &Pixels);

// Writes Pixels as a Targa file named FileName through Writer (by default
// the safe replace of WriteFileAtomically); "Cannot create file <name>" or
// "Stream write error" on failure, and the old file stays as it was.
void SaveAsTGA(const TImageArray32 &Pixels, const std::string &FileName, TFileWriter &Writer = SafeFileWriter());
