// Saves of what the file format can only just hold, and of what it cannot:
// at each limit the file is saved and reads back as it was; one past it the
// save is refused, names the block and the image, and leaves the old file
// byte for byte. Also the comparison that every save makes of its bytes,
// read back, with the sprite.
#include "CTPSpriteUnit.h"
#include "CodecTestHelpers.h"
#include "FileUtils.h"
#include "SpriteFixture.h"
#include "SpriteRoundTrip.h"
#include "SpriteStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace fixture;
using Words = std::vector<std::uint16_t>;

namespace {


// A block of numFrames frames whose images are all the 2-byte record of an
// image without rows, but for the ones given.
Block BlockOf(bool penta, std::uint16_t numFrames, const std::vector<std::pair<std::size_t, Bytes>> &images = {})
{
    Block block = penta ? PentaBlock() : UniBlock();
    block.numFrames = numFrames;
    block.records = Images(Hex("0000"), std::size_t(numFrames) * (penta ? 10 : 2));
    for (const auto &[i, record] : images)
        block.records.at(i) = record;
    return block;
}

UnitBlocks UnitWith(std::size_t index, const Block &block)
{
    UnitBlocks blocks;
    blocks[0] = BlockOf(true, 1);
    blocks[index] = block;
    return blocks;
}

Footer DeathFooter()
{
    Footer footer = SampleFooter();
    footer.victoryDeath = 1;
    return footer;
}

// The largest rows a record holds: a present row begins at word $FFFE at the
// latest, and a row holds 65535 words at most.
Bytes LargestRecord() { return Record({Words(0xFFFE, 0x0A01), Words(0xFFFF, 0x0B01)}); }

Bytes KeptFuzzInput()
{
    return ReadWholeFile(std::string(KAVRIN_TEST_DATA) + "/fuzz-regressions/row-offset-wraps-to-ffff.spr");
}

} // namespace

TEST(SaveLimits, AtEachLimitSavedAndReadBackPastItRefused)
{
    Block fullSequence = BlockOf(true, 1);
    fullSequence.seq.steps.assign(65535, Step{3, -1, 1, 7});
    Block padFirst = BlockOf(false, 1, {{0, RecordRaw(1, {0xFFFF}, {})}});

    struct Case {
        const char *name;
        Bytes file;
        std::function<void(TCTPSpriteFile &)> change; // made after loading
        std::string error;                            // empty: saved as the file was
    } cases[] = {
        // Row offsets: a present row begins at word $FFFE of the row data at
        // the latest; $FFFF marks an empty row.
        {"a row beginning at word $FFFE",
         EffectFile(BlockOf(false, 2, {{1, Record({Words(0xFFFE, 0x0A01), Words{0xFA01}})}}), std::nullopt),
         nullptr, ""},
        {"a row beginning at word $FFFF", EffectFile(BlockOf(false, 2, {{2, WrappingRecord(1)}}), std::nullopt),
         nullptr, "Frame image 2 of the Effects block is too large to be saved"},
        {"a row beginning past 16 bits",
         Unit13(UnitWith(3, BlockOf(false, 1, {{0, RecordRaw(3, {0, 1, 0}, {0x0A01, 0xFA01, 0x0A02, 0xFA02})}})),
                DeathFooter()),
         nullptr, "Frame image 0 of the Death block is too large to be saved"},
        {"the fuzzer's row at word $FFFF", KeptFuzzInput(), nullptr,
         "Frame image 0 of the Effects block is too large to be saved"},
        // Row lengths: 65535 words at most.
        {"the largest record", Single7(BlockOf(false, 1, {{1, LargestRecord()}})), nullptr, ""},
        {"a row of 65536 words", Single7(BlockOf(false, 1)),
         [](TCTPSpriteFile &s) { s.IdleAnim().GetFrame(1)->SetRows({Words(0x10000, 0x0A01)}); },
         "Frame image 1 of the Idle block is too large to be saved"},
        // Images per block: 65535 at most.
        {"a penta block of 6553 frames", Unit13(UnitWith(4, BlockOf(true, 6553)), Footer{}), nullptr, ""},
        {"a penta block of 6554 frames", Unit13(UnitWith(4, BlockOf(true, 1)), Footer{}),
         [](TCTPSpriteFile &s) { s.WorkAnim().SetNumFrames(6554); },
         "The Work block has too many frames to be saved"},
        {"a uni block of 32767 frames", Single7(BlockOf(false, 32767)), nullptr, ""},
        {"a uni block of 32768 frames", EffectFile(std::nullopt, BlockOf(false, 1)),
         [](TCTPSpriteFile &s) { s.FlashAnim().SetNumFrames(32768); },
         "The Flash block has too many frames to be saved"},
        // Steps: 65535 at most; the editing operations stop there (see
        // SaveLimits.StepsPastTheCountAreRefused for the save itself).
        {"65535 steps", Unit13(UnitWith(0, fullSequence), Footer{}), nullptr, ""},
        // File size: every offset is 32 bits. The limit itself takes 4 GiB
        // of memory to reach; a size entry reaching past it is refused before
        // the gap up to the next record is built.
        {"a record beginning past 4 GiB", Single7(padFirst),
         [](TCTPSpriteFile &s) { s.IdleAnim().GetFrame(0)->SetDataSize(0xFFFFFFF0); },
         "The sprite file is too large to be saved: frame image 1 of the Idle block would end at 4 GiB or beyond"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("x.spr");
        WriteFileAtomically(path, c.file);
        TCTPSpriteFile sprite;
        sprite.LoadFromFile(path);
        if (c.change)
            c.change(sprite);
        if (c.error.empty()) {
            ASSERT_EQ(ErrorOf([&] { sprite.SaveToFile(path); }), "none");
            // Canonical files: the save writes them back byte for byte.
            EXPECT_TRUE(ReadWholeFile(path) == c.file);
            EXPECT_EQ(CheckLoadSaveReload(c.file.data(), c.file.size()), "");
        } else {
            EXPECT_EQ(ErrorOf([&] { sprite.SaveToBytes(); }), "EInvalidSpriteFile: " + c.error);
            EXPECT_EQ(ErrorOf([&] { sprite.SaveToFile(path); }), "EInvalidSpriteFile: " + c.error);
            EXPECT_TRUE(ReadWholeFile(path) == c.file);
        }
        EXPECT_EQ(dir.EntryCount(), 1u);
    }
}

TEST(SaveLimits, RowsRunningPastTheRecordReadBackAtTheLimit)
{
    // The same damaged record as the refused one, one word short of the
    // limit: its second row begins at word $FFFE, and the image, written in
    // its own canonical form, reads back with the same rows.
    const Bytes file = EffectFile(BlockOf(false, 2, {{2, WrappingRecord(2)}}), std::nullopt);
    TCTPSpriteFile sprite;
    sprite.LoadFromBytes(file);
    const TCTPSpriteFrame &image = *sprite.EffectsAnim().GetFrame(2);
    ASSERT_EQ(image.LineWords(0).size(), 0xFFFEu);
    ASSERT_EQ(image.LineWords(1).size(), 5u);
    EXPECT_EQ(CheckLoadSaveReload(file.data(), file.size()), "");
    TCTPSpriteFile reread;
    reread.LoadFromBytes(sprite.SaveToBytes());
    const TCTPSpriteFrame &again = *reread.EffectsAnim().GetFrame(2);
    for (std::uint32_t r = 0; r < 2; ++r) {
        const auto before = image.LineWords(r);
        const auto after = again.LineWords(r);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), after.end())) << "row " << r;
    }
}

TEST(SaveLimits, StepsPastTheCountAreRefused)
{
    // Only the block's own code can go past the 65535 steps that the editing
    // operations stop at.
    struct TOverfullIdle : TCTPIdleAnim {
        void AddStepUnchecked() { FAnimFrames.push_back(std::make_unique<TCTPAnimFrame>()); }
    } block;
    block.SetNumFrames(1);
    block.SetAnimNumFrames(65535);
    TSpriteStream atLimit;
    block.SaveToStream(atLimit);
    EXPECT_EQ(atLimit.Size(), 4 + 18 + 2 * 4 + 2 * 2 + 8 + 12 * 65535u);
    block.AddStepUnchecked();
    TSpriteStream past;
    EXPECT_EQ(ErrorOf([&] { block.SaveToStream(past); }), "EInvalidSpriteFile: The block has too many steps to be saved");
}

TEST(SaveReadBack, FindsWhatTheFileWouldChange)
{
    UnitBlocks blocks;
    for (std::size_t i = 0; i < 5; ++i)
        blocks[i] = (i == 2 || i == 3) ? UniBlock() : PentaBlock();
    const Bytes file = Unit13(blocks, DeathFooter());
    struct Case {
        const char *name;
        std::function<void(TCTPSpriteFile &saved, TCTPSpriteFile &readBack)> change;
        std::string difference;
    } cases[] = {
        {"nothing", [](TCTPSpriteFile &, TCTPSpriteFile &) {}, ""},
        {"a row's words",
         [](TCTPSpriteFile &, TCTPSpriteFile &r) { r.MoveAnim().GetFrame(3)->SetLine(1, TLine({0xFA05}, 1)); },
         "frame image 3 of the Move block"},
        {"an empty row",
         [](TCTPSpriteFile &, TCTPSpriteFile &r) { r.IdleAnim().GetFrame(1)->SetRows({Words{0x0A01, 0xEC02, 0xF800, 0x07E0}, std::nullopt}); },
         "frame image 1 of the Idle block"},
        {"a step's offset", [](TCTPSpriteFile &, TCTPSpriteFile &r) { r.IdleAnim().GetAnimFrame(1)->DeltaY = 9; },
         "the steps of the Idle block"},
        {"the number of steps", [](TCTPSpriteFile &, TCTPSpriteFile &r) { r.WorkAnim().SetAnimNumFrames(3); },
         "the steps of the Work block"},
        {"the delay", [](TCTPSpriteFile &, TCTPSpriteFile &r) { r.AttackAnim().SetAnimDelay(1); },
         "the steps of the Attack block"},
        {"a stored heading point",
         [](TCTPSpriteFile &, TCTPSpriteFile &r) { r.VictoryDeathAnim().SetHeadingPoint(0, {1, 1}); },
         "the Death block"},
        {"the first frame", [](TCTPSpriteFile &, TCTPSpriteFile &r) { r.AttackAnim().SetFirstFrame(4); },
         "the Attack block"},
        {"a block's frames", [](TCTPSpriteFile &, TCTPSpriteFile &r) { r.WorkAnim().ClearFrames(); },
         "the Work block"},
        {"a shield point", [](TCTPSpriteFile &, TCTPSpriteFile &r) { r.MoveShieldPoints[4].X = 0; }, "the footer"},
        {"the file id", [](TCTPSpriteFile &, TCTPSpriteFile &r) { r.FileID = 1; }, "the header"},
        // What the file does not store, or stores as the reader takes it.
        {"a uni block's other heading points",
         [](TCTPSpriteFile &s, TCTPSpriteFile &) { s.IdleAnim().SetHeadingPoint(3, {5, 6}); }, ""},
        {"the view counters", [](TCTPSpriteFile &s, TCTPSpriteFile &) { s.MoveAnim().SetCurFrame(1); }, ""},
        {"a transparency above 15",
         [](TCTPSpriteFile &s, TCTPSpriteFile &) {
             TCTPAnimFrame step = *s.IdleAnim().GetAnimFrame(0);
             step.Transparency = 20;
             s.IdleAnim().SetAnimFrame(0, step);
         },
         ""},
        {"a block without frames, which is written as absent",
         [](TCTPSpriteFile &s, TCTPSpriteFile &r) {
             s.AttackAnim().ClearFrames();
             r.AttackAnim().ClearFrames();
             r.AttackAnim().SetAnimNumFrames(0);
         },
         ""},
    };
    for (const Case &c : cases) {
        TCTPSpriteFile saved, readBack;
        saved.LoadFromBytes(file);
        readBack.LoadFromBytes(file);
        c.change(saved, readBack);
        EXPECT_EQ(saved.FindSaveDifference(readBack), c.difference) << c.name;
    }

    // Rows in the other colour layout are compared as they are written.
    TCTPSpriteFile relabelled;
    relabelled.LoadFromBytes(file);
    relabelled.MoveAnim().GetFrame(0)->SetMode(0);
    TCTPSpriteFile reread;
    reread.LoadFromBytes(relabelled.SaveToBytes());
    EXPECT_NE(reread.MoveAnim().GetFrame(0)->LineWords(0)[2], 0xF800);
    EXPECT_EQ(relabelled.FindSaveDifference(reread), "");
    TCTPSpriteFile unconverted;
    unconverted.LoadFromBytes(file);
    EXPECT_EQ(relabelled.FindSaveDifference(unconverted), "frame image 0 of the Move block");
}
