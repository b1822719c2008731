// Colour words and blending.
//
// Three colour forms meet in the drawing code:
//  - 16-bit colour words of the frame rows, layout 0 (5-5-5: red bits 10-14,
//    green 5-9, blue 0-4) or layout 1 (5-6-5: red bits 11-15, green 6-10 of
//    which bit 5 is never read, blue 0-4); any layout value other than 1
//    reads as layout 0. Each 5-bit channel widens to 8 bits by a shift of 3.
//  - TColor, the 32-bit colour value the user interface holds: red in byte 0,
//    green in byte 1, blue in byte 2, byte 3 zero for a plain colour. A value
//    with the top bit set names a system colour (index in the low byte), see
//    DrawSurface.h for its resolution.
//  - TRGBQuad, a pixel of a TImageArray32: the bytes blue, green, red, alpha,
//    that is 0xAARRGGBB read as a little-endian 32-bit number.
//
// These routines take the bytes they are given as they are: none of them
// resolves a system colour. They are pure and inline because the renderers
// call them for every pixel.
#pragma once

#include <cstdint>

using TColor = std::uint32_t;
using TRGBQuad = std::uint32_t;

// A colour triple in the byte order blue, green, red.
struct TRGBTriple {
    std::uint8_t rgbtBlue = 0;
    std::uint8_t rgbtGreen = 0;
    std::uint8_t rgbtRed = 0;
};

// RGB receives the widened blue, green and red of Value read in layout Mode.
constexpr void Color16ToRGB(std::uint16_t Value, std::uint8_t Mode, TRGBTriple &RGB)
{
    std::uint8_t red, green;
    if (Mode == 1) {
        red = static_cast<std::uint8_t>((Value >> 11) & 0x1F);
        green = static_cast<std::uint8_t>((Value >> 6) & 0x1F);
    } else {
        red = static_cast<std::uint8_t>((Value >> 10) & 0x1F);
        green = static_cast<std::uint8_t>((Value >> 5) & 0x1F);
    }
    RGB.rgbtBlue = static_cast<std::uint8_t>((Value & 0x1F) << 3);
    RGB.rgbtGreen = static_cast<std::uint8_t>(green << 3);
    RGB.rgbtRed = static_cast<std::uint8_t>(red << 3);
}

// The pixel blue, green, red of Color16ToRGB with alpha Alpha.
constexpr TRGBQuad Color16ToRGBQuadAlpha(std::uint16_t Value, std::uint8_t Mode, std::uint8_t Alpha)
{
    TRGBTriple rgb;
    Color16ToRGB(Value, Mode, rgb);
    return TRGBQuad(rgb.rgbtBlue) | TRGBQuad(rgb.rgbtGreen) << 8 | TRGBQuad(rgb.rgbtRed) << 16 |
           TRGBQuad(Alpha) << 24;
}

// The pixel blue, green, red of Color16ToRGB with alpha 0.
constexpr TRGBQuad Color16ToRGBQuad(std::uint16_t Value, std::uint8_t Mode)
{
    return Color16ToRGBQuadAlpha(Value, Mode, 0);
}

// The pixel of a colour value: blue from bits 16-23, green from 8-15, red from
// 0-7, alpha 0. The top byte is not looked at.
constexpr TRGBQuad ColorToRGBQuad(TColor Color)
{
    return ((Color >> 16) & 0xFF) | (Color & 0xFF00) | (Color & 0xFF) << 16;
}

// (Fore * Alpha + Back * (255 - Alpha)) div 255: Alpha is the weight of Fore.
constexpr std::uint8_t BlendByte(std::uint8_t Back, std::uint8_t Fore, std::uint8_t Alpha)
{
    return static_cast<std::uint8_t>(
        (unsigned(Fore) * Alpha + unsigned(Back) * (255u - Alpha)) / 255u);
}

namespace MiscColorsDetail {
// Blends bytes 0, 1 and 2 and keeps byte 3 of Back; both 32-bit forms blend
// this way since every byte is blended by itself. Bytes 0 and 2 are blended
// together in two 16-bit lanes, byte 1 on its own; each lane's sum is at most
// 255 * 255, and (s + 1 + (s >> 8)) >> 8 is s div 255 for every such sum, so
// the result is exactly BlendByte's, without a division.
constexpr std::uint32_t BlendLowBytes(std::uint32_t Back, std::uint32_t Fore, std::uint8_t Alpha)
{
    const std::uint32_t a = Alpha, na = 255u - Alpha;
    const std::uint32_t rb = (Back & 0x00FF00FFu) * na + (Fore & 0x00FF00FFu) * a;
    const std::uint32_t g = (Back >> 8 & 0xFFu) * na + (Fore >> 8 & 0xFFu) * a;
    const std::uint32_t rbDiv = ((rb + 0x00010001u + (rb >> 8 & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    const std::uint32_t gDiv = ((g + 1u + (g >> 8)) >> 8) & 0xFFu;
    return (Back & 0xFF000000u) | rbDiv | gDiv << 8;
}
} // namespace MiscColorsDetail

// Blue, green and red blended by BlendByte; the alpha of Back stays.
constexpr TRGBQuad BlendRGBQuad(TRGBQuad Back, TRGBQuad Fore, std::uint8_t Alpha)
{
    return MiscColorsDetail::BlendLowBytes(Back, Fore, Alpha);
}

// Bytes 0, 1 and 2 blended by BlendByte; the top byte of Back stays. A system
// colour is not resolved: its low bytes blend as though they were a colour.
constexpr TColor BlendColor(TColor Back, TColor Fore, std::uint8_t Alpha)
{
    return MiscColorsDetail::BlendLowBytes(Back, Fore, Alpha);
}
