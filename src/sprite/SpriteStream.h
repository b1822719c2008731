// The in-memory byte stream that sprite files are parsed from and built in.
//
// A whole file is in memory before parsing, and a whole file is built in it
// before anything is written to disk. A stream either owns its bytes (made
// from a vector, or by writing) or reads bytes held elsewhere (Over): such a
// stream copies them into bytes of its own on the first write, and the bytes
// it reads must outlive it until then.
// Two kinds of read:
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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

class TSpriteStream {
public:
    TSpriteStream() = default;
    explicit TSpriteStream(std::vector<std::uint8_t> Bytes) : FData(std::move(Bytes)) { Attach(); }
    // A stream reading Bytes where they are, without copying them.
    static TSpriteStream Over(std::span<const std::uint8_t> Bytes)
    {
        TSpriteStream stream;
        stream.FBytes = Bytes.data();
        stream.FSize = Bytes.size();
        stream.FBorrowed = true;
        return stream;
    }

    TSpriteStream(const TSpriteStream &Source);
    TSpriteStream &operator=(const TSpriteStream &Source);
    TSpriteStream(TSpriteStream &&Source) noexcept;
    TSpriteStream &operator=(TSpriteStream &&Source) noexcept;
    ~TSpriteStream() = default;

    std::uint64_t Size() const { return FSize; }
    std::uint64_t Position() const { return FPosition; }
    void SetPosition(std::uint64_t Position) { FPosition = Position; }
    // Moves the position forward; never fails.
    void Skip(std::uint64_t Count) { FPosition += Count; }
    // Bytes between the position and the end (0 when the position is beyond).
    std::uint64_t Remaining() const { return FPosition < FSize ? FSize - FPosition : 0; }
    // The bytes between the position and the end.
    std::span<const std::uint8_t> RemainingBytes() const
    {
        return FPosition < FSize ? std::span<const std::uint8_t>(FBytes + FPosition, FSize - FPosition)
                                 : std::span<const std::uint8_t>();
    }

    // Plain read: copies what is there, answers the number of bytes copied.
    std::size_t Read(void *Buffer, std::size_t Count)
    {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(Count, Remaining()));
        if (n > 0)
            std::memcpy(Buffer, FBytes + FPosition, n);
        FPosition += n;
        return n;
    }
    // Complete read: EReadError when fewer than Count bytes are there.
    void ReadBuffer(void *Buffer, std::size_t Count)
    {
        if (Remaining() < Count)
            FailRead();
        Read(Buffer, Count);
    }

    std::uint16_t Read16()
    {
        if (Remaining() < 2)
            FailRead();
        const std::uint8_t *b = FBytes + FPosition;
        FPosition += 2;
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::uint32_t Read32()
    {
        if (Remaining() < 4)
            FailRead();
        const std::uint8_t *b = FBytes + FPosition;
        FPosition += 4;
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
               std::uint32_t(b[3]) << 24;
    }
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
    // Makes room for Count more bytes after the position without changing
    // the data, so that writing them does not move the bytes again.
    void Reserve(std::size_t Count);

    // The bytes themselves (for the row decoder, which copies runs of words).
    const std::uint8_t *Bytes() const { return FBytes; }
    std::span<const std::uint8_t> Data() const { return {FBytes, static_cast<std::size_t>(FSize)}; }
    // The bytes, as a vector the caller owns; the stream is left empty.
    std::vector<std::uint8_t> TakeData();

    // Decode budget (see above). Unlimited until set.
    void SetDecodeBudget(std::uint64_t Units) { FBudget = Units; }
    std::uint64_t DecodeBudget() const { return FBudget; }
    // Takes Units from the budget; EInvalidSpriteFile("Error in AnimBlock
    // load") when the budget does not hold them.
    void Spend(std::uint64_t Units)
    {
        if (Units > FBudget)
            FailBudget();
        FBudget -= Units;
    }

private:
    [[noreturn]] static void FailRead();
    [[noreturn]] static void FailBudget();
    // Points the read view at the owned bytes.
    void Attach()
    {
        FBytes = FData.data();
        FSize = FData.size();
        FBorrowed = false;
    }
    // Takes a copy of borrowed bytes, so that they can be written.
    void Own();
    // Makes the owned data at least End bytes long (zeros added) and answers
    // where the position is in it.
    std::uint8_t *Extend(std::uint64_t End);

    std::vector<std::uint8_t> FData;
    const std::uint8_t *FBytes = nullptr;
    std::size_t FSize = 0;
    bool FBorrowed = false;
    std::uint64_t FPosition = 0;
    std::uint64_t FBudget = std::numeric_limits<std::uint64_t>::max();
};
