// Loads arbitrary bytes as a sprite file; what loads is drawn in every
// rendition and written as Targa and bitmap bytes in memory, then saved and
// loaded again. The sanitizers catch memory faults, the checks below a
// drawing that disagrees with itself or a saved file that does not read back
// to what was saved.
#include "CTPSpriteUnit.h"
#include "SpriteDrawing.h"
#include "SpriteRoundTrip.h"

#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

[[noreturn]] void Fault(const std::string &Kind, const std::string &What)
{
    std::fprintf(stderr, "%s fault: %s\n", Kind.c_str(), What.c_str());
    std::abort();
}

// True when an image's rows run past what 16-bit row offsets can count: a
// present row begins at word $FFFF or later, or the rows hold more than
// $FFFF words. Such images are named in a round-trip fault, so that
// scripts/fuzz can sort the findings of this kind apart.
bool RowsPast16BitOffsets(const TCTPSpriteFile &Sprite)
{
    for (std::uint32_t a = 0; a < 7; ++a) {
        const TCTPAnimBlock &block = *Sprite.GetAnim(a);
        for (std::uint16_t i = 0; i < block.TotNumFrames(); ++i) {
            const TCTPSpriteFrame &image = *block.GetFrame(i);
            std::uint64_t words = 0;
            for (std::uint32_t r = 0; r < image.LineCount(); ++r) {
                if (!image.IsLinePresent(r))
                    continue;
                if (words >= 0xFFFF)
                    return true;
                words += image.LineWords(r).size();
            }
            if (words > 0xFFFF)
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    TCTPSpriteFile sprite;
    bool loaded = true;
    try {
        sprite.LoadFromBytes(std::span<const std::uint8_t>(Data, Size));
    } catch (const Exception &) {
        loaded = false;
    }
    if (loaded) {
        if (const std::string fault = DrawEveryImage(sprite); !fault.empty())
            Fault("drawing", fault);
    }
    if (const std::string fault = CheckLoadSaveReload(Data, Size); !fault.empty())
        Fault(loaded && RowsPast16BitOffsets(sprite) ? "round trip (rows past 16-bit offsets)" : "round trip", fault);
    return 0;
}
