// Export of every frame of a large unit sprite, in each export mode and file
// type, into new files and over the files of an earlier export, on a real
// disk and in memory. Each case has two baselines that write the same files
// with the same bytes:
// - PlainWrites: open, one write and close per file, the floor of any writer;
// - ExportWriter: the export's own file writer (new names in place, existing
//   files through a temporary and a rename, one flush of the file system at
//   the end), which shows what the safety costs apart from drawing.
// The export figure includes working out the plan and the final flush. Each
// iteration starts from the same state: for new files an empty folder, for
// replaced files those of an earlier export, with nothing left to flush.
#include "ExportPlan.h"

#include "BenchFiles.h"
#include "BenchRatio.h"
#include "SyntheticFrame.h"

#include "CTPSpriteUnit.h"
#include "FileUtils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int FrameWidth = 96;
constexpr int FrameHeight = 72;

// The sprite exported: Move, Attack and Work with five headings of 20 frames
// and Idle and Victory/Death (whose layout stores one heading) with 50
// frames each, so 400 frames of 96x72 in all, as many as four blocks of five
// headings of 20. This function alone decides what the sprite holds.
std::unique_ptr<TCTPSpriteFile> BuildLargeUnitSprite()
{
    auto sprite = std::make_unique<TCTPSpriteFile>();
    sprite->SetKind(4);
    unsigned seed = 0;
    for (unsigned a = 0; a < 5; ++a) {
        TCTPAnimBlock *block = sprite->GetAnim(a);
        const bool penta = a == 0 || a == 1 || a == 4;
        const std::uint16_t frames = penta ? 20 : 50;
        block->SetIsDirectional(penta ? 1 : 0);
        block->SetNumFrames(frames);
        for (std::uint16_t h = 0; h < block->NumHeadings(); ++h)
            for (std::uint16_t f = 0; f < frames; ++f)
                block->GetHeadingFrame(h, f)->SetRows(bench::SyntheticRows(FrameWidth, FrameHeight, seed++));
    }
    return sprite;
}

TCTPSpriteFile &LargeUnitSprite()
{
    static const std::unique_ptr<TCTPSpriteFile> sprite = BuildLargeUnitSprite();
    return *sprite;
}

TExportRequest Request(int Mode, int FileType, const fs::path &Dir)
{
    TExportRequest r;
    r.ExportMode = Mode;
    r.ImageFileType = FileType;
    r.SpriteType = "U";
    r.SpriteNumber = "001";
    r.AutoCreateDirs = true;
    r.PixImageDir = (Dir / "pix").string();
    r.MaskImageDir = (Dir / "mask").string();
    r.ShadowImageDir = (Dir / "shadow").string();
    r.BGColor = 0xFF00FF;
    r.SHColor = 0x000000;
    return r;
}

// What an export of a mode and file type writes: the folders and the files
// (relative to the export's folder) with their bytes.
struct TWrittenFiles {
    std::vector<fs::path> Folders;
    std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> Files;
    std::size_t Bytes = 0;
};

const TWrittenFiles &ExportedFiles(int Mode, int FileType)
{
    static std::map<std::pair<int, int>, TWrittenFiles> cache;
    auto [it, added] = cache.try_emplace({Mode, FileType});
    if (!added)
        return it->second;
    bench::TempFolder folder;
    TCTPSpriteFile &sprite = LargeUnitSprite();
    const TExportPlan plan = TExportPlan::Build(Request(Mode, FileType, folder.Path()), ExportShapesOf(sprite));
    plan.Execute(sprite);
    TWrittenFiles &written = it->second;
    for (const std::string &dir : plan.Directories())
        written.Folders.push_back(fs::relative(dir, folder.Path()));
    plan.ForEachFile([&](const TExportFile &f) {
        std::vector<std::uint8_t> bytes = ReadWholeFile(f.FileName);
        written.Bytes += bytes.size();
        written.Files.emplace_back(fs::relative(f.FileName, folder.Path()), std::move(bytes));
    });
    return written;
}

enum class TWriter { Export, PlainWrites, ExportWriter };

struct TCase {
    TWriter Writer;
    int Mode;
    int FileType;
    bool Replace;     // over the files of an earlier export, else into new files
    fs::path Root;    // where the export's folder lies
};

void RunCase(benchmark::State &State, TCase Case)
{
    const TWrittenFiles &expected = ExportedFiles(Case.Mode, Case.FileType);
    bench::TempFolder folder(Case.Root);
    const fs::path out = folder.Path() / "export";
    // The absolute names, worked out before the clock runs.
    std::vector<std::pair<std::string, const std::vector<std::uint8_t> *>> files;
    for (const auto &[name, bytes] : expected.Files)
        files.emplace_back((out / name).string(), &bytes);
    std::vector<std::string> folders;
    for (const fs::path &dir : expected.Folders)
        folders.push_back((out / dir).string());
    auto writeEarlierExport = [&] {
        for (const std::string &dir : folders)
            fs::create_directories(dir);
        for (const auto &[name, bytes] : files)
            bench::PlainWrite(name, *bytes);
    };
    if (Case.Replace)
        writeEarlierExport();

    TCTPSpriteFile &sprite = LargeUnitSprite();
    for (auto _ : State) {
        State.PauseTiming();
        if (!Case.Replace)
            fs::remove_all(out);
        bench::SyncFileSystem(folder.Path());
        State.ResumeTiming();
        switch (Case.Writer) {
        case TWriter::Export: {
            const TExportPlan plan =
                TExportPlan::Build(Request(Case.Mode, Case.FileType, out), ExportShapesOf(sprite));
            plan.Execute(sprite);
            break;
        }
        case TWriter::PlainWrites:
            for (const std::string &dir : folders)
                fs::create_directories(dir);
            for (const auto &[name, bytes] : files)
                bench::PlainWrite(name, *bytes);
            break;
        case TWriter::ExportWriter: {
            for (const std::string &dir : folders)
                fs::create_directories(dir);
            TExportFileWriter writer;
            for (const auto &[name, bytes] : files)
                writer.WriteFile(name, *bytes);
            writer.Commit();
            break;
        }
        }
    }
    State.counters["files"] = double(files.size());
    State.SetBytesProcessed(std::int64_t(State.iterations() * expected.Bytes));
}

std::string CaseName(const char *Writer, const char *Place, bool Replace, int Mode, int FileType)
{
    return std::string(Writer) + "/" + Place + (Replace ? "/replace" : "/new") + "/mode" + std::to_string(Mode) +
           (FileType == 0 ? "/tga" : "/bmp");
}

} // namespace

int main(int argc, char **argv)
{
    const std::pair<const char *, fs::path> places[] = {{"disk", bench::DiskRoot()}, {"memory", bench::MemoryRoot()}};
    for (const auto &[place, root] : places)
        std::printf("%s: %s (%s)\n", place, root.c_str(), bench::IsInMemory(root) ? "in memory" : "not in memory");
    std::vector<bench::RatioPair> pairs;
    for (const auto &[place, root] : places)
        for (bool replace : {false, true})
            for (int mode = 1; mode <= 3; ++mode)
                for (int type = 0; type <= 1; ++type) {
                    const std::string name[] = {CaseName("Export", place, replace, mode, type),
                                                CaseName("PlainWrites", place, replace, mode, type),
                                                CaseName("ExportWriter", place, replace, mode, type)};
                    for (TWriter w : {TWriter::Export, TWriter::PlainWrites, TWriter::ExportWriter})
                        benchmark::RegisterBenchmark(name[int(w)].c_str(), RunCase, TCase{w, mode, type, replace, root})
                            ->Unit(benchmark::kMillisecond)
                            ->UseRealTime()
                            ->MinTime(0.1);
                    const std::string run = "/min_time:0.100/real_time";
                    pairs.push_back({name[0] + run, name[1] + run, 1.3});
                    pairs.push_back({name[2] + run, name[1] + run, 0});
                }
    return bench::RunWithRatios(argc, argv, pairs, {"--benchmark_enable_random_interleaving=true"});
}
