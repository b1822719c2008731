#include "CTPSpriteUnit.h"

#include "FileUtils.h"
#include "FramePacking.h"
#include "SpriteStream.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint32_t AbsentBlock = 0xFFFFFFFF;

// As written: the 12-byte header; in a unit file the block table of version
// 1.3 after it (Move, Attack, Idle, VictoryDeath, Work); in a kind-7 file the
// block's offset at 12, its presence flag at 16 and its data from 20.
constexpr std::uint64_t HeaderSize = 12;
constexpr std::uint32_t UnitTableEntries = 5;
constexpr std::uint32_t SingleAnimDataPos = 20;

// The decode budget of one load: row words and row entries that the frame
// records may materialise. A sound file needs about half its size; the fixed
// part leaves room for cut-off files whose last rows read as zeros. (The
// fuzzing build sets a smaller fixed part, so that each run stays quick.)
#ifndef KAVRIN_DECODE_BUDGET_BASE
#define KAVRIN_DECODE_BUDGET_BASE (16u * 1024 * 1024)
#endif
constexpr std::uint64_t DecodeBudgetBase = KAVRIN_DECODE_BUDGET_BASE;
// With the default fixed part, a file of 1,000,000 bytes gets 16,777,216 + 2,000,000 = 18,777,216.
std::uint64_t DecodeBudgetFor(std::uint64_t FileSize) { return DecodeBudgetBase + 2 * FileSize; }

// Used where sizes or positions contradict each other; data that is merely too short raises
// EReadError instead.
[[noreturn]] void RefuseBlock() { throw EInvalidSpriteFile("Error in AnimBlock load"); }

// A block that the file format cannot hold, found while its bytes are built.
// The block does not know its own name: its message leaves the name out, and
// the sprite file passes the failure on with the name (MessageFor).
class EBlockTooLarge : public EInvalidSpriteFile {
public:
    enum TFault {
        ImageTooLarge,  // a frame image that its record cannot hold
        PastFileLimit,  // a frame image that would end at 4 GiB or beyond
        TooManyFrames,  // more images than the block's 16-bit counts hold
        TooManySteps,   // more steps than the sequence's 16-bit count holds
    };
    explicit EBlockTooLarge(TFault Fault, std::size_t Image = 0)
        : EInvalidSpriteFile(Describe(Fault, Image, "")), FFault(Fault), FImage(Image)
    {
    }
    std::string MessageFor(const std::string &BlockName) const { return Describe(FFault, FImage, BlockName); }

private:
    static std::string Describe(TFault Fault, std::size_t Image, const std::string &BlockName)
    {
        const std::string image = std::to_string(Image) + (BlockName.empty() ? "" : " of the " + BlockName + " block");
        const std::string block = BlockName.empty() ? "The block" : "The " + BlockName + " block";
        switch (Fault) {
        case ImageTooLarge:
            return "Frame image " + image + " is too large to be saved";
        case PastFileLimit:
            return "The sprite file is too large to be saved: frame image " + image + " would end at 4 GiB or beyond";
        case TooManyFrames:
            return block + " has too many frames to be saved";
        case TooManySteps:
            return block + " has too many steps to be saved";
        }
        return {};
    }

    TFault FFault;
    std::size_t FImage;
};

void ReadPoints(TSpriteStream &Stream, THeadingPoints &Points)
{
    for (TPoint &p : Points) {
        p.X = Stream.ReadI32();
        p.Y = Stream.ReadI32();
    }
}

void WritePoints(TSpriteStream &Stream, const THeadingPoints &Points)
{
    for (const TPoint &p : Points) {
        Stream.WriteI32(p.X);
        Stream.WriteI32(p.Y);
    }
}

// The size-table entry a frame image is written with, Written being its
// record's length as written (2 + 2 x Height + 2 x the words of its present
// rows): its DataSize as held, unless reading the block back with that size
// would read something else: a record written longer than DataSize would
// overlap the next one; the size gives the length of the last present row
// (through the sentinel), so it must give the row's length as written; and
// the block's last record must end, when read back, where it was written,
// since the sequence begins there.
std::uint32_t SizeEntryFor(const TCTPSpriteFrame &Frame, std::uint64_t Written, bool Last)
{
    const std::uint32_t held = Frame.DataSize();
    if (Written > held)
        return static_cast<std::uint32_t>(Written);
    if (Frame.HasPresentRow()) {
        const std::uint64_t words = Written / 2 - 1 - Frame.Height();
        const std::uint16_t sentinel = static_cast<std::uint16_t>(held / 2 - Frame.Height() - 1u);
        return sentinel == static_cast<std::uint16_t>(words) ? held : static_cast<std::uint32_t>(Written);
    }
    // Without a present row the reader goes on at the record's start plus
    // its size.
    return Last && Written != held ? static_cast<std::uint32_t>(Written) : held;
}

// Where block B, read back from the bytes that block A was written to,
// differs from A: "" (nothing), "block", "steps" or "frame image N".
std::string BlockSaveDifference(const TCTPAnimBlock &A, const TCTPAnimBlock &B)
{
    if (A.NumFrames() != B.NumFrames())
        return "block";
    if (A.NumFrames() == 0)
        return {}; // written as absent
    const std::size_t points = A.Layout().HeadingPoints;
    if (A.IsDirectional() != B.IsDirectional() || A.Width() != B.Width() || A.Height() != B.Height() ||
        A.FirstFrame() != B.FirstFrame() || A.TotNumFrames() != B.TotNumFrames() ||
        !std::equal(A.HeadingPoints().begin(), A.HeadingPoints().begin() + points, B.HeadingPoints().begin()))
        return "block";
    if (A.AnimType() != B.AnimType() || A.AnimPlaybackTime() != B.AnimPlaybackTime() ||
        A.AnimDelay() != B.AnimDelay() || A.GetAnimNumFrames() != B.GetAnimNumFrames())
        return "steps";
    for (std::uint16_t i = 0; i < A.GetAnimNumFrames(); ++i) {
        const TCTPAnimFrame &a = *A.GetAnimFrame(i);
        const TCTPAnimFrame &b = *B.GetAnimFrame(i);
        if (a.Frame != b.Frame || a.DeltaX != b.DeltaX || a.DeltaY != b.DeltaY ||
            std::min<std::uint16_t>(a.Transparency, 15) != b.Transparency)
            return "steps";
    }
    for (std::uint16_t i = 0; i < A.TotNumFrames(); ++i)
        if (!A.GetFrame(i)->ReadsBackAs(*B.GetFrame(i), 1))
            return "frame image " + std::to_string(i);
    return {};
}

// About the number of bytes a block takes when written: its frame records as
// they are written and its fixed parts (gaps a size entry asks for come on
// top). Every part is held in memory already, so the figure is bounded.
std::uint64_t BlockSizeHint(const TCTPAnimBlock &Block)
{
    if (Block.NumFrames() == 0)
        return 4;
    // In order: flag 4, header 6, up to five points 40, first frame and frame count 4, the extra
    // word of an effects block 4, the head of the sequence 8, then 12 for each step. Eight steps
    // give 66 + 96 = 162. Blocks with one point are overestimated, which a hint can bear.
    std::uint64_t size = 4 + 6 + 5 * 8 + 4 + 4 + 8 + 12 * std::uint64_t(Block.GetAnimNumFrames());
    for (std::uint16_t i = 0; i < Block.TotNumFrames(); ++i)
        size += 4 + Block.GetFrame(i)->RecordLength();
    return size;
}

} // namespace

// ---- TCTPAnimBlock ----------------------------------------------------------

TCTPAnimBlock::TCTPAnimBlock() : TCTPAnimBlock(TBlockLayoutKind::FramePart) {}

TCTPAnimBlock::TCTPAnimBlock(TBlockLayoutKind Layout) : FLayout(BlockLayout(Layout))
{
    FNumHeadings = FLayout.Headings;
}

TCTPAnimBlock::~TCTPAnimBlock() = default;

void TCTPAnimBlock::SetNumFrames(std::uint16_t Value)
{
    FGraphicsPerFrame = FLayout.GraphicsPerFrame;
    if (Value == FNumFrames)
        return;
    const std::uint16_t newTotal = static_cast<std::uint16_t>(Value * FGraphicsPerFrame);
    if (FFrames.size() > newTotal) {
        FFrames.resize(newTotal);
        if (FFrames.empty())
            FRowArena.Release();
    } else
        while (FFrames.size() < newTotal)
            FFrames.push_back(std::make_unique<TCTPSpriteFrame>());
    FNumFrames = Value;
    FTotNumFrames = newTotal;
}

// Drops the images only. Points, sizes and the step sequence stay until a load or Assign replaces
// them.
void TCTPAnimBlock::ClearFrames()
{
    if (FNumFrames != 0)
        SetNumFrames(0);
}

// Any value but 0 means five headings. This replaces the heading count a constructor has set, so
// after ReadHeader the count is 5 or 1.
void TCTPAnimBlock::SetIsDirectional(std::uint8_t Value)
{
    FIsDirectional = Value;
    FNumHeadings = Value != 0 ? 5 : 1;
}

// The block keeps ownership. The pointer stays good while the block grows, since the images are
// held one by one on the heap, and ends when the image is dropped.
TCTPSpriteFrame *TCTPAnimBlock::GetFrame(std::uint16_t Index) const
{
    if (Index >= FFrames.size())
        throw EListError(Index);
    return FFrames[Index].get();
}

// Each heading owns a run of 2 * FNumFrames images. With 4 frames, heading 2 and frame 1 give 8 *
// 2 + 1 = 17; a Frame of 4 to 7 reaches the second half of the run.
TCTPSpriteFrame *TCTPAnimBlock::GetHeadingFrame(std::uint16_t Heading, std::uint16_t Frame) const
{
    return GetFrame(static_cast<std::uint16_t>(2u * FNumFrames * Heading + Frame));
}

void TCTPAnimBlock::GetHeadingPoint(std::uint16_t Index, TPoint &P) const { P = GetHeadingPoint(Index); }

TPoint TCTPAnimBlock::GetHeadingPoint(std::uint16_t Index) const
{
    if (Index >= FHeadingPoints.size())
        throw EListError(Index);
    return FHeadingPoints[Index];
}

void TCTPAnimBlock::SetHeadingPoint(std::uint16_t Index, const TPoint &P)
{
    if (Index >= FHeadingPoints.size())
        throw EListError(Index);
    FHeadingPoints[Index] = P;
}

// Existing steps below Value keep their contents, so a caller that wants fresh values must
// overwrite them, as ReadSequence and Assign do.
void TCTPAnimBlock::SetAnimNumFrames(std::uint16_t Value)
{
    if (FAnimFrames.size() > Value)
        FAnimFrames.resize(Value);
    else
        while (FAnimFrames.size() < Value)
            FAnimFrames.push_back(std::make_unique<TCTPAnimFrame>());
}

TCTPAnimFrame *TCTPAnimBlock::GetAnimFrame(std::uint16_t Index) const
{
    if (Index >= FAnimFrames.size())
        throw EListError(Index);
    return FAnimFrames[Index].get();
}

// Copies the values into the step already there, so pointers to it obtained from GetAnimFrame stay
// good.
void TCTPAnimBlock::SetAnimFrame(std::uint16_t Index, const TCTPAnimFrame &Source)
{
    TCTPAnimFrame *step = GetAnimFrame(Index);
    step->Frame = Source.Frame;
    step->DeltaX = Source.DeltaX;
    step->DeltaY = Source.DeltaY;
    step->Transparency = Source.Transparency;
}

// An Index equal to the number of steps appends. On success the block takes the step and leaves
// Item empty; on failure Item still belongs to the caller. An empty Item stands for a default
// step.
bool TCTPAnimBlock::InsertAnimFrame(std::int32_t Index, std::unique_ptr<TCTPAnimFrame> &Item)
{
    if (Index < 0 || static_cast<std::size_t>(Index) > FAnimFrames.size() || FAnimFrames.size() >= MaxAnimFrames)
        return false;
    if (!Item)
        Item = std::make_unique<TCTPAnimFrame>();
    FAnimFrames.insert(FAnimFrames.begin() + Index, std::move(Item));
    return true;
}

// Destroys the step, so pointers to it end here. FCurAnimFrame is not adjusted; if it now lies
// past the end, the next call of NextAnimFrame returns to 0.
bool TCTPAnimBlock::DeleteAnimFrame(std::int32_t Index)
{
    if (Index < 0 || static_cast<std::size_t>(Index) >= FAnimFrames.size())
        return false;
    FAnimFrames.erase(FAnimFrames.begin() + Index);
    return true;
}

// Unlike InsertAnimFrame, a full sequence is an exception here, and the step passed in is then
// destroyed with the argument. Otherwise the index of the new last step is returned.
std::int32_t TCTPAnimBlock::AddAnimFrame(std::unique_ptr<TCTPAnimFrame> Item)
{
    if (FAnimFrames.size() >= MaxAnimFrames)
        throw EListError(static_cast<std::int64_t>(FAnimFrames.size()));
    if (!Item)
        Item = std::make_unique<TCTPAnimFrame>();
    FAnimFrames.push_back(std::move(Item));
    return static_cast<std::int32_t>(FAnimFrames.size() - 1);
}

bool TCTPAnimBlock::MoveAnimFrame(std::int32_t CurIndex, std::int32_t NewIndex)
{
    const auto count = static_cast<std::int64_t>(FAnimFrames.size());
    if (CurIndex < 0 || CurIndex >= count || NewIndex < 0 || NewIndex >= count)
        return false;
    if (CurIndex == NewIndex)
        return true;
    std::unique_ptr<TCTPAnimFrame> step = std::move(FAnimFrames[CurIndex]);
    FAnimFrames.erase(FAnimFrames.begin() + CurIndex);
    // NewIndex counts after the removal, so it is the step's final place: moving 0 to 2 in A B C D
    // gives B C A D. It is in range even as the last index, where the insertion appends.
    FAnimFrames.insert(FAnimFrames.begin() + NewIndex, std::move(step));
    return true;
}

std::uint16_t TCTPAnimBlock::NextAnimFrame()
{
    // Signed arithmetic matters for an empty sequence: count - 1 is then -1, the test fails and
    // the result is 0. An unsigned count would wrap and let the index run on.
    const std::int32_t count = GetAnimNumFrames();
    if (std::int32_t(FCurAnimFrame) < count - 1)
        ++FCurAnimFrame;
    else
        FCurAnimFrame = 0;
    return FCurAnimFrame;
}

// With AllHeadings, the heading moves on each time the sequence wraps: 3 steps and 5 headings
// repeat after 15 calls. An empty sequence moves to the next heading on every call.
std::uint16_t TCTPAnimBlock::NextAnimFrameEx(bool AllHeadings)
{
    if (!AllHeadings)
        return NextAnimFrame();
    const std::int32_t count = GetAnimNumFrames();
    if (std::int32_t(FCurAnimFrame) < count - 1) {
        ++FCurAnimFrame;
    } else {
        if (std::int32_t(FCurHeading) < std::int32_t(FNumHeadings) - 1)
            ++FCurHeading;
        else
            FCurHeading = 0;
        FCurAnimFrame = 0;
    }
    return FCurAnimFrame;
}

void TCTPAnimBlock::Assign(const TCTPAnimBlock &Source)
{
    if (this == &Source)
        return;
    if (Source.FLayout.GraphicsPerFrame != FLayout.GraphicsPerFrame)
        throw EConvertError(Source.ClassName(), ClassName());
    ClearFrames();
    FKind = Source.FKind;
    FPackedFrameTable = Source.FPackedFrameTable;
    FNumHeadings = Source.FNumHeadings;
    SetIsDirectional(Source.FIsDirectional);
    FFilePos = Source.FFilePos;
    SetNumFrames(Source.FNumFrames);
    FWidth = Source.FWidth;
    FHeight = Source.FHeight;
    const std::size_t images = std::min(FFrames.size(), Source.FFrames.size());
    for (std::size_t i = 0; i < images; ++i)
        FFrames[i]->Assign(*Source.FFrames[i]);
    FHeadingPoints = Source.FHeadingPoints;
    FFirstFrame = Source.FFirstFrame;
    FAnimType = Source.FAnimType;
    SetAnimNumFrames(Source.GetAnimNumFrames());
    for (std::uint16_t i = 0; i < Source.GetAnimNumFrames(); ++i)
        SetAnimFrame(i, *Source.FAnimFrames[i]);
    FAnimPlaybackTime = Source.FAnimPlaybackTime;
    FAnimDelay = Source.FAnimDelay;
    FCurFrame = Source.FCurFrame;
    FCurAnimFrame = Source.FCurAnimFrame;
    FCurHeading = Source.FCurHeading;
}

void TCTPAnimBlock::ReadHeader(TSpriteStream &Stream)
{
    // The field is 16 bits wide but only its low byte is kept; WriteHeader writes that byte and a
    // zero in its place.
    SetIsDirectional(static_cast<std::uint8_t>(Stream.Read16()));
    FWidth = Stream.Read16();
    FHeight = Stream.Read16();
}

void TCTPAnimBlock::WriteHeader(TSpriteStream &Stream) const
{
    Stream.Write8(FIsDirectional);
    Stream.Write8(0);
    Stream.Write16(FWidth);
    Stream.Write16(FHeight);
}

void TCTPAnimBlock::ReadHeadingPoint(TSpriteStream &Stream, std::uint16_t Index)
{
    TPoint p;
    p.X = Stream.ReadI32();
    p.Y = Stream.ReadI32();
    SetHeadingPoint(Index, p);
}

void TCTPAnimBlock::WriteHeadingPoint(TSpriteStream &Stream, std::uint16_t Index) const
{
    const TPoint p = GetHeadingPoint(Index);
    Stream.WriteI32(p.X);
    Stream.WriteI32(p.Y);
}

void TCTPAnimBlock::ReadSequence(TSpriteStream &Stream)
{
    FAnimType = Stream.Read16();
    const std::uint16_t count = Stream.Read16();
    // Playback time, delay and the three arrays must be there before the
    // steps are made.
    if (count > 0 && Stream.Remaining() < 4 + 12u * count)
        throw EReadError();
    // The steps are created first because each of the three arrays that follow is read in its own
    // pass over them. For 10 steps the check above asks for 4 + 120 bytes.
    SetAnimNumFrames(count);
    FAnimPlaybackTime = Stream.Read16();
    FAnimDelay = Stream.Read16();
    if (count == 0)
        return;
    for (auto &step : FAnimFrames)
        step->Frame = Stream.Read16();
    for (auto &step : FAnimFrames) {
        step->DeltaX = Stream.ReadI32();
        step->DeltaY = Stream.ReadI32();
    }
    for (auto &step : FAnimFrames)
        step->SetTransparency(Stream.Read16());
}

void TCTPAnimBlock::WriteSequence(TSpriteStream &Stream) const
{
    if (FAnimFrames.size() > MaxAnimFrames)
        throw EBlockTooLarge(EBlockTooLarge::TooManySteps);
    Stream.Write16(FAnimType);
    Stream.Write16(GetAnimNumFrames());
    Stream.Write16(FAnimPlaybackTime);
    Stream.Write16(FAnimDelay);
    for (const auto &step : FAnimFrames)
        Stream.Write16(step->Frame);
    for (const auto &step : FAnimFrames) {
        Stream.WriteI32(step->DeltaX);
        Stream.WriteI32(step->DeltaY);
    }
    for (const auto &step : FAnimFrames)
        Stream.Write16(step->Transparency);
}

void TCTPAnimBlock::ReadFramePart(TSpriteStream &Stream)
{
    FFirstFrame = Stream.Read16();
    const std::uint16_t count = Stream.Read16();
    // A block whose image count does not fit 16 bits cannot be held.
    const std::uint32_t total = std::uint32_t(count) * FLayout.GraphicsPerFrame;
    if (total > 0xFFFF)
        RefuseBlock();
    // The size table must be there before the images are made.
    if (Stream.Remaining() < 4u * total)
        throw EReadError();
    SetNumFrames(count);
    for (auto &frame : FFrames) {
        const std::uint32_t entry = Stream.Read32();
        frame->SetDataSize(FKind == FrameTableBlockKind && !FPackedFrameTable ? entry - 4 : entry);
    }
    if (FKind == FrameTableBlockKind && FPackedFrameTable) {
        ReadPackedRecords(Stream);
        return;
    }
    if (FKind == FrameTableBlockKind) {
        Stream.Read32();
        Stream.Read32();
    }
    std::uint64_t start = Stream.Position();
    for (auto &frame : FFrames) {
        if (start > Stream.Size())
            RefuseBlock();
        Stream.SetPosition(start);
        frame->LoadFromStream(Stream, &FRowArena);
        frame->SetWidthIfZero(FWidth);
        start += frame->DataSize();
        if (FKind == FrameTableBlockKind)
            Stream.Read32();
    }
}

void TCTPAnimBlock::ReadPackedRecords(TSpriteStream &Stream)
{
    // The size entries are in the images' DataSize; each record's bytes
    // follow the one before without gaps.
    std::uint64_t start = Stream.Position();
    // One buffer for the unpacked records, grown to the largest; a record's
    // rows are copied out of it as it is read.
    std::unique_ptr<std::uint8_t[]> unpackedRecord;
    std::size_t unpackedRoom = 0;
    for (std::size_t i = 0; i < FFrames.size(); ++i) {
        TCTPSpriteFrame &frame = *FFrames[i];
        if (start > Stream.Size())
            RefuseBlock();
        Stream.SetPosition(start);
        const std::uint32_t entry = frame.DataSize();
        if (i % (2u * FNumFrames) < FNumFrames) {
            const std::uint32_t unpacked = Stream.Read32();
            if (entry < 4)
                RefuseBlock();
            const std::uint32_t method = Stream.Read32();
            if (method > 1)
                RefuseBlock();
            const std::uint32_t payload = entry - 4;
            if (Stream.Remaining() < payload)
                throw EReadError();
            const std::uint8_t *bytes = Stream.Bytes() + Stream.Position();
            // The record is read on its own, within the same budget: an
            // unpacked copy, or a stored record where it lies.
            TSpriteStream recordStream;
            if (method == 0) {
                Stream.Spend(unpacked);
                if (unpacked > unpackedRoom) {
                    unpackedRecord.reset(new std::uint8_t[unpacked]);
                    unpackedRoom = unpacked;
                }
                UnpackFrameRecord(bytes, payload, unpackedRecord.get(), unpacked);
                recordStream = TSpriteStream::Over(std::span<const std::uint8_t>(unpackedRecord.get(), unpacked));
            } else {
                recordStream = TSpriteStream::Over(std::span<const std::uint8_t>(bytes, payload));
            }
            recordStream.SetDecodeBudget(Stream.DecodeBudget());
            frame.SetDataSize(unpacked);
            frame.LoadFromStream(recordStream, &FRowArena);
            Stream.Spend(Stream.DecodeBudget() - recordStream.DecodeBudget());
            start += 4 + std::uint64_t(entry);
        } else {
            frame.LoadFromStream(Stream, &FRowArena);
            start += entry;
        }
        frame.SetWidthIfZero(FWidth);
    }
    Stream.SetPosition(start);
}

void TCTPAnimBlock::WriteFramePart(TSpriteStream &Stream) const
{
    // The reader takes NumFrames x its images per frame size entries and
    // refuses more than 65535 images.
    const std::uint32_t total = std::uint32_t(FNumFrames) * FLayout.GraphicsPerFrame;
    if (total > 0xFFFF || total != FFrames.size())
        throw EBlockTooLarge(EBlockTooLarge::TooManyFrames);
    Stream.Write16(FFirstFrame);
    Stream.Write16(FNumFrames);
    std::vector<std::uint64_t> lengths(FFrames.size());
    std::vector<std::uint32_t> entries(FFrames.size());
    for (std::size_t i = 0; i < FFrames.size(); ++i) {
        lengths[i] = FFrames[i]->RecordLength();
        entries[i] = SizeEntryFor(*FFrames[i], lengths[i], i + 1 == FFrames.size());
        Stream.Write32(entries[i]);
    }
    std::uint64_t start = Stream.Position();
    for (std::size_t i = 0; i < FFrames.size(); ++i) {
        // Refused before the gap up to the record is filled, so that a size
        // entry reaching far does not make the save build gigabytes first.
        if (start + lengths[i] > MaxSpriteFileSize)
            throw EBlockTooLarge(EBlockTooLarge::PastFileLimit, i);
        if (Stream.Position() < start)
            Stream.WriteZeros(static_cast<std::size_t>(start - Stream.Position()));
        try {
            FFrames[i]->SaveToStream(Stream);
        } catch (const EFrameTooLarge &) {
            throw EBlockTooLarge(EBlockTooLarge::ImageTooLarge, i);
        }
        start += entries[i];
    }
}

// ---- The layouts --------------------------------------------------------------

void TCTPAnimBlock::LoadFromStream(TSpriteStream &Stream, std::uint64_t Position)
{
    if (FLayout.FramePartOnly) {
        ReadFramePart(Stream);
        return;
    }
    Stream.SetPosition(Position);
    if (FLayout.ReadsPresenceFlag) {
        std::uint8_t flag[4];
        // A flag that the data does not hold in full makes the block absent.
        if (Stream.Read(flag, 4) < 4 || (flag[0] | flag[1] << 8) != 1)
            return;
    }
    ReadHeader(Stream);
    for (std::uint16_t i = 0; i < FLayout.HeadingPoints; ++i)
        ReadHeadingPoint(Stream, i);
    ReadFramePart(Stream);
    if (FLayout.MarkerBeforeSequence)
        Stream.Read32();
    ReadSequence(Stream);
}

void TCTPAnimBlock::SaveToStream(TSpriteStream &Stream) const
{
    if (FLayout.FramePartOnly) {
        WriteFramePart(Stream);
        return;
    }
    if (FNumFrames == 0) {
        Stream.Write32(0);
        return;
    }
    Stream.Write32(1);
    WriteHeader(Stream);
    for (std::uint16_t i = 0; i < FLayout.HeadingPoints; ++i)
        WriteHeadingPoint(Stream, i);
    WriteFramePart(Stream);
    if (FLayout.MarkerBeforeSequence)
        Stream.Write32(1);
    WriteSequence(Stream);
}

// ---- TCTPSpriteFile -----------------------------------------------------------

TCTPSpriteFile::TCTPSpriteFile() { AnimPositions.fill(AbsentBlock); }

TCTPSpriteFile::~TCTPSpriteFile() = default;

namespace {

// Entry Index of a unit file's block table; no block in the other kinds.
std::uint32_t UnitTableEntry(const TCTPSpriteFile &File, std::uint32_t Index)
{
    return File.Kind() == SpriteFileKind::Unit ? File.AnimPositions[Index] : AbsentBlock;
}

// The block's FilePos + 16 in an effect file, when it has one.
std::uint32_t EffectBlockPos(const TCTPSpriteFile &File, const TCTPEffectsAnim &Block)
{
    return File.Kind() == SpriteFileKind::Effect && Block.FilePos() != -1 ? std::uint32_t(Block.FilePos()) + 16
                                                                          : AbsentBlock;
}

} // namespace

std::uint32_t TCTPSpriteFile::MoveAnimPos() const { return UnitTableEntry(*this, 0); }
std::uint32_t TCTPSpriteFile::AttackAnimPos() const { return UnitTableEntry(*this, 1); }
std::uint32_t TCTPSpriteFile::VictoryDeathAnimPos() const { return UnitTableEntry(*this, 3); }
std::uint32_t TCTPSpriteFile::WorkAnimPos() const { return UnitTableEntry(*this, 4); }
std::uint32_t TCTPSpriteFile::EffectsAnimPos() const { return EffectBlockPos(*this, FEffectsAnim); }
std::uint32_t TCTPSpriteFile::FlashAnimPos() const { return EffectBlockPos(*this, FFlashAnim); }

std::uint32_t TCTPSpriteFile::IdleAnimPos() const
{
    switch (FKind) {
    case SpriteFileKind::Unit: return AnimPositions[2];
    case SpriteFileKind::Effect: return 16;
    case SpriteFileKind::SingleAnim: return SingleAnimPos;
    default: return AbsentBlock;
    }
}

TCTPAnimBlock *TCTPSpriteFile::GetAnim(std::uint32_t Index)
{
    // The cast only takes off the const added by as_const; the object itself is not const in this
    // overload.
    return const_cast<TCTPAnimBlock *>(std::as_const(*this).GetAnim(Index));
}

const TCTPAnimBlock *TCTPSpriteFile::GetAnim(std::uint32_t Index) const
{
    // Indexes 0 to 4 are also the order of the blocks and table entries in a kind 4 file, so
    // renumbering them would change the file format. Any index above 6 gives null.
    switch (Index) {
    case 0: return &FMoveAnim;
    case 1: return &FAttackAnim;
    case 2: return &FIdleAnim;
    case 3: return &FVictoryDeathAnim;
    case 4: return &FWorkAnim;
    case 5: return &FEffectsAnim;
    case 6: return &FFlashAnim;
    default: return nullptr;
    }
}

std::string TCTPSpriteFile::GetVersionString() const
{
    return std::to_string(MajorVersion) + "." + std::to_string(MinorVersion);
}

void TCTPSpriteFile::ClearAnims()
{
    for (std::uint32_t i = 0; i < 7; ++i)
        GetAnim(i)->ClearFrames();
}

void TCTPSpriteFile::Assign(const TCTPSpriteFile &Source)
{
    if (this == &Source)
        return;
    FileID = Source.FileID;
    MinorVersion = Source.MinorVersion;
    MajorVersion = Source.MajorVersion;
    FKind = Source.FKind;
    AnimPositions = Source.AnimPositions;
    SingleAnimPos = Source.SingleAnimPos;
    for (std::uint32_t i = 0; i < 7; ++i)
        GetAnim(i)->Assign(*Source.GetAnim(i));
    HasAttackFirePoints = Source.HasAttackFirePoints;
    AttackFirePoints = Source.AttackFirePoints;
    HasWorkFirePoints = Source.HasWorkFirePoints;
    WorkFirePoints = Source.WorkFirePoints;
    MoveOffsets = Source.MoveOffsets;
    IdleShieldPoints = Source.IdleShieldPoints;
    AttackShieldPoints = Source.AttackShieldPoints;
    MoveShieldPoints = Source.MoveShieldPoints;
    WorkShieldPoints = Source.WorkShieldPoints;
    VictoryDeathShieldPoints = Source.VictoryDeathShieldPoints;
    IsDeathAnim = Source.IsDeathAnim;
    VictoryDeathHighBytes = Source.VictoryDeathHighBytes;
}

void TCTPSpriteFile::LoadFromFile(const std::string &FileName)
{
    // Done before the file is read, so a file that cannot be read leaves empty blocks, not those
    // of the previous sprite. LoadFromBytes clears again for callers that come to it directly.
    ClearAnims();
    LoadFromBytes(ReadWholeFile(FileName));
}

void TCTPSpriteFile::LoadFromBytes(std::span<const std::uint8_t> Bytes)
{
    ClearAnims();
    // Parsed where the bytes are; nothing keeps them after the load.
    TSpriteStream stream = TSpriteStream::Over(Bytes);
    stream.SetDecodeBudget(DecodeBudgetFor(stream.Size()));

    // The header, the block table and the single-block position are read as
    // far as the data goes; what is missing leaves the field as it was.
    stream.ReadPlain32(FileID);
    stream.ReadPlain16(MinorVersion);
    stream.ReadPlain16(MajorVersion);
    stream.ReadPlain32(FKind);

    FIdleAnim.SetKind(0);
    FIdleAnim.SetPackedFrameTable(false);
    AnimPositions.fill(AbsentBlock);

    switch (FKind) {
    case SpriteFileKind::FrameTable:
    case SpriteFileKind::SingleAnim:
        stream.ReadPlain32(SingleAnimPos);
        if (FKind == SpriteFileKind::FrameTable) {
            FIdleAnim.SetKind(FrameTableBlockKind);
            FIdleAnim.SetPackedFrameTable(MajorVersion == 2 && MinorVersion == 1);
        }
        // A frameless block is written as its flag alone at the end of the
        // file, so its position is the file's size: it reads as empty.
        if (SingleAnimPos != stream.Size())
            FIdleAnim.LoadFromStream(stream, SingleAnimPos);
        break;
    case SpriteFileKind::Unit: {
        const bool v13 = MajorVersion == 1 && MinorVersion == 3;
        const bool v20 = MajorVersion == 2 && MinorVersion == 0;
        const std::size_t entries = v13 ? 5 : v20 ? 17 : 0;
        for (std::size_t i = 0; i < entries; ++i)
            stream.ReadPlain32(AnimPositions[i]);
        std::uint64_t trailing = 0;
        for (std::uint32_t i = 0; i < 5; ++i) {
            if (AnimPositions[i] != AbsentBlock) {
                GetAnim(i)->LoadFromStream(stream, AnimPositions[i]);
                trailing = 0;
            } else {
                trailing += 4;
            }
        }
        if (v13)
            ReadFooter13(stream, stream.Position() + trailing);
        else if (v20)
            ReadFooter20(stream, AnimPositions[16]);
        break;
    }
    case SpriteFileKind::Effect:
        FEffectsAnim.LoadFromStream(stream, 12);
        FFlashAnim.LoadFromStream(stream, stream.Position());
        break;
    default:
        throw EInvalidSpriteFile("Unknown fileformat");
    }
}

void TCTPSpriteFile::ReadVictoryDeathWord(TSpriteStream &Stream)
{
    // Only the low byte is the flag; the rest is kept so that a save can restore the word.
    // 0x12345601 becomes 1 and 0x12345600.
    const std::uint32_t word = Stream.Read32();
    IsDeathAnim = static_cast<std::uint8_t>(word);
    VictoryDeathHighBytes = word & 0xFFFFFF00u;
}

void TCTPSpriteFile::ReadFooter13(TSpriteStream &Stream, std::uint64_t Position)
{
    Stream.SetPosition(Position);
    HasAttackFirePoints = static_cast<std::uint8_t>(Stream.Read16());
    ReadPoints(Stream, AttackFirePoints);
    // The 280 bytes after each table of fire points are not kept; WriteFooter13 writes zeros there
    // so that later fields keep their places.
    Stream.Skip(280);
    HasWorkFirePoints = static_cast<std::uint8_t>(Stream.Read16());
    ReadPoints(Stream, WorkFirePoints);
    Stream.Skip(280);
    ReadPoints(Stream, MoveOffsets);
    ReadPoints(Stream, IdleShieldPoints);
    ReadPoints(Stream, AttackShieldPoints);
    ReadPoints(Stream, MoveShieldPoints);
    ReadPoints(Stream, WorkShieldPoints);
    ReadPoints(Stream, VictoryDeathShieldPoints);
    ReadVictoryDeathWord(Stream);
}

void TCTPSpriteFile::ReadFooter20(TSpriteStream &Stream, std::uint64_t Position)
{
    // This footer has no fire points or move offsets, so those fields are not touched.
    Stream.SetPosition(Position);
    ReadPoints(Stream, IdleShieldPoints);
    ReadPoints(Stream, AttackShieldPoints);
    ReadPoints(Stream, MoveShieldPoints);
    ReadPoints(Stream, WorkShieldPoints);
    ReadPoints(Stream, VictoryDeathShieldPoints);
    ReadVictoryDeathWord(Stream);
}

void TCTPSpriteFile::WriteFooter13(TSpriteStream &Stream) const
{
    // The order and widths must match ReadFooter13 exactly, as no field carries a tag or a length.
    Stream.Write8(HasAttackFirePoints);
    Stream.Write8(0);
    WritePoints(Stream, AttackFirePoints);
    Stream.WriteZeros(280);
    Stream.Write8(HasWorkFirePoints);
    Stream.Write8(0);
    WritePoints(Stream, WorkFirePoints);
    Stream.WriteZeros(280);
    WritePoints(Stream, MoveOffsets);
    WritePoints(Stream, IdleShieldPoints);
    WritePoints(Stream, AttackShieldPoints);
    WritePoints(Stream, MoveShieldPoints);
    WritePoints(Stream, WorkShieldPoints);
    WritePoints(Stream, VictoryDeathShieldPoints);
    Stream.Write32((VictoryDeathHighBytes & 0xFFFFFF00u) | IsDeathAnim);
}

std::string TCTPSpriteFile::AnimName(std::uint32_t Index) const
{
    static const char *const Names[] = {"Move", "Attack", "Idle", nullptr, "Work", "Effects", "Flash"};
    if (Index == 3)
        return IsDeathAnim != 0 ? "Death" : "Victory";
    return Index < 7 ? Names[Index] : "";
}

void TCTPSpriteFile::SaveAnim(TSpriteStream &Stream, std::uint32_t Index) const
{
    try {
        GetAnim(Index)->SaveToStream(Stream);
    } catch (const EBlockTooLarge &e) {
        throw EInvalidSpriteFile(e.MessageFor(AnimName(Index)));
    }
}

std::vector<std::uint8_t> TCTPSpriteFile::SaveToBytes()
{
    TSpriteStream stream;
    // Room for the whole file at once, so that it is not moved as it grows
    // (a file past the limit is refused as it is built).
    std::uint64_t hint = HeaderSize + 4 * UnitTableEntries + 888;
    for (std::uint32_t i = 0; i < 7; ++i)
        hint += BlockSizeHint(*GetAnim(i));
    if (hint <= MaxSpriteFileSize)
        stream.Reserve(static_cast<std::size_t>(hint));
    // Every file is written in version 1.3; the header is written from the
    // object, which keeps that version from here on (see the declaration).
    MajorVersion = 1;
    MinorVersion = 3;
    stream.Write32(FileID);
    stream.Write16(MinorVersion);
    stream.Write16(MajorVersion);
    stream.Write32(FKind);
    switch (FKind) {
    case SpriteFileKind::Unit: {
        // The table is reserved and filled in once the blocks' offsets are
        // known; an entry points 4 bytes past its block's presence flag.
        stream.WriteZeros(4 * UnitTableEntries);
        std::array<std::uint32_t, UnitTableEntries> positions;
        for (std::uint32_t i = 0; i < UnitTableEntries; ++i) {
            const TCTPAnimBlock *block = GetAnim(i);
            positions[i] = block->NumFrames() > 0 ? static_cast<std::uint32_t>(stream.Position() + 4) : AbsentBlock;
            SaveAnim(stream, i);
        }
        WriteFooter13(stream);
        stream.SetPosition(HeaderSize);
        for (std::uint32_t p : positions)
            stream.Write32(p);
        std::copy(positions.begin(), positions.end(), AnimPositions.begin());
        break;
    }
    case SpriteFileKind::Effect:
        SaveAnim(stream, 5);
        SaveAnim(stream, 6);
        break;
    case SpriteFileKind::SingleAnim:
        stream.Write32(SingleAnimDataPos);
        SaveAnim(stream, 2);
        SingleAnimPos = SingleAnimDataPos;
        break;
    default:
        throw EInvalidSpriteFile("Unknown fileformat");
    }
    // The block table's offsets, and the reader, end at 4 GiB.
    if (stream.Size() > MaxSpriteFileSize)
        throw EInvalidSpriteFile("The sprite file is too large to be saved: it would be 4 GiB or more");
    return stream.TakeData();
}

std::string TCTPSpriteFile::FindSaveDifference(const TCTPSpriteFile &ReadBack) const
{
    if (FileID != ReadBack.FileID || MinorVersion != ReadBack.MinorVersion || MajorVersion != ReadBack.MajorVersion ||
        FKind != ReadBack.FKind)
        return "the header";
    std::vector<std::uint32_t> written;
    switch (FKind) {
    case SpriteFileKind::Unit: written = {0, 1, 2, 3, 4}; break;
    case SpriteFileKind::Effect: written = {5, 6}; break;
    case SpriteFileKind::SingleAnim: written = {2}; break;
    default: break;
    }
    for (std::uint32_t i : written) {
        const std::string where = BlockSaveDifference(*GetAnim(i), *ReadBack.GetAnim(i));
        const std::string block = "the " + AnimName(i) + " block";
        if (where == "block")
            return block;
        if (where == "steps")
            return "the steps of " + block;
        if (!where.empty())
            return where + " of " + block;
    }
    if (FKind == SpriteFileKind::Unit &&
        (HasAttackFirePoints != ReadBack.HasAttackFirePoints || AttackFirePoints != ReadBack.AttackFirePoints ||
         HasWorkFirePoints != ReadBack.HasWorkFirePoints || WorkFirePoints != ReadBack.WorkFirePoints ||
         MoveOffsets != ReadBack.MoveOffsets || IdleShieldPoints != ReadBack.IdleShieldPoints ||
         AttackShieldPoints != ReadBack.AttackShieldPoints || MoveShieldPoints != ReadBack.MoveShieldPoints ||
         WorkShieldPoints != ReadBack.WorkShieldPoints || VictoryDeathShieldPoints != ReadBack.VictoryDeathShieldPoints ||
         IsDeathAnim != ReadBack.IsDeathAnim ||
         (VictoryDeathHighBytes & 0xFFFFFF00u) != (ReadBack.VictoryDeathHighBytes & 0xFFFFFF00u)))
        return "the footer";
    return {};
}

void TCTPSpriteFile::CheckReadsBack(std::span<const std::uint8_t> Bytes) const
{
    TCTPSpriteFile readBack;
    try {
        readBack.LoadFromBytes(Bytes);
    } catch (const Exception &e) {
        throw EInvalidSpriteFile("The sprite file cannot be saved: written, it would not read back (" + e.Message() +
                                 ")");
    }
    const std::string where = FindSaveDifference(readBack);
    if (!where.empty())
        throw EInvalidSpriteFile("The sprite file cannot be saved: written, it would read back with " + where +
                                 " changed");
}

void TCTPSpriteFile::SaveToFile(const std::string &FileName)
{
    const std::vector<std::uint8_t> bytes = SaveToBytes();
    // A second guard behind the refusals above: nothing replaces the file
    // unless it reads back as the sprite.
    CheckReadsBack(bytes);
    WriteFileAtomically(FileName, bytes);
}
