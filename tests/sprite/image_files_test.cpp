// The pixel array, the Targa writer and the bitmap writer, checked byte by
// byte through test-only readers.
#include "BMPFileUnit.h"
#include "ChildProcess.h"
#include "DrawSurface.h"
#include "ImageReaders.h"
#include "TGAFileUnit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test a new folder of its own, so tests can check the complete list of files left in
// it.
class ImageFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so it needs a string it may
        // change.
        std::string pattern = (fs::temp_directory_path() / "kavrin-images-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // A test may have ended with the folder read-only, and its files could then not be
        // removed. The error code overloads keep the clean-up from throwing.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    std::string Path(const std::string &name) const { return (dir / name).string(); }
    // The order of a directory listing is unspecified; the callers compare it with a single name,
    // where that does not matter.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        return names;
    }
    fs::path dir;
};

// Distinct pixels so that any swap of rows, columns or channels shows.
TImageArray32 Gradient(int width, int height)
{
    TImageArray32 pixels;
    pixels.SetSize(width, height, 0);
    // The array is indexed by column first. Pixel (1,0) is $10203147 and pixel (0,1) is $10213041,
    // so exchanging x and y gives a different value.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            pixels[x][y] = TRGBQuad(0x10203040u + (std::uint32_t(x) << 8) + (std::uint32_t(y) << 16) + x * 7u + y);
    return pixels;
}

// A colour value holds red in its lowest byte, a pixel holds blue there: $00FF8040 has to turn
// into $004080FF, with the top byte 0.
TEST(ImageArray, InitFillsWithTheColourValueAsPixelAndKeepsTheWidthOfAnEmptyColumn)
{
    TImageArray32 pixels;
    InitImageArray32(pixels, 3, 2, 0x00FF8040);
    ASSERT_EQ(pixels.Width(), 3);
    ASSERT_EQ(pixels.Height(), 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(pixels[x][y], 0x004080FFu);

    InitImageArray32(pixels, 4, 0, 0);
    EXPECT_EQ(pixels.Width(), 4);
    EXPECT_EQ(pixels.Height(), 0);
    // Without a column there is nothing to hold a height, so the 9 asked for reads back as 0.
    InitImageArray32(pixels, 0, 9, 0);
    EXPECT_EQ(pixels.Width(), 0);
    EXPECT_EQ(pixels.Height(), 0);
}

TEST(ImageArray, SystemColourBackgroundIsResolvedBeforeItBecomesAPixel)
{
    TImageArray32 pixels;
    InitImageArray32(pixels, 1, 1, clBtnFace);
    EXPECT_EQ(pixels[0][0], 0x00F0F0F0u);
    // The resolver's answer is a colour value as well and still has its red and blue exchanged:
    // $00102030 becomes the pixel $00302010.
    auto previous = SetSystemColorResolver([](std::uint8_t) -> TColor { return 0x00102030; });
    InitImageArray32(pixels, 1, 1, clBtnFace);
    EXPECT_EQ(pixels[0][0], 0x00302010u);
    // The replaced resolver is put back, because later tests count on the default grey of
    // clBtnFace.
    SetSystemColorResolver(std::move(previous));
}

// The size is 18 header bytes plus 3 x 2 pixels of 4 bytes, 42 in all. The header holds type 2,
// width 3, height 2, 32 bits per pixel and a descriptor of 8: eight alpha bits, with the origin at
// the bottom.
TEST_F(ImageFiles, TargaHasTheFixedHeaderAndBottomRowFirst)
{
    TImageArray32 pixels = Gradient(3, 2);
    SaveAsTGA(pixels, Path("a.tga"));
    const auto bytes = ReadFileBytes(Path("a.tga"));
    ASSERT_EQ(bytes.size(), 42u);
    const std::vector<std::uint8_t> header(bytes.begin(), bytes.begin() + 18);
    EXPECT_EQ(header, (std::vector<std::uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 0x20, 0x08}));
    // Bytes 18-29 are row 1, left to right, blue first.
    for (int x = 0; x < 3; ++x) {
        const TRGBQuad p = pixels[x][1];
        EXPECT_EQ(bytes[18 + 4 * x], p & 0xFF);
        EXPECT_EQ(bytes[19 + 4 * x], p >> 8 & 0xFF);
        EXPECT_EQ(bytes[20 + 4 * x], p >> 16 & 0xFF);
        EXPECT_EQ(bytes[21 + 4 * x], p >> 24);
        EXPECT_EQ(bytes[30 + 4 * x], pixels[x][0] & 0xFF);
    }
}

TEST_F(ImageFiles, TargaRoundTripsOddSizesAndHasExactLength)
{
    // Sizes with a zero side give a header without pixels, which still records the width of 4 for
    // 4x0.
    for (auto [w, h] : {std::pair{1, 1}, {7, 3}, {9, 5}, {4, 0}, {0, 0}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        TImageArray32 pixels = Gradient(w, h);
        SaveAsTGA(pixels, Path("odd.tga"));
        const auto bytes = ReadFileBytes(Path("odd.tga"));
        EXPECT_EQ(bytes.size(), 18u + 4u * w * h);
        const TgaFile tga = ReadTga(bytes);
        EXPECT_EQ(tga.Image.Width, w);
        EXPECT_EQ(tga.Image.Height, h);
        EXPECT_EQ(tga.Descriptor, 8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(tga.Image.At(x, y), pixels[x][y]) << x << "," << y;
    }
}

// The first file has 18 + 4 x 45 = 198 bytes and the second 22, so old bytes left behind the new
// image would show in the length.
TEST_F(ImageFiles, TargaReplacesALargerFileAndLeavesNoTemporaryBehind)
{
    SaveAsTGA(Gradient(9, 5), Path("a.tga"));
    SaveAsTGA(Gradient(1, 1), Path("a.tga"));
    EXPECT_EQ(ReadFileBytes(Path("a.tga")).size(), 22u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"a.tga"});
}

TEST_F(ImageFiles, UnwritablePlacesFailWithThePlatformMessage)
{
    const std::string missing = Path("no/such/dir/a.tga");
    try {
        SaveAsTGA(Gradient(1, 1), missing);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + missing);
    }
    std::uint32_t pixel = 0;
    EXPECT_THROW(SaveAsBMP(missing, &pixel, 1, 1, 4), EFCreateError);
    // A directory in place of the file.
    fs::create_directory(Path("sub"));
    // The name is taken by a directory, so it cannot be opened as a file even though its parent
    // folder is writable.
    EXPECT_THROW(SaveAsTGA(Gradient(1, 1), Path("sub")), EFCreateError);
}

TEST_F(ImageFiles, UnwritableExistingFileStaysAsItWas)
{
    // Each failure happens in a child process: in a read-only folder or on a
    // read-only file in a folder open to all (as an unprivileged user, root
    // included), or under a file-size limit that stops the write before its
    // first byte or part-way through the file.
    const std::uint32_t bigger[25 * 25] = {};
    // A bitmap row of 25 pixels takes 75 bytes, padded to 76. The files are 2518 and 1954 bytes
    // long, so the limits of the "part written" cases fall inside the pixel data.
    const std::size_t newTga = 18 + 4 * 25 * 25, newBmp = 54 + 76 * 25;
    struct Case {
        const char *What;
        bool Targa;
        bool ReadOnlyFolder;
        bool ReadOnlyFile;
        std::int64_t SizeLimit;  // bytes a file may hold; -1: no limit
        const char *Error;       // "create" or "write"
    };
    const Case cases[] = {
        {"Targa, read-only folder", true, true, false, -1, "create"},
        {"Targa, read-only file", true, false, true, -1, "create"},
        {"Targa, nothing written", true, false, false, 0, "write"},
        {"Targa, part written", true, false, false, newTga / 2, "write"},
        {"bitmap, read-only folder", false, true, false, -1, "create"},
        {"bitmap, read-only file", false, false, true, -1, "create"},
        {"bitmap, nothing written", false, false, false, 0, "write"},
        {"bitmap, part written", false, false, false, newBmp - 100, "write"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const std::string name = Path(c.Targa ? "keep.tga" : "keep.bmp");
        if (c.Targa)
            SaveAsTGA(Gradient(2, 2), name);
        else
            SaveAsBMP(name, bigger, 2, 2, 8);
        // Taken before any permission changes; this is what the file must still hold after the
        // failed save.
        const auto before = ReadFileBytes(name);
        // Others may list and enter the folder but not create anything in it, so the unprivileged
        // child reaches the file and fails to write.
        if (c.ReadOnlyFolder)
            fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
        // The folder is opened to all so that the file's own mode is the only obstacle. Renaming a
        // new file over it needs rights on the folder alone, so a writer that did just that would
        // succeed here, where an error is expected.
        if (c.ReadOnlyFile) {
            fs::permissions(dir, fs::perms::all);
            fs::permissions(name, fs::perms::owner_read | fs::perms::others_read);
        }
        // The permission cases have no size limit, and their -1 is never converted: only the
        // chosen branch of the conditional below is evaluated.
        const bool unprivileged = c.ReadOnlyFolder || c.ReadOnlyFile;
        const childproc::TOutcome outcome = childproc::Run(
            unprivileged ? childproc::Unprivileged() : childproc::FileSizeLimit(std::uint64_t(c.SizeLimit)), [&] {
                if (c.Targa)
                    SaveAsTGA(Gradient(25, 25), name);
                else
                    SaveAsBMP(name, bigger, 25, 25, 100);
            });
        // Access has to be restored first, or the checks could not read the file and the loop
        // could not remove it.
        fs::permissions(dir, fs::perms::owner_all);
        fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(outcome.Finished);
        EXPECT_EQ(outcome.Message, std::string(c.Error) == "create" ? "Cannot create file " + name
                                                                    : std::string("Stream write error"));
        EXPECT_EQ(ReadFileBytes(name), before);
        // A save that stopped part-way must not leave a temporary file next to the old one either.
        EXPECT_EQ(Entries(), std::vector<std::string>{fs::path(name).filename().string()});
        // The next case may use the same name and has to create its file anew.
        fs::remove(name);
    }
}

TEST_F(ImageFiles, BitmapHasBothHeadersAndBottomUpPaddedRows)
{
    // 3x2: rows of 9 bytes padded to 12.
    const std::uint32_t rgb32[] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    SaveAsBMP(Path("a.bmp"), rgb32, 3, 2, 12);
    const auto bytes = ReadFileBytes(Path("a.bmp"));
    ASSERT_EQ(bytes.size(), 78u);
    // The numbers are stored low byte first: $0EC4 is 3780 pixels per metre, about 96 per inch. A
    // positive height means rows from the bottom up, so the first source row comes last. The top
    // byte of each source pixel is dropped, and $010203 is written as 03 02 01.
    const std::vector<std::uint8_t> expected = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,       // file header
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,     // size, width, height, planes, bits
        0, 0, 0, 0, 24, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, // compression, image size, ppm
        0, 0, 0, 0, 0, 0, 0, 0,                               // colours used, important
        0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x10, 0, 0, 0, // bottom row first
        0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0x09, 0x08, 0x07, 0, 0, 0,
    };
    EXPECT_EQ(bytes, expected);
}

TEST_F(ImageFiles, BitmapRoundTripsOddSizesWithAStrideOfItsOwn)
{
    for (auto [w, h] : {std::pair{1, 1}, {7, 3}, {9, 5}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        // The source rows are further apart than their pixels.
        const std::size_t stride = 4 * std::size_t(w) + 8;
        // The gaps between the rows are filled with $EE, so a writer that ignored the stride would
        // bring these bytes into the picture.
        std::vector<std::uint8_t> source(stride * h, 0xEE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The factors keep each channel within a byte for the largest size, 9x5: 8 x 30 =
                // 240 and 4 x 40 = 160.
                const std::uint32_t p = 0xFF000000u | std::uint32_t(x * 30) << 16 | std::uint32_t(y * 40) << 8 | (x + y);
                std::memcpy(&source[y * stride + 4 * x], &p, 4);
            }
        SaveAsBMP(Path("odd.bmp"), source.data(), w, h, stride);
        const auto bytes = ReadFileBytes(Path("odd.bmp"));
        // Rounds up to a multiple of 4: widths 1, 7 and 9 give 3, 21 and 27 bytes, padded to 4, 24
        // and 28.
        const std::size_t rowBytes = (3 * std::size_t(w) + 3) / 4 * 4;
        EXPECT_EQ(bytes.size(), 54 + rowBytes * h);
        const BmpFile bmp = ReadBmp(bytes);
        EXPECT_EQ(bmp.FileSize, bytes.size());
        EXPECT_EQ(bmp.SizeImage, rowBytes * h);
        EXPECT_TRUE(bmp.PaddingIsZero);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(bmp.Image.At(x, y), std::uint32_t(x * 30) << 16 | std::uint32_t(y * 40) << 8 | (x + y));
    }
}

// With no pixels to read, a null pointer and a stride of 0 are accepted. The headers keep the side
// that is not zero, so 0x3 still reads back with height 3.
TEST_F(ImageFiles, ZeroSizedBitmapIsTheHeadersAlone)
{
    for (auto [w, h] : {std::pair{0, 0}, {5, 0}, {0, 3}}) {
        SaveAsBMP(Path("z.bmp"), nullptr, w, h, 0);
        const auto bytes = ReadFileBytes(Path("z.bmp"));
        ASSERT_EQ(bytes.size(), 54u);
        const BmpFile bmp = ReadBmp(bytes);
        EXPECT_EQ(bmp.FileSize, 54u);
        EXPECT_EQ(bmp.OffBits, 54u);
        EXPECT_EQ(bmp.Width, w);
        EXPECT_EQ(bmp.Height, h);
        EXPECT_EQ(bmp.SizeImage, 0u);
    }
}

TEST_F(ImageFiles, BitmapOfAMemorySurfaceHoldsItsResolvedColours)
{
    // The system colour is resolved for the background, so the untouched pixel holds plain grey
    // and not the colour's index.
    TMemorySurface surface(2, 1, clBtnFace);
    surface.SetPixel(1, 0, 0x00332211); // red 11, green 22, blue 33
    SaveAsBMP(Path("s.bmp"), surface.Bits(), surface.Width(), surface.Height(), surface.BytesPerLine());
    const BmpFile bmp = ReadBmp(ReadFileBytes(Path("s.bmp")));
    EXPECT_EQ(bmp.Image.At(0, 0), 0xF0F0F0u);
    EXPECT_EQ(bmp.Image.At(1, 0), 0x112233u);
}

TEST(ImageArray, TooLargeIsOutOfMemoryAndTheArrayStaysUsable)
{
    TImageArray32 pixels;
    InitImageArray32(pixels, 2, 2, 0);
    // At 4 bytes per pixel this asks for about 17 GB. The earlier 2x2 content is not kept: the
    // array is left with width 0.
    EXPECT_THROW(InitImageArray32(pixels, 65535, 65534, 0), EOutOfMemory);
    EXPECT_EQ(pixels.Width(), 0);
    // The size has to be refused from the dimensions alone, since there is no pixel data behind
    // the null pointer.
    EXPECT_THROW(EncodeBMP(nullptr, 65535, 65534, 0), EOutOfMemory);
}

} // namespace
