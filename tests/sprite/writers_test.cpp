// The ten Targa and bitmap writers of a frame image, read back through the
// test-only image readers.
#include "CTPGraphUnit.h"
#include "DrawSurface.h"
#include "ImageReaders.h"
#include "TGAFileUnit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Pixels are 16-bit words with five bits of red, six of green and five of blue.
constexpr std::uint16_t Red = 0xF800, Green = 0x07E0, Blue = 0x001F;
constexpr TColor BackColor = 0x00FF00FF; // red $FF, blue $FF
// Colours are laid out as 0x00BBGGRR, so this is red $99, green $66, blue $33. Three different
// channels reveal a red and blue swap, which the symmetrical background cannot.
constexpr TColor ShadowColor = 0x00336699; // neither the background nor its inverse
constexpr TColor MaskColor = 0x0000FF;

// 9 x 4, every run kind: the same rows as the renderer tests use, minus the
// ones that only matter there.
TCTPGraphic Frame()
{
    // The low byte of a run word is its length. In row 0 the runs 0x0A01, 0x0B02 and 0x0C02 cover
    // 1 + 2 + 2 pixels, so the shadow run 0x0D02 starts at x = 5, the pixel the shadow tests look
    // at. In row 3, 0xFE03 covers x = 2 to 4. Row 1 has no data and shows the plain background.
    TCTPGraphic image(1);
    image.SetRows({
        std::vector<std::uint16_t>{0x0A01, 0x0B02, 0x0C02, Red, Green, 0x0D02, 0x0F80, Blue, 0x1005, 0x0E01, 0xFA00},
        std::nullopt,
        std::vector<std::uint16_t>{0xEC01, Red, 0x0F40, Blue, 0xED01},
        std::vector<std::uint16_t>{0x0A02, 0xFE03},
    });
    return image;
}

// Gives each test an empty directory, since GoogleTest builds a new fixture object for every test.
class Writers : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kavrin-writers-XXXXXX").string();
        // mkdtemp writes the final name into the string, so dir can only be set afterwards. A
        // fatal failure in SetUp keeps the test body from running.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string &name) const { return (dir / name).string(); }
    fs::path dir;
};

// Pairs a writer with the drawing call it should match. The test draws the same rendition itself
// and compares it with the file, so no pixel values need to be listed.
struct TgaWriter {
    const char *name;
    std::function<void(const TCTPGraphic &, const std::string &)> save;
    std::function<void(const TCTPGraphic &, TImageArray32 &)> draw;
};

// Both lambdas of an entry must pass the same colours and mode, or the comparison fails for a
// reason that is not in the writer. An entry added here is also covered by the test without an
// image.
const std::vector<TgaWriter> &TgaWriters()
{
    static const std::vector<TgaWriter> writers = {
        {"Pixels", [](auto &g, auto &f) { g.SavePixelsToTGA(f, BackColor); },
         [](auto &g, auto &a) { g.DrawPixelsToArray(0, 0, a); }},
        {"Mask", [](auto &g, auto &f) { g.SaveMaskToTGA(f, BackColor, MaskColor); },
         [](auto &g, auto &a) { g.DrawMaskToArray(0, 0, a, MaskColor); }},
        {"MaskedPixels", [](auto &g, auto &f) { g.SaveMaskedPixelsToTGA(f, BackColor); },
         [](auto &g, auto &a) { g.DrawMaskedPixelsToArray(0, 0, a); }},
        {"Shadow", [](auto &g, auto &f) { g.SaveShadowToTGA(f, BackColor, ShadowColor); },
         [](auto &g, auto &a) { g.DrawShadowToArray(0, 0, a, ShadowColor); }},
        // Every shadow mode, so that both the shadow colour and the mode are
        // seen to reach the drawing.
        {"Combined0", [](auto &g, auto &f) { g.SaveCombinedToTGA(f, BackColor, ShadowColor, 0); },
         [](auto &g, auto &a) { g.DrawCombinedToArray(0, 0, a, ShadowColor, 0); }},
        {"Combined1", [](auto &g, auto &f) { g.SaveCombinedToTGA(f, BackColor, ShadowColor, 1); },
         [](auto &g, auto &a) { g.DrawCombinedToArray(0, 0, a, ShadowColor, 1); }},
        {"Combined2", [](auto &g, auto &f) { g.SaveCombinedToTGA(f, BackColor, ShadowColor, 2); },
         [](auto &g, auto &a) { g.DrawCombinedToArray(0, 0, a, ShadowColor, 2); }},
    };
    return writers;
}

// The same pairing for bitmaps, with a drawing surface as the target instead of an array.
struct BmpWriter {
    const char *name;
    std::function<void(const TCTPGraphic &, const std::string &)> save;
    std::function<void(const TCTPGraphic &, TDrawSurface &)> draw;
};

// The shadow entry compares with DrawDarkenedShadow, because the bitmap writer blends its shadow
// where the Targa writer paints it solid.
const std::vector<BmpWriter> &BmpWriters()
{
    static const std::vector<BmpWriter> writers = {
        {"Pixels", [](auto &g, auto &f) { g.SavePixelsToBMP(f, BackColor); },
         [](auto &g, auto &s) { g.DrawPixels(0, 0, s); }},
        {"Mask", [](auto &g, auto &f) { g.SaveMaskToBMP(f, BackColor, MaskColor); },
         [](auto &g, auto &s) { g.DrawMask(0, 0, s, MaskColor); }},
        {"MaskedPixels", [](auto &g, auto &f) { g.SaveMaskedPixelsToBMP(f, BackColor); },
         [](auto &g, auto &s) { g.DrawMaskedPixels(0, 0, s); }},
        {"Shadow", [](auto &g, auto &f) { g.SaveShadowToBMP(f, BackColor, ShadowColor); },
         [](auto &g, auto &s) { g.DrawDarkenedShadow(0, 0, s, ShadowColor); }},
        {"Combined0", [](auto &g, auto &f) { g.SaveCombinedToBMP(f, BackColor, ShadowColor, 0); },
         [](auto &g, auto &s) { g.DrawCombined(0, 0, s, ShadowColor, 0); }},
        {"Combined1", [](auto &g, auto &f) { g.SaveCombinedToBMP(f, BackColor, ShadowColor, 1); },
         [](auto &g, auto &s) { g.DrawCombined(0, 0, s, ShadowColor, 1); }},
        {"Combined2", [](auto &g, auto &f) { g.SaveCombinedToBMP(f, BackColor, ShadowColor, 2); },
         [](auto &g, auto &s) { g.DrawCombined(0, 0, s, ShadowColor, 2); }},
    };
    return writers;
}

// A surface colour 0x00BBGGRR as the bitmap reader gives it, 0x00RRGGBB.
std::uint32_t AsRgb(TColor c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// Each writer's file is compared pixel by pixel with the matching drawing over the same
// background.
TEST_F(Writers, EachTargaWriterStoresItsRenditionOverTheBackground)
{
    const TCTPGraphic frame = Frame();
    ASSERT_EQ(frame.Width(), 9u);
    for (const TgaWriter &w : TgaWriters()) {
        SCOPED_TRACE(w.name);
        w.save(frame, Path("f.tga"));
        const auto bytes = ReadFileBytes(Path("f.tga"));
        // An 18-byte header and four bytes for each of 9 * 4 pixels: 162 bytes, with nothing after
        // them.
        ASSERT_EQ(bytes.size(), 18u + 4 * 9 * 4);
        const TgaFile tga = ReadTga(bytes);
        TImageArray32 expected;
        InitImageArray32(expected, 9, 4, BackColor);
        w.draw(frame, expected);
        // The array is indexed by column first, [x][y], just like At(x, y).
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x)
                EXPECT_EQ(tga.Image.At(x, y), expected[x][y]) << x << "," << y;
        // Unpainted pixels hold the background as FF 00 FF 00.
        EXPECT_EQ(tga.Image.At(0, 1), 0x00FF00FFu);
    }
}

// The bitmap counterpart. Colours are reordered before the comparison, as the surface and the
// reader disagree on where red sits: 0x00336699 on the surface is 0x00996633 in the file image.
TEST_F(Writers, EachBitmapWriterStoresItsRenditionOverTheBackground)
{
    const TCTPGraphic frame = Frame();
    for (const BmpWriter &w : BmpWriters()) {
        SCOPED_TRACE(w.name);
        w.save(frame, Path("f.bmp"));
        const auto bytes = ReadFileBytes(Path("f.bmp"));
        ASSERT_EQ(bytes.size(), 54u + 28 * 4); // 27 bytes a row, padded to 28
        const BmpFile bmp = ReadBmp(bytes);
        EXPECT_TRUE(bmp.PaddingIsZero);
        TMemorySurface expected(9, 4, BackColor);
        w.draw(frame, expected);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x)
                EXPECT_EQ(bmp.Image.At(x, y), AsRgb(expected.GetPixel(x, y))) << x << "," << y;
    }
}

// Black over white separates the two behaviours clearly: solid gives 0, while an even blend gives
// $80 in each channel.
TEST_F(Writers, ShadowIsSolidInTargaAndBlendedInBitmap)
{
    const TCTPGraphic frame = Frame();
    frame.SaveShadowToTGA(Path("s.tga"), 0xFFFFFF, 0x000000);
    frame.SaveShadowToBMP(Path("s.bmp"), 0xFFFFFF, 0x000000);
    const TgaFile tga = ReadTga(ReadFileBytes(Path("s.tga")));
    const BmpFile bmp = ReadBmp(ReadFileBytes(Path("s.bmp")));
    EXPECT_EQ(tga.Image.At(5, 0), 0x00000000u);
    EXPECT_EQ(bmp.Image.At(5, 0), 0x00808080u);
    EXPECT_EQ(tga.Image.At(2, 3), 0x00000000u); // the $FE run of row 3
    EXPECT_EQ(bmp.Image.At(4, 3), 0x00808080u);
    EXPECT_EQ(tga.Image.At(0, 0), 0x00FFFFFFu);
}

// A system colour is an index and not a colour value. Both the background and the shadow must be
// resolved before red and blue are put in file order.
TEST_F(Writers, SystemColourBackgroundIsTheResolvedColourInBothFormats)
{
    // The resolver belongs to no object and would stay in force for later tests, so the previous
    // one is kept and put back once both files are written.
    auto previous = SetSystemColorResolver([](std::uint8_t i) -> TColor { return i == 15 ? 0x00D4D0C8 : 0; });
    const TCTPGraphic frame = Frame();
    frame.SaveCombinedToTGA(Path("c.tga"), clBtnFace, clBtnFace, 1);
    frame.SaveCombinedToBMP(Path("c.bmp"), clBtnFace, clBtnFace, 1);
    SetSystemColorResolver(std::move(previous));
    const TgaFile tga = ReadTga(ReadFileBytes(Path("c.tga")));
    const BmpFile bmp = ReadBmp(ReadFileBytes(Path("c.bmp")));
    // Background: red $C8, green $D0, blue $D4, not red $0F.
    EXPECT_EQ(tga.Image.At(0, 1), 0x00C8D0D4u);
    EXPECT_EQ(bmp.Image.At(0, 1), 0x00C8D0D4u);
    // A shadow of the button face over the button face stays that colour.
    EXPECT_EQ(tga.Image.At(5, 0), BlendRGBQuad(0x00C8D0D4, 0x00C8D0D4, 127));
    // The Targa value above is computed with BlendRGBQuad and so follows its rounding. The bitmap
    // must give the unchanged colour.
    EXPECT_EQ(bmp.Image.At(5, 0), 0x00C8D0D4u);
}

// A graphic that was never given rows counts as having no image: the writers return quietly before
// they open the file. Existing and new names are both tried, since truncating and creating are
// separate mistakes.
TEST_F(Writers, NoImageWritesNothingAndKeepsAnExistingFile)
{
    const TCTPGraphic none;
    {
        std::ofstream(Path("keep")) << "old";
    }
    for (const TgaWriter &w : TgaWriters()) {
        EXPECT_NO_THROW(w.save(none, Path("keep")));
        EXPECT_NO_THROW(w.save(none, Path("new.tga")));
    }
    for (const BmpWriter &w : BmpWriters()) {
        EXPECT_NO_THROW(w.save(none, Path("keep")));
        EXPECT_NO_THROW(w.save(none, Path("new.bmp")));
    }
    const auto kept = ReadFileBytes(Path("keep"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
    EXPECT_FALSE(fs::exists(Path("new.tga")));
    EXPECT_FALSE(fs::exists(Path("new.bmp")));
}

// Zero rows or zero width is still an image, unlike the case without one, and gives a valid file
// with no pixel data.
TEST_F(Writers, ZeroWidthOrZeroRowsGiveHeaderOnlyFiles)
{
    TCTPGraphic zeroRows(1);
    zeroRows.SetRows({});
    // The width is set after SetRows because there are no rows to take it from. In the other
    // image, two rows without data give a width of 0.
    zeroRows.SetWidth(5);
    TCTPGraphic zeroWidth(1);
    zeroWidth.SetRows({std::nullopt, std::nullopt});
    ASSERT_EQ(zeroWidth.Width(), 0u);

    struct Case {
        const TCTPGraphic *image;
        std::uint16_t tgaWidth, tgaHeight;
        std::int32_t bmpWidth, bmpHeight;
    } cases[] = {{&zeroRows, 5, 0, 5, 0}, {&zeroWidth, 0, 0, 0, 2}};
    for (const Case &c : cases) {
        c.image->SaveCombinedToTGA(Path("z.tga"), BackColor, ShadowColor, 0);
        const auto tgaBytes = ReadFileBytes(Path("z.tga"));
        ASSERT_EQ(tgaBytes.size(), 18u);
        const TgaFile tga = ReadTga(tgaBytes);
        EXPECT_EQ(tga.Image.Width, c.tgaWidth);
        EXPECT_EQ(tga.Image.Height, c.tgaHeight);

        c.image->SavePixelsToBMP(Path("z.bmp"), BackColor);
        const auto bmpBytes = ReadFileBytes(Path("z.bmp"));
        ASSERT_EQ(bmpBytes.size(), 54u);
        const BmpFile bmp = ReadBmp(bmpBytes);
        EXPECT_EQ(bmp.Width, c.bmpWidth);
        EXPECT_EQ(bmp.Height, c.bmpHeight);
    }
}

// The size must be judged before memory is taken or the file is created; the empty directory at
// the end shows the second part.
TEST_F(Writers, AHugeDeclaredFrameIsOutOfMemoryAndWritesNothing)
{
    // What a hostile sprite can declare: 65534 empty rows in a frame 65535 wide.
    TCTPGraphic huge(1);
    huge.SetRows(std::vector<std::optional<std::vector<std::uint16_t>>>(65534));
    huge.SetWidth(65535);
    // 65535 * 65534 is about 4.29 billion pixels, or some 17 GB at four bytes each.
    EXPECT_THROW(huge.SaveCombinedToTGA(Path("h.tga"), BackColor, ShadowColor, 0), EOutOfMemory);
    EXPECT_THROW(huge.SaveCombinedToBMP(Path("h.bmp"), BackColor, ShadowColor, 0), EOutOfMemory);
    // At three bytes a pixel one row is 12,884,901,885 bytes, which does not fit 32 bits. A size
    // worked out in 32 bits would wrap, yet the result must still be EOutOfMemory.
    huge.SetWidth(0xFFFFFFFF);
    EXPECT_THROW(huge.SavePixelsToBMP(Path("h.bmp"), BackColor), EOutOfMemory);
    EXPECT_TRUE(fs::is_empty(dir));
}

// Uses a graphic with an image, because one without would return before touching the path. The
// bitmap error is caught to check its text, the Targa error only for its type.
TEST_F(Writers, UnwritablePathFailsWithTheFileName)
{
    const std::string name = Path("missing/f.bmp");
    try {
        Frame().SaveMaskedPixelsToBMP(name, BackColor);
        FAIL() << "no error";
    } catch (const EFCreateError &e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + name);
    }
    EXPECT_THROW(Frame().SaveMaskedPixelsToTGA(name, BackColor), EFCreateError);
}

} // namespace
