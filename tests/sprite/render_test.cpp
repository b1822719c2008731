// The frame renderers: one fixture frame that holds every run kind, drawn in
// every rendition and shadow mode with exact expected pixels, plus the row
// cases where the walk itself can go wrong (truncated runs, unknown tags,
// clipping, row ends).
#include "CTPGraphUnit.h"
#include "DrawSurface.h"
#include "TGAFileUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Colour words in layout 1 and what they stand for.
constexpr std::uint16_t W1 = 0xF800, W2 = 0x07E0, W3 = 0x001F;
// TColor keeps red in its lowest byte and blue in its highest, so the red word $F800 becomes
// $0000F8. Green comes out as $F8 too, although $07E0 has six bits set.
constexpr TColor C1 = 0x0000F8, C2 = 0x00F800, C3 = 0xF80000;
// TRGBQuad has the opposite channel order, red above green above blue, with alpha in the top byte.
// A plain conversion leaves that alpha at 0.
constexpr TRGBQuad Q1 = 0x00F80000, Q2 = 0x0000F800, Q3 = 0x000000F8;

// The three channels differ, so a swap of red and blue between the two pixel formats shows up as a
// wrong value. Shadow and Mask are chosen the same way.
constexpr TColor Back = 0x204060;                 // red $60, green $40, blue $20
// The alpha is neither 0 nor 255, so a test can tell whether a rendition kept it, cleared it or
// set it.
constexpr TRGBQuad BackQuad = 0x33604020;         // the same with alpha $33
constexpr TColor Shadow = 0x102030;
constexpr TRGBQuad ShadowQuad = 0x00302010;
constexpr TColor Mask = 0x00C0FF;
constexpr TRGBQuad MaskQuad = 0x00FFC000;

// Fixture rows (layout 1), 10 columns wide when drawn at X = 0:
//  0: transparent 1, run $0B 2, colour 2, shadow 2, feathered $80, an unknown
//     word, shadow ($0E) 1, last transparent
//  1: empty
//  2: last-colour run $EC of 1, feathered $40, last shadow, then a colour run
//     that is never reached
//  3: a colour run of 3 with only one colour word
//  4: last run $0B of 2
//  5: transparent 1, last shadow ($FE) 2, then a colour run never reached
TCTPGraphic Fixture()
{
    // The 1 is the colour layout in which the words of the rows are read; the expected values hold
    // for that layout alone.
    TCTPGraphic image(1);
    // A word holds its tag in the high byte and a run length in the low byte, or an alpha for
    // feathered pixels. Colour runs and feathered pixels take their colours from the words that
    // follow. In row 0 the lengths 1, 2, 2, 2, 1, 1 put the last shadow pixel on column 8. A
    // change here also needs a change in FixtureCells and in the pixel counts further down.
    image.SetRows({
        std::vector<std::uint16_t>{0x0A01, 0x0B02, 0x0C02, W1, W2, 0x0D02, 0x0F80, W3, 0x1005, 0x0E01, 0xFA00},
        std::nullopt,
        std::vector<std::uint16_t>{0xEC01, W1, 0x0F40, W3, 0xED01, 0x0C01, W2},
        std::vector<std::uint16_t>{0x0C03, W1},
        std::vector<std::uint16_t>{0xFB02},
        std::vector<std::uint16_t>{0x0A01, 0xFE02, 0x0C01, W1},
    });
    return image;
}
// Row 0, the widest, ends on column 8, so column 9 stays background and reveals a run that is one
// pixel too long.
constexpr int FixtureWidth = 10, FixtureHeight = 6;

// What the fixture holds at each pixel.
enum class Cell { None, Run0B, Colour1, Colour2, Colour3, Feather80, Feather40, Shadow, ShadowAfterEC };
// Column and row of one fixture pixel with x, y as offsets from the drawing position.
// ShadowAfterEC is kept apart from Shadow because the shadow renditions stop at the $EC run before
// it, while the combined ones go on and paint it.
struct Place {
    int x, y;
    Cell cell;
};
// The decoded counterpart of Fixture(), worked out by hand so that it doesn't depend on the row
// walk under test. Pixels not listed must stay background: row 1 has no entry, and row 3 has one,
// since two of its three colour words are missing.
const std::vector<Place> &FixtureCells()
{
    static const std::vector<Place> cells = {
        {1, 0, Cell::Run0B},   {2, 0, Cell::Run0B},   {3, 0, Cell::Colour1},   {4, 0, Cell::Colour2},
        {5, 0, Cell::Shadow},  {6, 0, Cell::Shadow},  {7, 0, Cell::Feather80}, {8, 0, Cell::Shadow},
        {0, 2, Cell::Colour1}, {1, 2, Cell::Feather40}, {2, 2, Cell::ShadowAfterEC},
        {0, 3, Cell::Colour1},
        {0, 4, Cell::Run0B},   {1, 4, Cell::Run0B},
        {1, 5, Cell::Shadow},  {2, 5, Cell::Shadow},
    };
    return cells;
}

// The fallback W3 serves the feathered cells, which both carry that word. For run $0B and shadow
// cells the result means nothing, so the rules test the kind of cell first; the same holds for
// ColorOf and AlphaOf.
std::uint16_t WordOf(Cell c) { return c == Cell::Colour2 ? W2 : c == Cell::Colour1 ? W1 : W3; }
TColor ColorOf(Cell c) { return c == Cell::Colour2 ? C2 : c == Cell::Colour1 ? C1 : C3; }
std::uint8_t AlphaOf(Cell c) { return c == Cell::Feather80 ? 0x80 : 0x40; }
bool IsColour(Cell c) { return c == Cell::Colour1 || c == Cell::Colour2; }
bool IsFeather(Cell c) { return c == Cell::Feather80 || c == Cell::Feather40; }

// The colour a surface rendition gives a cell over Back (nullopt: untouched).
using SurfaceRule = std::function<std::optional<TColor>(Cell)>;
using ArrayRule = std::function<std::optional<TRGBQuad>(Cell)>;

// Expected result of a shadow pixel over Back. Mode 2 ignores the shadow colour and flips the
// background: $204060 becomes $DFBF9F. Modes above 2 leave the pixel alone.
std::optional<TColor> SurfaceShadow(std::uint8_t mode)
{
    switch (mode) {
    case 0: return Shadow;
    case 1: return BlendColor(Back, Shadow, 127);
    case 2: return Back ^ 0xFFFFFF;
    default: return std::nullopt;
    }
}

// The array form differs in its alpha. Mode 0 stores the quad whole, so alpha $33 becomes 0, while
// mode 2 flips the three colour bytes alone and turns $33604020 into $339FBFDF.
std::optional<TRGBQuad> ArrayShadow(std::uint8_t mode)
{
    switch (mode) {
    case 0: return ShadowQuad;
    case 1: return BlendRGBQuad(BackQuad, ShadowQuad, 127); // alpha $33 stays
    case 2: return BackQuad ^ 0xFFFFFF;
    default: return std::nullopt;
    }
}

// Compares the whole fixture area, not just the listed cells, so a stray pixel fails as well as a
// missing one. The surface must have been filled with Back and drawn on at 0,0.
void ExpectSurface(const TMemorySurface &s, const SurfaceRule &rule)
{
    std::map<std::pair<int, int>, Cell> at;
    for (const Place &p : FixtureCells())
        at[{p.x, p.y}] = p.cell;
    for (int y = 0; y < FixtureHeight; ++y)
        for (int x = 0; x < FixtureWidth; ++x) {
            auto it = at.find({x, y});
            // Two ways lead to an untouched pixel: the fixture has nothing there, or the rule says
            // this rendition skips that kind of cell. Both end up as Back.
            const std::optional<TColor> want = it == at.end() ? std::nullopt : rule(it->second);
            EXPECT_EQ(s.GetPixel(x, y), want.value_or(Back)) << "pixel " << x << "," << y;
        }
}

// Same check for arrays, which are indexed column first. The comparison covers all 32 bits, so a
// wrong alpha fails even when the colour is right.
void ExpectArray(const TImageArray32 &a, const ArrayRule &rule)
{
    std::map<std::pair<int, int>, Cell> at;
    for (const Place &p : FixtureCells())
        at[{p.x, p.y}] = p.cell;
    for (int y = 0; y < FixtureHeight; ++y)
        for (int x = 0; x < FixtureWidth; ++x) {
            auto it = at.find({x, y});
            const std::optional<TRGBQuad> want = it == at.end() ? std::nullopt : rule(it->second);
            EXPECT_EQ(a[x][y], want.value_or(BackQuad)) << "pixel " << x << "," << y;
        }
}

// Pairs a drawing call with the rule that predicts its pixels. The rule is written per kind of
// cell, so one fixture serves all renditions.
struct SurfaceCase {
    const char *name;
    std::function<void(const TCTPGraphic &, TDrawSurface &)> draw;
    SurfaceRule rule;
};

TEST(Renderers, EverySurfaceRenditionPaintsTheFixtureExactly)
{
    std::vector<SurfaceCase> cases;
    // Mode 7 stands for the values outside 0 to 2, whose shadows aren't painted. The lambdas
    // capture mode by value because they run after this loop has ended.
    for (std::uint8_t mode : {0, 1, 2, 7}) {
        cases.push_back({"Combined", [mode](auto &g, auto &s) { g.DrawCombined(0, 0, s, Shadow, mode); },
                         [mode](Cell c) -> std::optional<TColor> {
                             // Run $0B takes the plain shadow colour whatever the mode, so it is
                             // tested before the mode is looked at.
                             if (c == Cell::Run0B) return Shadow;
                             if (IsColour(c)) return ColorOf(c);
                             if (IsFeather(c)) return BlendColor(Back, C3, AlphaOf(c));
                             // Both shadow kinds arrive here, since the combined walk goes on past
                             // $EC.
                             return SurfaceShadow(mode);
                         }});
        cases.push_back({"Shadow", [mode](auto &g, auto &s) { g.DrawShadow(0, 0, s, Shadow, mode); },
                         [mode](Cell c) -> std::optional<TColor> {
                             // ShadowAfterEC falls through to untouched here, and so does run $0B,
                             // which this rendition doesn't count as shadow.
                             if (c == Cell::Shadow) return SurfaceShadow(mode);
                             return std::nullopt;
                         }});
    }
    cases.push_back({"Pixels", [](auto &g, auto &s) { g.DrawPixels(0, 0, s); },
                     [](Cell c) -> std::optional<TColor> {
                         // Feathered pixels are painted at full strength here; their alpha is
                         // ignored.
                         if (IsColour(c) || IsFeather(c)) return ColorOf(c);
                         return std::nullopt;
                     }});
    cases.push_back({"TransparencyMask", [](auto &g, auto &s) { g.DrawTransparencyMask(0, 0, s); },
                     [](Cell c) -> std::optional<TColor> {
                         if (IsColour(c)) return 0xFFFFFF;
                         // The grey level is the alpha itself, repeated in the three channels, and
                         // replaces the background without blending.
                         if (c == Cell::Feather80) return 0x808080;
                         if (c == Cell::Feather40) return 0x404040;
                         return std::nullopt;
                     }});
    cases.push_back({"Mask", [](auto &g, auto &s) { g.DrawMask(0, 0, s, Mask); },
                     [](Cell c) -> std::optional<TColor> {
                         if (IsColour(c)) return Mask;
                         if (IsFeather(c)) return BlendColor(Back, Mask, AlphaOf(c));
                         return std::nullopt;
                     }});
    cases.push_back({"MaskedPixels", [](auto &g, auto &s) { g.DrawMaskedPixels(0, 0, s); },
                     [](Cell c) -> std::optional<TColor> {
                         if (IsColour(c)) return ColorOf(c);
                         if (IsFeather(c)) return BlendColor(Back, C3, AlphaOf(c));
                         return std::nullopt;
                     }});
    cases.push_back({"DarkenedShadow", [](auto &g, auto &s) { g.DrawDarkenedShadow(0, 0, s, Shadow); },
                     [](Cell c) -> std::optional<TColor> {
                         // The same result as shadow mode 1, but through a call that takes no
                         // mode.
                         if (c == Cell::Shadow) return BlendColor(Back, Shadow, 127);
                         return std::nullopt;
                     }});

    const TCTPGraphic image = Fixture();
    for (const SurfaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh surface for each case, because blending and inverting depend on what is already
        // there.
        TMemorySurface surface(FixtureWidth, FixtureHeight, Back);
        c.draw(image, surface);
        ExpectSurface(surface, c.rule);
    }
}

struct ArrayCase {
    const char *name;
    std::function<void(const TCTPGraphic &, TImageArray32 &)> draw;
    ArrayRule rule;
};

// Arrays carry alpha, so most rules here differ from their surface forms: combined and masked
// pixels store the feather alpha for later use instead of blending it into the background.
TEST(Renderers, EveryArrayRenditionPaintsTheFixtureWithItsAlpha)
{
    std::vector<ArrayCase> cases;
    for (std::uint8_t mode : {0, 1, 2, 7})
        cases.push_back({"CombinedToArray", [mode](auto &g, auto &a) { g.DrawCombinedToArray(0, 0, a, Shadow, mode); },
                         [mode](Cell c) -> std::optional<TRGBQuad> {
                             if (c == Cell::Run0B) return std::nullopt; // unlike the surface form
                             // Colour pixels become opaque: W1 is stored as $FFF80000, and a
                             // feathered W3 at $80 as $800000F8.
                             if (IsColour(c)) return Color16ToRGBQuadAlpha(WordOf(c), 1, 255);
                             if (IsFeather(c)) return Color16ToRGBQuadAlpha(W3, 1, AlphaOf(c)); // not blended
                             return ArrayShadow(mode);
                         }});
    cases.push_back({"PixelsToArray", [](auto &g, auto &a) { g.DrawPixelsToArray(0, 0, a); },
                     [](Cell c) -> std::optional<TRGBQuad> {
                         // The conversion without alpha writes 0 to the top byte, so the
                         // background's $33 is lost.
                         if (IsColour(c) || IsFeather(c)) return Color16ToRGBQuad(WordOf(c), 1);
                         return std::nullopt;
                     }});
    cases.push_back({"MaskToArray", [](auto &g, auto &a) { g.DrawMaskToArray(0, 0, a, Mask); },
                     [](Cell c) -> std::optional<TRGBQuad> {
                         // Mask colour pixels get alpha 0, not 255, unlike those of the combined
                         // and masked renditions.
                         if (IsColour(c)) return MaskQuad;
                         // The colour is blended with the background and the alpha is stored as
                         // well. BlendRGBQuad keeps the $33 of its first argument, so that byte is
                         // cleared before the feather alpha goes in; otherwise the two would be
                         // ORed together, $33 with $80 giving $B3.
                         if (IsFeather(c))
                             return (BlendRGBQuad(BackQuad, MaskQuad, AlphaOf(c)) & 0xFFFFFF) |
                                    TRGBQuad(AlphaOf(c)) << 24;
                         return std::nullopt;
                     }});
    cases.push_back({"MaskedPixelsToArray", [](auto &g, auto &a) { g.DrawMaskedPixelsToArray(0, 0, a); },
                     [](Cell c) -> std::optional<TRGBQuad> {
                         if (IsColour(c)) return Color16ToRGBQuadAlpha(WordOf(c), 1, 255);
                         if (IsFeather(c)) return Color16ToRGBQuadAlpha(W3, 1, AlphaOf(c));
                         return std::nullopt;
                     }});
    cases.push_back({"ShadowToArray", [](auto &g, auto &a) { g.DrawShadowToArray(0, 0, a, Shadow); },
                     [](Cell c) -> std::optional<TRGBQuad> {
                         if (c == Cell::Shadow) return ShadowQuad;
                         return std::nullopt;
                     }});

    const TCTPGraphic image = Fixture();
    for (const ArrayCase &c : cases) {
        SCOPED_TRACE(c.name);
        TImageArray32 pixels;
        pixels.SetSize(FixtureWidth, FixtureHeight, BackQuad);
        c.draw(image, pixels);
        ExpectArray(pixels, c.rule);
    }
}

TEST(Renderers, TheFixtureColoursAreWhatTheWordsSay)
{
    // Pins the constants the tables above are written in.
    EXPECT_EQ(Color16ToColor(W1, 1), C1);
    EXPECT_EQ(Color16ToColor(W2, 1), C2);
    EXPECT_EQ(Color16ToColor(W3, 1), C3);
    EXPECT_EQ(Color16ToRGBQuad(W1, 1), Q1);
    EXPECT_EQ(Color16ToRGBQuad(W2, 1), Q2);
    EXPECT_EQ(Color16ToRGBQuad(W3, 1), Q3);
    // The conversion yields alpha 0, so $33 is added before comparing.
    EXPECT_EQ(ColorToRGBQuad(Back) | 0x33000000, BackQuad);
    EXPECT_EQ(ColorToRGBQuad(Shadow), ShadowQuad);
    EXPECT_EQ(ColorToRGBQuad(Mask), MaskQuad);
}

// Counts the pixels written, by whichever path, and can be told to fail.
class RecordingSurface : public TMemorySurface {
public:
    using TMemorySurface::TMemorySurface;
    // Initialised after the base constructor has run, so the pixels of the initial fill don't
    // count.
    int Writes = 0;
    bool Fail = false;

protected:
    // Each override calls this before passing the work on, so a failing write changes neither the
    // counter nor the pixels.
    void Count(int Pixels)
    {
        if (Fail)
            throw std::runtime_error("surface lost");
        Writes += Pixels;
    }
    void WritePixel(int X, int Y, TColor Color) override
    {
        Count(1);
        TMemorySurface::WritePixel(X, Y, Color);
    }
    // Counts N at once. The totals hold as long as the base version doesn't write through the
    // other overrides, which would count the same pixels twice.
    void WriteRow(int X, int Y, int N, const TColor *Colors) override
    {
        Count(N);
        TMemorySurface::WriteRow(X, Y, N, Colors);
    }
    // Right and Bottom lie outside the rectangle, so the area is the plain product of the
    // differences.
    void FillPlainRect(int Left, int Top, int Right, int Bottom, TColor Color) override
    {
        Count((Right - Left) * (Bottom - Top));
        TMemorySurface::FillPlainRect(Left, Top, Right, Bottom, Color);
    }
};

TEST(Renderers, RowsAreDrawnAtTheirPositionAndNothingElseIsTouched)
{
    RecordingSurface s(20, 8, 0);
    // Two transparent columns move the start from 10 to 12, so the colours land on 12 and 13. The
    // closing transparent run of 3 must not write anything.
    TLine({0x0A02, 0x0C02, W1, W2, 0xFA03}, 1).DrawPixels(10, 5, s);
    EXPECT_EQ(s.Writes, 2);
    EXPECT_EQ(s.GetPixel(12, 5), C1);
    EXPECT_EQ(s.GetPixel(13, 5), C2);

    // The image's row r goes on line Y + r; an empty row leaves its line alone.
    RecordingSurface t(30, 20, 0);
    Fixture().DrawPixels(3, 7, t);
    EXPECT_EQ(t.GetPixel(3 + 3, 7 + 0), C1);
    EXPECT_EQ(t.GetPixel(3 + 0, 7 + 3), C1);
    // Two colours and one feathered pixel in row 0, a colour and a feathered pixel in row 2, and
    // one colour in row 3: six writes. Run $0B and the shadows add none in this rendition.
    EXPECT_EQ(t.Writes, 2 + 1 + 2 + 1);
}

TEST(Renderers, RowWalkEdgeCases)
{
    // Each row is checked by where the next colour lands. In the unknown tag case $1005 and $00FF
    // are passed over without using a column, so W1 is on column 0 and W2 directly after it on
    // column 1.
    struct Case {
        const char *name;
        std::vector<std::uint16_t> words;
        std::vector<TColor> expect; // DrawPixels over 0, columns 0-5
    } cases[] = {
        {"colour words missing end the row", {0x0C03, W1}, {C1, 0, 0, 0, 0, 0}},
        {"feathered pixel without its word", {0x0C01, W1, 0x0F80}, {C1, 0, 0, 0, 0, 0}},
        {"an unknown tag does not move", {0x1005, 0x0C01, W1, 0x00FF, 0x0C01, W2}, {C1, C2, 0, 0, 0, 0}},
        {"$EC goes on for the colour renditions", {0xEC01, W1, 0x0C01, W2}, {C1, C2, 0, 0, 0, 0}},
        {"$FF ends the row", {0xFF40, W1, 0x0C01, W2}, {C1, 0, 0, 0, 0, 0}},
        {"$FB ends the row", {0xFB01, 0x0C01, W2}, {0, 0, 0, 0, 0, 0}},
        {"$0E is a shadow run that keeps its length", {0x0E02, 0x0C01, W2}, {0, 0, C2, 0, 0, 0}},
        {"a zero-length run", {0x0C00, 0x0A00, 0x0C01, W2}, {C2, 0, 0, 0, 0, 0}},
        {"a row without words", {}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMemorySurface s(6, 1, 0);
        TLine(c.words, 1).DrawPixels(0, 0, s);
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(s.GetPixel(x, 0), c.expect[std::size_t(x)]) << x;
    }
}

TEST(Renderers, ShadowRenditionsStopAtALastColourRun)
{
    // The colour is on column 0 and the shadow on columns 1 and 2. A walk that didn't stop at $EC
    // would write both of these.
    const TLine row({0xEC01, W1, 0x0D02}, 1);
    RecordingSurface s(4, 1, 0xFFFFFF);
    row.DrawShadow(0, 0, s, Shadow, 0);
    row.DrawShadow(0, 0, s, Shadow, 1);
    row.DrawDarkenedShadow(0, 0, s, Shadow);
    TImageArray32 a;
    a.SetSize(4, 1, 0);
    row.DrawShadowToArray(0, 0, a, Shadow);
    // Must be checked before the combined call below, which does write to this surface.
    EXPECT_EQ(s.Writes, 0);
    EXPECT_EQ(a[1][0], 0u);
    // The combined rendition goes on past it and paints the shadow.
    row.DrawCombined(0, 0, s, Shadow, 0);
    EXPECT_EQ(s.GetPixel(2, 0), Shadow);
}

TEST(Renderers, ShadowRunsKeepTheirLengthInEveryMode)
{
    // Modes 3, 7 and 255 paint no shadow, yet the run must still take its three columns, or W1
    // would be drawn on column 0 instead of 3.
    for (std::uint8_t mode : {0, 1, 2, 3, 7, 255}) {
        SCOPED_TRACE(int(mode));
        TMemorySurface s(5, 1, Back);
        TLine({0x0D03, 0x0C01, W1, 0xFA00}, 1).DrawCombined(0, 0, s, Shadow, mode);
        EXPECT_EQ(s.GetPixel(3, 0), C1);
        TImageArray32 a;
        a.SetSize(5, 1, 0);
        TLine({0x0D03, 0x0C01, W1, 0xFA00}, 1).DrawCombinedToArray(0, 0, a, Shadow, mode);
        EXPECT_EQ(a[3][0], Q1 | 0xFF000000u);
    }
}

TEST(Renderers, InvertingTwiceRestoresAndDarkeningTwiceDarkensTwice)
{
    const TCTPGraphic image = Fixture();
    TMemorySurface s(FixtureWidth, FixtureHeight, Back);
    image.DrawShadow(0, 0, s, Shadow, 2);
    EXPECT_EQ(s.GetPixel(5, 0), Back ^ 0xFFFFFF);
    // Inverting a second time also puts the background back for the darkening check that follows
    // on the same surface.
    image.DrawShadow(0, 0, s, Shadow, 2);
    EXPECT_EQ(s.GetPixel(5, 0), Back);

    image.DrawCombined(0, 0, s, Shadow, 1);
    image.DrawCombined(0, 0, s, Shadow, 1);
    // The second pass blends over the result of the first, so drawing an image twice in mode 1
    // isn't the same as drawing it once.
    EXPECT_EQ(s.GetPixel(5, 0), BlendColor(BlendColor(Back, Shadow, 127), Shadow, 127));
}

TEST(Renderers, FeatheredPixelCases)
{
    const TLine row({0x0F80, 0x0000}, 1); // black at alpha $80
    TMemorySurface white(1, 1, 0xFFFFFF);
    row.DrawMaskedPixels(0, 0, white);
    // Black at alpha $80 over white leaves 255 * (255 - 128) / 255 = 127, which is $7F.
    EXPECT_EQ(white.GetPixel(0, 0), 0x7F7F7Fu);
    row.DrawTransparencyMask(0, 0, white);
    // The mask replaces the $7F left by the previous call, so the surface needs no refill.
    EXPECT_EQ(white.GetPixel(0, 0), 0x808080u);
    TImageArray32 a;
    a.SetSize(1, 1, 0x00FFFFFF);
    row.DrawCombinedToArray(0, 0, a, Shadow, 0);
    // Alpha $80 over a pure black colour: had the white background been blended in, the colour
    // bytes would be $7F.
    EXPECT_EQ(a[0][0], 0x80000000u);

    TImageArray32 m;
    m.SetSize(2, 1, 0);
    TLine({0x0C01, W2, 0xFF80, W2}, 1).DrawMaskToArray(0, 0, m, 0x0000FF);
    EXPECT_EQ(m[0][0], 0x00FF0000u);
    // The mask is red, so over black the channel becomes 255 * 128 / 255 = $80, and the top byte
    // holds the same alpha. The feathered pixel's own colour W2 plays no part.
    EXPECT_EQ(m[1][0], 0x80800000u);
}

TEST(Renderers, ImagesWithoutRowsDrawNothing)
{
    // Three ways to have nothing to draw: no image set at all, an image of zero rows, and rows
    // that are all empty. None may write or throw.
    TCTPGraphic noImage;
    TCTPGraphic zeroRows(1);
    zeroRows.SetRows({});
    TCTPGraphic allEmpty(1);
    allEmpty.SetRows({std::nullopt, std::nullopt, std::nullopt});
    for (const TCTPGraphic *g : {&noImage, &zeroRows, &allEmpty}) {
        RecordingSurface s(4, 4, 0);
        TImageArray32 a;
        // A pattern with four different bytes, alpha included, so that clearing or overwriting any
        // part of a pixel shows.
        a.SetSize(4, 4, 0x01020304);
        g->DrawCombined(0, 0, s, Shadow, 0);
        g->DrawTransparencyMask(0, 0, s);
        g->DrawCombinedToArray(0, 0, a, Shadow, 0);
        g->DrawMaskToArray(0, 0, a, Mask);
        EXPECT_EQ(s.Writes, 0);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                EXPECT_EQ(a[x][y], 0x01020304u);
    }
}

TEST(Renderers, ArraysAndSurfacesClipRowsOnEverySide)
{
    // A long row, a run far past the edge, and drawing at negative positions.
    TCTPGraphic image(1);
    // The two shadow runs cover columns 4 to 258 and 259 to 513, which puts the last colour on
    // column 514, far outside the small targets below.
    image.SetRows({std::vector<std::uint16_t>{0x0C04, W1, W2, W3, W1, 0x0DFF, 0x0DFF, 0x0C01, W2},
                   std::vector<std::uint16_t>{0x0C01, W3}});
    TImageArray32 a;
    a.SetSize(3, 1, 0);
    image.DrawPixelsToArray(-1, 0, a); // row 0 from column -1, row 1 below the array
    // Column 0 is W1 at position -1 and is clipped, but its word must still be consumed; otherwise
    // W1 would show up here instead of W2.
    EXPECT_EQ(a[0][0], Q2);
    EXPECT_EQ(a[1][0], Q3);
    EXPECT_EQ(a[2][0], Q1);
    image.DrawCombinedToArray(0, -1, a, Shadow, 0); // row 0 above, row 1 on line 0
    EXPECT_EQ(a[0][0], Q3 | 0xFF000000u);

    RecordingSurface s(3, 1, 0);
    image.DrawCombined(-2, 0, s, Shadow, 0);
    EXPECT_EQ(s.GetPixel(0, 0), C3);
    EXPECT_EQ(s.GetPixel(1, 0), C1);
    EXPECT_EQ(s.GetPixel(2, 0), Shadow);
    // From -2 the visible columns are W3, W1 and the first shadow pixel. The count of 3 shows that
    // runs are cut to the surface before they reach the write methods.
    EXPECT_EQ(s.Writes, 3);
    // At these positions adding a column or row number in 32 bits would overflow, so the walk has
    // to reject them without wrapping round into the visible area.
    image.DrawCombined(INT32_MAX, INT32_MAX, s, Shadow, 0);
    image.DrawCombined(INT32_MIN, INT32_MIN, s, Shadow, 2);
    EXPECT_EQ(s.Writes, 3);
}

TEST(Renderers, SystemColoursAreResolvedBeforeTheyBlendOrBecomePixels)
{
    // The resolver is shared by the whole process. The call returns the one it replaces, which is
    // kept and put back at the end so that other tests aren't affected.
    auto previous = SetSystemColorResolver([](std::uint8_t i) -> TColor { return i == 15 ? 0xC0C0C0 : 0; });
    const TLine shadowRun({0x0D01}, 1);
    const TLine feather({0xFF80, W1}, 1);
    const TLine colour({0x0C01, W1}, 1);

    TMemorySurface s(1, 1, 0xFFFFFF);
    shadowRun.DrawCombined(0, 0, s, clBtnFace, 1);
    // A system colour holds an index in its low byte, here 15. Blending that value unresolved
    // would treat the index as a red level.
    EXPECT_EQ(s.GetPixel(0, 0), BlendColor(0xFFFFFF, 0xC0C0C0, 127)); // not towards red $0F
    s.Fill(0xFFFFFF);
    shadowRun.DrawCombined(0, 0, s, clBtnFace, 0);
    EXPECT_EQ(s.GetPixel(0, 0), 0xC0C0C0u);
    // Refilled because the mask blends the feathered pixel with what the surface holds.
    s.Fill(0xFFFFFF);
    feather.DrawMask(0, 0, s, clBtnFace);
    EXPECT_EQ(s.GetPixel(0, 0), BlendColor(0xFFFFFF, 0xC0C0C0, 0x80));

    TImageArray32 a;
    a.SetSize(1, 1, 0);
    shadowRun.DrawShadowToArray(0, 0, a, clBtnFace);
    EXPECT_EQ(a[0][0], 0x00C0C0C0u);
    shadowRun.DrawCombinedToArray(0, 0, a, clBtnFace, 0);
    EXPECT_EQ(a[0][0], 0x00C0C0C0u);
    colour.DrawMaskToArray(0, 0, a, clBtnFace);
    EXPECT_EQ(a[0][0], 0x00C0C0C0u);
    SetSystemColorResolver(std::move(previous));
}

TEST(Renderers, ASurfaceFailurePassesToTheCaller)
{
    RecordingSurface s(4, 4, 0);
    // The fixture has visible pixels inside 4 by 4, so at least one write is tried and throws. The
    // renderer must let the exception out and not swallow it.
    s.Fail = true;
    EXPECT_THROW(Fixture().DrawCombined(0, 0, s, Shadow, 0), std::runtime_error);
}

TEST(Renderers, RowOperationsAndImageOperationsAgree)
{
    // The image hands each row to the same walk as TLine; check it through a
    // copied row with its own words.
    const TCTPGraphic image = Fixture();
    // Both start with the same background because mode 1 blends with it; a difference there would
    // look like a difference between the two paths.
    TMemorySurface viaImage(FixtureWidth, FixtureHeight, Back), viaRows(FixtureWidth, FixtureHeight, Back);
    image.DrawCombined(0, 0, viaImage, Shadow, 1);
    // An empty row yields no line and is skipped, but r still counts it. A TLine doesn't know its
    // place in the image, so the row number is passed as Y.
    for (std::uint32_t r = 0; r < image.LineCount(); ++r)
        if (auto line = image.GetLine(r))
            TLine(*line).DrawCombined(0, std::int32_t(r), viaRows, Shadow, 1);
    for (int y = 0; y < FixtureHeight; ++y)
        for (int x = 0; x < FixtureWidth; ++x)
            EXPECT_EQ(viaImage.GetPixel(x, y), viaRows.GetPixel(x, y)) << x << "," << y;
}

} // namespace
