// The in-memory byte stream that sprite files are parsed from and built in.
//
// A whole file is loaded into it before parsing, and a whole file is built in
// it before anything is written to disk. Two kinds of read:
//  - plain reads (Read, ReadPlain16/32) deliver the bytes the data holds and
//    never fail; what lies beyond the end leaves the destination as it was;
//  - complete reads (ReadBuffer, Read16/32) fail with EReadError ("Stream
//    read error") when fewer bytes are there.
// The position may be set beyond the end; reads there deliver nothing and
// writes there extend the data with zero bytes up to the position first.
// All numbers are little-endian.
//
// The stream also carries a decode budget: the number of row words and row
// entries (and, for packed frames, unpacked bytes) that parsing may still
// materialise. Spend() refuses the file once the budget is used up, so no file
// can make the loader allocate without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class TSpriteStream {
public:
    TSpriteStream() = default;
    explicit TSpriteStream(std::vector<std::uint8_t> Bytes) : FData(std::move(Bytes)) {}

    std::uint64_t Size() const { return FData.size(); }
    std::uint64_t Position() const { return FPosition; }
    void SetPosition(std::uint64_t Position) { FPosition = Position; }
    // Moves the position forward; never fails.
    void Skip(std::uint64_t Count) { FPosition += Count; }
    // Bytes between the position and the end (0 when the position is beyond).
    std::uint64_t Remaining() const { return FPosition < Size() ? Size() - FPosition : 0; }

    // Plain read: copies what is there, answers the number of bytes copied.
    std::size_t Read(void *Buffer, std::size_t Count);
    // Complete read: EReadError when fewer than Count bytes are there.
    void ReadBuffer(void *Buffer, std::size_t Count);

    std::uint16_t Read16();
    std::uint32_t Read32();
    std::int32_t ReadI32() { return static_cast<std::int32_t>(Read32()); }
    // Plain reads of a number: the bytes present replace the low-order bytes of
    // Value, the missing high-order bytes keep what Value held.
    void ReadPlain16(std::uint16_t &Value);
    void ReadPlain32(std::uint32_t &Value);

    // Writes at the position, overwriting and extending; the position moves on.
    void Write(const void *Buffer, std::size_t Count);
    void Write8(std::uint8_t Value) { Write(&Value, 1); }
    void Write16(std::uint16_t Value);
    void Write32(std::uint32_t Value);
    void WriteI32(std::int32_t Value) { Write32(static_cast<std::uint32_t>(Value)); }
    void WriteZeros(std::size_t Count);

    // The bytes themselves (for the row decoder, which copies runs of words).
    const std::uint8_t *Bytes() const { return FData.data(); }
    const std::vector<std::uint8_t> &Data() const { return FData; }
    std::vector<std::uint8_t> TakeData() { return std::move(FData); }

    // Decode budget (see above). Unlimited until set.
    void SetDecodeBudget(std::uint64_t Units) { FBudget = Units; }
    std::uint64_t DecodeBudget() const { return FBudget; }
    // Takes Units from the budget; EInvalidSpriteFile("Error in AnimBlock
    // load") when the budget does not hold them.
    void Spend(std::uint64_t Units);

private:
    std::vector<std::uint8_t> FData;
    std::uint64_t FPosition = 0;
    std::uint64_t FBudget = std::numeric_limits<std::uint64_t>::max();
};
