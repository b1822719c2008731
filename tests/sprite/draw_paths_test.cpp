// A surface that hands out its scan lines is painted straight into memory;
// any other surface gets the same pixels through its write hooks. Random
// rows of every run kind, drawn at positions that clip on every side, must
// come out the same both ways in every rendition and shadow mode. Rows rich
// in feathered pixels may take a faster walk, which must paint what the
// plain walk paints, on surfaces and in arrays.
#include "CTPGraphUnit.h"
#include "DrawSurface.h"
#include "GameLikeSprite.h"
#include "TGAFileUnit.h"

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

// A row of mostly feathered pixels, the others runs of every kind: long
// and short colour runs, last runs anywhere, unknown tags, counts that run
// past the row's words, rows that end in the middle of a run.
std::vector<std::uint16_t> FeatheredRow(std::mt19937 &Random)
{
    static const std::uint8_t Others[] = {0x0A, 0x0B, 0x0C, 0x0C, 0x0D, 0x0E, 0xEC, 0xED, 0xFA, 0xFB, 0xFE, 0xFF, 0x42};
    std::uniform_int_distribution<int> percent(0, 99), word(0, 0xFFFF), other(0, int(std::size(Others)) - 1),
        shortCount(0, 12), longCount(13, 255), runs(1, 40);
    std::vector<std::uint16_t> row;
    for (int r = runs(Random); r > 0; --r) {
        if (percent(Random) < 60) {
            row.push_back(std::uint16_t(0x0F00 | (word(Random) & 0xFF)));
            row.push_back(std::uint16_t(word(Random)));
            continue;
        }
        const std::uint8_t t = Others[other(Random)];
        const int l = t == 0xFF ? word(Random) & 0xFF : percent(Random) < 90 ? shortCount(Random) : longCount(Random);
        row.push_back(std::uint16_t(t << 8 | l));
        const int colours = t == 0x0C || t == 0xEC ? l : t == 0xFF ? 1 : 0;
        for (int i = 0; i < colours; ++i)
            row.push_back(std::uint16_t(word(Random)));
    }
    if (percent(Random) < 10 && row.size() > 2)
        row.resize(row.size() - 1 - std::size_t(percent(Random) % 2));
    return row;
}

struct TArrayRendition {
    std::string Name;
    std::function<void(const TCTPGraphic &, int, int, TImageArray32 &)> Draw;
};

std::vector<TArrayRendition> ArrayRenditions()
{
    const TColor shadow = 0x304050, mask = 0x00C0FF;
    std::vector<TArrayRendition> list = {
        {"PixelsToArray", [](auto &g, int x, int y, auto &a) { g.DrawPixelsToArray(x, y, a); }},
        {"MaskToArray", [=](auto &g, int x, int y, auto &a) { g.DrawMaskToArray(x, y, a, mask); }},
        {"MaskedPixelsToArray", [](auto &g, int x, int y, auto &a) { g.DrawMaskedPixelsToArray(x, y, a); }},
        {"ShadowToArray", [=](auto &g, int x, int y, auto &a) { g.DrawShadowToArray(x, y, a, shadow); }},
    };
    for (std::uint8_t mode : {0, 1, 2, 7})
        list.push_back({"CombinedToArray" + std::to_string(mode),
                        [=](auto &g, int x, int y, auto &a) { g.DrawCombinedToArray(x, y, a, shadow, mode); }});
    return list;
}

std::vector<std::uint32_t> PixelsOf(const TImageArray32 &Array)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < Array.Height(); ++y)
        pixels.insert(pixels.end(), Array.Row(y), Array.Row(y) + Array.Width());
    return pixels;
}

// Game-like frames and frames of feathered rows, in both colour layouts.
std::vector<TCTPGraphic> FramesForTheWalks()
{
    std::vector<TCTPGraphic> frames;
    fixture::GameLikeRandom random(2026);
    for (int n = 0; n < 12; ++n) {
        TCTPGraphic frame(std::uint8_t(n % 2));
        if (n < 6) {
            frame.SetRows(fixture::GameLikeRows(96, 72, random));
        } else {
            std::vector<std::optional<std::vector<std::uint16_t>>> rows;
            for (int y = 0; y < 30; ++y)
                rows.push_back(y % 7 == 3 ? std::nullopt : std::optional(FeatheredRow(random)));
            frame.SetRows(rows);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Draws with the fast walk on, then off, over the same background.
class FastWalkSwitch {
public:
    ~FastWalkSwitch() { SetFastRowWalk(true); }
    template <class TTarget, class TDraw> std::pair<TTarget, TTarget> BothWays(const TTarget &Background, TDraw &&Draw)
    {
        TTarget fast = Background, plain = Background;
        SetFastRowWalk(true);
        Draw(fast);
        SetFastRowWalk(false);
        Draw(plain);
        SetFastRowWalk(true);
        return {std::move(fast), std::move(plain)};
    }
};

} // namespace

TEST(DrawPaths, FastAndPlainWalksPaintTheSame)
{
    if (!FastRowWalk())
        GTEST_SKIP() << "this processor has no fast walk";
    const std::vector<TCTPGraphic> frames = FramesForTheWalks();
    // Positions inside, clipped right and below, above the target, and left
    // of it (which the fast walk leaves to the plain one).
    const int positions[][2] = {{0, 0}, {7, 3}, {40, 30}, {3, -12}, {-5, 2}};
    std::mt19937 random(99);
    std::uniform_int_distribution<std::uint32_t> pixel;
    FastWalkSwitch walks;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        ASSERT_TRUE(frames[f].FeatherRich()) << "frame " << f << " takes the fast walk";
        TImageArray32 array;
        array.SetSize(110, 80, 0);
        for (int y = 0; y < array.Height(); ++y)
            for (int x = 0; x < array.Width(); ++x)
                array.Row(y)[x] = pixel(random);
        TMemorySurface surface(110, 80);
        Scatter(surface, std::uint32_t(f));
        for (const auto &at : positions) {
            for (const TArrayRendition &rendition : ArrayRenditions()) {
                const auto [fast, plain] =
                    walks.BothWays(array, [&](TImageArray32 &a) { rendition.Draw(frames[f], at[0], at[1], a); });
                ASSERT_EQ(PixelsOf(fast), PixelsOf(plain))
                    << rendition.Name << " of frame " << f << " at " << at[0] << "," << at[1];
            }
            for (const TRendition &rendition : Renditions()) {
                const auto [fast, plain] =
                    walks.BothWays(surface, [&](TMemorySurface &s) { rendition.Draw(frames[f], at[0], at[1], s); });
                ASSERT_EQ(PixelsOf(fast), PixelsOf(plain))
                    << rendition.Name << " of frame " << f << " at " << at[0] << "," << at[1];
            }
        }
    }
}
