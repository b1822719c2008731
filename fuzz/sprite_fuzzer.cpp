// Loads arbitrary bytes as a sprite file, saves what loaded and loads that
// again; the sanitizers catch memory faults, the check below a saved file
// that does not read back to itself.
#include "SpriteRoundTrip.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const std::string fault = CheckLoadSaveReload(Data, Size);
    if (!fault.empty()) {
        std::fprintf(stderr, "round trip fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
