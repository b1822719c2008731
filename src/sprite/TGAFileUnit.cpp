/*
 * Allocates a 32-bit pixel array and turns it into a complete Targa file image in memory. A caller
 * sizes and fills the array first, draws into it, then saves; saving encodes every byte before the
 * writer is called, so a failed encoding never reaches the file.
 */
#include "TGAFileUnit.h"

#include "DrawSurface.h"
#include "FileUtils.h"
#include "SysUtils.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t TGAHeaderSize = 18;

void PutWord(std::uint8_t *At, std::uint16_t Value)
{
    At[0] = static_cast<std::uint8_t>(Value);
    At[1] = static_cast<std::uint8_t>(Value >> 8);
}

} // namespace

void TImageArray32::SetSize(int AWidth, int AHeight, TRGBQuad Fill)
{
    // A negative size would become a huge count in the unsigned casts below.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    FPixels.clear();
    // Zeroed before anything can throw, so a failure leaves an empty array, not old dimensions
    // over cleared pixels.
    FWidth = FHeight = 0;
    CheckImageSize(std::uint64_t(AWidth), std::uint64_t(AHeight));
    try {
        FPixels.assign(std::size_t(AWidth) * std::size_t(AHeight), Fill);
    } catch (const std::bad_alloc &) {
        FPixels = {};
        throw EOutOfMemory();
    }
    FWidth = AWidth;
    FHeight = AHeight;
}

void InitImageArray32(TImageArray32 &Pixels, std::uint16_t Width, std::uint16_t Height, TColor Color)
{
    Pixels.SetSize(Width, Height, ColorToRGBQuad(ColorToRGB(Color)));
}

std::vector<std::uint8_t> EncodeTGA(const TImageArray32 &Pixels)
{
    const auto width = static_cast<std::uint16_t>(Pixels.Width());
    const auto height = static_cast<std::uint16_t>(Pixels.Height());
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> bytes;
    try {
        // Resizing zero-fills, so only the nonzero header words are stored below; a 5 x 1 image
        // takes 18 + 20 * 1 = 38 bytes.
        bytes.resize(TGAHeaderSize + rowBytes * height);
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory();
    }

    // The header as nine words: 0, 2, 0, 0, 0, 0, width, height, $0820.
    std::uint8_t *out = bytes.data();
    PutWord(out + 2, 2);
    PutWord(out + 12, width);
    PutWord(out + 14, height);
    // Low byte first: $20 (32 bits per pixel) lands at offset 16, the descriptor 8 at 17.
    PutWord(out + 16, 0x0820);

    out += TGAHeaderSize;
    for (int y = height - 1; y >= 0; --y, out += rowBytes) {
        const TRGBQuad *row = Pixels.Row(y);
        if constexpr (std::endian::native == std::endian::little) {
            // Here a pixel's memory order already is the file's order, lowest byte first.
            std::memcpy(out, row, rowBytes);
        } else {
            for (std::size_t x = 0; x < width; ++x) {
                out[4 * x] = static_cast<std::uint8_t>(row[x]);
                out[4 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
                out[4 * x + 2] = static_cast<std::uint8_t>(row[x] >> 16);
                out[4 * x + 3] = static_cast<std::uint8_t>(row[x] >> 24);
            }
        }
    }
    return bytes;
}

void SaveAsTGA(const TImageArray32 &Pixels, const std::string &FileName, TFileWriter &Writer)
{
    Writer.WriteFile(FileName, EncodeTGA(Pixels));
}
