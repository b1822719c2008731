/*
 * Turns 32-bit pixels in memory into a 24-bit uncompressed BMP and hands the bytes to a file
 * writer. The encoder fills one zeroed buffer, headers first and then the rows, dropping the
 * fourth byte of each pixel. Saving encodes before it calls the writer, so when encoding throws,
 * nothing is written.
 */
#include "BMPFileUnit.h"

#include "DrawSurface.h"
#include "FileUtils.h"
#include "SysUtils.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t PixelsPerMetre = 3780;

// Stores the low byte first by shifting, so the result is little-endian on any host and At needs
// no alignment.
void PutWord(std::uint8_t *At, std::uint16_t Value)
{
    At[0] = static_cast<std::uint8_t>(Value);
    At[1] = static_cast<std::uint8_t>(Value >> 8);
}

void PutLong(std::uint8_t *At, std::uint32_t Value)
{
    PutWord(At, static_cast<std::uint16_t>(Value));
    PutWord(At + 2, static_cast<std::uint16_t>(Value >> 16));
}

} // namespace

std::vector<std::uint8_t> EncodeBMP(const void *Pixels, int Width, int Height, std::size_t BytesPerLine)
{
    // Negative sizes become 0 before the unsigned casts below, which would turn -1 into a huge
    // number.
    Width = std::max(Width, 0);
    Height = std::max(Height, 0);
    CheckImageSize(std::uint64_t(Width), std::uint64_t(Height));
    const bool empty = Width == 0 || Height == 0;
    // Rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
    const std::size_t stride = (std::size_t(Width) * 3 + 3) / 4 * 4;
    const std::size_t imageSize = empty ? 0 : stride * std::size_t(Height);
    const std::size_t offBits = FileHeaderSize + InfoHeaderSize;

    std::vector<std::uint8_t> bytes;
    try {
        // The new bytes are zero, which the header fields not set below rely on.
        bytes.resize(offBits + imageSize);
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory();
    }
    std::uint8_t *out = bytes.data();
    out[0] = 'B';
    out[1] = 'M';
    PutLong(out + 2, static_cast<std::uint32_t>(bytes.size()));
    PutLong(out + 10, static_cast<std::uint32_t>(offBits));
    std::uint8_t *info = out + FileHeaderSize;
    PutLong(info + 0, InfoHeaderSize);
    PutLong(info + 4, static_cast<std::uint32_t>(Width));
    PutLong(info + 8, static_cast<std::uint32_t>(Height));
    PutWord(info + 12, 1);
    PutWord(info + 14, 24);
    PutLong(info + 16, 0);
    PutLong(info + 20, static_cast<std::uint32_t>(imageSize));
    PutLong(info + 24, PixelsPerMetre);
    PutLong(info + 28, PixelsPerMetre);
    // An empty picture is its 54 header bytes alone; Pixels is not read and may be null.
    if (empty)
        return bytes;

    const auto *source = static_cast<const std::uint8_t *>(Pixels);
    std::uint8_t *row = out + offBits;
    // The positive height in the header means that the bottom row is stored first.
    for (int y = Height - 1; y >= 0; --y, row += stride) {
        const std::uint8_t *line = source + std::size_t(y) * BytesPerLine;
        std::uint8_t *p = row;
        int x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Four pixels at a time: two 64-bit loads give the twelve bytes of
            // blue, green, red as one 64-bit and one 32-bit store. Each value
            // is loaded and stored whole, in registers: assembling the bytes
            // in memory and copying them out stalls on every group.
            for (; x + 4 <= Width; x += 4, p += 12) {
                std::uint64_t a, b;
                std::memcpy(&a, line + 4 * std::size_t(x), 8);
                std::memcpy(&b, line + 4 * std::size_t(x) + 8, 8);
                // low holds pixel 0 in bits 0-23, pixel 1 in bits 24-47 and two bytes of pixel 2;
                // high holds the third byte of pixel 2, then pixel 3.
                const std::uint64_t low = (a & 0xFFFFFF) | (a >> 8 & 0xFFFFFF000000) | b << 48;
                const auto high = static_cast<std::uint32_t>((b >> 16 & 0xFF) | (b >> 24 & 0xFFFFFF00));
                std::memcpy(p, &low, 8);
                std::memcpy(p + 8, &high, 4);
            }
        }
        // Takes the pixels left over, one for width 5, or the whole row on a big-endian host.
        for (; x < Width; ++x, p += 3) {
            std::uint32_t pixel;
            std::memcpy(&pixel, line + 4 * std::size_t(x), 4);
            p[0] = static_cast<std::uint8_t>(pixel);
            p[1] = static_cast<std::uint8_t>(pixel >> 8);
            p[2] = static_cast<std::uint8_t>(pixel >> 16);
        }
        // The padding is already zero.
    }
    return bytes;
}

void SaveAsBMP(const std::string &FileName, const void *Pixels, int Width, int Height, std::size_t BytesPerLine,
               TFileWriter &Writer)
{
    Writer.WriteFile(FileName, EncodeBMP(Pixels, Width, Height, BytesPerLine));
}
