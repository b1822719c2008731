// Whole-file reads and the writers: what a replaced file keeps, what a link
// points to afterwards, the messages of the failures, what a failed or killed
// write leaves, with unnamed temporary files and without them.
#include "ChildProcess.h"
#include "CTPGraphUnit.h"
#include "CTPSpriteUnit.h"
#include "FileUtils.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture object for each test, so each gets an empty folder of its own.
// ExpectEntries relies on this: it compares the folder's whole listing, and a file left by another
// test would fail it.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kavrin-files-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable
        // string. Dir is set after the assertion, since a failed assertion leaves SetUp at once.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string Path(const std::string &Name) const { return (Dir / Name).string(); }
    static std::vector<std::uint8_t> Bytes(const std::string &Text) { return {Text.begin(), Text.end()}; }
    static mode_t ModeOf(const std::string &Name)
    {
        // stat follows links, so the mode of a link's name would be that of its target. The mask
        // keeps the permission, set-id and sticky bits and drops the file type, which lets the
        // tests compare with plain values such as 0640.
        struct stat st {};
        EXPECT_EQ(::stat(Name.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // Nothing but the named entries lies in the folder (no temporary files).
    void ExpectEntries(std::vector<std::string> Names) const
    {
        // A folder is listed in no fixed order, so both lists are sorted before they are compared.
        // The listing does not go into subfolders, and it includes names that begin with a dot.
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
    // Under the common umask of 022 a new file would get 0644. With 0640 here, a replacement that
    // lost the old file's mode shows up in the check below.
    ASSERT_EQ(::chmod(replaced.c_str(), 0640), 0);
    WriteFileAtomically(replaced, Bytes("new content"));
    EXPECT_EQ(ReadWholeFile(replaced), Bytes("new content"));
    EXPECT_EQ(ModeOf(replaced), mode_t(0640));

    // The umask can be read with this call only by setting it, so it is put back at once, before
    // the new file is made. With a mask of 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const std::string fresh = Path("fresh.bin");
    WriteFileAtomically(fresh, Bytes("x"));
    EXPECT_EQ(ModeOf(fresh), mode_t(0666 & ~mask));
    ExpectEntries({"replaced.bin", "fresh.bin"});
}

TEST_F(FileUtilsTest, ALinkStaysALinkAndTheFileItNamesIsReplaced)
{
    const std::string target = Path("target.spr");
    const std::string link = Path("link.spr");
    WriteFileAtomically(target, Bytes("before"));
    fs::create_symlink(target, link);
    // Renaming a finished file onto the link's own name would turn the link into a plain file and
    // leave "before" in the target. The two checks below catch one half of that each.
    WriteFileAtomically(link, Bytes("after"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(target), Bytes("after"));
    ExpectEntries({"target.spr", "link.spr"});
}

TEST_F(FileUtilsTest, FailuresCarryThePlatformMessagesAndLeaveNothingBehind)
{
    const std::string missingFolder = Path("no/such/folder/file.tga");
    try {
        WriteFileAtomically(missingFolder, Bytes("x"));
        FAIL() << "no error";
    } catch (const EFCreateError &e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + missingFolder);
    }

    fs::create_directory(Dir / "folder");
    EXPECT_THROW(WriteFileAtomically(Path("folder"), Bytes("x")), EFCreateError);

    // The folder made above serves as the second name. Linux lets a folder be opened for reading,
    // so a successful open is not enough: the reader has to report the open error for it as well.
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
    // The odd size is no multiple of a power-of-two block, so the last piece of a read or write in
    // blocks is a partial one. The fixed seed gives the same bytes in each run.
    std::vector<std::uint8_t> large(300'001);
    std::mt19937 random(7);
    for (auto &b : large)
        b = std::uint8_t(random());
    WriteFileAtomically(Path("large.bin"), large);
    EXPECT_EQ(ReadWholeFile(Path("large.bin")), large);

    // An empty file has to come back as an empty vector, unlike a missing one, for which
    // ReadWholeFile throws.
    WriteFileAtomically(Path("empty.bin"), std::vector<std::uint8_t>{});
    EXPECT_TRUE(ReadWholeFile(Path("empty.bin")).empty());
}

// The safe writer and the export's writer, each with unnamed temporary
// files and with named ones (as where the file system has no unnamed ones).
enum class TWriterKind { Safe, Export };
// WriteWith looks at Kind alone. Unnamed takes effect when the test passes it to
// SetUnnamedTemporaryFilesAllowed, which must happen before WriteWith is called.
struct TWriterCase {
    const char *What;
    TWriterKind Kind;
    bool Unnamed;
};
const TWriterCase WriterCases[] = {
    {"safe, unnamed temporary", TWriterKind::Safe, true},
    {"safe, named temporary", TWriterKind::Safe, false},
    {"export, unnamed temporary", TWriterKind::Export, true},
    {"export, named temporary", TWriterKind::Export, false},
};

// Writes through the case's writer (the export's committed at once).
void WriteWith(const TWriterCase &Case, const std::string &Name, const std::vector<std::uint8_t> &Bytes)
{
    if (Case.Kind == TWriterKind::Safe) {
        WriteFileAtomically(Name, Bytes);
        return;
    }
    // A failure may surface in WriteFile or in Commit. Both run inside this function, so the
    // callers' checks for an exception cover either.
    TExportFileWriter writer;
    writer.WriteFile(Name, Bytes);
    writer.Commit();
}

// The switch for unnamed temporary files outlives a test, and the last writer case turns it off.
// Turning it on again in TearDown works even when a failed assertion has ended the test early.
class WriterTest : public FileUtilsTest {
protected:
    void TearDown() override
    {
        SetUnnamedTemporaryFilesAllowed(true);
        FileUtilsTest::TearDown();
    }
};

TEST_F(WriterTest, EveryWriterReplacesWholeKeepsTheModeAndFollowsLinks)
{
    for (const TWriterCase &c : WriterCases) {
        SCOPED_TRACE(c.What);
        SetUnnamedTemporaryFilesAllowed(c.Unnamed);
        const std::string name = Path("a.tga"), target = Path("target.tga"), link = Path("link.tga");
        WriteWith(c, name, Bytes("a longer first content"));
        EXPECT_EQ(ReadWholeFile(name), Bytes("a longer first content"));
        ASSERT_EQ(::chmod(name.c_str(), 0604), 0);
        // The second content is shorter on purpose: 5 bytes over 22. A writer that wrote into the
        // old file without cutting it would leave the tail of the first content behind.
        WriteWith(c, name, Bytes("short"));
        EXPECT_EQ(ReadWholeFile(name), Bytes("short"));
        EXPECT_EQ(ModeOf(name), mode_t(0604));

        WriteWith(c, target, Bytes("before"));
        fs::create_symlink(target, link);
        WriteWith(c, link, Bytes("after"));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadWholeFile(target), Bytes("after"));

        fs::create_directory(Dir / "folder");
        EXPECT_THROW(WriteWith(c, Path("folder"), Bytes("x")), EFCreateError);
        EXPECT_THROW(WriteWith(c, Path("missing/a.tga"), Bytes("x")), EFCreateError);
        ExpectEntries({"a.tga", "target.tga", "link.tga", "folder"});
        // The next case uses the same names. create_symlink throws if the link still exists, and a
        // leftover a.tga would already carry the mode 0604.
        for (const auto &entry : fs::directory_iterator(Dir))
            fs::remove_all(entry.path());
    }
}

TEST_F(WriterTest, OnlyARegularFileIsReplaced)
{
    // A FIFO, and links to a FIFO and to a folder: each writer refuses them
    // with the create error and leaves them as they were.
    const std::string fifo = Path("fifo.ini"), folder = Path("folder");
    // Nobody reads from this FIFO, so a plain blocking open for writing would hang the test. The
    // writers have to find out what the name stands for before they open it that way.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    fs::create_symlink(fifo, Path("to-fifo.ini"));
    fs::create_symlink(folder, Path("to-folder.ini"));
    for (const TWriterCase &c : WriterCases) {
        SCOPED_TRACE(c.What);
        SetUnnamedTemporaryFilesAllowed(c.Unnamed);
        for (const char *name : {"fifo.ini", "to-fifo.ini", "to-folder.ini", "folder"}) {
            SCOPED_TRACE(name);
            // The message must carry the name the caller gave, so for a link it is the link's path
            // and not its target's. ADD_FAILURE does not end the test, and the remaining names are
            // still tried.
            try {
                WriteWith(c, Path(name), Bytes("new"));
                ADD_FAILURE() << "written";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), "Cannot create file " + Path(name));
            }
        }
        // symlink_status looks at the entry itself, where status would follow the link. The
        // entries are made once for the four cases, so these checks also guard the next case's
        // starting point.
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path("to-fifo.ini"))));
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
        ExpectEntries({"fifo.ini", "folder", "to-fifo.ini", "to-folder.ini"});
    }
}

TEST_F(WriterTest, AWriteThatFailsLeavesTheOldFileOrNoFileAndNoTemporary)
{
    // The child process may write files of 1000 bytes at most: the new
    // content stops part-way, after its first 1000 bytes.
    std::vector<std::uint8_t> large(5000);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = std::uint8_t(i * 7);
    for (const TWriterCase &c : WriterCases) {
        SCOPED_TRACE(c.What);
        const std::string old = Path("old.bmp"), fresh = Path("fresh.bmp");
        WriteFileAtomically(old, Bytes("the old content"));
        // The first name exists beforehand and the second does not, so one pass covers a failed
        // replacement and a failed creation. Afterwards the listing may hold neither fresh.bmp nor
        // a temporary file.
        for (const std::string &name : {old, fresh}) {
            // The size limit and the switch are both set for the child, which keeps the test's own
            // process free to write whole files.
            const childproc::TOutcome outcome = childproc::Run(childproc::FileSizeLimit(1000), [&] {
                SetUnnamedTemporaryFilesAllowed(c.Unnamed);
                WriteWith(c, name, large);
            });
            EXPECT_FALSE(outcome.Finished);
            EXPECT_EQ(outcome.Message, "Stream write error");
        }
        EXPECT_EQ(ReadWholeFile(old), Bytes("the old content"));
        ExpectEntries({"old.bmp"});
        fs::remove(old);
    }
}

TEST_F(WriterTest, TheExportWriterFlushesOnceForManyFilesAndFolders)
{
    TExportFileWriter writer;
    fs::create_directories(Dir / "pix" / "M");
    fs::create_directories(Dir / "shadow");
    std::vector<std::string> names;
    for (int f = 0; f < 20; ++f)
        for (const char *folder : {"pix", "pix/M", "shadow"})
            names.push_back(Path(std::string(folder) + "/G" + std::to_string(f) + ".tga"));
    // The content of each file is its own path, so two files swapped between names or folders
    // would be noticed.
    for (const std::string &name : names)
        writer.WriteFile(name, Bytes(name));
    // The same name is written twice before one Commit, and the later content must win. That is
    // why the loop below starts at 1 and why the file count stays at 20 * 3 = 60.
    writer.WriteFile(names[0], Bytes("again"));
    writer.Commit();
    EXPECT_EQ(ReadWholeFile(names[0]), Bytes("again"));
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_EQ(ReadWholeFile(names[i]), Bytes(names[i]));
    std::size_t files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(Dir))
        files += entry.is_regular_file();
    EXPECT_EQ(files, names.size());
}

// A large sprite: a Move block of 24 frames (240 images) of 250 x 200
// pixels, every row one colour run, about 24 MB saved.
std::unique_ptr<TCTPSpriteFile> LargeSprite(std::uint16_t Seed)
{
    auto sprite = std::make_unique<TCTPSpriteFile>();
    sprite->SetKind(4);
    TCTPAnimBlock &move = sprite->MoveAnim();
    move.SetIsDirectional(1);
    move.SetNumFrames(24);
    std::vector<std::optional<std::vector<std::uint16_t>>> rows(200);
    for (std::uint16_t i = 0; i < move.TotNumFrames(); ++i) {
        for (std::size_t y = 0; y < rows.size(); ++y) {
            // The high byte of a run word is its tag and the low byte its count: 0x0CFA announces
            // 250 colour words. With the closing 0xFA00 a row has 252 words or 504 bytes, and 240
            // images of 200 rows make 24,192,000 bytes.
            std::vector<std::uint16_t> words{0x0CFA};
            // The seed shifts each colour by one between the two sprites. The largest sum, 2 + 239
            // * 31 + 199 * 7 + 249 = 9053, stays below the mask, so no colours wrap round.
            for (std::uint16_t x = 0; x < 250; ++x)
                words.push_back(std::uint16_t((Seed + i * 31 + y * 7 + x) & 0x7FFF));
            words.push_back(0xFA00);
            rows[y] = std::move(words);
        }
        move.GetFrame(i)->SetRows(rows);
    }
    return sprite;
}

TEST_F(FileUtilsTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileAndNothingElse)
{
    const std::string name = Path("unit.spr");
    LargeSprite(1)->SaveToFile(name);
    const std::vector<std::uint8_t> oldBytes = ReadWholeFile(name);
    const std::unique_ptr<TCTPSpriteFile> sprite = LargeSprite(2);
    const std::vector<std::uint8_t> newBytes = sprite->SaveToBytes();
    // The size keeps a save long enough for the kills to land inside it. The old and new bytes
    // must differ, or the test could not tell which file a kill had left.
    ASSERT_GT(newBytes.size(), 20'000'000u);
    ASSERT_NE(oldBytes, newBytes);

    auto startSave = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            // The child leaves through _exit, so it neither goes on with the test's code nor runs
            // the exit handlers inherited from the parent.
            sprite->SaveToFile(name);
            ::_exit(0);
        }
        return child;
    };
    // How long one save takes, from the fork to the child's end.
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(startSave(), &status, 0);
    const auto saveTime = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(ReadWholeFile(name), newBytes);

    // Kills spread over the whole save: encoding, writing, flushing, naming.
    constexpr int Kills = 16;
    int killedMidway = 0, leftOld = 0;
    for (int k = 0; k < Kills; ++k) {
        // Without the old bytes put back, a save that finished in an earlier round would leave the
        // new file in place, and the later rounds would show nothing.
        WriteFileAtomically(name, oldBytes);
        const pid_t child = startSave();
        // Each kill falls in the middle of its sixteenth of the measured time: 0.5 / 16, about 3
        // %, for the first and 15.5 / 16, about 97 %, for the last. A child that has already ended
        // is still waiting to be reaped, so its process id is valid and the signal does nothing.
        std::this_thread::sleep_for(saveTime * (k + 0.5) / Kills);
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        killedMidway += WIFSIGNALED(status);
        SCOPED_TRACE(testing::Message() << "kill " << k << " of " << Kills);
        // The child has been reaped by now, so the folder no longer changes. A temporary file
        // without a name goes away with the process that held it, while a named one would be
        // listed here.
        ExpectEntries({"unit.spr"});
        const std::vector<std::uint8_t> left = ReadWholeFile(name);
        // Comparing inside EXPECT_TRUE makes a failure print the size instead of some 24 MB of
        // bytes.
        EXPECT_TRUE(left == oldBytes || left == newBytes) << left.size() << " bytes";
        leftOld += left == oldBytes;
    }
    // The kills did land while the saves were under way.
    EXPECT_GT(killedMidway, 0);
    // At least one kill must have come before the new file took the name; otherwise the old file's
    // survival would not have been tested.
    EXPECT_GT(leftOld, 0);
    TCTPSpriteFile reread;
    // Whichever version the last kill left is loaded and saved again, which shows that it is a
    // complete sprite and not merely bytes of the right length.
    reread.LoadFromFile(name);
    EXPECT_EQ(reread.SaveToBytes(), ReadWholeFile(name));
}

} // namespace
