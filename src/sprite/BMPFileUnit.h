// The Windows bitmap writer: 24 bits per pixel, uncompressed.
//
// Layout written here (all fields little-endian):
//   BITMAPFILEHEADER, 14 bytes: "BM", file size, two reserved words 0, offset
//   of the pixels (54);
//   BITMAPINFOHEADER, 40 bytes: header size 40, width, height (positive: the
//   rows are stored bottom-up), 1 plane, 24 bits per pixel, no compression,
//   size of the pixels, 3780 pixels per metre both ways (96 dpi), no colour
//   table;
//   then the rows from the bottom up, each pixel the bytes blue, green, red,
//   each row padded with zeros to a multiple of 4 bytes.
// A picture with a width or height of 0 is written as the two headers alone
// (with the given width and height and a pixel size of 0).
#pragma once

#include "FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pixels: Height rows from the top, BytesPerLine bytes apart, each row Width
// 32-bit values 0xAARRGGBB (alpha ignored), the layout of a 32-bit RGB image
// and of TMemorySurface. Negative sizes count as 0. "Out of memory" when the
// file would be larger than the largest picture the program makes.
std::vector<std::uint8_t> EncodeBMP(const void *Pixels, int Width, int Height, std::size_t BytesPerLine);

// Writes the pixels as a bitmap file named FileName through Writer (by
// default the safe replace of WriteFileAtomically); "Cannot create file
// <name>" or "Stream write error" on failure, and the old file stays as it
// was.
void SaveAsBMP(const std::string &FileName, const void *Pixels, int Width, int Height, std::size_t BytesPerLine,
               TFileWriter &Writer = SafeFileWriter());
