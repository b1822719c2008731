// Text replacement, relative paths, and the registration of a file type
// through the in-memory registry.
#include "MiscFunc.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The first three members follow the parameter order of ReplaceString, so a row reads as a call
// followed by its result.
struct ReplaceCase {
    const char *NewText;
    const char *OldText;
    const char *S;
    const char *Expected;
};

TEST(ReplaceString, ReplacesEveryOccurrenceAndAlwaysEnds)
{
    // Two rows traced: in "aaabb" the "aab" at index 1 becomes "a", which gives "aab", and that
    // new occurrence starts one place further left and shrinks to "a". With "bbaa" for "ab" the
    // text grows, so "aab" gives "abbaa", and the "ab" now standing at its front is left alone.
    const ReplaceCase cases[] = {
        {"X", "%t", "a%tb%t", "aXbX"},
        {"X", "%T", "a%tb", "a%tb"},           // letter case counts
        {"X", "", "abc", "abc"},               // an empty OldText occurs nowhere
        {"%t", "%t", "a%tb", "a%tb"},          // NewText equal to OldText
        {"", "%t", "%ta%tb%t", "ab"},          // an empty NewText deletes
        {"X", "%t", "", ""},
        {"X", "%t", "abc", "abc"},
        {"X", "aa", "aaa", "Xa"},
        // Shorter NewText: an occurrence formed by a replacement and its
        // neighbours is replaced too, also one that starts to its left.
        {"%", "%t", "%%tt", "%%"},
        {"a", "aab", "aaabb", "a"},
        // NewText containing OldText, or longer than it: each occurrence of S
        // is replaced once, the inserted text is not searched again.
        {"X%tX", "%t", "a%tb", "aX%tXb"},
        {"tt%%", "%t", "%%t", "%tt%%"},
        {"bbaa", "ab", "aab", "abbaa"},
        {"t1", "%t", "%%t", "%t1"},            // same length: one pass as well
        {"%t%t", "%t", "%t%t", "%t%t%t%t"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed call tells which
    // row it was.
    for (const ReplaceCase &c : cases)
        EXPECT_EQ(ReplaceString(c.NewText, c.OldText, c.S), c.Expected)
            << "ReplaceString('" << c.NewText << "', '" << c.OldText << "', '" << c.S << "')";
}

// The last input holds one occurrence at a time, at the seam between the two runs. Each
// replacement leaves a "%" beside the next "t", so 5000 replacements must follow one another, and
// all 5000 percent signs remain.
TEST(ReplaceString, LongTextsGrowOrShrinkOnce)
{
    std::string markers;
    for (int i = 0; i < 20000; ++i)
        markers += "%t";
    // 20000 markers of 2 characters become 4 characters each. Searching the inserted text again
    // would never end here, since NewText holds OldText twice.
    EXPECT_EQ(ReplaceString("%t%t", "%t", markers).size(), 80000u);
    EXPECT_EQ(ReplaceString("", "%t", markers), "");
    // Shrinking with re-formed occurrences: each "t" takes one "%" with it.
    EXPECT_EQ(ReplaceString("%", "%t", std::string(5000, '%') + std::string(5000, 't')), std::string(5000, '%'));
}

struct PathCase {
    const char *Base;
    const char *Dest;
    // The number of "../" steps the result may have. When more are needed, the rows expect Dest
    // instead, without its closing separator. The negative rows climb without a limit and keep the
    // closing separator.
    std::int32_t MaxUp;
    const char *Expected;
};

TEST(RelativePath, FollowsTheFolderRules)
{
    // From "/img/sub/" to "/other/" two folders must be left, so a limit of 1 gives "/other" and a
    // limit of 2 gives "../../other". In "/img/a.spr" the part after the last separator is no
    // folder and costs no step. The INT32_MAX and INT32_MIN rows catch arithmetic on the limit
    // that would overflow.
    const PathCase cases[] = {
        {"/img/", "/img/pix/", 1, "pix"},
        {"/img/", "/Img/pix/", 1, "../Img/pix"},   // folder names compare with case
        {"/img/", "/other/pix/", 1, "../other/pix"},
        {"/img/sub/", "/other/", 1, "/other"},     // would climb two levels
        {"/img/sub/", "/other/", 2, "../../other"},
        {"/img/", "img/pix/", 1, "img/pix"},      // absolute against relative: Dest
        {"/img/", "/img/", 1, ""},
        {"/img/", "/other/pix/", 0, "/other/pix"}, // no climbing at all
        {"/img/", "/img/pix/", 0, "pix"},
        {"/img/", "/img/pix/", -1, "pix/"},        // negative: as the rule gives it
        {"/img/sub/", "/other/", -1, "../../other/"},
        {"/img/a.spr", "/img/pix/b.tga", 1, "pix/b.tga"},
        {"img/", "other/pix/", 1, "../other/pix"}, // two relative paths
        {"/img/", "/img//pix/", 1, "pix"},         // a doubled separator names no folder
        {"/img/sub/", "/", 1, "/"},                // the root stays the root
        {"/a/b/c/", "/x/", INT32_MAX, "../../../x"},
        {"/a/b/c/", "/x/", INT32_MIN, "../../../x/"},
    };
    for (const PathCase &c : cases)
        EXPECT_EQ(RelativePath(c.Base, c.Dest, c.MaxUp), c.Expected)
            << "RelativePath('" << c.Base << "', '" << c.Dest << "', " << c.MaxUp << ")";
}

// The file-type registration of the program as the options dialog asks for it.
struct Registration {
    TMemoryRegistry Registry;
    std::vector<std::string> Told;
    // The lambda holds the address of this object, so a copied Registration would still report
    // into the Told of the one it was copied from. The tests therefore build each one in place.
    TInformationSink Tell = [this](const std::string &text) { Told.push_back(text); };

    void Register(const std::string &exePath = "/opt/kavrin/bin/kavrin")
    {
        RegisterFileType(Registry, Tell, "spr", "CTP.SpriteFile", "CivCTP/CTP2 Sprite-File", exePath,
                         "/opt/kavrin/bin/Sprite.ico,0");
    }
    void Unregister() { UnregisterFileType(Registry, Tell, "spr", "CTP.SpriteFile"); }

    // Returns a marker text in place of a missing or binary value, so that one comparison can tell
    // a value that is absent from one that is present but empty. An empty name means the key's
    // default value.
    std::string Text(const std::string &key, const std::string &name) const
    {
        const TMemoryRegistry::TValue *value = Registry.Value(key, name);
        if (value == nullptr)
            return "<missing>";
        return value->Kind == TMemoryRegistry::TValue::rdString ? value->Text : "<binary>";
    }
};

// One entry for each registry operation, in the order of the calls. The failure tests use the
// position as the operation's number, so inserting or moving an operation also shifts the numbers
// they rely on. The double blank after WriteString is the empty name of a default value. The
// commit has no entry.
const std::vector<std::string> RegisterLog = {
    "OpenKey .spr",
    "WriteString  = CTP.SpriteFile",
    "OpenKey CTP.SpriteFile",
    "WriteString  = CivCTP/CTP2 Sprite-File",
    "WriteBinaryData EditFlags",
    "WriteString AlwaysShowExt = ",
    "OpenKey CTP.SpriteFile\\Shell\\Open\\command",
    "WriteString  = \"/opt/kavrin/bin/kavrin\" \"%1\"",
    "OpenKey CTP.SpriteFile\\DefaultIcon",
    "WriteString  = /opt/kavrin/bin/Sprite.ico,0",
};

TEST(RegisterFileType, WritesTheKeysInOrderAndTellsTheUser)
{
    Registration r;
    r.Register();

    EXPECT_EQ(r.Registry.Log(), RegisterLog);
    // Four OpenKey calls leave six keys, because opening the command key also creates Shell and
    // Shell\Open above it. DefaultIcon is listed before Shell although it is opened later, so the
    // list is not in order of creation.
    EXPECT_EQ(r.Registry.Keys(), (std::vector<std::string>{".spr", "CTP.SpriteFile", "CTP.SpriteFile\\DefaultIcon",
                                                           "CTP.SpriteFile\\Shell", "CTP.SpriteFile\\Shell\\Open",
                                                           "CTP.SpriteFile\\Shell\\Open\\command"}));
    EXPECT_EQ(r.Text(".spr", ""), "CTP.SpriteFile");
    EXPECT_EQ(r.Text("CTP.SpriteFile", ""), "CivCTP/CTP2 Sprite-File");
    EXPECT_EQ(r.Text("CTP.SpriteFile", "AlwaysShowExt"), "");
    const TMemoryRegistry::TValue *flags = r.Registry.Value("CTP.SpriteFile", "EditFlags");
    // Must stop the test here, as the next checks dereference the pointer.
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->Kind, TMemoryRegistry::TValue::rdBinary);
    EXPECT_EQ(flags->Bytes, (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(r.Text("CTP.SpriteFile\\Shell\\Open\\command", ""), "\"/opt/kavrin/bin/kavrin\" \"%1\"");
    EXPECT_EQ(r.Text("CTP.SpriteFile\\DefaultIcon", ""), "/opt/kavrin/bin/Sprite.ico,0");
    // The counts catch stray values that the checks by name would miss: .spr has just its default
    // value, and the type key has its default, EditFlags and AlwaysShowExt.
    EXPECT_EQ(r.Registry.Values(".spr")->size(), 1u);
    EXPECT_EQ(r.Registry.Values("CTP.SpriteFile")->size(), 3u);

    EXPECT_EQ(r.Told, (std::vector<std::string>{".spr has been registered to kavrin"}));
}

TEST(RegisterFileType, QuotesTheProgramPath)
{
    // Inside the quoted path a quote gets a backslash before it and a backslash is doubled, so
    // a"b\c is written as a\"b\\c. The message takes the last part of the path, blanks included
    // and without escaping.
    const struct {
        const char *ExePath;
        const char *Command;
        const char *Told;
    } cases[] = {
        {"/home/ann/My Tools/kavrin", "\"/home/ann/My Tools/kavrin\" \"%1\"", ".spr has been registered to kavrin"},
        {"/opt/a\"b\\c/kavrin 2", "\"/opt/a\\\"b\\\\c/kavrin 2\" \"%1\"", ".spr has been registered to kavrin 2"},
    };
    for (const auto &c : cases) {
        Registration r;
        r.Register(c.ExePath);
        EXPECT_EQ(r.Text("CTP.SpriteFile\\Shell\\Open\\command", ""), c.Command);
        EXPECT_EQ(r.Told, (std::vector<std::string>{c.Told}));
    }
}

TEST(RegisterFileType, RegisteringAgainOverwritesOnlyItsOwnValues)
{
    Registration r;
    ASSERT_TRUE(r.Registry.OpenKey(".spr"));
    // A default value left by another program, which registering replaces, while the named value
    // beside it must survive.
    ASSERT_TRUE(r.Registry.WriteString("", "Other.Type"));
    ASSERT_TRUE(r.Registry.WriteString("Content Type", "image/x-other"));
    ASSERT_TRUE(r.Registry.OpenKey("ctp.spritefile\\shell\\print")); // names ignore letter case
    ASSERT_TRUE(r.Registry.WriteString("", "printer"));

    r.Register();
    // Taken after the first registration, so the comparison below shows that the second one adds
    // no key.
    const std::vector<std::string> keys = r.Registry.Keys();
    r.Register();

    EXPECT_EQ(r.Registry.Keys(), keys);
    EXPECT_EQ(r.Text(".spr", ""), "CTP.SpriteFile");
    EXPECT_EQ(r.Text(".spr", "Content Type"), "image/x-other");
    EXPECT_EQ(r.Text("CTP.SpriteFile\\Shell\\Print", ""), "printer");
    EXPECT_EQ(r.Told.size(), 2u);
}

TEST(RegisterFileType, StopsSilentlyAtTheFailingOperation)
{
    for (std::size_t n = 1; n <= RegisterLog.size(); ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        Registration r;
        // Operations count from 1. Operation 2 writes the default value of .spr, so that value can
        // be read back only when n is 3 or more.
        r.Registry.FailAt(n);
        r.Register();

        const std::vector<std::string> &log = r.Registry.Log();
        // The failing operation is logged too and must be the last entry. The assertion also
        // guards log.back() and log.end() - 1 below against an empty log.
        ASSERT_EQ(log.size(), n);
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.end() - 1),
                  std::vector<std::string>(RegisterLog.begin(), RegisterLog.begin() + static_cast<long>(n) - 1));
        EXPECT_EQ(log.back(), RegisterLog[n - 1] + " (failed)");
        EXPECT_TRUE(r.Told.empty());
        // What was written before the failure stays.
        EXPECT_EQ(r.Text(".spr", ""), n > 2 ? "CTP.SpriteFile" : "<missing>");
    }
}

TEST(UnregisterFileType, RemovesBothKeysWithEverythingBelow)
{
    Registration r;
    r.Register();
    // Gives .spr a subkey as well, so that both deletions have to remove a tree and not just a
    // single key.
    ASSERT_TRUE(r.Registry.OpenKey(".spr\\ShellNew"));
    r.Told.clear();

    r.Unregister();
    EXPECT_TRUE(r.Registry.Keys().empty());
    EXPECT_EQ(r.Told, (std::vector<std::string>{".spr has been unregistered."}));

    // Removing a type that is not registered is no failure.
    r.Unregister();
    EXPECT_EQ(r.Told.size(), 2u);
}

TEST(UnregisterFileType, StopsSilentlyAtTheFailingOperation)
{
    for (std::size_t n = 1; n <= 2; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        Registration r;
        r.Register();
        r.Told.clear();
        // The count starts at this call, not at the first operation of the registry: the ten
        // operations of Register are already done, and 1 means the first deletion.
        r.Registry.FailAt(n);
        r.Unregister();

        EXPECT_EQ(r.Registry.Log().size(), RegisterLog.size() + n);
        EXPECT_TRUE(r.Told.empty());
        // The .spr key is deleted first. It stays if that deletion fails and is gone if the second
        // one does, while the type key stays in both cases.
        EXPECT_EQ(r.Registry.KeyExists(".spr"), n == 1);
        EXPECT_TRUE(r.Registry.KeyExists("CTP.SpriteFile\\Shell\\Open\\command"));
    }
}

// Both routines commit once, after their work, also when that stopped at a
// failing operation (what was written or deleted stays); a commit that fails
// or throws is as silent as a failing operation.
TEST(FileTypeRoutines, CommitOnceAfterTheirWorkAndStaySilentWhenItFails)
{
    struct CommitThrows : TMemoryRegistry {
        bool Commit() override
        {
            // The base class counts the commit before the exception leaves, so the check for
            // exactly one commit holds for this registry too.
            TMemoryRegistry::Commit();
            throw std::runtime_error("the desktop's tools cannot be started");
        }
    };
    enum Failure { None, Operation, Commit, Throw };
    struct Case {
        const char *Name;
        bool Unregistering;
        Failure Fails;
        bool Told;
        std::size_t KeysLeft; // after the routine
    };
    // The key counts follow from the order of operations. The fifth registering operation writes
    // EditFlags, when only .spr and the type key exist, which leaves 2. When the second deletion
    // fails, .spr is already gone and 5 of the 6 keys remain.
    const Case cases[] = {
        {"register", false, None, true, 6},
        {"register, the fifth operation fails", false, Operation, false, 2},
        {"register, the commit fails", false, Commit, false, 6},
        {"register, the commit throws", false, Throw, false, 6},
        {"unregister", true, None, true, 0},
        {"unregister, the second deletion fails", true, Operation, false, 5},
        {"unregister, the commit fails", true, Commit, false, 0},
        {"unregister, the commit throws", true, Throw, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TMemoryRegistry> registry =
            c.Fails == Throw ? std::make_unique<CommitThrows>() : std::make_unique<TMemoryRegistry>();
        std::vector<std::string> told;
        const TInformationSink tell = [&](const std::string &text) { told.push_back(text); };
        if (c.Unregistering) {
            // Sets up the type to be removed, with no sink, so that told holds only what the
            // tested routine says. For the throwing registry this commit throws as well, outside
            // the try block below, and the routine has to absorb it.
            RegisterFileType(*registry, nullptr, "spr", "CTP.SpriteFile", "CivCTP/CTP2 Sprite-File", "/opt/kavrin",
                             "/opt/Sprite.ico");
        }
        // The setup above has already committed once in the unregistering cases, so only the
        // difference counts. The failures are armed after it for the same reason: they must hit
        // the tested routine and not the setup.
        const std::size_t commitsBefore = registry->Commits();
        if (c.Fails == Operation)
            registry->FailAt(c.Unregistering ? 2 : 5);
        if (c.Fails == Commit)
            registry->FailCommit();
        // An exception that escaped would end the whole test. Catching it here turns it into a
        // failure of this one case, and the remaining cases still run.
        try {
            if (c.Unregistering)
                UnregisterFileType(*registry, tell, "spr", "CTP.SpriteFile");
            else
                RegisterFileType(*registry, tell, "spr", "CTP.SpriteFile", "CivCTP/CTP2 Sprite-File", "/opt/kavrin",
                                 "/opt/Sprite.ico");
        } catch (...) {
            ADD_FAILURE() << "a failure left the routine";
        }
        EXPECT_EQ(registry->Commits() - commitsBefore, 1u);
        EXPECT_EQ(told.size(), c.Told ? 1u : 0u);
        EXPECT_EQ(registry->Keys().size(), c.KeysLeft);
    }
}

TEST(MemoryRegistry, WritesNeedAnOpenKeyThatStillExists)
{
    TMemoryRegistry registry;
    EXPECT_FALSE(registry.WriteString("", "x"));
    ASSERT_TRUE(registry.OpenKey("A\\B"));
    EXPECT_TRUE(registry.KeyExists("a"));
    // Removes A together with B, the key that is still open. The write after it must fail and must
    // not bring the key back.
    ASSERT_TRUE(registry.DeleteKey("a"));
    EXPECT_FALSE(registry.WriteString("", "x"));
    EXPECT_FALSE(registry.KeyExists("A\\B"));
    // Deleting a missing key counts as success, which is what lets a type be unregistered twice
    // without a failure.
    EXPECT_TRUE(registry.DeleteKey("Missing"));
}

} // namespace
