// Sprites made by the test fixture writer:
//  - a large synthetic unit sprite (Move, Attack and Work with 5 headings of
//    40 frames at 96x72, Idle and Victory/Death with 40 frames) whose frames
//    hold long colour runs;
//  - game-like sprites, whose rows have the figures measured on the game's
//    files (GameLikeSprite.h): a unit file, an effect file and a packed
//    single-animation file.
// Measured:
//  - loading and decoding each of them, against a memcpy of the same bytes
//    into a buffer whose pages are already faulted in;
//  - building the synthetic sprite's bytes again from the loaded sprite,
//    against copying them into a new buffer;
//  - exporting every shown frame of every heading as Targa files into a
//    temporary folder, against the same number of plain writes of the same
//    sizes to the same names.
#include "BenchFiles.h"
#include "BenchRatio.h"
#include "GameLikeSprite.h"
#include "SyntheticFrame.h"
#include "SpriteFixture.h"

#include "CTPGraphUnit.h"
#include "CTPSpriteUnit.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Width = 96, Height = 72, Frames = 40;

fixture::Block MakeBlock(bool penta, unsigned seed)
{
    fixture::Block block;
    block.dirFlag = penta ? 1 : 0;
    block.width = Width;
    block.height = Height;
    block.numFrames = Frames;
    const int images = Frames * (penta ? 10 : 2);
    for (int i = 0; i < images; ++i)
        block.records.push_back(fixture::Record(bench::SyntheticRows(Width, Height, seed + unsigned(i))));
    for (std::uint16_t f = 0; f < Frames; ++f)
        block.seq.steps.push_back({f, 0, 0, 15});
    return block;
}

const std::vector<std::uint8_t> &SpriteBytes()
{
    static const std::vector<std::uint8_t> bytes = [] {
        fixture::UnitBlocks blocks;
        blocks[0] = MakeBlock(true, 0);     // Move
        blocks[1] = MakeBlock(true, 1000);  // Attack
        blocks[2] = MakeBlock(false, 2000); // Idle
        blocks[3] = MakeBlock(false, 3000); // Victory/Death
        blocks[4] = MakeBlock(true, 4000);  // Work
        return fixture::Unit13(blocks, fixture::Footer{});
    }();
    return bytes;
}

// The sprites that are loaded, by name.
struct TLoaded {
    const char *Name;
    const fixture::Bytes &Bytes;
};

std::vector<TLoaded> LoadedSprites()
{
    static const fixture::Bytes unit = fixture::GameLikeUnit(16);
    static const fixture::Bytes effect = fixture::GameLikeEffect(16);
    static const fixture::Bytes packed = fixture::GameLikePacked(16);
    return {{"synthetic", SpriteBytes()}, {"unit", unit}, {"effect", effect}, {"packed", packed}};
}

void LoadSprite(benchmark::State &state, const fixture::Bytes &bytes)
{
    for (auto _ : state) {
        auto sprite = std::make_unique<TCTPSpriteFile>();
        sprite->LoadFromBytes(bytes);
        benchmark::DoNotOptimize(sprite.get());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
    state.counters["bytes"] = double(bytes.size());
}

// The floor of a load: the file's bytes copied with memcpy into a buffer
// that exists already and whose every page has been written.
void MemcpyBytes(benchmark::State &state, const fixture::Bytes &bytes)
{
    std::vector<std::uint8_t> target(bytes.size(), 0x5A);
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}

// Copying the synthetic sprite's bytes into a new buffer, as a save builds
// one.
void CopyBytes(benchmark::State &state)
{
    const auto &bytes = SpriteBytes();
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(bytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}

// Every shown frame image: heading h, frame f is image 2 * NumFrames * h + f.
std::vector<const TCTPSpriteFrame *> ShownFrames(const TCTPSpriteFile &sprite)
{
    std::vector<const TCTPSpriteFrame *> frames;
    for (std::uint32_t b = 0; b < 7; ++b) {
        const TCTPAnimBlock *block = sprite.GetAnim(b);
        if (!block || block->NumFrames() == 0)
            continue;
        for (std::uint16_t h = 0; h < block->NumHeadings(); ++h)
            for (std::uint16_t f = 0; f < block->NumFrames(); ++f)
                frames.push_back(block->GetFrame(std::uint16_t(2 * block->NumFrames() * h + f)));
    }
    return frames;
}

void SaveSprite(benchmark::State &state)
{
    TCTPSpriteFile sprite;
    sprite.LoadFromBytes(SpriteBytes());
    for (auto _ : state) {
        std::vector<std::uint8_t> saved = sprite.SaveToBytes();
        benchmark::DoNotOptimize(saved.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(SpriteBytes().size()));
}

void ExportTGA(benchmark::State &state)
{
    TCTPSpriteFile sprite;
    sprite.LoadFromBytes(SpriteBytes());
    const auto frames = ShownFrames(sprite);
    bench::TempFolder folder;
    for (auto _ : state)
        for (std::size_t i = 0; i < frames.size(); ++i)
            frames[i]->SaveCombinedToTGA(folder.File("frame." + std::to_string(i) + ".tga"), 0x00FF00FF, 0, 1);
    state.counters["files"] = double(frames.size());
}

void PlainExport(benchmark::State &state)
{
    TCTPSpriteFile sprite;
    sprite.LoadFromBytes(SpriteBytes());
    const auto frames = ShownFrames(sprite);
    bench::TempFolder folder;
    std::vector<std::vector<std::uint8_t>> contents;
    for (const TCTPSpriteFrame *f : frames)
        contents.emplace_back(18 + 4 * std::size_t(std::uint16_t(f->Width())) * f->Height(), 0x5A);
    for (auto _ : state)
        for (std::size_t i = 0; i < frames.size(); ++i)
            bench::PlainWrite(folder.File("frame." + std::to_string(i) + ".tga"), contents[i]);
    state.counters["files"] = double(frames.size());
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<bench::RatioPair> pairs;
    for (const TLoaded &loaded : LoadedSprites()) {
        const std::string name = loaded.Name;
        benchmark::RegisterBenchmark(("LoadSprite/" + name).c_str(), LoadSprite, loaded.Bytes)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("MemcpyBytes/" + name).c_str(), MemcpyBytes, loaded.Bytes)
            ->Unit(benchmark::kMicrosecond);
        pairs.push_back({"LoadSprite/" + name, "MemcpyBytes/" + name, 4.0});
    }
    benchmark::RegisterBenchmark("CopyBytes", CopyBytes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SaveSprite", SaveSprite)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ExportTGA", ExportTGA)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PlainExport", PlainExport)->Unit(benchmark::kMillisecond);
    pairs.push_back({"SaveSprite", "CopyBytes", 4.0});
    pairs.push_back({"ExportTGA", "PlainExport", 1.2});
    return bench::RunWithRatios(argc, argv, pairs);
}
