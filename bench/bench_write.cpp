// Saving one 96x72 frame as a Targa and as a bitmap file, as a single-frame
// save does (the safe replace: a temporary file, flushed, renamed over the
// file), in memory. Two baselines write the same number of bytes to the same
// file: AtomicWrite through the same safe replace, so that the ratio is what
// drawing and encoding cost; PlainWrite with open, one write and close, the
// floor of any writer, so that the ratio also shows what the safety costs.
#include "BenchFiles.h"
#include "BenchRatio.h"
#include "SyntheticFrame.h"

#include "CTPGraphUnit.h"
#include "FileUtils.h"

namespace {

constexpr int Width = 96, Height = 72;

TCTPGraphic Frame()
{
    TCTPGraphic image(1);
    image.SetRows(bench::SyntheticRows(Width, Height));
    return image;
}

const std::size_t TgaBytes = 18 + 4 * Width * Height;
const std::size_t BmpBytes = 54 + (3 * Width + 3) / 4 * 4 * Height;

void WriteTGA(benchmark::State &state)
{
    bench::TempFolder folder;
    const TCTPGraphic image = Frame();
    const std::string name = folder.File("frame.tga");
    for (auto _ : state)
        image.SaveCombinedToTGA(name, 0x00FF00FF, 0, 1);
    state.SetBytesProcessed(state.iterations() * TgaBytes);
}

void WriteBMP(benchmark::State &state)
{
    bench::TempFolder folder;
    const TCTPGraphic image = Frame();
    const std::string name = folder.File("frame.bmp");
    for (auto _ : state)
        image.SaveCombinedToBMP(name, 0x00FF00FF, 0, 1);
    state.SetBytesProcessed(state.iterations() * BmpBytes);
}

void PlainWrite(benchmark::State &state, std::size_t size, const char *file)
{
    bench::TempFolder folder;
    const std::vector<std::uint8_t> bytes(size, 0x5A);
    const std::string name = folder.File(file);
    for (auto _ : state)
        bench::PlainWrite(name, bytes);
    state.SetBytesProcessed(state.iterations() * size);
}

void AtomicWrite(benchmark::State &state, std::size_t size, const char *file)
{
    bench::TempFolder folder;
    const std::vector<std::uint8_t> bytes(size, 0x5A);
    const std::string name = folder.File(file);
    for (auto _ : state)
        WriteFileAtomically(name, bytes);
    state.SetBytesProcessed(state.iterations() * size);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("WriteTGA/96x72", WriteTGA);
    benchmark::RegisterBenchmark("PlainWrite/tga-size", PlainWrite, TgaBytes, "plain.tga");
    benchmark::RegisterBenchmark("AtomicWrite/tga-size", AtomicWrite, TgaBytes, "atomic.tga");
    benchmark::RegisterBenchmark("WriteBMP/96x72", WriteBMP);
    benchmark::RegisterBenchmark("PlainWrite/bmp-size", PlainWrite, BmpBytes, "plain.bmp");
    benchmark::RegisterBenchmark("AtomicWrite/bmp-size", AtomicWrite, BmpBytes, "atomic.bmp");
    return bench::RunWithRatios(argc, argv,
                                {
                                    {"WriteTGA/96x72", "AtomicWrite/tga-size", 1.2},
                                    {"WriteBMP/96x72", "AtomicWrite/bmp-size", 1.2},
                                    {"WriteTGA/96x72", "PlainWrite/tga-size", 0},
                                    {"WriteBMP/96x72", "PlainWrite/bmp-size", 0},
                                    {"AtomicWrite/tga-size", "PlainWrite/tga-size", 0},
                                });
}
