// Reading and writing whole sprite files: every kind, both unit versions,
// round trips, malformed and truncated files, atomic saves.
#include "CTPSpriteUnit.h"
#include "CodecTestHelpers.h"
#include "FileUtils.h"
#include "GameLikeSprite.h"
#include "SpriteFixture.h"
#include "SpriteRoundTrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace fixture;
using Words = std::vector<std::uint16_t>;

namespace {

// A failing LoadFromBytes throws through this helper and the half-read object is freed with its
// unique_ptr. The malformed-file cases rely on that by wrapping a call to Load in ErrorOf.
std::unique_ptr<TCTPSpriteFile> Load(const Bytes &bytes)
{
    auto sprite = std::make_unique<TCTPSpriteFile>();
    sprite->LoadFromBytes(bytes);
    return sprite;
}

// The object lives only for this expression; the result is an own byte vector. One call gives the
// bytes the writer settles on, a second call on that result shows whether they are stable.
Bytes Resave(const Bytes &bytes) { return Load(bytes)->SaveToBytes(); }

// Turns the fixture's five points into the model's type, so that a footer or a block can be
// compared as a whole array with one EXPECT_EQ.
THeadingPoints ToModel(const Points &points)
{
    THeadingPoints out;
    for (std::size_t i = 0; i < 5; ++i)
        out[i] = TPoint{points[i].x, points[i].y};
    return out;
}

// The frame images of a block hold RecordR's two rows.
void ExpectRecordR(const TCTPAnimBlock &block)
{
    // Without this check a block with no images would pass, because the loop below would not run.
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_GT(block.TotNumFrames(), 0);
    for (std::uint16_t i = 0; i < block.TotNumFrames(); ++i) {
        const TCTPSpriteFrame *frame = block.GetFrame(i);
        ASSERT_EQ(frame->Height(), 2);
        // 16 bytes are the height (2), two row offsets (4) and five words (10). Row 0 takes four
        // of those words, which leaves one for row 1.
        EXPECT_EQ(frame->DataSize(), 16u);
        EXPECT_EQ(frame->Width(), 3u);
        auto row0 = frame->LineWords(0);
        EXPECT_EQ(Words(row0.begin(), row0.end()), (Words{0x0A01, 0xEC02, 0xF800, 0x07E0}));
    }
}

// Counterpart of ExpectRecordR for the steps behind the images. The count is asserted before the
// two steps are dereferenced, so a short sequence ends the helper instead of reading through a bad
// pointer.
void ExpectSequenceS2(const TCTPAnimBlock &block)
{
    EXPECT_EQ(block.AnimType(), 0);
    EXPECT_EQ(block.AnimPlaybackTime(), 500);
    EXPECT_EQ(block.AnimDelay(), 0);
    ASSERT_EQ(block.AnimNumFrames(), 2);
    const TCTPAnimFrame *a = block.GetAnimFrame(0);
    const TCTPAnimFrame *b = block.GetAnimFrame(1);
    EXPECT_EQ(std::tie(a->Frame, a->DeltaX, a->DeltaY, a->Transparency), std::make_tuple(0, 1, -1, 15));
    EXPECT_EQ(std::tie(b->Frame, b->DeltaX, b->DeltaY, b->Transparency), std::make_tuple(1, 0, 0, 3));
}

// Fills all five slots in table order: Move, Attack, Idle, VictoryDeath, Work. Slots 2 and 3 take
// the block with 2 images per frame, the others the one with 10, as the loading test expects from
// TotNumFrames.
UnitBlocks AllFive()
{
    UnitBlocks blocks;
    for (std::size_t i = 0; i < 5; ++i)
        blocks[i] = (i == 2 || i == 3) ? UniBlock() : PentaBlock();
    // Tell the blocks apart.
    for (std::size_t i = 0; i < 5; ++i) {
        // First frames run from 10 to 14 and widths from 20 to 24 by slot, so a reader that swaps
        // two blocks of the same shape is still caught.
        blocks[i]->firstFrame = static_cast<std::uint16_t>(10 + i);
        blocks[i]->width = static_cast<std::uint16_t>(20 + i);
    }
    return blocks;
}

// Compares the loaded footer with the one the file was built from. Version 2.0 files pass false
// for withFireData: their flags, fire points and move offsets are then expected to be zero, while
// shields and the death flag are still taken from the footer.
void ExpectFooter(const TCTPSpriteFile &sprite, const Footer &f, bool withFireData)
{
    const Footer none;
    // Both operands are const lvalues of one type, so this binds to f or to the local none without
    // a copy.
    const Footer &fire = withFireData ? f : none;
    // The footer's flags are wider than the model's fields, hence the cast: 0x0100 in the file is
    // expected as 0 here.
    EXPECT_EQ(sprite.HasAttackFirePoints, static_cast<std::uint8_t>(fire.attackFlag));
    EXPECT_EQ(sprite.AttackFirePoints, ToModel(fire.attackFire));
    EXPECT_EQ(sprite.HasWorkFirePoints, static_cast<std::uint8_t>(fire.workFlag));
    EXPECT_EQ(sprite.WorkFirePoints, ToModel(fire.workFire));
    EXPECT_EQ(sprite.MoveOffsets, ToModel(fire.moveOffsets));
    EXPECT_EQ(sprite.IdleShieldPoints, ToModel(f.shields[0]));
    EXPECT_EQ(sprite.AttackShieldPoints, ToModel(f.shields[1]));
    EXPECT_EQ(sprite.MoveShieldPoints, ToModel(f.shields[2]));
    EXPECT_EQ(sprite.WorkShieldPoints, ToModel(f.shields[3]));
    EXPECT_EQ(sprite.VictoryDeathShieldPoints, ToModel(f.shields[4]));
    EXPECT_EQ(sprite.IsDeathAnim, static_cast<std::uint8_t>(f.victoryDeath));
}


} // namespace

TEST(SpriteFile, NewFileDefaults)
{
    TCTPSpriteFile sprite;
    EXPECT_EQ(sprite.Kind(), 0u);
    // This field starts at 0xFFFF, unlike the table entries below, whose mark for no position is
    // the full 0xFFFFFFFF.
    EXPECT_EQ(sprite.SingleAnimPos, 0xFFFFu);
    for (std::uint32_t p : sprite.AnimPositions)
        EXPECT_EQ(p, 0xFFFFFFFFu);
    // GetAnim hands out the address of the object's own block, not a copy. Indexes 0 to 6 are
    // valid, so loops elsewhere in these tests dereference them unchecked; 7 and above give null.
    EXPECT_EQ(sprite.GetAnim(2), &sprite.IdleAnim());
    EXPECT_EQ(sprite.GetAnim(7), nullptr);
    EXPECT_EQ(sprite.GetAnim(0xFFFFFFFF), nullptr);
    EXPECT_EQ(sprite.MoveAnim().NumHeadings(), 5);
    EXPECT_EQ(sprite.IdleAnim().NumHeadings(), 2);
}

TEST(SpriteFile, LoadsSingleAnimationFile)
{
    const Block block = UniBlock();
    // 20 is the position the writer itself uses; 100 leaves a gap before the block and shows that
    // the stored position is followed.
    for (std::uint32_t pos : {20u, 100u}) {
        auto sprite = Load(Single7(block, pos));
        EXPECT_EQ(sprite->Kind(), 7u);
        EXPECT_EQ(sprite->FileID, 0x12345678u);
        EXPECT_EQ(sprite->GetVersionString(), "1.3");
        EXPECT_EQ(sprite->SingleAnimPos, pos);
        EXPECT_EQ(sprite->IdleAnimPos(), pos);
        const TCTPIdleAnim &idle = sprite->IdleAnim();
        EXPECT_EQ(idle.Kind(), 0);
        EXPECT_EQ(idle.NumHeadings(), 5);
        // One frame gives two images in this kind of block, so the total is 2 although the block
        // reports five headings.
        EXPECT_EQ(std::make_tuple(idle.Width(), idle.Height(), idle.NumFrames(), idle.TotNumFrames()),
                  std::make_tuple(3, 2, 1, 2));
        EXPECT_EQ(idle.GetHeadingPoint(0), (TPoint{-7, 11}));
        ExpectRecordR(idle);
        ExpectSequenceS2(idle);
        // Written back at position 20, whatever it was read from.
        EXPECT_EQ(sprite->SaveToBytes(), Single7(block)) << pos;
        // Saving also updates the object: a file read from position 100 now reports 20. The checks
        // on the position read must therefore stand before the save.
        EXPECT_EQ(sprite->SingleAnimPos, 20u);
    }
}

TEST(SpriteFile, LoadsFrameTableFileButDoesNotSaveIt)
{
    Block block = UniBlock();
    auto sprite = Load(Single1(block));
    EXPECT_EQ(sprite->Kind(), 1u);
    EXPECT_EQ(sprite->IdleAnim().Kind(), 1);
    // A frame-table file fills the Idle block, yet leaves its position at the mark for none.
    EXPECT_EQ(sprite->IdleAnimPos(), 0xFFFFFFFFu);
    ExpectRecordR(sprite->IdleAnim());
    ExpectSequenceS2(sprite->IdleAnim());
    // Kind 1 can be read only. The refusal comes as an exception and leaves the object usable, as
    // the load that follows shows.
    EXPECT_EQ(ErrorOf([&] { sprite->SaveToBytes(); }), UnknownFormat);

    // A later kind-7 file loaded into the same object is read plainly.
    sprite->LoadFromBytes(Single7(block));
    EXPECT_EQ(sprite->IdleAnim().Kind(), 0);
}

TEST(SpriteFile, LoadsUnitFileVersion13)
{
    const UnitBlocks blocks = AllFive();
    const Footer footer = SampleFooter();
    Layout layout;
    // Unit13 reports through layout where it placed each block, so the positions read can be
    // checked without repeating the offset sums here.
    const Bytes file = Unit13(blocks, footer, 0x12345678, &layout);
    auto sprite = Load(file);
    EXPECT_EQ(sprite->Kind(), 4u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        const TCTPAnimBlock &block = *sprite->GetAnim(i);
        EXPECT_EQ(sprite->AnimPositions[i], layout.dataAt[i]);
        EXPECT_EQ(block.FirstFrame(), 10 + i);
        EXPECT_EQ(block.Width(), 20 + i);
        // Each block has one frame: ten images in slots 0, 1 and 4, two in slots 2 and 3.
        EXPECT_EQ(block.TotNumFrames(), (i == 2 || i == 3) ? 2 : 10);
        ExpectRecordR(block);
        ExpectSequenceS2(block);
    }
    EXPECT_EQ(sprite->MoveAnim().HeadingPoints(), ToModel(blocks[0]->points));
    EXPECT_EQ(sprite->VictoryDeathAnim().GetHeadingPoint(0), (TPoint{-7, 11}));
    ExpectFooter(*sprite, footer, true);
    // A canonical file is written back byte for byte.
    EXPECT_EQ(sprite->SaveToBytes(), file);
}

// The cases cover both ends of the rule. With Move alone, four absent blocks follow it and the
// footer starts 16 bytes after its data; with Work alone nothing follows and the footer comes
// directly after the block.
TEST(SpriteFile, UnitFooterFollowsTheLastBlockRead)
{
    // The footer begins after the last block read plus 4 bytes for each
    // absent block after it in table order.
    const Footer footer = SampleFooter();
    struct Case {
        const char *name;
        std::vector<std::size_t> present;
    } cases[] = {
        {"none", {}}, {"Move only", {0}}, {"Work only", {4}}, {"Attack and Idle", {1, 2}},
    };
    for (const Case &c : cases) {
        UnitBlocks blocks;
        const UnitBlocks all = AllFive();
        for (std::size_t i : c.present)
            blocks[i] = all[i];
        Layout layout;
        const Bytes file = Unit13(blocks, footer, 0x12345678, &layout);
        auto sprite = Load(file);
        ExpectFooter(*sprite, footer, true);
        for (std::uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ(sprite->GetAnim(i)->NumFrames(), blocks[i] ? 1 : 0) << c.name;
        EXPECT_EQ(sprite->SaveToBytes(), file) << c.name;
        // Cut by one byte, the footer is short.
        EXPECT_EQ(ErrorOf([&] { Load(Bytes(file.begin(), file.end() - 1)); }), ReadError) << c.name;
    }
    // With no blocks at all the footer starts at 52: 12 bytes of header, 20 bytes of position
    // table and 4 bytes for each of the five absent blocks.
    Layout layout;
    Unit13({}, footer, 0, &layout);
    EXPECT_EQ(layout.footerAt, 52u);
}

TEST(SpriteFile, LoadsUnitFileVersion20AndSavesItAs13)
{
    const UnitBlocks blocks = AllFive();
    const Footer footer = SampleFooter();
    Layout layout;
    const Bytes file = Unit20(blocks, footer, 0x12345678, &layout);
    auto sprite = Load(file);
    EXPECT_EQ(sprite->GetVersionString(), "2.0");
    // In version 2.0 the footer is found through table entry 16 instead of by counting from the
    // last block.
    EXPECT_EQ(sprite->AnimPositions[16], layout.footerAt);
    // Entry 5 is stored as read but not followed: as a position it would lie far beyond the end of
    // this file, and the load succeeds.
    EXPECT_EQ(sprite->AnimPositions[5], 0xDEADBEEFu);
    for (std::uint32_t i = 0; i < 5; ++i)
        ExpectRecordR(*sprite->GetAnim(i));
    ExpectFooter(*sprite, footer, false);

    // Saved: version 1.3, a 20-byte table and the long footer with the fire
    // data the object holds (none).
    Footer expectedFooter = footer;
    // A version 2.0 file brings no fire data, so the longer 1.3 footer must carry zeros there even
    // though SampleFooter has values. Shields and the death word stay as they were.
    expectedFooter.attackFlag = expectedFooter.workFlag = 0;
    expectedFooter.attackFire = expectedFooter.workFire = expectedFooter.moveOffsets = Points{};
    EXPECT_EQ(sprite->SaveToBytes(), Unit13(blocks, expectedFooter));
}

TEST(SpriteFile, UnitFileOfAnotherVersionHasNoBlocks)
{
    // The pairs are minor first, in the order the header stores them: {0, 3} is version 3.0 and
    // {3, 0} is version 0.3.
    for (const auto &[minor, major] : {std::pair{1, 1}, std::pair{0, 3}, std::pair{3, 0}}) {
        // The file ends right after its 12-byte header. A version 1.3 file cut there fails with
        // ReadError for its missing table; an unlisted version loads because no table is looked
        // for. Saving then yields an empty version 1.3 file.
        Bytes file = Header(0x12345678, std::uint16_t(minor), std::uint16_t(major), 4);
        auto sprite = Load(file);
        EXPECT_EQ(sprite->GetVersionString(), std::to_string(major) + "." + std::to_string(minor));
        for (std::uint32_t i = 0; i < 5; ++i)
            EXPECT_EQ(sprite->GetAnim(i)->NumFrames(), 0);
        EXPECT_EQ(sprite->SaveToBytes(), Unit13({}, Footer{}));
    }
}

TEST(SpriteFile, FooterFlagsKeepTheirLowByte)
{
    Footer footer;
    footer.attackFlag = 0x0002;
    // 0x0100 has a zero low byte, so it loads as 0 and is written back as 0. The attack flag 2 is
    // kept as 2 and is not reduced to 1.
    footer.workFlag = 0x0100;
    footer.victoryDeath = 0x000000FF;
    auto sprite = Load(Unit13({}, footer));
    EXPECT_EQ(sprite->HasAttackFirePoints, 2);
    EXPECT_EQ(sprite->HasWorkFirePoints, 0);
    EXPECT_EQ(sprite->IsDeathAnim, 0xFF);
    Footer written = footer;
    written.workFlag = 0;
    EXPECT_EQ(sprite->SaveToBytes(), Unit13({}, written));
}

TEST(SpriteFile, LoadsEffectFile)
{
    Block effects = UniBlock();
    // Effects gets an empty sequence and Flash a first frame of 7, so the two blocks cannot be
    // mistaken for each other in the checks below.
    effects.seq = Sequence{};
    Block flash = UniBlock();
    flash.firstFrame = 7;

    auto both = Load(EffectFile(effects, flash));
    EXPECT_EQ(both->EffectsAnim().NumFrames(), 1);
    EXPECT_EQ(both->EffectsAnim().AnimNumFrames(), 0);
    EXPECT_EQ(both->FlashAnim().FirstFrame(), 7);
    ExpectSequenceS2(both->FlashAnim());
    EXPECT_EQ(both->SaveToBytes(), EffectFile(effects, flash));
    EXPECT_EQ(EffectFile(effects, std::nullopt).size(), 90u);

    // Effects absent: Flash is read from offset 16.
    auto flashOnly = Load(EffectFile(std::nullopt, flash));
    EXPECT_EQ(flashOnly->EffectsAnim().NumFrames(), 0);
    EXPECT_EQ(flashOnly->FlashAnim().FirstFrame(), 7);
    EXPECT_EQ(flashOnly->SaveToBytes(), EffectFile(std::nullopt, flash));

    // A flag counts when its low 16 bits are 1; it is written back as 1.
    struct FlagCase {
        std::uint32_t flag;
        bool present;
    } flags[] = {{0x00010001, true}, {1, true}, {2, false}, {0, false}, {0x00010000, false}};
    // A test for nonzero would wrongly accept 2 and 0x00010000, and a comparison of all 32 bits
    // would wrongly refuse 0x00010001.
    for (const FlagCase &c : flags) {
        Block e = effects;
        e.effectsFlag = c.flag;
        // For a flag that means absent, the file is put together by hand: header, the raw flag,
        // then Flash directly at offset 16 with no Effects data between. If the reader took the
        // flag as present, it would consume Flash as Effects and the check on first frame 7 would
        // fail.
        const Bytes file = c.present ? EffectFile(e, flash) : [&] {
            Bytes f = Header(0x12345678, 3, 1, 6);
            Buf b;
            b.u32(c.flag);
            f.insert(f.end(), b.b.begin(), b.b.end());
            Bytes rest = EffectsData(flash);
            f.insert(f.end(), rest.begin(), rest.end());
            return f;
        }();
        auto sprite = Load(file);
        EXPECT_EQ(sprite->EffectsAnim().NumFrames(), c.present ? 1 : 0) << std::hex << c.flag;
        EXPECT_EQ(sprite->FlashAnim().FirstFrame(), 7) << std::hex << c.flag;
    }

    // A file that ends inside Flash's flag holds no Flash block.
    Bytes cut = EffectFile(effects, std::nullopt);
    // Flash's flag is the last 4 bytes here; two of them remain. The reader treats that as no
    // Flash and raises no error, unlike a unit footer that is one byte short.
    cut.resize(cut.size() - 2);
    auto noFlash = Load(cut);
    EXPECT_EQ(noFlash->EffectsAnim().NumFrames(), 1);
    EXPECT_EQ(noFlash->FlashAnim().NumFrames(), 0);
}

TEST(SpriteFile, FramelessSingleBlockReopensAfterSaving)
{
    Block block = UniBlock();
    // The count and the records must be cleared together, so that the file describes no images and
    // also holds none.
    block.numFrames = 0;
    block.records.clear();
    auto sprite = Load(Single7(block));
    EXPECT_EQ(sprite->IdleAnim().NumFrames(), 0);
    const Bytes saved = sprite->SaveToBytes();
    // The saved file is just 20 bytes long and its position field (0x14) is also 20, so the block
    // starts exactly at the end. Reopening must take that as a block without frames, although a
    // block header cut after 4 bytes is a ReadError.
    EXPECT_EQ(saved, Hex("78563412 0300 0100 07000000 14000000 00000000"));
    auto reopened = Load(saved);
    EXPECT_EQ(reopened->IdleAnim().NumFrames(), 0);
    EXPECT_EQ(reopened->SaveToBytes(), saved);
}

TEST(SpriteFile, MalformedAndTruncatedFiles)
{
    // Only Move is present. Its data starts at 36 (header 12, table 20, a 4-byte word before the
    // block) and its frame count lies 48 bytes further on, at 84; the penta case below patches
    // that place.
    const Bytes unit = Unit13({PentaBlock(), std::nullopt, std::nullopt, std::nullopt, std::nullopt}, Footer{});
    auto cut = [](const Bytes &b, std::size_t n) { return Bytes(b.begin(), b.begin() + std::min(n, b.size())); };
    // The vector is taken by value, so the shared sample stays intact between cases. Bytes are
    // overwritten in place and the file does not grow; the patch must fit inside it.
    auto with = [](Bytes b, std::size_t at, std::vector<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + at);
        return b;
    };
    // In the kind-7 file: block data at 20, NumFrames at 36, the size table at
    // 38, records at 46 and 62, the sequence at 78.
    const Bytes single = Single7(UniBlock());
    // The error depends on what breaks first. An unreadable or unsupported kind is UnknownFormat,
    // missing data is ReadError, an impossible block is BlockLoadError. With the file cut at 62, a
    // second record starting at 62 is a ReadError, but a first size of 17 puts it at 46 + 17 = 63,
    // past the end, and gives BlockLoadError. Image totals must fit 16 bits: 6554 * 10 = 65540 and
    // 32768 * 2 = 65536 do not, while 32767 * 2 = 65534 does and fails later for want of its size
    // table.
    struct Case {
        const char *name;
        Bytes file;
        std::string error;
    } cases[] = {
        {"empty file", {}, UnknownFormat},
        {"header cut before the kind", cut(single, 8), UnknownFormat},
        {"kind 0", Header(0, 3, 1, 0), UnknownFormat},
        {"kind 2", Header(0, 3, 1, 2), UnknownFormat},
        {"kind 5", Header(0, 3, 1, 5), UnknownFormat},
        {"kind 8", Header(0, 3, 1, 8), UnknownFormat},
        {"kind in its low bytes only", Hex("00000000 0300 0100 0700"), ReadError},
        {"unit without table", Header(0, 3, 1, 4), ReadError},
        {"unit v2.0 without footer position", Header(0, 0, 2, 4), ReadError},
        {"unit footer short", cut(unit, unit.size() - 1), ReadError},
        {"unit block beyond the end", with(unit, 12, {0xFF, 0xFF, 0, 0}), ReadError},
        {"single position missing", Header(0, 3, 1, 7), ReadError},
        {"single position beyond the end", with(single, 12, {0xF0, 0, 0, 0}), ReadError},
        {"frame-table position missing", Header(0, 0, 1, 1), ReadError},
        {"block header cut", cut(single, 24), ReadError},
        {"size table cut", cut(single, 44), ReadError},
        {"record starts at the end", cut(single, 62), ReadError},
        {"record starts one byte before the end", cut(single, 63), ReadError},
        {"record starts beyond the end", with(cut(single, 62), 38, {0x11, 0, 0, 0}), BlockLoadError},
        {"sequence cut", cut(single, single.size() - 1), ReadError},
        {"sequence count beyond the data", with(single, 80, {0xFF, 0xFF}), ReadError},
        {"penta block with 6554 frames", with(unit, 36 + 48, {0x9A, 0x19}), BlockLoadError},
        {"uni block with 32768 frames", with(single, 36, {0x00, 0x80}), BlockLoadError},
        {"32767 frames without their size table", with(single, 36, {0xFF, 0x7F}), ReadError},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorOf([&] { Load(c.file); }), c.error) << c.name;
}

TEST(SpriteFile, HostileRecordsStayWithinTheBudget)
{
    // 65535 images whose records all start at the same place (DataSize 0),
    // each with 65534 rows of decreasing offsets.
    Buf record;
    record.u16(65534).u16(0);
    // Offsets fall by one per row, so each row length wraps: 0xFFFD - 0xFFFE is 65535 words in 16
    // bits. The loop stops at offset 2 and does not produce 0xFFFF, which would mark a row as
    // empty.
    for (std::uint32_t r = 1; r < 65534; ++r)
        record.u16(static_cast<std::uint16_t>(0xFFFF - r));
    Block block;
    block.numFrames = 32767;
    block.records = {record.b};
    // The added records are empty and all sizes are 0, so the 65534 images share one record of
    // 131070 bytes. The file stays small while the rows it describes run to billions of words; the
    // loader has to refuse it by a running total, not by file size.
    block.records.resize(65534);
    block.sizes.assign(65534, 0);
    EXPECT_EQ(ErrorOf([&] { Load(Single7(block)); }), BlockLoadError);

    // Records with all rows empty, again all at one place.
    Buf empty;
    empty.u16(65534);
    for (std::uint32_t r = 0; r < 65534; ++r)
        empty.u16(0xFFFF);
    block.records = {empty.b};
    block.records.resize(65534);
    EXPECT_EQ(ErrorOf([&] { Load(Single7(block)); }), BlockLoadError);
}

TEST(SpriteFile, OddFilesSettleAfterOneSave)
{
    // save(load(save(load(x)))) == save(load(x)) for files the codec does not
    // write itself.
    Block odd = UniBlock();
    odd.dirFlag = 0x00FF;
    odd.seq.steps[0].transparency = 16;
    odd.seq.steps[1].frame = 9;
    Block padded = UniBlock(); // first record padded by 6 bytes, first offset 3
    // Offsets count from the first one: row 0 has 5 - 3 = 2 words. The last row ends where the
    // size says: (22 - 6) / 2 = 8, and 8 - 5 leaves 3 words.
    padded.records[0] = RecordRaw(2, {3, 5}, {0xAAAA, 0xBBBB, 0xCCCC, 0xFA01, 0xFA02});
    padded.sizes = {22, 16};
    Block lastShort = padded; // the same record last: it must not swallow the steps
    std::swap(lastShort.records[0], lastShort.records[1]);
    lastShort.sizes = {16, 22};
    Block allEmptyLast = UniBlock();
    // 0xFFFF marks a row without words. The record is 12 bytes: 2 for the height, 4 for the
    // offsets and 6 of padding that no row refers to.
    allEmptyLast.records[1] = RecordRaw(2, {0xFFFF, 0xFFFF}, {0, 0, 0});
    allEmptyLast.sizes = {16, 12}; // written back without its padding
    Block allEmptyMiddle = allEmptyLast;
    std::swap(allEmptyMiddle.records[0], allEmptyMiddle.records[1]);
    allEmptyMiddle.sizes = {12, 16}; // keeps its padding
    Block oddSize = UniBlock();
    oddSize.records[1] = RecordRaw(1, {0}, {0xFA02});
    // The record needs 2 + 2 + 2 = 6 bytes; the size of 7 leaves one byte that makes no whole
    // word.
    oddSize.sizes = {16, 7};
    Block noImage = UniBlock();
    noImage.records[0] = Hex("ffff");
    noImage.sizes = {2, 16};
    Block decreasing = UniBlock();
    // The second offset lies below the first, so the length of row 0 wraps: 0 - 2 is 65534 in 16
    // bits.
    decreasing.records[0] = RecordRaw(2, {2, 0}, {0xFA01, 0xFA02, 0xFA03});
    decreasing.sizes = {12, 16}; // the first row reaches 65534 words: written longer

    const Bytes files[] = {
        Single7(odd),
        Single7(padded),
        Single7(lastShort),
        Single7(allEmptyLast),
        Single7(allEmptyMiddle),
        Single7(oddSize),
        Single7(noImage),
        Single7(decreasing),
        Single7(UniBlock(), 64),
        Unit20(AllFive(), SampleFooter()),
        EffectFile(odd, lastShort),
    };
    int n = 0;
    for (const Bytes &file : files) {
        // The first save may differ from the input, so it is not compared with it. Only the second
        // save has to match the first.
        const Bytes once = Resave(file);
        EXPECT_EQ(Resave(once), once) << "file " << n;
        // The rows and the steps survive the save.
        EXPECT_EQ(CheckLoadSaveReload(file.data(), file.size()), "") << "file " << n;
        auto a = Load(file);
        auto b = Load(once);
        // All seven blocks are compared whatever the file's kind; those the file does not use are
        // empty on both sides.
        for (std::uint32_t i = 0; i < 7; ++i) {
            const TCTPAnimBlock &x = *a->GetAnim(i);
            const TCTPAnimBlock &y = *b->GetAnim(i);
            EXPECT_EQ(x.AnimNumFrames(), y.AnimNumFrames()) << "file " << n;
            // The count check above does not stop the test when it fails, so the smaller count
            // keeps both GetAnimFrame calls in range.
            for (std::uint16_t s = 0; s < std::min(x.AnimNumFrames(), y.AnimNumFrames()); ++s)
                EXPECT_EQ(x.GetAnimFrame(s)->DeltaX, y.GetAnimFrame(s)->DeltaX) << "file " << n;
        }
        ++n;
    }
    // A middle record without present rows keeps its size entry, the gap up
    // to the next record zero. One whose first offset is above 0 is written
    // at its own length: with the padding its last row would read back 3
    // words longer.
    const Bytes middle = Resave(Single7(allEmptyMiddle));
    EXPECT_EQ(Bytes(middle.begin() + 38, middle.begin() + 46), Hex("0c000000 10000000"));
    // The record starts at 46; its height and two offsets end at 52, and the 6 padding bytes reach
    // up to the next record at 58.
    EXPECT_EQ(Bytes(middle.begin() + 52, middle.begin() + 58), Bytes(6, 0));
    const Bytes once = Resave(Single7(padded));
    // The first entry drops from 22 to 16 bytes: 6 for height and offsets plus the five words the
    // rows use.
    EXPECT_EQ(Bytes(once.begin() + 38, once.begin() + 46), Hex("10000000 10000000"));
    auto reread = Load(once);
    const auto row = reread->IdleAnim().GetFrame(0)->LineWords(1);
    EXPECT_EQ(Words(row.begin(), row.end()), (Words{0xCCCC, 0xFA01, 0xFA02}));
}

TEST(SpriteFile, AssignMakesAnIndependentCopy)
{
    auto source = Load(Unit13(AllFive(), SampleFooter()));
    source->HasWorkFirePoints = 2;
    source->IdleAnim().SetHeadingPoint(3, TPoint{5, 6});
    TCTPSpriteFile copy;
    copy.Assign(*source);
    // The expected bytes are taken before the source is changed. Everything after this line alters
    // the source only, so any difference in the copy means that the two share state.
    const Bytes expected = source->SaveToBytes();
    source->ClearAnims();
    source->MoveAnim().SetAnimNumFrames(0);
    source->HasWorkFirePoints = 0;
    EXPECT_EQ(copy.HasWorkFirePoints, 2);
    EXPECT_EQ(copy.IdleAnim().GetHeadingPoint(3), (TPoint{5, 6}));
    EXPECT_EQ(copy.SaveToBytes(), expected);
    // Assigning an object to itself must leave it whole; an Assign that cleared the target before
    // copying would lose the data here.
    copy.Assign(copy);
    EXPECT_EQ(copy.SaveToBytes(), expected);
}

TEST(SpriteFile, FilesOnDisk)
{
    TempDir dir;
    const std::string path = dir.File("unit.spr");
    const Bytes file = Unit13(AllFive(), SampleFooter());
    WriteFileAtomically(path, file);

    TCTPSpriteFile sprite;
    sprite.LoadFromFile(path);
    // The change is made between load and save, so reading 99 back proves that the existing file
    // was replaced.
    sprite.MoveAnim().SetFirstFrame(99);
    sprite.SaveToFile(path);
    TCTPSpriteFile again;
    again.LoadFromFile(path);
    EXPECT_EQ(again.MoveAnim().FirstFrame(), 99);

    // A save that cannot be made leaves the file as it was and no stray file.
    const Bytes before = ReadWholeFile(path);
    // A new object has kind 0, which cannot be saved, and the frame-table object below has kind 1.
    // Both must fail before the good file at the same path is touched.
    TCTPSpriteFile fresh;
    EXPECT_EQ(ErrorOf([&] { fresh.SaveToFile(path); }), UnknownFormat);
    EXPECT_EQ(fresh.GetVersionString(), "1.3");
    auto frameTable = Load(Single1(UniBlock()));
    EXPECT_EQ(ErrorOf([&] { frameTable->SaveToFile(path); }), UnknownFormat);
    EXPECT_EQ(ReadWholeFile(path), before);
    // unit.spr alone may remain; a temporary file left by a failed save would raise the count.
    EXPECT_EQ(dir.EntryCount(), 1u);

    const std::string missing = dir.File("no/such/dir/x.spr");
    EXPECT_EQ(ErrorOf([&] { sprite.SaveToFile(missing); }), "Exception: Cannot create file " + missing);
    EXPECT_EQ(ErrorOf([&] { sprite.LoadFromFile(dir.File("absent.spr")); }),
              "Exception: Cannot open file " + dir.File("absent.spr"));
}

TEST(SpriteFile, VictoryDeathWordKeepsItsHighBytes)
{
    Footer footer = SampleFooter();
    // The low byte becomes IsDeathAnim and the upper three are held apart in
    // VictoryDeathHighBytes. The work flag differs: its high byte is dropped on saving.
    footer.victoryDeath = 0x00010001;
    const Bytes unit = Unit13(AllFive(), footer);
    auto sprite = Load(unit);
    EXPECT_EQ(sprite->IsDeathAnim, 1);
    EXPECT_EQ(sprite->SaveToBytes(), unit);

    // Setting the flag touches the low byte alone; a copy keeps the rest.
    sprite->IsDeathAnim = 0;
    TCTPSpriteFile copy;
    // Assign has to carry the hidden high bytes too. If it copied only the visible flag, the copy
    // would write 0 instead of 0x00010000.
    copy.Assign(*sprite);
    footer.victoryDeath = 0x00010000;
    EXPECT_EQ(copy.SaveToBytes(), Unit13(AllFive(), footer));

    // The version-2.0 word carries over into the version-1.3 footer.
    Footer footer20;
    footer20.victoryDeath = 0x00010000;
    EXPECT_EQ(Resave(Unit20({}, footer20)), Unit13({}, footer20));
    EXPECT_EQ(TCTPSpriteFile().VictoryDeathHighBytes, 0u);
}

TEST(SpriteFile, CopiesOfLoadedImagesOutliveTheirFile)
{
    // A block keeps the rows of the images it reads in pieces of its own until
    // it has no images; copies made before anything was asked of the images
    // (as opening a file copies the file it read) must not depend on them.
    const Bytes unit = fixture::GameLikeUnit(5, 5, 6);
    // Writes widths and row words of all images into one string, with separators between rows'
    // words and images, so that two sprites can be compared by content without keeping pointers
    // into either.
    const auto describe = [](const TCTPSpriteFile &sprite) {
        std::string out;
        for (std::uint32_t a = 0; a < 7; ++a) {
            const TCTPAnimBlock &block = *sprite.GetAnim(a);
            for (std::uint16_t i = 0; i < block.TotNumFrames(); ++i) {
                const TCTPSpriteFrame &frame = *block.GetFrame(i);
                out += std::to_string(frame.Width()) + ":";
                for (std::uint32_t r = 0; r < frame.LineCount(); ++r)
                    for (std::uint16_t w : frame.LineWords(r))
                        out += std::to_string(w) + ",";
                out += ";";
            }
        }
        return out;
    };
    const std::string expected = describe(*Load(unit));
    // Guards the comparison below: two nearly empty descriptions would match without proving
    // anything.
    ASSERT_GT(expected.size(), 1000u);

    TCTPSpriteFile copy;
    TCTPSpriteFrame frameCopy;
    {
        auto source = Load(unit);
        // Both copies are made before any width or row of the source is asked for. A call to
        // describe on the source ahead of them would change the case under test.
        copy.Assign(*source);
        frameCopy.Assign(*source->MoveAnim().GetFrame(3));
        // Reading another file releases the pieces of the first.
        source->LoadFromBytes(fixture::GameLikeEffect(6, 5, 5));
        EXPECT_EQ(source->Kind(), 6u);
    }
    EXPECT_EQ(describe(copy), expected);
    TCTPSpriteFile again;
    again.LoadFromBytes(unit);
    EXPECT_EQ(frameCopy.Width(), again.MoveAnim().GetFrame(3)->Width());
    for (std::uint32_t r = 0; r < frameCopy.LineCount(); ++r) {
        const auto want = again.MoveAnim().GetFrame(3)->LineWords(r);
        const auto got = frameCopy.LineWords(r);
        // The form of std::equal with four iterators also compares the lengths, so a row cut short
        // in the copy fails instead of matching as a prefix.
        ASSERT_TRUE(std::equal(got.begin(), got.end(), want.begin(), want.end())) << "row " << r;
    }
}
