#include "SpriteRoundTrip.h"

#include "CTPSpriteUnit.h"
#include "SpriteCompare.h"

#include <vector>

namespace {

// Row offsets are 16 bits wide: in an image whose rows hold more than 65535
// words (only a malformed record gives one), a present row whose running
// offset comes to exactly $FFFF is written as an empty row's mark. Such a
// file cannot keep its rows through a save, and the check leaves its bytes
// alone.
bool HasUnwritableRowOffset(const TCTPSpriteFile &Sprite)
{
    for (std::uint32_t a = 0; a < 7; ++a) {
        const TCTPAnimBlock &block = *Sprite.GetAnim(a);
        for (std::uint16_t i = 0; i < block.TotNumFrames(); ++i) {
            const TCTPSpriteFrame &frame = *block.GetFrame(i);
            std::uint64_t running = 0;
            for (std::uint32_t r = 0; r < frame.LineCount(); ++r) {
                if (!frame.IsLinePresent(r))
                    continue;
                if (running % 65536 == 0xFFFF)
                    return true;
                running += frame.LineWords(r).size();
            }
        }
    }
    return false;
}

} // namespace

std::string CheckLoadSaveReload(const std::uint8_t *Data, std::size_t Size)
{
    TCTPSpriteFile sprite;
    try {
        sprite.LoadFromBytes(std::vector<std::uint8_t>(Data, Data + Size));
    } catch (const Exception &) {
        return {};
    }
    std::vector<std::uint8_t> saved;
    try {
        saved = sprite.SaveToBytes();
    } catch (const EInvalidSpriteFile &) {
        return {}; // kinds that are read but not written
    }
    TCTPSpriteFile reloaded;
    try {
        reloaded.LoadFromBytes(saved);
    } catch (const Exception &e) {
        return "the saved file does not load: " + e.Message();
    }
    if (const std::string difference = SpriteDifference(sprite, reloaded);
        !difference.empty() && !HasUnwritableRowOffset(sprite))
        return "the saved file reads back differently: " + difference;
    if (reloaded.SaveToBytes() != saved && !HasUnwritableRowOffset(sprite))
        return "the saved file does not save to the same bytes";
    return {};
}
