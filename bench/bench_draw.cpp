// Drawing frames into a pixel array in the combined rendition, against
// filling the same array with one value; and the same on a memory surface
// against filling the surface. Two kinds of frame:
//  - synthetic: one frame of long colour runs (SyntheticFrame.h), drawn in the
//    shadow mode KAVRIN_BENCH_SHADOW_MODE (1, darken, when unset);
//  - game-like: frames shaped like the game's (GameLikeSprite.h), most runs
//    feathered single pixels, drawn in shadow modes 0, 1 and 2. Sixteen
//    different frames are drawn in turn, as playback does, so that the
//    figure is not that of one frame whose runs the processor has learnt.
#include "BenchRatio.h"
#include "GameLikeSprite.h"
#include "SyntheticFrame.h"

#include "CTPGraphUnit.h"
#include "DrawSurface.h"
#include "TGAFileUnit.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int GameLikeFrames = 16;

// The shadow mode of the synthetic frame: 1 (darken), or
// KAVRIN_BENCH_SHADOW_MODE.
std::uint8_t ShadowMode()
{
    // The default of 1 applies when the variable is unset. Text that does not begin with a number
    // gives 0 from atoi, and the cast keeps the low eight bits, so 257 selects mode 1.
    const char *mode = std::getenv("KAVRIN_BENCH_SHADOW_MODE");
    return mode ? std::uint8_t(std::atoi(mode)) : 1;
}

std::vector<TCTPGraphic> SyntheticFrames(int width, int height)
{
    std::vector<TCTPGraphic> frames(1, TCTPGraphic(1));
    frames[0].SetRows(bench::SyntheticRows(width, height));
    return frames;
}

std::vector<TCTPGraphic> GameLike(int width, int height)
{
    fixture::GameLikeRandom random(std::uint32_t(width * 1000 + height));
    std::vector<TCTPGraphic> frames(GameLikeFrames, TCTPGraphic(1));
    for (TCTPGraphic &frame : frames)
        frame.SetRows(fixture::GameLikeRows(width, height, random));
    return frames;
}

std::string SizeName(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Drawing Frames in turn, into an array and on a surface, in one shadow mode.
void RegisterDraws(const std::string &name, int width, int height, std::vector<TCTPGraphic> (*Make)(int, int),
                   std::uint8_t mode)
{
    benchmark::RegisterBenchmark(("DrawCombinedToArray/" + name).c_str(), [=](benchmark::State &state) {
        const std::vector<TCTPGraphic> frames = Make(width, height);
        TImageArray32 pixels;
        InitImageArray32(pixels, std::uint16_t(width), std::uint16_t(height), 0x00FF00FF);
        std::size_t next = 0;
        for (auto _ : state) {
            frames[next].DrawCombinedToArray(0, 0, pixels, 0, mode);
            next = next + 1 == frames.size() ? 0 : next + 1;
            benchmark::DoNotOptimize(pixels.Row(0));
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * width * height);
    });
    benchmark::RegisterBenchmark(("DrawCombinedOnSurface/" + name).c_str(), [=](benchmark::State &state) {
        const std::vector<TCTPGraphic> frames = Make(width, height);
        TMemorySurface surface(width, height, 0xFF00FF);
        std::size_t next = 0;
        for (auto _ : state) {
            frames[next].DrawCombined(0, 0, surface, 0, mode);
            next = next + 1 == frames.size() ? 0 : next + 1;
            benchmark::DoNotOptimize(surface.Bits());
            benchmark::ClobberMemory();
        }
    });
}

// The baselines: filling the same array and the same surface.
void RegisterFills(int width, int height)
{
    const std::string size = SizeName(width, height);
    benchmark::RegisterBenchmark(("FillArray/" + size).c_str(), [=](benchmark::State &state) {
        TImageArray32 pixels;
        InitImageArray32(pixels, std::uint16_t(width), std::uint16_t(height), 0x00FF00FF);
        std::uint32_t value = 0x00FF00FF;
        for (auto _ : state) {
            for (int y = 0; y < height; ++y)
                std::fill_n(pixels.Row(y), width, value);
            benchmark::DoNotOptimize(pixels.Row(0));
            benchmark::ClobberMemory();
            ++value;
        }
        state.SetItemsProcessed(state.iterations() * width * height);
    });
    benchmark::RegisterBenchmark(("FillSurface/" + size).c_str(), [=](benchmark::State &state) {
        TMemorySurface surface(width, height, 0xFF00FF);
        TColor value = 0xFF00FF;
        for (auto _ : state) {
            surface.Fill(value++ & 0xFFFFFF);
            benchmark::DoNotOptimize(surface.Bits());
            benchmark::ClobberMemory();
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<bench::RatioPair> pairs;
    const auto pair = [&](const std::string &name, const std::string &size) {
        pairs.push_back({"DrawCombinedToArray/" + name, "FillArray/" + size, 3.0});
        pairs.push_back({"DrawCombinedOnSurface/" + name, "FillSurface/" + size, 3.0});
    };
    for (const auto [width, height] : {std::pair{96, 72}, std::pair{250, 200}}) {
        const std::string size = SizeName(width, height);
        RegisterFills(width, height);
        RegisterDraws(size, width, height, SyntheticFrames, ShadowMode());
        pair(size, size);
        for (std::uint8_t mode = 0; mode <= 2; ++mode) {
            const std::string name = "gamelike/" + size + "/mode" + std::to_string(mode);
            RegisterDraws(name, width, height, GameLike, mode);
            pair(name, size);
        }
    }
    return bench::RunWithRatios(argc, argv, pairs);
}
