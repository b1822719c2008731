// Whole-file reads and atomic replacement: what a replaced file keeps, what
// a link points to afterwards, and the messages of the failures.
#include "FileUtils.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder of its own, so that a test can compare the complete folder
// listing and a leftover from another test cannot disturb it.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so the pattern has to be a mutable string, and
        // Dir may be taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "kavrin-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string Path(const std::string &Name) const { return (Dir / Name).string(); }
    static std::vector<std::uint8_t> Bytes(const std::string &Text) { return {Text.begin(), Text.end()}; }
    // stat follows links, so for a link this is the mode of its target. The mask 07777 drops the
    // file type bits and keeps the permissions with setuid, setgid and sticky.
    static mode_t ModeOf(const std::string &Name)
    {
        struct stat st {};
        EXPECT_EQ(::stat(Name.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // Nothing but the named entries lies in the folder (no temporary files).
    void ExpectEntries(std::vector<std::string> Names) const
    {
        // directory_iterator gives entries in no fixed order, hence both lists are sorted before
        // they are compared.
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(Dir))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        std::sort(Names.begin(), Names.end());
        EXPECT_EQ(found, Names);
    }

    fs::path Dir;
};

TEST_F(FileUtilsTest, ReplacingKeepsTheFilesModeAndANewFileFollowsTheUmask)
{
    const std::string replaced = Path("replaced.bin");
    WriteFileAtomically(replaced, Bytes("old"));
    // With the common umask 022 a new file would get 0644, so 0640 surviving the second write
    // shows that the mode was carried over from the old file.
    ASSERT_EQ(::chmod(replaced.c_str(), 0640), 0);
    WriteFileAtomically(replaced, Bytes("new content"));
    EXPECT_EQ(ReadWholeFile(replaced), Bytes("new content"));
    EXPECT_EQ(ModeOf(replaced), mode_t(0640));

    // The umask can be read only by setting it, so it is put back at once, before any file is
    // created under the mask of 0.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const std::string fresh = Path("fresh.bin");
    WriteFileAtomically(fresh, Bytes("x"));
    // With a umask of 022 this expects 0666 & ~022 = 0644.
    EXPECT_EQ(ModeOf(fresh), mode_t(0666 & ~mask));
    ExpectEntries({"replaced.bin", "fresh.bin"});
}

TEST_F(FileUtilsTest, ALinkStaysALinkAndTheFileItNamesIsReplaced)
{
    const std::string target = Path("target.spr");
    const std::string link = Path("link.spr");
    WriteFileAtomically(target, Bytes("before"));
    fs::create_symlink(target, link);
    WriteFileAtomically(link, Bytes("after"));
    EXPECT_TRUE(fs::is_symlink(link));
    // Reading through the target's own name shows that the write passed through the link and not
    // just beside it.
    EXPECT_EQ(ReadWholeFile(target), Bytes("after"));
    ExpectEntries({"target.spr", "link.spr"});
}

TEST_F(FileUtilsTest, FailuresCarryThePlatformMessagesAndLeaveNothingBehind)
{
    const std::string missingFolder = Path("no/such/folder/file.tga");
    try {
        WriteFileAtomically(missingFolder, Bytes("x"));
        // FAIL records the failure and returns from the test, so the statements after the try
        // block run only when the error was thrown.
        FAIL() << "no error";
    } catch (const EFCreateError &e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + missingFolder);
    }

    fs::create_directory(Dir / "folder");
    EXPECT_THROW(WriteFileAtomically(Path("folder"), Bytes("x")), EFCreateError);

    // A folder can be opened on some platforms and fails only on reading, so it is checked to give
    // the same error as a missing file.
    for (const std::string &name : {Path("missing.spr"), Path("folder")}) {
        try {
            ReadWholeFile(name);
            FAIL() << "no error for " << name;
        } catch (const EFOpenError &e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + name);
        }
    }
    ExpectEntries({"folder"});
}

TEST_F(FileUtilsTest, LargeAndEmptyFilesReadBackExactly)
{
    // The odd length is no multiple of a usual buffer size, so a block-wise copy has to handle a
    // short last piece. The fixed seed gives the same bytes on each run.
    std::vector<std::uint8_t> large(300'001);
    std::mt19937 random(7);
    for (auto &b : large)
        b = std::uint8_t(random());
    WriteFileAtomically(Path("large.bin"), large);
    EXPECT_EQ(ReadWholeFile(Path("large.bin")), large);

    WriteFileAtomically(Path("empty.bin"), std::vector<std::uint8_t>{});
    EXPECT_TRUE(ReadWholeFile(Path("empty.bin")).empty());
}

} // namespace
