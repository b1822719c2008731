// Minimal readers for the two image formats the program writes, for tests:
// they decode what the file says (header fields, row order, padding) so that
// a test can check the file itself rather than trust the writer's code.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Pixels row by row from the top, each 0xAARRGGBB.
struct TestImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int X, int Y) const { return Pixels.at(std::size_t(Y) * std::size_t(Width) + std::size_t(X)); }
};

struct TgaFile {
    std::uint8_t IdLength = 0, ColorMapType = 0, ImageType = 0;
    std::uint16_t ColorMapFirst = 0, ColorMapLength = 0;
    std::uint8_t ColorMapEntrySize = 0;
    std::uint16_t XOrigin = 0, YOrigin = 0;
    std::uint8_t PixelDepth = 0, Descriptor = 0;
    TestImage Image;
};

struct BmpFile {
    std::uint32_t FileSize = 0, Reserved = 0, OffBits = 0;
    std::uint32_t InfoSize = 0;
    std::int32_t Width = 0, Height = 0;
    std::uint16_t Planes = 0, BitCount = 0;
    std::uint32_t Compression = 0, SizeImage = 0;
    std::int32_t XPelsPerMeter = 0, YPelsPerMeter = 0;
    std::uint32_t ClrUsed = 0, ClrImportant = 0;
    TestImage Image;            // alpha 0
    bool PaddingIsZero = true;  // every row pad byte was 0
};

// Throw std::runtime_error when the bytes are not a file of the kind the
// program writes (32-bit true-colour Targa; 24-bit uncompressed bitmap) or are
// shorter than their header says.
TgaFile ReadTga(const std::vector<std::uint8_t> &Bytes);
BmpFile ReadBmp(const std::vector<std::uint8_t> &Bytes);

std::vector<std::uint8_t> ReadFileBytes(const std::string &FileName);
