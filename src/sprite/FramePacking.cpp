#include "FramePacking.h"

#include "CTPGraphUnit.h"

#include <bit>
#include <cstring>
#include <algorithm>

namespace {

[[noreturn]] void Refuse() { throw EInvalidSpriteFile("Error in AnimBlock load"); }

// The widest item, in bytes: a run of literals under one control word, or a
// copy.
constexpr std::size_t Widest = 16;

} // namespace

std::vector<std::uint8_t> UnpackFrameRecord(const std::uint8_t *Data, std::size_t Size, std::uint32_t Expected)
{
    std::vector<std::uint8_t> out(Expected);
    UnpackFrameRecord(Data, Size, out.data(), Expected);
    return out;
}

void UnpackFrameRecord(const std::uint8_t *Data, std::size_t Size, std::uint8_t *Out, std::uint32_t Expected)
{
    // Each group of items checks that it fits, so the bytes are then stored
    // without a check per byte. Literals up to the next copy item go in one
    // copy, and so does a copy item whose source lies wholly before what it
    // writes; where there is room, both copy 16 bytes at once, the bytes
    // beyond the item being written again by the items after it.
    std::uint8_t *const first = Out;
    std::size_t made = 0;
    std::size_t at = 0;
    while (at + 2 <= Size) {
        const unsigned control = Data[at] | Data[at + 1] << 8;
        at += 2;
        if (control == 0 && Size - at >= Widest && Expected - made >= Widest) {
            // Sixteen literals, the most common group of a poorly packed
            // record.
            std::memcpy(first + made, Data + at, Widest);
            made += Widest;
            at += Widest;
            continue;
        }
        unsigned bit = 0;
        while (bit < 16 && at < Size) {
            // The literals up to the next set bit, as far as the payload goes.
            const unsigned rest = control >> bit;
            std::size_t literals = rest == 0 ? 16 - bit : unsigned(std::countr_zero(rest));
            literals = std::min(literals, Size - at);
            if (literals > 0) {
                if (literals > Expected - made)
                    Refuse();
                if (Size - at >= Widest && Expected - made >= Widest)
                    std::memcpy(first + made, Data + at, Widest);
                else
                    std::memcpy(first + made, Data + at, literals);
                made += literals;
                at += literals;
                bit += unsigned(literals);
                if (bit == 16 || at == Size)
                    break;
            }
            // A copy item.
            if (at + 2 > Size)
                Refuse();
            const unsigned b0 = Data[at], b1 = Data[at + 1];
            at += 2;
            ++bit;
            const std::size_t length = (b0 & 0x0F) + 1;
            const std::size_t distance = (b0 & 0xF0) << 4 | b1;
            if (distance == 0 || distance > made || length > Expected - made)
                Refuse();
            std::uint8_t *const to = first + made;
            const std::uint8_t *const from = to - distance;
            if (distance >= Widest && Expected - made >= Widest)
                std::memcpy(to, from, Widest);
            else if (distance >= length)
                std::memcpy(to, from, length);
            else
                // Byte by byte: the copy overlaps what it writes.
                for (std::size_t k = 0; k < length; ++k)
                    to[k] = from[k];
            made += length;
        }
    }
    // A lone byte after the last group is no item.
    if (at < Size || made != Expected)
        Refuse();
}
