#include "SpriteRoundTrip.h"

#include "CTPSpriteUnit.h"
#include "SpriteCompare.h"

#include <vector>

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
        // A kind that is read but not written, or a sprite that the format
        // cannot hold: the save is refused and nothing is written.
        return {};
    }
    TCTPSpriteFile reloaded;
    try {
        reloaded.LoadFromBytes(saved);
    } catch (const Exception &e) {
        return "the saved file does not load: " + e.Message();
    }
    // The save's own check, and an independent comparison of every block,
    // image, row and step, so that a fault in the one is caught by the other.
    if (const std::string changed = sprite.FindSaveDifference(reloaded); !changed.empty())
        return "the saved file reads back with " + changed + " changed";
    if (const std::string difference = SpriteDifference(sprite, reloaded); !difference.empty())
        return "the saved file reads back differently: " + difference;
    if (reloaded.SaveToBytes() != saved)
        return "the saved file does not save to the same bytes";
    return {};
}
