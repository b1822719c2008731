#include "SpriteStream.h"

#include "CTPGraphUnit.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstring>

std::size_t TSpriteStream::Read(void *Buffer, std::size_t Count)
{
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(Count, Remaining()));
    if (n > 0)
        std::memcpy(Buffer, FData.data() + FPosition, n);
    FPosition += n;
    return n;
}

void TSpriteStream::ReadBuffer(void *Buffer, std::size_t Count)
{
    if (Remaining() < Count)
        throw EReadError();
    Read(Buffer, Count);
}

std::uint16_t TSpriteStream::Read16()
{
    std::uint8_t b[2];
    ReadBuffer(b, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t TSpriteStream::Read32()
{
    std::uint8_t b[4];
    ReadBuffer(b, 4);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

void TSpriteStream::ReadPlain16(std::uint16_t &Value)
{
    std::uint8_t b[2];
    const std::size_t n = Read(b, 2);
    for (std::size_t i = 0; i < n; ++i)
        Value = static_cast<std::uint16_t>((Value & ~(0xFFu << (8 * i))) | unsigned(b[i]) << (8 * i));
}

void TSpriteStream::ReadPlain32(std::uint32_t &Value)
{
    std::uint8_t b[4];
    const std::size_t n = Read(b, 4);
    for (std::size_t i = 0; i < n; ++i)
        Value = (Value & ~(0xFFu << (8 * i))) | std::uint32_t(b[i]) << (8 * i);
}

void TSpriteStream::Write(const void *Buffer, std::size_t Count)
{
    if (Count == 0)
        return;
    const std::uint64_t end = FPosition + Count;
    if (end > FData.size())
        FData.resize(static_cast<std::size_t>(end));
    std::memcpy(FData.data() + FPosition, Buffer, Count);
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
    const std::uint64_t end = FPosition + Count;
    if (end > FData.size())
        FData.resize(static_cast<std::size_t>(end));
    std::memset(FData.data() + FPosition, 0, Count);
    FPosition = end;
}

void TSpriteStream::Spend(std::uint64_t Units)
{
    if (Units > FBudget)
        throw EInvalidSpriteFile("Error in AnimBlock load");
    FBudget -= Units;
}
