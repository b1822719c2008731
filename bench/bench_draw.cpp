// Drawing one frame into a pixel array in the combined rendition, against
// filling the same array with one value; and the same on a memory surface
// against filling the surface.
#include "BenchRatio.h"
#include "SyntheticFrame.h"

#include "CTPGraphUnit.h"
#include "DrawSurface.h"
#include "TGAFileUnit.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
// The shadow mode drawn: 1 (darken), or KAVRIN_BENCH_SHADOW_MODE.
std::uint8_t ShadowMode()
{
    // The default of 1 applies when the variable is unset. Text that does not begin with a number
    // gives 0 from atoi, and the cast keeps the low eight bits, so 257 selects mode 1.
    const char *mode = std::getenv("KAVRIN_BENCH_SHADOW_MODE");
    return mode ? std::uint8_t(std::atoi(mode)) : 1;
}

TCTPGraphic Frame(int width, int height)
{
    TCTPGraphic image(1);
    image.SetRows(bench::SyntheticRows(width, height));
    return image;
}

// The lambdas run after this function has returned, so they capture width and height by value.
// What stands before each state loop is setup and is not timed.
void Register(int width, int height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    benchmark::RegisterBenchmark(("DrawCombinedToArray/" + size).c_str(), [=](benchmark::State &state) {
        const TCTPGraphic image = Frame(width, height);
        TImageArray32 pixels;
        InitImageArray32(pixels, std::uint16_t(width), std::uint16_t(height), 0x00FF00FF);
        const std::uint8_t mode = ShadowMode();
        for (auto _ : state) {
            // The array is prepared once, outside the loop, so each draw starts from what the
            // previous one left there.
            image.DrawCombinedToArray(0, 0, pixels, 0, mode);
            // Together these two calls make the pixel writes count as observed; without them the
            // compiler could drop work whose result nobody reads.
            benchmark::DoNotOptimize(pixels.Row(0));
            benchmark::ClobberMemory();
        }
        // An item is one pixel of the whole frame, transparent ones included: 50,000 per iteration
        // at 250x200.
        state.SetItemsProcessed(state.iterations() * width * height);
    });
    benchmark::RegisterBenchmark(("FillArray/" + size).c_str(), [=](benchmark::State &state) {
        TImageArray32 pixels;
        InitImageArray32(pixels, std::uint16_t(width), std::uint16_t(height), 0x00FF00FF);
        std::uint32_t value = 0x00FF00FF;
        for (auto _ : state) {
            // Filling goes through Row(y) for each line, so it does not rely on the rows lying
            // next to each other.
            for (int y = 0; y < height; ++y)
                std::fill_n(pixels.Row(y), width, value);
            benchmark::DoNotOptimize(pixels.Row(0));
            benchmark::ClobberMemory();
            ++value;
        }
        state.SetItemsProcessed(state.iterations() * width * height);
    });
    benchmark::RegisterBenchmark(("DrawCombinedOnSurface/" + size).c_str(), [=](benchmark::State &state) {
        const TCTPGraphic image = Frame(width, height);
        TMemorySurface surface(width, height, 0xFF00FF);
        const std::uint8_t mode = ShadowMode();
        for (auto _ : state) {
            image.DrawCombined(0, 0, surface, 0, mode);
            benchmark::DoNotOptimize(surface.Bits());
            benchmark::ClobberMemory();
        }
    });
    benchmark::RegisterBenchmark(("FillSurface/" + size).c_str(), [=](benchmark::State &state) {
        TMemorySurface surface(width, height, 0xFF00FF);
        TColor value = 0xFF00FF;
        for (auto _ : state) {
            // The mask keeps the colour within 24 bits: after 65,281 fills the counter reaches
            // 0x1000000 and the colour passed is 0.
            surface.Fill(value++ & 0xFFFFFF);
            benchmark::DoNotOptimize(surface.Bits());
            benchmark::ClobberMemory();
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    Register(96, 72);
    Register(250, 200);
    // The names must equal those built in Register, since a pair with an unknown name is silently
    // left out of the table. An aim of 3.0 lets a draw take 30 us where the fill takes 10 us;
    // exceeding it changes the printed verdict, not the exit code.
    return bench::RunWithRatios(argc, argv,
                                {
                                    {"DrawCombinedToArray/96x72", "FillArray/96x72", 3.0},
                                    {"DrawCombinedToArray/250x200", "FillArray/250x200", 3.0},
                                    {"DrawCombinedOnSurface/96x72", "FillSurface/96x72", 3.0},
                                    {"DrawCombinedOnSurface/250x200", "FillSurface/250x200", 3.0},
                                });
}
