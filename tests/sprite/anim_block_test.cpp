// Animation blocks: layout details, frame lists, copying, step editing and
// the playback advance.
#include "CTPSpriteUnit.h"
#include "CodecTestHelpers.h"
#include "SpriteFixture.h"
#include "SpriteStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace fixture;

namespace {

// Reads from offset 0, so data has to begin where the block's own reader begins. For the penta and
// uni layouts that is the header, not the presence flag in front of it.
template <class TBlock> void LoadBlock(TBlock &block, const Bytes &data)
{
    TSpriteStream stream(data);
    block.LoadFromStream(stream, 0);
}

// For the penta and uni layouts the bytes start with the 4-byte presence flag, so they can't go
// straight back into LoadBlock; the reader has to start at offset 4, as the round-trip test below
// does.
template <class TBlock> Bytes SaveBlock(const TBlock &block)
{
    TSpriteStream stream;
    block.SaveToStream(stream);
    return stream.TakeData();
}

// Appends steps, named by their Frame numbers.
void AddSteps(TCTPAnimBlock &block, std::initializer_list<std::uint16_t> frames)
{
    for (std::uint16_t f : frames) {
        auto step = std::make_unique<TCTPAnimFrame>();
        step->Frame = f;
        // The block takes ownership of the step, and appending keeps the order of the list.
        block.AddAnimFrame(std::move(step));
    }
}

// Reduces the sequence to its Frame numbers, so that a test can compare the order of the steps in
// one expectation.
std::vector<std::uint16_t> FramesOf(const TCTPAnimBlock &block)
{
    std::vector<std::uint16_t> out;
    for (std::uint16_t i = 0; i < block.AnimNumFrames(); ++i)
        out.push_back(block.GetAnimFrame(i)->Frame);
    return out;
}

} // namespace

// A flag counts as set when its low byte is not zero: 0x0100 gives 1 heading, 0x00FF gives 5.
// Saving keeps the low byte as it was read, so 0x00FF comes back as ff 00 and is not normalised to
// 01 00, while the high byte of 0x0100 is lost.
TEST(AnimBlock, DirectionalFlagUsesItsLowByte)
{
    struct Case {
        std::uint16_t flag;
        std::uint16_t headings;
        Bytes written;
    } cases[] = {{0x0100, 1, Hex("0000")}, {0x0001, 5, Hex("0100")}, {0x00FF, 5, Hex("ff00")}};
    for (const Case &c : cases) {
        Block fixtureBlock = UniBlock();
        fixtureBlock.dirFlag = c.flag;
        TCTPIdleAnim block;
        LoadBlock(block, UniData(fixtureBlock));
        EXPECT_EQ(block.NumHeadings(), c.headings) << std::hex << c.flag;
        const Bytes saved = SaveBlock(block);
        // The flag is the first word of the header, right after the 4-byte presence flag, hence
        // bytes 4 and 5.
        EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 6), c.written) << std::hex << c.flag;
    }
}

TEST(AnimBlock, ImagesPerFrameByLayout)
{
    Block penta = PentaBlock();
    penta.numFrames = 3;
    // The penta layout holds 2 * NumFrames images for each of 5 headings, so 3 frames need 2 * 3 *
    // 5 = 30 records.
    penta.records = Images(RecordR(), 30);
    TCTPWorkAnim work;
    LoadBlock(work, PentaData(penta));
    EXPECT_EQ(work.TotNumFrames(), 30);
    EXPECT_EQ(work.GraphicsPerFrame(), 10);
    // Saving puts the presence flag, a 32-bit 1, in front of the bytes that were loaded; the rest
    // must come back unchanged.
    EXPECT_EQ(SaveBlock(work), [&] { Buf b; b.u32(1).raw(PentaData(penta)); return b.b; }());

    TCTPEffectsAnim effects;
    effects.SetNumFrames(3);
    EXPECT_EQ(effects.TotNumFrames(), 6);
    // Setting the same count keeps the images.
    TCTPSpriteFrame *first = effects.GetFrame(0);
    effects.SetNumFrames(3);
    EXPECT_EQ(effects.GetFrame(0), first);
    // Shrinking drops images from the end: 1 frame leaves images 0 and 1, so the first keeps its
    // address and index 2 is the first one out of range.
    effects.SetNumFrames(1);
    EXPECT_EQ(effects.GetFrame(0), first);
    EXPECT_EQ(ErrorOf([&] { effects.GetFrame(2); }), "EListError: List index out of bounds (2)");
}

// Fills a block of each layout with the same content, checks the size of what it writes, then
// reads it into a second block and saves again. The sizes are sums of the parts: penta 4 + 6 + 40
// + 4 + 60 + 20 = 134 bytes, uni 54, and effects 58 because of its 4-byte marker.
TEST(AnimBlock, EachClassStoresItsBlockInItsLayout)
{
    // One frame, five distinct heading points and one step; every image is
    // new (written as the word $FFFF, a size entry of 2).
    struct Case {
        const char *name;
        // A factory and not an object, because a case needs two fresh blocks of the same class:
        // one to write and one to read into.
        std::function<std::unique_ptr<TCTPAnimBlock>()> make;
        std::uint16_t headings, imagesPerFrame, pointsStored;
        std::size_t written;  // bytes, with the presence flag where the layout has one
        std::uint64_t readAt; // where the layout's reader begins in those bytes
    } cases[] = {
        // The frame part alone: FirstFrame, NumFrames, no images.
        {"frame part", [] { return std::make_unique<TCTPAnimBlock>(); }, 0, 0, 0, 4, 0},
        // Flag, header, 5 points, counts, 10 entries and records, the sequence.
        {"penta", [] { return std::make_unique<TCTPAttackAnim>(); }, 5, 10, 5, 4 + 6 + 40 + 4 + 10 * 6 + 20, 4},
        {"uni", [] { return std::make_unique<TCTPVictoryDeathAnim>(); }, 2, 2, 1, 4 + 6 + 8 + 4 + 2 * 6 + 20, 4},
        // As uni, with the marker before the sequence; reads its own flag.
        {"effects", [] { return std::make_unique<TCTPEffectsAnim>(); }, 2, 2, 1, 4 + 6 + 8 + 4 + 2 * 6 + 4 + 20, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TCTPAnimBlock> block = c.make();
        EXPECT_EQ(block->NumHeadings(), c.headings);
        // Without frames the answer is 0 in all layouts; the count per frame only shows once
        // SetNumFrames has created images.
        EXPECT_EQ(block->GraphicsPerFrame(), 0);
        block->SetNumFrames(1);
        EXPECT_EQ(block->GraphicsPerFrame(), c.imagesPerFrame);
        EXPECT_EQ(block->TotNumFrames(), c.imagesPerFrame);
        block->SetFirstFrame(7);
        // The points are (1,0), (2,-1), (3,-2), (4,-3) and (5,-4). None equals the default point,
        // so a stored point can be told from one that was never read.
        for (std::uint16_t h = 0; h < 5; ++h)
            block->SetHeadingPoint(h, TPoint{h + 1, -h});
        // The frame part alone accepts the step too but does not store it, which is why its size
        // stays 4.
        AddSteps(*block, {0});
        const Bytes written = SaveBlock(*block);
        EXPECT_EQ(written.size(), c.written);

        const std::unique_ptr<TCTPAnimBlock> read = c.make();
        TSpriteStream stream(written);
        read->LoadFromStream(stream, c.readAt);
        // The reader must consume the block exactly to its end, neither stopping early nor running
        // past it.
        EXPECT_EQ(stream.Position(), written.size());
        EXPECT_EQ(read->FirstFrame(), 7);
        EXPECT_EQ(read->TotNumFrames(), c.imagesPerFrame);
        for (std::uint16_t h = 0; h < c.pointsStored; ++h)
            EXPECT_EQ(read->GetHeadingPoint(h), (TPoint{h + 1, -h})) << h;
        // Points the layout does not store keep their default in the fresh block, although the
        // written block had them set.
        for (std::uint16_t h = c.pointsStored; h < 5; ++h)
            EXPECT_EQ(read->GetHeadingPoint(h), TPoint{}) << h;
        EXPECT_EQ(SaveBlock(*read), written);
    }
}

TEST(AnimBlock, ReadsStepsAndClampsTransparency)
{
    Block fixtureBlock = UniBlock();
    // Values on both sides of the limit of 15: 16 and 0xFFFF come down to 15, while 0 and 14 pass
    // unchanged.
    fixtureBlock.seq.steps = {{0, 0, 0, 16}, {0, 0, 0, 0xFFFF}, {0, 0, 0, 0}, {0, 0, 0, 14}};
    TCTPIdleAnim block;
    LoadBlock(block, UniData(fixtureBlock));
    std::vector<std::uint16_t> transparencies;
    for (std::uint16_t i = 0; i < 4; ++i)
        transparencies.push_back(block.GetAnimFrame(i)->Transparency);
    EXPECT_EQ(transparencies, (std::vector<std::uint16_t>{15, 15, 0, 14}));

    // SetAnimFrame copies without clamping, and that value is written.
    TCTPAnimFrame step;
    step.Transparency = 20;
    block.SetAnimFrame(0, step);
    const Bytes saved = SaveBlock(block);
    // The transparencies of all steps stand together at the end of the sequence, one word per
    // step. With 4 steps they fill the last 8 bytes, so step 0 is at end - 8, and 20 is written
    // low byte first as 14 00.
    EXPECT_EQ(Bytes(saved.end() - 8, saved.end() - 6), Hex("1400"));
    EXPECT_EQ(ErrorOf([&] { block.GetAnimFrame(4); }), "EListError: List index out of bounds (4)");
}

TEST(AnimBlock, EmptyImageTakesTheBlockWidth)
{
    Block fixtureBlock = UniBlock();
    fixtureBlock.width = 42;
    // Two encodings of an empty image. Neither supplies a width, so both frames must answer the
    // block's 42.
    fixtureBlock.records = {RecordRaw(2, {0xFFFF, 0xFFFF}, {}), Hex("0000")};
    TCTPIdleAnim block;
    LoadBlock(block, UniData(fixtureBlock));
    EXPECT_EQ(block.GetFrame(0)->Width(), 42u);
    EXPECT_EQ(block.GetFrame(1)->Width(), 42u);
}

// Heading points have the indexes 0 to 4 whatever the number of frames; here they are set before
// any frame exists.
TEST(AnimBlock, HeadingPointsAndFrameIndexAreBoundsChecked)
{
    TCTPMoveAnim move;
    move.SetHeadingPoint(4, TPoint{1, 2});
    EXPECT_EQ(move.GetHeadingPoint(4), (TPoint{1, 2}));
    EXPECT_EQ(ErrorOf([&] { move.SetHeadingPoint(5, TPoint{}); }), "EListError: List index out of bounds (5)");
    EXPECT_EQ(ErrorOf([&] { move.GetHeadingPoint(5); }), "EListError: List index out of bounds (5)");

    // Image of heading h and frame f: 2 * NumFrames * h + f.
    move.SetNumFrames(4);
    // With 4 frames, heading 2 and frame 1 give 2 * 4 * 2 + 1 = 17. Here f counts images within a
    // heading, 0 to 7, so heading 4 with f = 7 is 39, the last of 40.
    EXPECT_EQ(move.GetHeadingFrame(2, 1), move.GetFrame(17));
    EXPECT_EQ(move.GetHeadingFrame(4, 7), move.GetFrame(39));

    // A directional uni block has images for heading 0 only.
    TCTPIdleAnim idle;
    idle.SetIsDirectional(1);
    idle.SetNumFrames(3);
    EXPECT_EQ(idle.NumHeadings(), 5);
    // The 3 frames make images 0 to 5. Heading 1 would start at 2 * 3 * 1 + 0 = 6, and the error
    // reports this image index, not the heading.
    EXPECT_EQ(ErrorOf([&] { idle.GetHeadingFrame(1, 0); }), "EListError: List index out of bounds (6)");
}

TEST(AnimBlock, AssignCopiesDeeplyAndRefusesOtherLayouts)
{
    Block fixtureBlock = UniBlock();
    TCTPIdleAnim source;
    LoadBlock(source, UniData(fixtureBlock));
    // The uni layout saves only heading point 0, and the playback position is not in the compared
    // bytes either. Both are therefore checked through their getters after the copy.
    source.SetHeadingPoint(3, TPoint{8, 9});
    source.SetCurHeading(4);
    source.SetCurAnimFrame(1);

    TCTPVictoryDeathAnim copy;
    copy.Assign(source);
    // Taken before the source is emptied. If the copy shared images or steps with the source, the
    // clearing below would change what it saves.
    const Bytes expected = SaveBlock(source);
    source.ClearFrames();
    source.SetAnimNumFrames(0);
    EXPECT_EQ(SaveBlock(copy), expected);
    EXPECT_EQ(copy.GetHeadingPoint(3), (TPoint{8, 9}));
    EXPECT_EQ(copy.CurHeading(), 4);
    EXPECT_EQ(copy.CurAnimFrame(), 1);

    // Assigning a block to itself must not clear its contents before copying them.
    copy.Assign(copy);
    EXPECT_EQ(SaveBlock(copy), expected);

    TCTPMoveAnim move;
    // The classes may differ as long as the layout is the same, as with the idle and victory
    // blocks above; here uni meets penta. The message names the source first, then the target, and
    // the refusal leaves the target without frames.
    EXPECT_EQ(ErrorOf([&] { move.Assign(copy); }), "Exception: Cannot assign a TCTPVictoryDeathAnim to a TCTPMoveAnim");
    EXPECT_EQ(move.TotNumFrames(), 0);
}

TEST(AnimSteps, EditingOperations)
{
    struct Case {
        const char *name;
        // Runs one edit on a fresh block with the steps 0, 1, 2. A refused insert must leave the
        // step with the caller; the "|| !s" turns the answer to true if it was taken. A move names
        // the final position: 0 to 2 gives 1, 2, 0. Insert accepts the count itself as index,
        // delete and move do not.
        std::function<bool(TCTPAnimBlock &)> op;
        bool answer;
        std::vector<std::uint16_t> after;
    } cases[] = {
        {"insert at the end", [](TCTPAnimBlock &b) { auto s = std::make_unique<TCTPAnimFrame>(); s->Frame = 9; return b.InsertAnimFrame(3, s); }, true, {0, 1, 2, 9}},
        {"insert at 0", [](TCTPAnimBlock &b) { auto s = std::make_unique<TCTPAnimFrame>(); s->Frame = 9; return b.InsertAnimFrame(0, s); }, true, {9, 0, 1, 2}},
        {"insert beyond the end", [](TCTPAnimBlock &b) { auto s = std::make_unique<TCTPAnimFrame>(); return b.InsertAnimFrame(4, s) || !s; }, false, {0, 1, 2}},
        {"insert at -1", [](TCTPAnimBlock &b) { auto s = std::make_unique<TCTPAnimFrame>(); return b.InsertAnimFrame(-1, s) || !s; }, false, {0, 1, 2}},
        {"delete the middle", [](TCTPAnimBlock &b) { return b.DeleteAnimFrame(1); }, true, {0, 2}},
        {"delete beyond the end", [](TCTPAnimBlock &b) { return b.DeleteAnimFrame(3); }, false, {0, 1, 2}},
        {"delete -1", [](TCTPAnimBlock &b) { return b.DeleteAnimFrame(-1); }, false, {0, 1, 2}},
        {"move last to first", [](TCTPAnimBlock &b) { return b.MoveAnimFrame(2, 0); }, true, {2, 0, 1}},
        {"move first to last", [](TCTPAnimBlock &b) { return b.MoveAnimFrame(0, 2); }, true, {1, 2, 0}},
        {"move onto itself", [](TCTPAnimBlock &b) { return b.MoveAnimFrame(1, 1); }, true, {0, 1, 2}},
        {"move beyond the end", [](TCTPAnimBlock &b) { return b.MoveAnimFrame(0, 3); }, false, {0, 1, 2}},
        {"move from beyond the end onto itself", [](TCTPAnimBlock &b) { return b.MoveAnimFrame(3, 3); }, false, {0, 1, 2}},
        {"add answers the former count", [](TCTPAnimBlock &b) { return b.AddAnimFrame(std::make_unique<TCTPAnimFrame>()) == 3; }, true, {0, 1, 2, 0}},
        {"shrink the count", [](TCTPAnimBlock &b) { b.SetAnimNumFrames(1); return true; }, true, {0}},
        {"grow the count", [](TCTPAnimBlock &b) { b.SetAnimNumFrames(5); return b.GetAnimFrame(4)->Transparency == 15; }, true, {0, 1, 2, 0, 0}},
    };
    for (const Case &c : cases) {
        TCTPIdleAnim block;
        AddSteps(block, {0, 1, 2});
        EXPECT_EQ(c.op(block), c.answer) << c.name;
        EXPECT_EQ(FramesOf(block), c.after) << c.name;
    }
    // With no steps, even index 0 is beyond the end.
    TCTPIdleAnim empty;
    EXPECT_FALSE(empty.DeleteAnimFrame(0));
}

TEST(AnimSteps, SequenceHoldsAtMost65535Steps)
{
    TCTPIdleAnim block;
    block.SetAnimNumFrames(65535);
    auto step = std::make_unique<TCTPAnimFrame>();
    // At the limit InsertAnimFrame answers false and leaves the step with the caller, whereas
    // AddAnimFrame, whose answer is the former count, throws. Neither changes the count.
    EXPECT_FALSE(block.InsertAnimFrame(0, step));
    EXPECT_NE(step, nullptr);
    EXPECT_EQ(ErrorOf([&] { block.AddAnimFrame(std::make_unique<TCTPAnimFrame>()); }),
              "EListError: List index out of bounds (65535)");
    EXPECT_EQ(block.AnimNumFrames(), 65535);
}

// The heading moves on only when the step wraps to 0 and allHeadings is set. From step 0, heading
// 4 with 2 steps: (1,4), then the wrap takes the heading from 4 to 0, then (1,0) and (0,1).
// Without steps, each call counts as a wrap.
TEST(AnimSteps, PlaybackAdvance)
{
    struct Case {
        const char *name;
        std::uint16_t steps;
        std::uint16_t headings; // 0: not directional (1 heading), else 5
        std::uint16_t step, heading;
        bool allHeadings;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> answers; // step, heading after each call
    } cases[] = {
        {"wraps after the last step", 3, 1, 0, 0, false, {{1, 0}, {2, 0}, {0, 0}, {1, 0}}},
        {"no steps stay at 0", 0, 1, 0, 0, false, {{0, 0}, {0, 0}}},
        {"beyond the last step wraps", 3, 1, 7, 0, false, {{0, 0}}},
        {"heading unchanged when not asked", 3, 5, 2, 3, false, {{0, 3}}},
        {"through the headings", 2, 5, 0, 4, true, {{1, 4}, {0, 0}, {1, 0}, {0, 1}}},
        {"no steps move the heading", 0, 5, 0, 0, true, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 0}}},
        {"single heading stays 0", 2, 1, 1, 0, true, {{0, 0}}},
        {"heading beyond the last wraps", 1, 1, 0, 7, true, {{0, 0}}},
    };
    for (const Case &c : cases) {
        TCTPIdleAnim block;
        block.SetIsDirectional(c.headings == 5 ? 1 : 0);
        block.SetAnimNumFrames(c.steps);
        // The start may lie beyond the last step or heading, such as step 7 of 3; the next advance
        // must bring it back to 0.
        block.SetCurAnimFrame(c.step);
        block.SetCurHeading(c.heading);
        for (const auto &[step, heading] : c.answers) {
            // The call both advances the block and answers the new step, so the heading is read
            // after it, and the answers of a case build on one another.
            EXPECT_EQ(block.NextAnimFrameEx(c.allHeadings), step) << c.name;
            EXPECT_EQ(block.CurHeading(), heading) << c.name;
        }
    }
}
