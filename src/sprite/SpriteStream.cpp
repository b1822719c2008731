/*
 * Reads go through a view, FBytes and FSize, that points either at the stream's own vector FData
 * or at bytes held elsewhere. Writing methods call Own first to turn a borrowed view into an owned
 * copy, change FData, then call Attach, since growing the vector can move its bytes and leave the
 * view dangling. Position and budget are independent of who owns the bytes.
 */
#include "SpriteStream.h"

#include "CTPGraphUnit.h"
#include "SysUtils.h"

TSpriteStream::TSpriteStream(const TSpriteStream &Source)
    : FData(Source.FData), FPosition(Source.FPosition), FBudget(Source.FBudget)
{
    // A borrowed view is shared with the copy; an owned one must point at the copy's own vector,
    // not at Source's.
    if (Source.FBorrowed) {
        FBytes = Source.FBytes;
        FSize = Source.FSize;
        FBorrowed = true;
    } else {
        Attach();
    }
}

TSpriteStream &TSpriteStream::operator=(const TSpriteStream &Source)
{
    // The copy is built in a temporary first, so a failed allocation leaves this stream unchanged.
    if (this != &Source)
        *this = TSpriteStream(Source);
    return *this;
}

TSpriteStream::TSpriteStream(TSpriteStream &&Source) noexcept
{
    *this = std::move(Source);
}

TSpriteStream &TSpriteStream::operator=(TSpriteStream &&Source) noexcept
{
    if (this == &Source)
        return *this;
    FData = std::move(Source.FData);
    FPosition = Source.FPosition;
    FBudget = Source.FBudget;
    if (Source.FBorrowed) {
        FBytes = Source.FBytes;
        FSize = Source.FSize;
        FBorrowed = true;
    } else {
        Attach();
    }
    // Source ends as an empty owning stream, but keeps its position and budget.
    Source.FData.clear();
    Source.Attach();
    return *this;
}

void TSpriteStream::FailRead() { throw EReadError(); }

void TSpriteStream::FailBudget() { throw EInvalidSpriteFile("Error in AnimBlock load"); }

void TSpriteStream::ReadPlain16(std::uint16_t &Value)
{
    const std::uint64_t left = Remaining();
    const std::uint8_t *b = FBytes + FPosition;
    if (left >= 2) {
        Value = static_cast<std::uint16_t>(b[0] | b[1] << 8);
        FPosition += 2;
    } else if (left == 1) {
        // With one byte $34 left, a Value of $ABCD becomes $AB34.
        Value = static_cast<std::uint16_t>((Value & 0xFF00u) | b[0]);
        FPosition += 1;
    }
}

void TSpriteStream::ReadPlain32(std::uint32_t &Value)
{
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(4, Remaining()));
    const std::uint8_t *b = FBytes + FPosition;
    // With only the bytes $11 $22 left, a Value of $AABBCCDD becomes $AABB2211.
    for (std::size_t i = 0; i < n; ++i)
        Value = (Value & ~(0xFFu << (8 * i))) | std::uint32_t(b[i]) << (8 * i);
    FPosition += n;
}

void TSpriteStream::Own()
{
    if (!FBorrowed)
        return;
    FData.assign(FBytes, FBytes + FSize);
    Attach();
}

void TSpriteStream::Write(const void *Buffer, std::size_t Count)
{
    // Returning here means an empty write neither copies borrowed bytes nor fills a gap up to the
    // position.
    if (Count == 0)
        return;
    Own();
    const auto *src = static_cast<const std::uint8_t *>(Buffer);
    const std::uint64_t end = FPosition + Count;
    // Filling the gap first also keeps the subtraction below from wrapping around.
    if (FPosition > FData.size())
        FData.resize(static_cast<std::size_t>(FPosition));
    // Overwrite what is there, append the rest (without zeroing it first).
    const std::size_t inside = std::min<std::size_t>(Count, FData.size() - static_cast<std::size_t>(FPosition));
    // With 10 bytes held, position 8 and Count 5, 2 bytes are overwritten and 3 appended.
    if (inside > 0)
        std::memcpy(FData.data() + FPosition, src, inside);
    if (inside < Count)
        FData.insert(FData.end(), src + inside, src + Count);
    Attach();
    FPosition = end;
}

void TSpriteStream::Write16(std::uint16_t Value)
{
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(Value), static_cast<std::uint8_t>(Value >> 8)};
    Write(b, 2);
}

void TSpriteStream::Write32(std::uint32_t Value)
{
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(Value), static_cast<std::uint8_t>(Value >> 8),
                               static_cast<std::uint8_t>(Value >> 16), static_cast<std::uint8_t>(Value >> 24)};
    Write(b, 4);
}

void TSpriteStream::WriteZeros(std::size_t Count)
{
    if (Count == 0)
        return;
    Own();
    const std::uint64_t end = FPosition + Count;
    if (end > FData.size())
        FData.resize(static_cast<std::size_t>(end));
    // The resize zeroes only new bytes; this clears those that were already there.
    std::memset(FData.data() + FPosition, 0, Count);
    Attach();
    FPosition = end;
}

void TSpriteStream::Reserve(std::size_t Count)
{
    Own();
    const std::size_t needed = static_cast<std::size_t>(std::max<std::uint64_t>(FPosition, FData.size())) + Count;
    // Growing to at least twice the capacity keeps a run of small reservations from moving the
    // data each time: capacity 100 and a need of 101 reserve 200.
    if (needed > FData.capacity())
        FData.reserve(std::max(needed, 2 * FData.capacity()));
    Attach();
}

std::vector<std::uint8_t> TSpriteStream::TakeData()
{
    // Owned bytes are moved out without a copy; borrowed ones have to be copied. The position is
    // not reset.
    std::vector<std::uint8_t> bytes = FBorrowed ? std::vector<std::uint8_t>(FBytes, FBytes + FSize) : std::move(FData);
    FData.clear();
    Attach();
    return bytes;
}
