// A surface that hands out its scan lines is painted straight into memory;
// any other surface gets the same pixels through its write hooks. Random
// rows of every run kind, drawn at positions that clip on every side, must
// come out the same both ways in every rendition and shadow mode.
#include "CTPGraphUnit.h"
#include "DrawSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Goes through the hooks: a class derived from TMemorySurface never offers
// its lines.
class HookedSurface : public TMemorySurface {
public:
    using TMemorySurface::TMemorySurface;
};

// A row of random runs: every tag the rows know, an unknown one, counts that
// overrun the row's words, and feathered pixels of any alpha.
std::vector<std::uint16_t> RandomRow(std::mt19937 &Random)
{
    static const std::uint8_t Tags[] = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0xEC, 0xED,
                                        0xFA, 0xFB, 0xFE, 0xFF, 0x42};
    std::uniform_int_distribution<int> tag(0, int(std::size(Tags)) - 1), count(0, 40), word(0, 0xFFFF),
        runs(1, 8);
    std::vector<std::uint16_t> row;
    for (int r = runs(Random); r > 0; --r) {
        const std::uint8_t t = Tags[tag(Random)];
        const int l = t == 0x0F || t == 0xFF ? word(Random) & 0xFF : count(Random);
        row.push_back(std::uint16_t(t << 8 | l));
        const int colours = t == 0x0C || t == 0xEC ? l : (t == 0x0F || t == 0xFF) ? 1 : 0;
        // Now and then a run is cut short by the row's end.
        const int given = r == 1 && count(Random) < 8 ? colours / 2 : colours;
        for (int i = 0; i < given; ++i)
            row.push_back(std::uint16_t(word(Random)));
    }
    return row;
}

TCTPGraphic RandomImage(std::mt19937 &Random, std::uint8_t Mode)
{
    std::vector<std::optional<std::vector<std::uint16_t>>> rows;
    for (int y = 0; y < 12; ++y)
        rows.push_back(y % 5 == 3 ? std::nullopt : std::optional(RandomRow(Random)));
    TCTPGraphic image(Mode);
    image.SetRows(rows);
    return image;
}

// Fills a surface with a noisy background, so that blends and inversions
// show.
template <class TSurface> void Scatter(TSurface &Surface, std::uint32_t Seed)
{
    std::mt19937 random(Seed);
    std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
    for (int y = 0; y < Surface.Height(); ++y)
        for (int x = 0; x < Surface.Width(); ++x)
            Surface.SetPixel(x, y, colour(random));
}

std::vector<std::uint32_t> PixelsOf(const TMemorySurface &Surface)
{
    const std::uint32_t *bits = Surface.Bits();
    return {bits, bits + std::size_t(Surface.Width()) * std::size_t(Surface.Height())};
}

using TDraw = std::function<void(const TCTPGraphic &, int, int, TDrawSurface &)>;

struct TRendition {
    std::string Name;
    TDraw Draw;
};

std::vector<TRendition> Renditions()
{
    const TColor shadow = 0x304050, mask = 0x00C0FF;
    std::vector<TRendition> list = {
        {"Pixels", [](auto &g, int x, int y, auto &s) { g.DrawPixels(x, y, s); }},
        {"TransparencyMask", [](auto &g, int x, int y, auto &s) { g.DrawTransparencyMask(x, y, s); }},
        {"Mask", [=](auto &g, int x, int y, auto &s) { g.DrawMask(x, y, s, mask); }},
        {"MaskedPixels", [](auto &g, int x, int y, auto &s) { g.DrawMaskedPixels(x, y, s); }},
        {"DarkenedShadow", [=](auto &g, int x, int y, auto &s) { g.DrawDarkenedShadow(x, y, s, shadow); }},
        {"SystemShadow", [](auto &g, int x, int y, auto &s) { g.DrawShadow(x, y, s, clBtnFace, 1); }},
    };
    for (std::uint8_t mode : {0, 1, 2, 7}) {
        list.push_back({"Combined" + std::to_string(mode),
                        [=](auto &g, int x, int y, auto &s) { g.DrawCombined(x, y, s, shadow, mode); }});
        list.push_back({"Shadow" + std::to_string(mode),
                        [=](auto &g, int x, int y, auto &s) { g.DrawShadow(x, y, s, shadow, mode); }});
    }
    return list;
}

TEST(DrawPaths, ScanLinesAndHooksPaintTheSame)
{
    std::mt19937 random(20261226);
    const int positions[][2] = {{0, 0}, {5, 3}, {-17, -4}, {30, 9}, {-3, 14}, {45, -8}};
    for (int image = 0; image < 40; ++image) {
        const TCTPGraphic frame = RandomImage(random, std::uint8_t(image % 3));
        for (const TRendition &rendition : Renditions()) {
            for (const auto &at : positions) {
                TMemorySurface direct(48, 16);
                HookedSurface hooked(48, 16);
                ASSERT_TRUE(direct.PixelLines()) << "the plain memory surface offers its lines";
                ASSERT_FALSE(hooked.PixelLines());
                Scatter(direct, std::uint32_t(image));
                Scatter(hooked, std::uint32_t(image));
                rendition.Draw(frame, at[0], at[1], direct);
                rendition.Draw(frame, at[0], at[1], hooked);
                ASSERT_EQ(PixelsOf(direct), PixelsOf(hooked))
                    << rendition.Name << " of image " << image << " at " << at[0] << "," << at[1];
            }
        }
    }
}

} // namespace
