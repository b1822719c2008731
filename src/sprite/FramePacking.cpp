#include "FramePacking.h"

#include "CTPGraphUnit.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

[[noreturn]] void Refuse() { throw EInvalidSpriteFile("Error in AnimBlock load"); }

// The widest item, in bytes: literals under one control word, or a copy.
constexpr std::size_t Widest = 16;
// The most one group of items reads (its control word, sixteen copy items,
// and a copy of Widest bytes from the last place) and writes (sixteen
// copies, and Widest bytes from the last place).
constexpr std::size_t GroupReads = 2 + 16 * 2 + Widest;
constexpr std::size_t GroupWrites = 16 * Widest + Widest;

// Copies Widest bytes from From to To.
inline void CopyWidest(std::uint8_t *To, const std::uint8_t *From) { std::memcpy(To, From, Widest); }

// A copy item's bytes at To, from Distance bytes back; the caller has
// checked that the source lies within the output so far and that Widest
// bytes fit at To.
inline void CopyBack(std::uint8_t *To, std::size_t Distance, std::size_t Length)
{
    if (Distance >= Widest) {
        CopyWidest(To, To - Distance);
        return;
    }
    // Byte by byte: the copy overlaps what it writes.
    for (std::size_t k = 0; k < Length; ++k)
        To[k] = To[k - Distance];
}

} // namespace

std::vector<std::uint8_t> UnpackFrameRecord(const std::uint8_t *Data, std::size_t Size, std::uint32_t Expected)
{
    std::vector<std::uint8_t> out(Expected);
    UnpackFrameRecord(Data, Size, out.data(), Expected);
    return out;
}

void UnpackFrameRecord(const std::uint8_t *Data, std::size_t Size, std::uint8_t *Out, std::uint32_t Expected)
{
    // Literals up to the next copy item go in one copy, and so does a copy
    // item whose source lies wholly before what it writes: Widest bytes at
    // once, the bytes beyond the item being written again by the items
    // after it. While a whole group of items fits in what is left of the
    // payload and of the output, nothing is checked but where a copy item
    // copies from; the last groups are checked item by item.
    std::uint8_t *const first = Out;
    std::size_t made = 0;
    std::size_t at = 0;
    while (Size - at >= GroupReads && Expected - made >= GroupWrites) {
        const unsigned control = Data[at] | Data[at + 1] << 8;
        at += 2;
        if (control == 0) {
            // Sixteen literals, the most common group of a poorly packed
            // record.
            CopyWidest(first + made, Data + at);
            made += Widest;
            at += Widest;
            continue;
        }
        unsigned items = 16, bits = control;
        for (;;) {
            // The literals up to the next copy item (bits holds the items
            // still to come, bit 0 first).
            const unsigned literals = bits == 0 ? items : unsigned(std::countr_zero(bits));
            CopyWidest(first + made, Data + at);
            made += literals;
            at += literals;
            items -= literals;
            if (items == 0)
                break;
            bits >>= literals;
            const unsigned b0 = Data[at], b1 = Data[at + 1];
            at += 2;
            const std::size_t length = (b0 & 0x0F) + 1;
            const std::size_t distance = (b0 & 0xF0) << 4 | b1;
            if (distance == 0 || distance > made)
                Refuse();
            CopyBack(first + made, distance, length);
            made += length;
            bits >>= 1;
            if (--items == 0)
                break;
        }
    }
    while (at + 2 <= Size) {
        const unsigned control = Data[at] | Data[at + 1] << 8;
        at += 2;
        unsigned bit = 0;
        while (bit < 16 && at < Size) {
            // The literals up to the next set bit, as far as the payload goes.
            const unsigned rest = control >> bit;
            const std::size_t literals = std::min<std::size_t>(rest == 0 ? 16 - bit : unsigned(std::countr_zero(rest)), Size - at);
            if (literals > 0) {
                if (literals > Expected - made)
                    Refuse();
                std::memcpy(first + made, Data + at, literals);
                made += literals;
                at += literals;
                bit += unsigned(literals);
                if (bit == 16 || at == Size)
                    break;
            }
            if (at + 2 > Size)
                Refuse();
            const unsigned b0 = Data[at], b1 = Data[at + 1];
            at += 2;
            ++bit;
            const std::size_t length = (b0 & 0x0F) + 1;
            const std::size_t distance = (b0 & 0xF0) << 4 | b1;
            if (distance == 0 || distance > made || length > Expected - made)
                Refuse();
            if (Expected - made >= Widest)
                CopyBack(first + made, distance, length);
            else
                for (std::size_t k = 0; k < length; ++k)
                    first[made + k] = first[made + k - distance];
            made += length;
        }
    }
    // A lone byte after the last group is no item.
    if (at < Size || made != Expected)
        Refuse();
}
