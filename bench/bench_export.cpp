// Export of every frame of a large synthetic unit sprite (Move, Attack and
// Work with five headings of 40 frames at 96x72, Idle and Victory/Death with
// one heading of 40), in each export mode, against the baseline of writing
// the same files (same names, same sizes) from one filled buffer with the same
// atomic write per file. The subject includes working out the plan.
#include "ExportPlan.h"

#include "BenchFiles.h"
#include "BenchRatio.h"
#include "SyntheticFrame.h"

#include "CTPSpriteUnit.h"
#include "FileUtils.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FrameWidth = 96;
constexpr int FrameHeight = 72;
constexpr std::uint16_t FramesPerHeading = 40;

// Built on the first call and then shared by all the benchmarks, which call it ahead of their
// timed loops so that making the pictures is not measured.
TCTPSpriteFile &LargeSprite()
{
    static std::unique_ptr<TCTPSpriteFile> sprite = [] {
        auto s = std::make_unique<TCTPSpriteFile>();
        s->SetKind(4);
        unsigned seed = 0;
        // GetAnim's result is used unchecked, so the kind set above has to provide blocks 0 to 4.
        for (unsigned a = 0; a < 5; ++a) {
            TCTPAnimBlock *block = s->GetAnim(a);
            const bool penta = a == 0 || a == 1 || a == 4;
            block->SetIsDirectional(penta ? 1 : 0);
            block->SetNumFrames(FramesPerHeading);
            // Each heading takes up 2 * 40 = 80 image slots, of which the first 40 are filled
            // here: heading 3, frame 5 is image 245. The seed runs on across headings and blocks,
            // so the frames differ in colour.
            for (std::uint16_t h = 0; h < block->NumHeadings(); ++h)
                for (std::uint16_t f = 0; f < FramesPerHeading; ++f)
                    block->GetFrame(std::uint16_t(2 * FramesPerHeading * h + f))
                        ->SetRows(bench::SyntheticRows(FrameWidth, FrameHeight, seed++));
        }
        return s;
    }();
    return *sprite;
}

// Where the files go: see bench::TempFolder.
std::filesystem::path OutputRoot()
{
    // The process id keeps simultaneous runs apart, and main finds the same folder again when it
    // cleans up.
    return bench::TempFolder::Root() / ("kavrin-bench-export-" + std::to_string(getpid()));
}

std::string OutputDir(const char *name)
{
    const std::filesystem::path dir = OutputRoot() / name;
    // An existing folder is no error here. The library may call a benchmark function several
    // times, to settle the iteration count and for the repetitions, and each call removes its
    // folder at the end.
    std::filesystem::create_directories(dir);
    return dir.string();
}

TExportRequest Request(int mode, int fileType, const std::string &dir)
{
    TExportRequest r;
    r.ExportMode = mode;
    r.ImageFileType = fileType;
    r.SpriteType = "U";
    r.SpriteNumber = "001";
    // OutputDir makes only dir itself, not the three subfolders named below, so their creation is
    // left to the export.
    r.AutoCreateDirs = true;
    r.PixImageDir = dir + "/pix";
    r.MaskImageDir = dir + "/mask";
    r.ShadowImageDir = dir + "/shadow";
    r.BGColor = 0xFF00FF;
    r.SHColor = 0x000000;
    return r;
}

void Export(benchmark::State &state, int mode, int fileType)
{
    TCTPSpriteFile &sprite = LargeSprite();
    const std::string dir = OutputDir(("export" + std::to_string(mode) + "-" + std::to_string(fileType)).c_str());
    std::size_t files = 0, bytes = 0;
    for (auto _ : state) {
        // Planning stays inside the loop because it belongs to the measured work. Later iterations
        // write to the same names again.
        const TExportPlan plan = TExportPlan::Build(Request(mode, fileType, dir), ExportShapesOf(sprite));
        files = plan.Execute(sprite);
    }
    // The loop's plan is gone by now, so an equal request is planned again to find the files.
    // Their sizes are read from disk after timing; file_size throws if one is missing.
    TExportPlan::Build(Request(mode, fileType, dir), ExportShapesOf(sprite)).ForEachFile([&](const TExportFile &f) {
        bytes += std::filesystem::file_size(f.FileName);
    });
    state.counters["files"] = double(files);
    // The sum covers one pass over the files, hence the multiplication by the iterations.
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
    std::filesystem::remove_all(dir);
}

// The same names and sizes, written from one buffer.
void PlainWrites(benchmark::State &state, int mode, int fileType)
{
    TCTPSpriteFile &sprite = LargeSprite();
    const std::string dir = OutputDir(("plain" + std::to_string(mode) + "-" + std::to_string(fileType)).c_str());
    const TExportPlan plan = TExportPlan::Build(Request(mode, fileType, dir), ExportShapesOf(sprite));
    // One untimed export supplies the real sizes and leaves folders and files in place, so the
    // timed writes replace existing files.
    plan.Execute(sprite);
    std::vector<std::pair<std::string, std::size_t>> files;
    std::size_t bytes = 0, largest = 0;
    plan.ForEachFile([&](const TExportFile &f) {
        const std::size_t size = std::filesystem::file_size(f.FileName);
        files.emplace_back(f.FileName, size);
        bytes += size;
        largest = std::max(largest, size);
    });
    // One buffer as long as the largest file serves them all, each write taking a prefix: files of
    // 20,000 and 30,000 bytes would share 30,000 bytes.
    const std::vector<std::uint8_t> buffer(largest, 0x5A);
    for (auto _ : state)
        for (const auto &[name, size] : files)
            WriteFileAtomically(name, buffer.data(), size);
    state.counters["files"] = double(files.size());
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
    std::filesystem::remove_all(dir);
}

// These wrappers fix the export mode and the file type, 0 for Targa and 1 for bitmap. Their names
// become the benchmark names that main pairs up.
void BM_ExportMode1Targa(benchmark::State &s) { Export(s, 1, 0); }
void BM_ExportMode2Targa(benchmark::State &s) { Export(s, 2, 0); }
void BM_ExportMode3Targa(benchmark::State &s) { Export(s, 3, 0); }
void BM_ExportMode3Bitmap(benchmark::State &s) { Export(s, 3, 1); }
void BM_PlainWritesMode1Targa(benchmark::State &s) { PlainWrites(s, 1, 0); }
void BM_PlainWritesMode2Targa(benchmark::State &s) { PlainWrites(s, 2, 0); }
void BM_PlainWritesMode3Targa(benchmark::State &s) { PlainWrites(s, 3, 0); }
void BM_PlainWritesMode3Bitmap(benchmark::State &s) { PlainWrites(s, 3, 1); }

// UseRealTime bases the iteration count on wall time, which includes waiting for the file system,
// and appends "/real_time" to the benchmark's name. The pairs in main have to carry that suffix or
// they are skipped.
BENCHMARK(BM_ExportMode1Targa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWritesMode1Targa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportMode2Targa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWritesMode2Targa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportMode3Targa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWritesMode3Targa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportMode3Bitmap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWritesMode3Bitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // With an aim of 1.3, an export may take up to 130 ms where the plain writes take 100 ms.
    const int rc = bench::RunWithRatios(argc, argv,
                                        {{"BM_ExportMode1Targa/real_time", "BM_PlainWritesMode1Targa/real_time", 1.3},
                                         {"BM_ExportMode2Targa/real_time", "BM_PlainWritesMode2Targa/real_time", 1.3},
                                         {"BM_ExportMode3Targa/real_time", "BM_PlainWritesMode3Targa/real_time", 1.3},
                                         {"BM_ExportMode3Bitmap/real_time", "BM_PlainWritesMode3Bitmap/real_time", 1.3}});
    std::error_code ignored;
    // The benchmarks delete their own subfolders but leave the root. The overload with an error
    // code does not throw on a file system error, so rc is still returned.
    std::filesystem::remove_all(OutputRoot(), ignored);
    return rc;
}
