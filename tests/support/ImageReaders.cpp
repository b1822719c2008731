/*
 * Decodes Targa and bitmap bytes into header fields and a grid of pixels. Both readers walk the
 * input through one Cursor, so the order of the reads is the layout of the file and no field can
 * be moved on its own. The header is checked before pixels are allocated, and rows then go into
 * top-first order whichever way the file stores them. A read past the end throws.
 */
#include "ImageReaders.h"

#include <fstream>
#include <iterator>

namespace {

struct Cursor {
    const std::vector<std::uint8_t> &bytes;
    std::size_t pos = 0;
    void need(std::size_t n) const
    {
        if (pos + n > bytes.size())
            throw std::runtime_error("image file too short");
    }
    std::uint8_t u8() { need(1); return bytes[pos++]; }
    // The low byte is read in its own statement because the operands of | may be evaluated in
    // either order; bytes 34 12 give 0x1234.
    std::uint16_t u16() { std::uint16_t lo = u8(); return std::uint16_t(lo | u8() << 8); }
    std::uint32_t u32() { std::uint32_t lo = u16(); return lo | std::uint32_t(u16()) << 16; }
};

} // namespace

TgaFile ReadTga(const std::vector<std::uint8_t> &Bytes)
{
    Cursor c{Bytes};
    TgaFile f;
    f.IdLength = c.u8();
    f.ColorMapType = c.u8();
    f.ImageType = c.u8();
    f.ColorMapFirst = c.u16();
    f.ColorMapLength = c.u16();
    f.ColorMapEntrySize = c.u8();
    f.XOrigin = c.u16();
    f.YOrigin = c.u16();
    f.Image.Width = c.u16();
    f.Image.Height = c.u16();
    f.PixelDepth = c.u8();
    f.Descriptor = c.u8();
    if (f.ImageType != 2 || f.ColorMapType != 0 || f.PixelDepth != 32)
        throw std::runtime_error("not a 32-bit true-colour Targa file");
    // The id bytes sit between header and pixels; a length that runs past the end shows up at the
    // first pixel read.
    c.pos += f.IdLength;
    const bool topFirst = (f.Descriptor & 0x20) != 0;
    const bool rightToLeft = (f.Descriptor & 0x10) != 0;
    f.Image.Pixels.assign(std::size_t(f.Image.Width) * f.Image.Height, 0);
    for (int stored = 0; stored < f.Image.Height; ++stored) {
        const int y = topFirst ? stored : f.Image.Height - 1 - stored;
        for (int i = 0; i < f.Image.Width; ++i) {
            const int x = rightToLeft ? f.Image.Width - 1 - i : i;
            std::uint32_t b = c.u8(), g = c.u8(), r = c.u8(), a = c.u8();
            f.Image.Pixels[std::size_t(y) * f.Image.Width + x] = b | g << 8 | r << 16 | a << 24;
        }
    }
    return f;
}

BmpFile ReadBmp(const std::vector<std::uint8_t> &Bytes)
{
    Cursor c{Bytes};
    BmpFile f;
    if (c.u8() != 'B' || c.u8() != 'M')
        throw std::runtime_error("no BM signature");
    f.FileSize = c.u32();
    f.Reserved = c.u32();
    f.OffBits = c.u32();
    f.InfoSize = c.u32();
    f.Width = std::int32_t(c.u32());
    f.Height = std::int32_t(c.u32());
    f.Planes = c.u16();
    f.BitCount = c.u16();
    f.Compression = c.u32();
    f.SizeImage = c.u32();
    f.XPelsPerMeter = std::int32_t(c.u32());
    f.YPelsPerMeter = std::int32_t(c.u32());
    f.ClrUsed = c.u32();
    f.ClrImportant = c.u32();
    if (f.InfoSize != 40 || f.BitCount != 24 || f.Compression != 0 || f.Width < 0)
        throw std::runtime_error("not a 24-bit uncompressed bitmap");
    const bool bottomUp = f.Height >= 0;
    const int height = bottomUp ? f.Height : -f.Height;
    f.Image.Width = f.Width;
    f.Image.Height = height;
    // An empty image returns before OffBits is followed, with Pixels empty and PaddingIsZero still
    // true.
    if (f.Width == 0 || height == 0)
        return f;
    // Rows are padded to a multiple of 4 bytes: width 3 needs 9 bytes and takes 12, width 4 needs
    // 12 and gets no padding.
    const std::size_t stride = (std::size_t(f.Width) * 3 + 3) / 4 * 4;
    f.Image.Pixels.assign(std::size_t(f.Width) * height, 0);
    c.pos = f.OffBits;
    for (int stored = 0; stored < height; ++stored) {
        const int y = bottomUp ? height - 1 - stored : stored;
        const std::size_t rowStart = c.pos;
        for (int x = 0; x < f.Width; ++x) {
            std::uint32_t b = c.u8(), g = c.u8(), r = c.u8();
            f.Image.Pixels[std::size_t(y) * f.Width + x] = b | g << 8 | r << 16;
        }
        // Padding is read through u8() as well, so a file cut off inside its last row's padding
        // throws.
        while (c.pos < rowStart + stride)
            if (c.u8() != 0)
                f.PaddingIsZero = false;
    }
    return f;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string &FileName)
{
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + FileName);
    // istreambuf_iterator passes raw bytes on, where istream_iterator would skip whitespace.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
