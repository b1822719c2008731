#include "FramePacking.h"

#include "CTPGraphUnit.h"

namespace {

[[noreturn]] void Refuse() { throw EInvalidSpriteFile("Error in AnimBlock load"); }

} // namespace

std::vector<std::uint8_t> UnpackFrameRecord(const std::uint8_t *Data, std::size_t Size, std::uint32_t Expected)
{
    // The output is sized once; each item checks that it fits, so the bytes
    // are then stored without a check per byte.
    std::vector<std::uint8_t> out(Expected);
    std::uint8_t *const first = out.data();
    std::size_t made = 0;
    std::size_t at = 0;
    while (at + 2 <= Size) {
        const unsigned control = Data[at] | Data[at + 1] << 8;
        at += 2;
        for (int bit = 0; bit < 16 && at < Size; ++bit) {
            if ((control >> bit & 1) == 0) {
                if (made >= Expected)
                    Refuse();
                first[made++] = Data[at++];
                continue;
            }
            if (at + 2 > Size)
                Refuse();
            const unsigned b0 = Data[at], b1 = Data[at + 1];
            at += 2;
            const std::size_t length = (b0 & 0x0F) + 1;
            const std::size_t distance = (b0 & 0xF0) << 4 | b1;
            if (distance == 0 || distance > made || made + length > Expected)
                Refuse();
            // Byte by byte: the copy may overlap what it writes.
            for (std::size_t k = 0; k < length; ++k, ++made)
                first[made] = first[made - distance];
        }
    }
    // A lone byte after the last group is no item.
    if (at < Size || made != Expected)
        Refuse();
    return out;
}
