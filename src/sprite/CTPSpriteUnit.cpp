#include "CTPSpriteUnit.h"

#include "FileUtils.h"
#include "FramePacking.h"
#include "SpriteStream.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::uint32_t AbsentBlock = 0xFFFFFFFF;

// The decode budget of one load: row words and row entries that the frame
// records may materialise. A sound file needs about half its size; the fixed
// part leaves room for cut-off files whose last rows read as zeros. (The
// fuzzing build sets a smaller fixed part, so that each run stays quick.)
#ifndef KAVRIN_DECODE_BUDGET_BASE
#define KAVRIN_DECODE_BUDGET_BASE (16u * 1024 * 1024)
#endif
constexpr std::uint64_t DecodeBudgetBase = KAVRIN_DECODE_BUDGET_BASE;
std::uint64_t DecodeBudgetFor(std::uint64_t FileSize) { return DecodeBudgetBase + 2 * FileSize; }

[[noreturn]] void RefuseBlock() { throw EInvalidSpriteFile("Error in AnimBlock load"); }

// The images per frame that a block's class stores: 10, 2, or 0 for the base.
std::uint16_t ClassGraphicsPerFrame(const TCTPAnimBlock &Block)
{
    if (dynamic_cast<const TCTPPentaDirectionalAnim *>(&Block))
        return 10;
    if (dynamic_cast<const TCTPUniDirectionalAnim *>(&Block) || dynamic_cast<const TCTPEffectsAnim *>(&Block))
        return 2;
    return 0;
}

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

// The size-table entry a frame image is written with: its DataSize as held,
// unless reading the block back with that size would misplace what follows:
// a record written longer than DataSize would overlap the next one, and the
// block's last record must end, when read back, where it was written, since
// the sequence begins there.
std::uint32_t SizeEntryFor(const TCTPSpriteFrame &Frame, bool Last)
{
    const std::uint64_t written = Frame.RecordLength();
    const std::uint32_t held = Frame.DataSize();
    if (written > held)
        return static_cast<std::uint32_t>(written);
    if (!Last)
        return held;
    bool anyRow = false;
    std::uint64_t words = 0;
    if (Frame.HasImage()) {
        for (std::uint32_t r = 0; r < Frame.LineCount() && r < Frame.Height(); ++r) {
            if (Frame.IsLinePresent(r)) {
                anyRow = true;
                words += Frame.LineWords(r).size();
            }
        }
    }
    if (anyRow) {
        const std::uint16_t sentinel = static_cast<std::uint16_t>(held / 2 - Frame.Height() - 1u);
        if (sentinel != static_cast<std::uint16_t>(words))
            return static_cast<std::uint32_t>(written);
        return held;
    }
    return written != held ? static_cast<std::uint32_t>(written) : held;
}

// About the number of bytes a block takes when written: its frame records as
// they are written and its fixed parts (gaps a size entry asks for come on
// top). Every part is held in memory already, so the figure is bounded.
std::uint64_t BlockSizeHint(const TCTPAnimBlock &Block)
{
    if (Block.NumFrames() == 0)
        return 4;
    std::uint64_t size = 4 + 6 + 5 * 8 + 4 + 4 + 8 + 12 * std::uint64_t(Block.GetAnimNumFrames());
    for (std::uint16_t i = 0; i < Block.TotNumFrames(); ++i)
        size += 4 + Block.GetFrame(i)->RecordLength();
    return size;
}

} // namespace

// ---- TCTPAnimBlock ----------------------------------------------------------

TCTPAnimBlock::TCTPAnimBlock() = default;

TCTPAnimBlock::~TCTPAnimBlock() = default;

void TCTPAnimBlock::SetNumFrames(std::uint16_t Value)
{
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

void TCTPAnimBlock::ClearFrames()
{
    if (FNumFrames != 0)
        SetNumFrames(0);
}

void TCTPAnimBlock::SetIsDirectional(std::uint8_t Value)
{
    FIsDirectional = Value;
    FNumHeadings = Value != 0 ? 5 : 1;
}

TCTPSpriteFrame *TCTPAnimBlock::GetFrame(std::uint16_t Index) const
{
    if (Index >= FFrames.size())
        throw EListError(Index);
    return FFrames[Index].get();
}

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

void TCTPAnimBlock::SetAnimFrame(std::uint16_t Index, const TCTPAnimFrame &Source)
{
    TCTPAnimFrame *step = GetAnimFrame(Index);
    step->Frame = Source.Frame;
    step->DeltaX = Source.DeltaX;
    step->DeltaY = Source.DeltaY;
    step->Transparency = Source.Transparency;
}

bool TCTPAnimBlock::InsertAnimFrame(std::int32_t Index, std::unique_ptr<TCTPAnimFrame> &Item)
{
    if (Index < 0 || static_cast<std::size_t>(Index) > FAnimFrames.size() || FAnimFrames.size() >= MaxAnimFrames)
        return false;
    if (!Item)
        Item = std::make_unique<TCTPAnimFrame>();
    FAnimFrames.insert(FAnimFrames.begin() + Index, std::move(Item));
    return true;
}

bool TCTPAnimBlock::DeleteAnimFrame(std::int32_t Index)
{
    if (Index < 0 || static_cast<std::size_t>(Index) >= FAnimFrames.size())
        return false;
    FAnimFrames.erase(FAnimFrames.begin() + Index);
    return true;
}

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
    FAnimFrames.insert(FAnimFrames.begin() + NewIndex, std::move(step));
    return true;
}

std::uint16_t TCTPAnimBlock::NextAnimFrame()
{
    const std::int32_t count = GetAnimNumFrames();
    if (std::int32_t(FCurAnimFrame) < count - 1)
        ++FCurAnimFrame;
    else
        FCurAnimFrame = 0;
    return FCurAnimFrame;
}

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
    if (ClassGraphicsPerFrame(Source) != ClassGraphicsPerFrame(*this))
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
    const std::uint32_t total = std::uint32_t(count) * ClassGraphicsPerFrame(*this);
    if (total > 0xFFFF)
        RefuseBlock();
    // The size table must be there before the images are made.
    if (Stream.Remaining() < 4u * total)
        throw EReadError();
    SetNumFrames(count);
    for (auto &frame : FFrames) {
        const std::uint32_t entry = Stream.Read32();
        frame->SetDataSize(FKind == 1 && !FPackedFrameTable ? entry - 4 : entry);
    }
    if (FKind == 1 && FPackedFrameTable) {
        ReadPackedRecords(Stream);
        return;
    }
    if (FKind == 1) {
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
        if (FKind == 1)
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
    Stream.Write16(FFirstFrame);
    Stream.Write16(FNumFrames);
    std::vector<std::uint32_t> entries(FFrames.size());
    for (std::size_t i = 0; i < FFrames.size(); ++i) {
        entries[i] = SizeEntryFor(*FFrames[i], i + 1 == FFrames.size());
        Stream.Write32(entries[i]);
    }
    std::uint64_t start = Stream.Position();
    for (std::size_t i = 0; i < FFrames.size(); ++i) {
        if (Stream.Position() < start)
            Stream.WriteZeros(static_cast<std::size_t>(start - Stream.Position()));
        FFrames[i]->SaveToStream(Stream);
        start += entries[i];
    }
}

void TCTPAnimBlock::LoadFromStream(TSpriteStream &Stream, std::uint64_t /*Position*/) { ReadFramePart(Stream); }

void TCTPAnimBlock::SaveToStream(TSpriteStream &Stream) const { WriteFramePart(Stream); }

// ---- The three layouts ------------------------------------------------------

void TCTPAnimBlock::ReadPointsLayout(TSpriteStream &Stream, std::uint64_t Position, std::uint16_t Points)
{
    Stream.SetPosition(Position);
    ReadHeader(Stream);
    for (std::uint16_t i = 0; i < Points; ++i)
        ReadHeadingPoint(Stream, i);
    ReadFramePart(Stream);
    ReadSequence(Stream);
}

void TCTPAnimBlock::WritePointsLayout(TSpriteStream &Stream, std::uint16_t Points) const
{
    if (FNumFrames == 0) {
        Stream.Write32(0);
        return;
    }
    Stream.Write32(1);
    WriteHeader(Stream);
    for (std::uint16_t i = 0; i < Points; ++i)
        WriteHeadingPoint(Stream, i);
    WriteFramePart(Stream);
    WriteSequence(Stream);
}

TCTPPentaDirectionalAnim::TCTPPentaDirectionalAnim() { FNumHeadings = 5; }

void TCTPPentaDirectionalAnim::SetNumFrames(std::uint16_t Value)
{
    FGraphicsPerFrame = 10;
    TCTPAnimBlock::SetNumFrames(Value);
}

void TCTPPentaDirectionalAnim::LoadFromStream(TSpriteStream &Stream, std::uint64_t Position)
{
    ReadPointsLayout(Stream, Position, 5);
}

void TCTPPentaDirectionalAnim::SaveToStream(TSpriteStream &Stream) const
{
    WritePointsLayout(Stream, 5);
}

TCTPUniDirectionalAnim::TCTPUniDirectionalAnim() { FNumHeadings = 2; }

void TCTPUniDirectionalAnim::SetNumFrames(std::uint16_t Value)
{
    FGraphicsPerFrame = 2;
    TCTPAnimBlock::SetNumFrames(Value);
}

void TCTPUniDirectionalAnim::LoadFromStream(TSpriteStream &Stream, std::uint64_t Position)
{
    ReadPointsLayout(Stream, Position, 1);
}

void TCTPUniDirectionalAnim::SaveToStream(TSpriteStream &Stream) const
{
    WritePointsLayout(Stream, 1);
}

TCTPEffectsAnim::TCTPEffectsAnim() { FNumHeadings = 2; }

void TCTPEffectsAnim::SetNumFrames(std::uint16_t Value)
{
    FGraphicsPerFrame = 2;
    TCTPAnimBlock::SetNumFrames(Value);
}

void TCTPEffectsAnim::LoadFromStream(TSpriteStream &Stream, std::uint64_t Position)
{
    Stream.SetPosition(Position);
    std::uint8_t flag[4];
    // A flag that the data does not hold in full makes the block absent.
    if (Stream.Read(flag, 4) < 4 || (flag[0] | flag[1] << 8) != 1)
        return;
    ReadHeader(Stream);
    ReadHeadingPoint(Stream, 0);
    ReadFramePart(Stream);
    Stream.Read32();
    ReadSequence(Stream);
}

void TCTPEffectsAnim::SaveToStream(TSpriteStream &Stream) const
{
    if (FNumFrames == 0) {
        Stream.Write32(0);
        return;
    }
    Stream.Write32(1);
    WriteHeader(Stream);
    WriteHeadingPoint(Stream, 0);
    WriteFramePart(Stream);
    Stream.Write32(1);
    WriteSequence(Stream);
}

// ---- TCTPSpriteFile -----------------------------------------------------------

TCTPSpriteFile::TCTPSpriteFile() { AnimPositions.fill(AbsentBlock); }

TCTPSpriteFile::~TCTPSpriteFile() = default;

std::uint32_t TCTPSpriteFile::MoveAnimPos() const { return FKind == 4 ? AnimPositions[0] : AbsentBlock; }
std::uint32_t TCTPSpriteFile::AttackAnimPos() const { return FKind == 4 ? AnimPositions[1] : AbsentBlock; }
std::uint32_t TCTPSpriteFile::VictoryDeathAnimPos() const { return FKind == 4 ? AnimPositions[3] : AbsentBlock; }
std::uint32_t TCTPSpriteFile::WorkAnimPos() const { return FKind == 4 ? AnimPositions[4] : AbsentBlock; }

std::uint32_t TCTPSpriteFile::IdleAnimPos() const
{
    switch (FKind) {
    case 4: return AnimPositions[2];
    case 6: return 16;
    case 7: return SingleAnimPos;
    default: return AbsentBlock;
    }
}

std::uint32_t TCTPSpriteFile::EffectsAnimPos() const
{
    return FKind == 6 && FEffectsAnim.FilePos() != -1 ? std::uint32_t(FEffectsAnim.FilePos()) + 16 : AbsentBlock;
}

std::uint32_t TCTPSpriteFile::FlashAnimPos() const
{
    return FKind == 6 && FFlashAnim.FilePos() != -1 ? std::uint32_t(FFlashAnim.FilePos()) + 16 : AbsentBlock;
}

TCTPAnimBlock *TCTPSpriteFile::GetAnim(std::uint32_t Index)
{
    return const_cast<TCTPAnimBlock *>(std::as_const(*this).GetAnim(Index));
}

const TCTPAnimBlock *TCTPSpriteFile::GetAnim(std::uint32_t Index) const
{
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
    case 1:
    case 7:
        stream.ReadPlain32(SingleAnimPos);
        if (FKind == 1) {
            FIdleAnim.SetKind(1);
            FIdleAnim.SetPackedFrameTable(MajorVersion == 2 && MinorVersion == 1);
        }
        // A frameless block is written as its flag alone at the end of the
        // file, so its position is the file's size: it reads as empty.
        if (SingleAnimPos != stream.Size())
            FIdleAnim.LoadFromStream(stream, SingleAnimPos);
        break;
    case 4: {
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
    case 6:
        FEffectsAnim.LoadFromStream(stream, 12);
        FFlashAnim.LoadFromStream(stream, stream.Position());
        break;
    default:
        throw EInvalidSpriteFile("Unknown fileformat");
    }
}

void TCTPSpriteFile::ReadVictoryDeathWord(TSpriteStream &Stream)
{
    const std::uint32_t word = Stream.Read32();
    IsDeathAnim = static_cast<std::uint8_t>(word);
    VictoryDeathHighBytes = word & 0xFFFFFF00u;
}

void TCTPSpriteFile::ReadFooter13(TSpriteStream &Stream, std::uint64_t Position)
{
    Stream.SetPosition(Position);
    HasAttackFirePoints = static_cast<std::uint8_t>(Stream.Read16());
    ReadPoints(Stream, AttackFirePoints);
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

std::vector<std::uint8_t> TCTPSpriteFile::SaveToBytes()
{
    TSpriteStream stream;
    // Room for the whole file at once, so that it is not moved as it grows.
    std::uint64_t hint = 12 + 20 + 888;
    for (std::uint32_t i = 0; i < 7; ++i)
        hint += BlockSizeHint(*GetAnim(i));
    stream.Reserve(static_cast<std::size_t>(hint));
    MajorVersion = 1;
    MinorVersion = 3;
    stream.Write32(FileID);
    stream.Write16(MinorVersion);
    stream.Write16(MajorVersion);
    stream.Write32(FKind);
    switch (FKind) {
    case 4: {
        stream.WriteZeros(20);
        std::array<std::uint32_t, 5> positions;
        for (std::uint32_t i = 0; i < 5; ++i) {
            const TCTPAnimBlock *block = GetAnim(i);
            positions[i] = block->NumFrames() > 0 ? static_cast<std::uint32_t>(stream.Position() + 4) : AbsentBlock;
            block->SaveToStream(stream);
        }
        WriteFooter13(stream);
        stream.SetPosition(12);
        for (std::uint32_t p : positions)
            stream.Write32(p);
        std::copy(positions.begin(), positions.end(), AnimPositions.begin());
        break;
    }
    case 6:
        FEffectsAnim.SaveToStream(stream);
        FFlashAnim.SaveToStream(stream);
        break;
    case 7:
        stream.Write32(20);
        FIdleAnim.SaveToStream(stream);
        SingleAnimPos = 20;
        break;
    default:
        throw EInvalidSpriteFile("Unknown fileformat");
    }
    return stream.TakeData();
}

void TCTPSpriteFile::SaveToFile(const std::string &FileName)
{
    const std::vector<std::uint8_t> bytes = SaveToBytes();
    WriteFileAtomically(FileName, bytes);
}
