// Files that are no plain files never block a read: a FIFO, a folder, a
// device and a file over 4 GiB are refused at once with the message of a
// file that cannot be opened, by the whole-file reader and by the sprite
// loader on top of it; a size limit holds also for a file read to its end.
#include "CTPSpriteUnit.h"
#include "FileUtils.h"
#include "SpecialFiles.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SpecialFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kavrin-special-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
        Files = MakeSpecialFiles(Dir.string(), ".spr");
        ASSERT_GE(Files.size(), 3u);
        ASSERT_EQ(Files[0].Kind, "FIFO");
    }
    void TearDown() override { fs::remove_all(Dir); }

    template <class F> static std::string ErrorOf(F &&Action)
    {
        try {
            Action();
        } catch (const EFOpenError &e) {
            return e.Message();
        } catch (const std::exception &e) {
            return std::string("other: ") + e.what();
        }
        return "no failure";
    }

    fs::path Dir;
    std::vector<TSpecialFile> Files;
};

TEST_F(SpecialFilesTest, EveryReaderRefusesThemWithTheOpenError)
{
    const TFifoRelease release(Files[0].Path);
    for (const TSpecialFile &file : Files) {
        SCOPED_TRACE(file.Kind);
        const std::string expected = "Cannot open file " + file.Path;
        EXPECT_EQ(ErrorOf([&] { (void)ReadWholeFile(file.Path); }), expected);
        TCTPSpriteFile sprite;
        EXPECT_EQ(ErrorOf([&] { sprite.LoadFromFile(file.Path); }), expected);
        EXPECT_EQ(sprite.GetVersionString(), TCTPSpriteFile().GetVersionString());
    }
    EXPECT_FALSE(release.Blocked());
}

TEST_F(SpecialFilesTest, SizeLimitHoldsAtTheByte)
{
    const std::string path = (Dir / "plain.spr").string();
    const std::vector<std::uint8_t> bytes(1000, 0x5A);
    WriteFileAtomically(path, bytes);
    EXPECT_EQ(ReadWholeFile(path, 1000), bytes);
    EXPECT_EQ(ErrorOf([&] { (void)ReadWholeFile(path, 999); }), "Cannot open file " + path);
    // A link to a plain file is read as that file.
    const std::string link = (Dir / "link.spr").string();
    fs::create_symlink(path, link);
    EXPECT_EQ(ReadWholeFile(link), bytes);
}

// A file whose size the system reports as 0 and that yet holds bytes (the
// kernel's own files) is read to its end, within the limit.
TEST_F(SpecialFilesTest, FileOfUnknownSizeIsReadToItsEndWithinTheLimit)
{
    const std::string status = "/proc/self/status";
    if (!fs::exists(status))
        GTEST_SKIP() << "no /proc";
    EXPECT_GT(ReadWholeFile(status).size(), 0u);
    EXPECT_EQ(ErrorOf([&] { (void)ReadWholeFile(status, 8); }), "Cannot open file " + status);
}

} // namespace
