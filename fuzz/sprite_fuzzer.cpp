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

[[noreturn]] void Fault(const char *Kind, const std::string &What)
{
    std::fprintf(stderr, "%s fault: %s\n", Kind, What.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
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
    }
    if (const std::string fault = CheckLoadSaveReload(Data, Size); !fault.empty())
        Fault("round trip", fault);
    return 0;
}
