// The sprite file in memory: header, block table, the seven animation blocks,
// their steps and the footer, and the reading and writing of .spr files.
//
// Container (little-endian, offsets from the start of the file):
//   0 FileID u32, 4 MinorVersion u16, 6 MajorVersion u16, 8 Kind u32
//   kind 4 (unit): version 1.3: at 12 the block table, 5 u32 (Move, Attack,
//     Idle, VictoryDeath, Work; each the offset of the block's data, 4 bytes
//     after its presence flag; $FFFFFFFF for an absent block), the blocks,
//     then the 888-byte footer. Version 2.0: a table of 17 u32, [16] the
//     offset of the 204-byte footer. Other versions: nothing after the header.
//   kind 6 (effects): the Effects and then the Flash block, each with its own
//     presence flag, from offset 12.
//   kind 7 (single animation): at 12 the offset of the one block's data, held
//     as the Idle block. As written: flag at 16, data from 20.
//   kind 1: as kind 7, the block's frames in the frame-table variant; read
//     only. In version 2.1 the records after the size table differ: for the
//     first NumFrames images of a heading a u32 U (the record's unpacked
//     size), then the entry's bytes: a u32 method (0 packed, 1 stored) and
//     the payload; for the others a plain record of the entry's size. The
//     sequence follows the last record directly.
// Block layouts:
//   penta: dir flag u16, Width, Height, 5 heading points (X, Y i32),
//          FirstFrame, NumFrames, size table (u32 per image), records, sequence
//   uni:   the same with heading point 0 alone
//   effects: presence flag u32 (present when its low 16 bits are 1), then as
//          uni, with one u32 between the records and the sequence
//   sequence: AnimType, N, PlaybackTime, Delay (u16 each), then N frames
//          (u16), N offset pairs (i32 X, Y), N transparencies (u16)
#pragma once

#include "CTPGraphUnit.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TSpriteStream;

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TPoint &, const TPoint &) = default;
};

// One point per heading: 0 North, 1 North East, 2 East, 3 South East, 4 South.
using THeadingPoints = std::array<TPoint, 5>;

// The most steps a sequence can hold: its count is stored in 16 bits.
constexpr std::uint32_t MaxAnimFrames = 0xFFFF;

// The largest sprite file: every offset in it is 32 bits wide.
constexpr std::uint64_t MaxSpriteFileSize = 0xFFFFFFFF;

// The kinds of sprite file (header bytes 8-11) that are read; all but the
// frame-table variant are also written.
namespace SpriteFileKind {
// One block, held as the Idle block, its frames in the frame-table variant.
constexpr std::uint32_t FrameTable = 1;
// Move, Attack, Idle, VictoryDeath and Work through the block table; footer.
constexpr std::uint32_t Unit = 4;
// Effects and Flash, each with its own presence flag.
constexpr std::uint32_t Effect = 6;
// One block, held as the Idle block.
constexpr std::uint32_t SingleAnim = 7;
} // namespace SpriteFileKind

// A block's Kind that selects the frame-table variant of its frame part (the
// one block of a kind-1 file); every other block has Kind 0.
constexpr std::uint16_t FrameTableBlockKind = 1;

// How a block class stores its block in a sprite file, and the constants
// that go with that. The three layout classes differ in nothing else but
// their names.
struct TBlockLayout {
    // NumHeadings from construction until the first SetIsDirectional.
    std::uint16_t Headings;
    // Images stored per frame, which SetNumFrames gives the block.
    std::uint16_t GraphicsPerFrame;
    // The heading points stored, from point 0.
    std::uint16_t HeadingPoints;
    // The frame part alone, at the stream's current position: no presence
    // flag, header, heading points or sequence.
    bool FramePartOnly;
    // The reader reads the presence flag itself; otherwise the container
    // passes the offset of the data after the flag.
    bool ReadsPresenceFlag;
    // One u32 between the frame records and the sequence, written as 1 and
    // not used on reading.
    bool MarkerBeforeSequence;
};

enum class TBlockLayoutKind : std::uint8_t { FramePart, Penta, Uni, Effects };

// Indexed by TBlockLayoutKind.
inline constexpr TBlockLayout BlockLayouts[] = {
    // Headings, images per frame, heading points, frame part only, reads its flag, marker
    /* FramePart (TCTPAnimBlock)          */ {0, 0, 0, true, false, false},
    /* Penta (Move, Attack, Work)         */ {5, 10, 5, false, false, false},
    /* Uni (Idle, VictoryDeath, kind 1/7) */ {2, 2, 1, false, false, false},
    /* Effects (Effects, Flash)           */ {2, 2, 1, false, true, true},
};

constexpr const TBlockLayout &BlockLayout(TBlockLayoutKind Kind) { return BlockLayouts[static_cast<int>(Kind)]; }

// One step of an animation sequence.
class TCTPAnimFrame {
public:
    std::uint16_t Frame = 0;
    std::int32_t DeltaX = 0;
    std::int32_t DeltaY = 0;
    std::uint16_t Transparency = 15;

    // Stores 15 for any Value of 15 or more.
    void SetTransparency(std::uint16_t Value) { Transparency = Value >= 15 ? 15 : Value; }
};

// One animation block: frame size, frame images for one or five headings,
// heading points, first frame, the step sequence and the view counters.
// The image of heading h and frame f is GetFrame(2 * NumFrames * h + f).
class TCTPAnimBlock {
public:
    // A block of the frame-part layout.
    TCTPAnimBlock();
    TCTPAnimBlock(const TCTPAnimBlock &) = delete;
    TCTPAnimBlock &operator=(const TCTPAnimBlock &) = delete;
    virtual ~TCTPAnimBlock();

    virtual const char *ClassName() const { return "TCTPAnimBlock"; }

    // A deep copy of Source, which must store as many images per frame as this
    // block (EConvertError otherwise). Copying from itself changes nothing.
    virtual void Assign(const TCTPAnimBlock &Source);
    // Gives the block its layout's images per frame, then resizes the frame
    // list to Value * GraphicsPerFrame images; the images below the smaller
    // total are kept.
    virtual void SetNumFrames(std::uint16_t Value);
    // Reads the block in its layout from Position (the frame-part layout:
    // at the current position); the stream is left at the end of what was
    // read.
    virtual void LoadFromStream(TSpriteStream &Stream, std::uint64_t Position);
    // Writes the block in its layout at the current position: its presence
    // flag and, when it has frames, the rest (the frame-part layout: the
    // frame part alone).
    virtual void SaveToStream(TSpriteStream &Stream) const;

    const TBlockLayout &Layout() const { return FLayout; }

    // Properties.
    std::uint16_t NumFrames() const { return FNumFrames; }
    std::uint16_t TotNumFrames() const { return FTotNumFrames; }
    std::uint16_t GraphicsPerFrame() const { return FGraphicsPerFrame; }
    std::uint16_t Width() const { return FWidth; }
    std::uint16_t Height() const { return FHeight; }
    std::uint16_t AnimType() const { return FAnimType; }
    void SetAnimType(std::uint16_t Value) { FAnimType = Value; }
    std::uint16_t AnimNumFrames() const { return GetAnimNumFrames(); }
    std::uint16_t AnimPlaybackTime() const { return FAnimPlaybackTime; }
    void SetAnimPlaybackTime(std::uint16_t Value) { FAnimPlaybackTime = Value; }
    std::uint16_t AnimDelay() const { return FAnimDelay; }
    void SetAnimDelay(std::uint16_t Value) { FAnimDelay = Value; }
    std::uint16_t NumHeadings() const { return FNumHeadings; }
    std::uint8_t IsDirectional() const { return FIsDirectional; }
    // IsDirectional := Value; NumHeadings := 5 when Value is nonzero, else 1.
    void SetIsDirectional(std::uint8_t Value);
    std::uint16_t CurFrame() const { return FCurFrame; }
    void SetCurFrame(std::uint16_t Value) { FCurFrame = Value; }
    std::uint16_t CurAnimFrame() const { return FCurAnimFrame; }
    void SetCurAnimFrame(std::uint16_t Value) { FCurAnimFrame = Value; }
    std::uint16_t CurHeading() const { return FCurHeading; }
    void SetCurHeading(std::uint16_t Value) { FCurHeading = Value; }
    std::uint16_t Kind() const { return FKind; }
    void SetKind(std::uint16_t Value) { FKind = Value; }
    std::uint16_t FirstFrame() const { return FFirstFrame; }
    void SetFirstFrame(std::uint16_t Value) { FFirstFrame = Value; }
    // With Kind 1: the frame table of version-2.1 files, whose first
    // NumFrames records of each heading are packed.
    bool PackedFrameTable() const { return FPackedFrameTable; }
    void SetPackedFrameTable(bool Value) { FPackedFrameTable = Value; }
    std::int32_t FilePos() const { return FFilePos; }
    const THeadingPoints &HeadingPoints() const { return FHeadingPoints; }

    // SetNumFrames(0) when the block has frames.
    void ClearFrames();
    // Frame image Index; EListError at or beyond TotNumFrames.
    TCTPSpriteFrame *GetFrame(std::uint16_t Index) const;
    // The image of heading h and frame f (the index taken as 16 bits).
    TCTPSpriteFrame *GetHeadingFrame(std::uint16_t Heading, std::uint16_t Frame) const;
    // Heading points; EListError for an Index of 5 or more.
    void GetHeadingPoint(std::uint16_t Index, TPoint &P) const;
    TPoint GetHeadingPoint(std::uint16_t Index) const;
    void SetHeadingPoint(std::uint16_t Index, const TPoint &P);

    // Steps.
    std::uint16_t GetAnimNumFrames() const { return static_cast<std::uint16_t>(FAnimFrames.size()); }
    // Grows with new default steps or frees steps from the end.
    void SetAnimNumFrames(std::uint16_t Value);
    // Step Index, owned by the block; EListError beyond the last step.
    TCTPAnimFrame *GetAnimFrame(std::uint16_t Index) const;
    // Copies the four fields of Source into step Index, unclamped.
    void SetAnimFrame(std::uint16_t Index, const TCTPAnimFrame &Source);
    // Inserts Item at Index (0 to the number of steps) and takes it; answers
    // False and leaves Item with the caller when Index is out of range or the
    // sequence is full.
    bool InsertAnimFrame(std::int32_t Index, std::unique_ptr<TCTPAnimFrame> &Item);
    // Frees and removes step Index; False when there is no such step.
    bool DeleteAnimFrame(std::int32_t Index);
    // Appends Item and answers its index; EListError when the sequence is
    // full (65535 steps).
    std::int32_t AddAnimFrame(std::unique_ptr<TCTPAnimFrame> Item);
    // Moves step CurIndex to NewIndex; False when either is not a step index.
    bool MoveAnimFrame(std::int32_t CurIndex, std::int32_t NewIndex);
    // Advances CurAnimFrame, back to 0 after the last step; answers it.
    std::uint16_t NextAnimFrame();
    // As NextAnimFrame; with AllHeadings also moves to the next heading when
    // the sequence wraps.
    std::uint16_t NextAnimFrameEx(bool AllHeadings);

protected:
    explicit TCTPAnimBlock(TBlockLayoutKind Layout);

    // Pieces of the layouts, at the stream's current position.
    void ReadHeader(TSpriteStream &Stream);
    void WriteHeader(TSpriteStream &Stream) const;
    void ReadHeadingPoint(TSpriteStream &Stream, std::uint16_t Index);
    void WriteHeadingPoint(TSpriteStream &Stream, std::uint16_t Index) const;
    void ReadSequence(TSpriteStream &Stream);
    void WriteSequence(TSpriteStream &Stream) const;
    void ReadFramePart(TSpriteStream &Stream);
    void WriteFramePart(TSpriteStream &Stream) const;

    const TBlockLayout &FLayout;
    std::uint16_t FKind = 0;
    std::uint16_t FNumHeadings = 0;
    std::uint8_t FIsDirectional = 0;
    std::int32_t FFilePos = -1;
    // Holds the rows of the images read from a file; released when the block
    // has no images left, and outlives them (declared before them).
    TRowArena FRowArena;
    std::vector<std::unique_ptr<TCTPSpriteFrame>> FFrames;
    std::uint16_t FWidth = 0;
    std::uint16_t FHeight = 0;
    std::uint16_t FNumFrames = 0;
    std::uint16_t FTotNumFrames = 0;
    std::uint16_t FGraphicsPerFrame = 0;
    THeadingPoints FHeadingPoints{};
    std::uint16_t FFirstFrame = 0;
    std::uint16_t FAnimType = 0;
    std::uint16_t FAnimPlaybackTime = 0;
    std::uint16_t FAnimDelay = 0;
    std::vector<std::unique_ptr<TCTPAnimFrame>> FAnimFrames;
    std::uint16_t FCurFrame = 0;
    std::uint16_t FCurAnimFrame = 0;
    std::uint16_t FCurHeading = 0;
    bool FPackedFrameTable = false;

private:
    void ReadPackedRecords(TSpriteStream &Stream);
};

// Penta layout: five heading points, ten images per frame.
class TCTPPentaDirectionalAnim : public TCTPAnimBlock {
public:
    TCTPPentaDirectionalAnim() : TCTPAnimBlock(TBlockLayoutKind::Penta) {}
    const char *ClassName() const override { return "TCTPPentaDirectionalAnim"; }
};

// Uni layout: heading point 0 alone, two images per frame.
class TCTPUniDirectionalAnim : public TCTPAnimBlock {
public:
    TCTPUniDirectionalAnim() : TCTPAnimBlock(TBlockLayoutKind::Uni) {}
    const char *ClassName() const override { return "TCTPUniDirectionalAnim"; }
};

// Effects layout: as uni, with a presence flag of its own.
class TCTPEffectsAnim : public TCTPAnimBlock {
public:
    TCTPEffectsAnim() : TCTPAnimBlock(TBlockLayoutKind::Effects) {}
    const char *ClassName() const override { return "TCTPEffectsAnim"; }
};

class TCTPMoveAnim : public TCTPPentaDirectionalAnim {
public:
    const char *ClassName() const override { return "TCTPMoveAnim"; }
};
class TCTPAttackAnim : public TCTPPentaDirectionalAnim {
public:
    const char *ClassName() const override { return "TCTPAttackAnim"; }
};
class TCTPWorkAnim : public TCTPPentaDirectionalAnim {
public:
    const char *ClassName() const override { return "TCTPWorkAnim"; }
};
class TCTPIdleAnim : public TCTPUniDirectionalAnim {
public:
    const char *ClassName() const override { return "TCTPIdleAnim"; }
};
class TCTPVictoryDeathAnim : public TCTPUniDirectionalAnim {
public:
    const char *ClassName() const override { return "TCTPVictoryDeathAnim"; }
};

// One whole sprite file.
class TCTPSpriteFile {
public:
    TCTPSpriteFile();
    TCTPSpriteFile(const TCTPSpriteFile &) = delete;
    TCTPSpriteFile &operator=(const TCTPSpriteFile &) = delete;
    virtual ~TCTPSpriteFile();

    // Header and block table.
    std::uint32_t FileID = 0;
    std::uint16_t MinorVersion = 0;
    std::uint16_t MajorVersion = 0;
    std::array<std::uint32_t, 17> AnimPositions;
    std::uint32_t SingleAnimPos = 0xFFFF;

    // Footer.
    std::uint8_t HasAttackFirePoints = 0;
    THeadingPoints AttackFirePoints{};
    std::uint8_t HasWorkFirePoints = 0;
    THeadingPoints WorkFirePoints{};
    THeadingPoints MoveOffsets{};
    THeadingPoints IdleShieldPoints{};
    THeadingPoints AttackShieldPoints{};
    THeadingPoints MoveShieldPoints{};
    THeadingPoints WorkShieldPoints{};
    THeadingPoints VictoryDeathShieldPoints{};
    // The low byte of the footer's Victory/Death word: nonzero = death.
    std::uint8_t IsDeathAnim = 0;
    // The word's three high bytes (bits 8-31), kept as read and written back.
    std::uint32_t VictoryDeathHighBytes = 0;

    std::uint32_t Kind() const { return FKind; }
    void SetKind(std::uint32_t Value) { FKind = Value; }

    TCTPMoveAnim &MoveAnim() { return FMoveAnim; }
    TCTPAttackAnim &AttackAnim() { return FAttackAnim; }
    TCTPIdleAnim &IdleAnim() { return FIdleAnim; }
    TCTPVictoryDeathAnim &VictoryDeathAnim() { return FVictoryDeathAnim; }
    TCTPWorkAnim &WorkAnim() { return FWorkAnim; }
    TCTPEffectsAnim &EffectsAnim() { return FEffectsAnim; }
    TCTPEffectsAnim &FlashAnim() { return FFlashAnim; }
    const TCTPMoveAnim &MoveAnim() const { return FMoveAnim; }
    const TCTPAttackAnim &AttackAnim() const { return FAttackAnim; }
    const TCTPIdleAnim &IdleAnim() const { return FIdleAnim; }
    const TCTPVictoryDeathAnim &VictoryDeathAnim() const { return FVictoryDeathAnim; }
    const TCTPWorkAnim &WorkAnim() const { return FWorkAnim; }
    const TCTPEffectsAnim &EffectsAnim() const { return FEffectsAnim; }
    const TCTPEffectsAnim &FlashAnim() const { return FFlashAnim; }

    std::uint32_t MoveAnimPos() const;
    std::uint32_t AttackAnimPos() const;
    std::uint32_t IdleAnimPos() const;
    std::uint32_t VictoryDeathAnimPos() const;
    std::uint32_t WorkAnimPos() const;
    std::uint32_t EffectsAnimPos() const;
    std::uint32_t FlashAnimPos() const;

    // 0 Move, 1 Attack, 2 Idle, 3 VictoryDeath, 4 Work, 5 Effects, 6 Flash;
    // null for any other Index.
    TCTPAnimBlock *GetAnim(std::uint32_t Index);
    const TCTPAnimBlock *GetAnim(std::uint32_t Index) const;
    // "Major.Minor" in decimal.
    std::string GetVersionString() const;
    // Empties the frame images of all seven blocks.
    void ClearAnims();

    // A copy of Source: header, table, the seven blocks, the footer. Copying
    // from itself changes nothing.
    virtual void Assign(const TCTPSpriteFile &Source);

    // Reads the whole file (EFOpenError when it cannot be opened, then as
    // LoadFromBytes).
    void LoadFromFile(const std::string &FileName);
    // Reads a sprite file from its bytes: EInvalidSpriteFile or EReadError
    // for data it cannot read; the object is then partly read. The bytes are
    // read where they are and not kept.
    void LoadFromBytes(std::span<const std::uint8_t> Bytes);
    // Builds the file in memory (version 1.3; kinds 4, 6, 7), reads the bytes
    // back and compares them with the sprite, and only then replaces FileName
    // with them atomically; on any failure the file stays as it was. Bytes
    // that would read back differently are refused with EInvalidSpriteFile.
    void SaveToFile(const std::string &FileName);
    // Builds the file's bytes as SaveToFile writes them. EInvalidSpriteFile
    // for a kind that is not written ("Unknown fileformat") and for what the
    // format cannot hold, named by block and frame image: a frame image too
    // large for its record, a block with more images or steps than their
    // counts hold, a file of 4 GiB or more.
    // Not const: the object is left describing the file it was saved as,
    // the header and positions a read of the bytes would give. Every file is
    // written in version 1.3, so the version becomes 1.3 first, and stays so
    // also when the save then fails (the header is written from it, and
    // SaveToFile's read-back check compares the header read with it). Once
    // the blocks are written, a unit file's AnimPositions[0..4] hold the
    // block table written and a kind-7 file's SingleAnimPos holds 20, where
    // its block's data begins; the other entries of the table are kept.
    std::vector<std::uint8_t> SaveToBytes();
    // Where ReadBack, read from the bytes this sprite saves to, differs from
    // what the save keeps of it ("frame image 3 of the Move block", "the
    // steps of the Idle block", ...); empty when it holds all of it. Compared:
    // the header; for each block that the kind writes, its fields, the heading
    // points its layout stores, its frame images' rows and its steps (each
    // transparency as read, at most 15); a block without frames is written
    // as absent, so it only has to read back without frames; the footer of a
    // unit file. Not compared: what the file does not store or what is worked
    // out again on reading (block table, view counters, size entries, image
    // widths).
    std::string FindSaveDifference(const TCTPSpriteFile &ReadBack) const;

    void ReadFooter13(TSpriteStream &Stream, std::uint64_t Position);
    void WriteFooter13(TSpriteStream &Stream) const;
    void ReadFooter20(TSpriteStream &Stream, std::uint64_t Position);

private:
    void ReadVictoryDeathWord(TSpriteStream &Stream);
    // The block's name as the animation list shows it.
    std::string AnimName(std::uint32_t Index) const;
    // Block Index's SaveToStream; a block the format cannot hold is refused
    // with its name in the message.
    void SaveAnim(TSpriteStream &Stream, std::uint32_t Index) const;
    // EInvalidSpriteFile unless Bytes read back as this sprite.
    void CheckReadsBack(std::span<const std::uint8_t> Bytes) const;

    std::uint32_t FKind = 0;
    TCTPMoveAnim FMoveAnim;
    TCTPAttackAnim FAttackAnim;
    TCTPIdleAnim FIdleAnim;
    TCTPVictoryDeathAnim FVictoryDeathAnim;
    TCTPWorkAnim FWorkAnim;
    TCTPEffectsAnim FEffectsAnim;
    TCTPEffectsAnim FFlashAnim;
};
