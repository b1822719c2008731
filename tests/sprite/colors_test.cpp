// Colour words, colour values, pixels and blending, and the resolution of
// system colour values.
#include "CTPGraphUnit.h"
#include "DrawSurface.h"
#include "MiscColors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(ColorWords, BothLayoutsWidenEachChannelByAShiftOfThree)
{
    struct Case {
        std::uint16_t value;
        std::uint8_t mode;
        TRGBQuad quad; // 0xAARRGGBB with alpha 0
    } cases[] = {
        {0xFFFF, 1, 0x00F8F8F8}, {0x7FFF, 0, 0x00F8F8F8},
        {0xF800, 1, 0x00F80000}, // red
        {0x001F, 1, 0x000000F8}, // blue
        {0x07E0, 1, 0x0000F800}, // green
        {0x0020, 1, 0x00000000}, // lowest green bit of 5-6-5 is not read
        {0x8000, 0, 0x00000000}, // bit 15 of 5-5-5 is not read
        {0x7C00, 0, 0x00F80000}, {0x03E0, 0, 0x0000F800},
        {0x7C00, 2, 0x00F80000}, // any layout but 1 reads as 5-5-5
        {0x7C00, 255, 0x00F80000},
        {0x0841, 1, 0x00080808}, // the lowest bit of each 5-6-5 channel
        {0x0421, 0, 0x00080808},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value << " mode " << int(c.mode));
        EXPECT_EQ(Color16ToRGBQuad(c.value, c.mode), c.quad);
        EXPECT_EQ(Color16ToRGBQuadAlpha(c.value, c.mode, 0x80), c.quad | 0x80000000u);
        // The colour value is the same channels with red in the low byte.
        const TColor asColor = (c.quad >> 16 & 0xFF) | (c.quad & 0xFF00) | (c.quad & 0xFF) << 16;
        EXPECT_EQ(Color16ToColor(c.value, c.mode), asColor);
        TRGBTriple rgb;
        Color16ToRGB(c.value, c.mode, rgb);
        EXPECT_EQ(TRGBQuad(rgb.rgbtBlue) | TRGBQuad(rgb.rgbtGreen) << 8 | TRGBQuad(rgb.rgbtRed) << 16, c.quad);
    }
}

TEST(ColorWords, ColorValueToPixelSwapsRedAndBlueAndIgnoresTheTopByte)
{
    EXPECT_EQ(ColorToRGBQuad(0x00FF8040), 0x004080FFu);
    EXPECT_EQ(ColorToRGBQuad(0x8000000F), 0x000F0000u);
    EXPECT_EQ(ColorToRGBQuad(0xFF000000), 0x00000000u);
}

TEST(Blending, ByteBlendWeighsForegroundByAlphaAndDropsTheFraction)
{
    struct Case {
        std::uint8_t back, fore, alpha, result;
    } cases[] = {
        {0, 255, 127, 127}, {255, 0, 127, 128}, {200, 100, 1, 199},
        {17, 230, 255, 230}, {17, 230, 0, 17}, {255, 255, 128, 255}, {0, 0, 200, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BlendByte(c.back, c.fore, c.alpha), c.result)
            << int(c.back) << " " << int(c.fore) << " " << int(c.alpha);
}

TEST(Blending, BothWordFormsBlendChannelwiseAndKeepTheTopByteOfTheBackground)
{
    EXPECT_EQ(BlendColor(0xFFFFFF, 0, 127), 0x808080u);
    // The pure blend takes a system colour's bytes as they are.
    EXPECT_EQ(BlendColor(0xFFFFFF, 0x8000000F, 127), 0x808087u);
    EXPECT_EQ(BlendColor(0x12FFFFFF, 0x00000000, 127), 0x12808080u);
    EXPECT_EQ(BlendRGBQuad(0x40FFFFFF, 0xFF000000, 127), 0x40808080u);
    EXPECT_EQ(BlendRGBQuad(0x40000000, 0x00FF8000, 255), 0x40FF8000u);
    // Channels do not bleed into each other.
    EXPECT_EQ(BlendColor(0x00FF00, 0xFF00FF, 255), 0xFF00FFu);
}

TEST(SystemColors, ResolvedThroughTheInstalledResolverOrTheDefaultTable)
{
    EXPECT_EQ(ColorToRGB(0x00123456), 0x123456u);
    EXPECT_EQ(ColorToRGB(0x05123456), 0x123456u); // plain: only the colour bytes
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0u);
    EXPECT_EQ(ColorToRGB(clBtnText), 0x000000u);
    EXPECT_EQ(ColorToRGB(0x800000C8), 0x000000u); // unknown index: black

    auto previous = SetSystemColorResolver([](std::uint8_t index) -> TColor {
        return index == 15 ? 0xFFC0C0C0 : 0x010203; // the top byte is dropped
    });
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0u);
    EXPECT_EQ(ColorToRGB(0x80000001), 0x010203u);
    SetSystemColorResolver(nullptr);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0u);
    SetSystemColorResolver(std::move(previous));
}

TEST(MemorySurface, ResolvesOnWriteDropsOutsidePixelsAndClipsFills)
{
    TMemorySurface surface(3, 2, clBtnFace);
    EXPECT_EQ(surface.GetPixel(2, 1), 0xF0F0F0u);
    surface.SetPixel(0, 0, 0x00112233);
    surface.SetPixel(-1, 0, 0xFFFFFF);
    surface.SetPixel(3, 0, 0xFFFFFF);
    surface.SetPixel(0, 2, 0xFFFFFF);
    EXPECT_EQ(surface.GetPixel(0, 0), 0x112233u);
    EXPECT_EQ(surface.GetPixel(-1, 0), 0u);
    // Stored as 0x00RRGGBB, the layout the bitmap writer takes.
    EXPECT_EQ(surface.Bits()[0], 0x00332211u);

    surface.FillRect(-5, 1, 7, 9, 0x0000FF);
    EXPECT_EQ(surface.GetPixel(0, 1), 0x0000FFu);
    EXPECT_EQ(surface.GetPixel(1, 1), 0x0000FFu);
    EXPECT_EQ(surface.GetPixel(2, 1), 0xF0F0F0u);
    EXPECT_EQ(surface.GetPixel(1, 0), 0xF0F0F0u);
}

TEST(MemorySurface, RowReadsAndWritesClipToTheSurfaceAndResolve)
{
    TMemorySurface surface(3, 2, 0x000000);
    const TColor row[5] = {0x111111, 0x222222, clBtnFace, 0x444444, 0x555555};
    surface.SetPixels(-1, 1, 5, row);
    surface.SetPixels(0, 2, 5, row);  // below the surface
    surface.SetPixels(0, -1, 5, row); // above it
    TColor read[5] = {1, 1, 1, 1, 1};
    surface.GetPixels(-1, 1, 5, read);
    EXPECT_EQ(std::vector<TColor>(read, read + 5), (std::vector<TColor>{0, 0x222222, 0xF0F0F0, 0x444444, 0}));
    surface.GetPixels(0, 0, 3, read);
    EXPECT_EQ(std::vector<TColor>(read, read + 3), (std::vector<TColor>{0, 0, 0}));
    surface.GetPixels(5, 1, 2, read);
    EXPECT_EQ(read[0], 0u);
    EXPECT_EQ(read[1], 0u);
}

TEST(MemorySurface, TooLargeIsOutOfMemoryNotACrash)
{
    EXPECT_THROW(TMemorySurface(65535, 65534), EOutOfMemory);
    TMemorySurface empty(0, 70000);
    EXPECT_EQ(empty.Width(), 0);
}

} // namespace

namespace {

TEST(Blending, WordBlendsEqualTheByteRuleForEveryByteAndAlpha)
{
    // The word blends compute all three bytes at once; check them against the
    // rule itself, with a different value in each byte.
    for (unsigned alpha = 0; alpha < 256; ++alpha)
        for (unsigned back = 0; back < 256; ++back)
            for (unsigned fore = 0; fore < 256; ++fore) {
                const unsigned b[3] = {back, 255 - back, back ^ 0x5A};
                const unsigned f[3] = {fore, fore ^ 0xA5, 255 - fore};
                const TColor backWord = b[0] | b[1] << 8 | b[2] << 16 | 0xC3000000u;
                const TColor foreWord = f[0] | f[1] << 8 | f[2] << 16 | 0x3C000000u;
                TColor want = 0xC3000000u;
                for (int i = 0; i < 3; ++i)
                    want |= ((f[i] * alpha + b[i] * (255 - alpha)) / 255) << (8 * i);
                if (BlendColor(backWord, foreWord, std::uint8_t(alpha)) != want ||
                    BlendRGBQuad(backWord, foreWord, std::uint8_t(alpha)) != want) {
                    FAIL() << std::hex << backWord << " " << foreWord << " " << alpha;
                }
            }
}

} // namespace
