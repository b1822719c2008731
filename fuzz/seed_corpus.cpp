// Writes the fuzzer's seed corpus into the folder named on the command line:
// small sprite files of every kind and layout, made by the test fixture
// writer, with a few odd records among them, and files shaped like the
// game's own (unit, effect and packed files) so that the fuzzer starts where
// real files start.
#include "GameLikeSprite.h"
#include "SpriteFixture.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace fixture;

namespace {

// The folder must already exist, as ofstream creates none. The single check after the write also
// catches a failed open, and the remaining files are still attempted.
void Put(const std::string &dir, const std::string &name, const Bytes &bytes)
{
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
}

// Blocks 2 and 3 get the UniBlock form and the others the PentaBlock form, the same split as in
// the benchmarks' unit sprite.
UnitBlocks AllFive()
{
    UnitBlocks blocks;
    for (std::size_t i = 0; i < 5; ++i)
        blocks[i] = (i == 2 || i == 3) ? UniBlock() : PentaBlock();
    return blocks;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const Footer footer = SampleFooter();

    Put(dir, "single7.spr", Single7(UniBlock()));
    Put(dir, "single7-pos64.spr", Single7(UniBlock(), 64));
    Put(dir, "single1.spr", Single1(UniBlock()));
    Put(dir, "unit13.spr", Unit13(AllFive(), footer));
    Put(dir, "unit13-move.spr", Unit13({PentaBlock(), std::nullopt, std::nullopt, std::nullopt, std::nullopt}, footer));
    Put(dir, "unit13-empty.spr", Unit13({}, footer));
    Put(dir, "unit20.spr", Unit20(AllFive(), footer));
    Put(dir, "effects.spr", EffectFile(UniBlock(), UniBlock()));
    Put(dir, "effects-flash.spr", EffectFile(std::nullopt, UniBlock()));

    Block odd = UniBlock();
    odd.records[0] = RecordRaw(2, {3, 5}, {0xAAAA, 0xBBBB, 0xCCCC, 0xFA01, 0xFA02});
    odd.records[1] = RecordRaw(3, {0, 0xFFFF, 1}, {0x0C01, 0x1234, 0x0F80, 0x4321});
    odd.sizes = {22, 11};
    odd.dirFlag = 0x00FF;
    odd.seq.steps[0].transparency = 16;
    Put(dir, "single7-odd.spr", Single7(odd));

    Block rows = UniBlock();
    rows.records[0] = Record({std::vector<std::uint16_t>{0x0D02, 0x0E01, 0x0B03, 0xEC01, 0xF81F, 0xFE02},
                              std::nullopt, std::vector<std::uint16_t>{0x0F40, 0x07E0, 0xFF20, 0x001F}});
    rows.records[1] = Hex("ffff");
    Put(dir, "single7-rows.spr", Single7(rows));

    // Version 2.1 single-animation files with packed and stored records.
    Block packed = UniBlock();
    packed.numFrames = 2;
    packed.records = {rows.records[0], odd.records[1], RecordR(), rows.records[0]};
    Put(dir, "single21-packed.spr", Single21(packed));
    packed.dirFlag = 0;
    Put(dir, "single21-stored.spr", Single21(packed, {true, false}));

    Footer victory = footer;
    victory.victoryDeath = 0x00010001;
    Put(dir, "unit13-victory-word.spr", Unit13({}, victory));

    // Game-like files. A real unit file of 5 to 20 frames a block is up to
    // about 1 MB, which would make every run of the fuzzer slow; fewer frames
    // keep the same rows, blocks and footer at a fraction of the size. The
    // largest seed here sets the fuzzer's input size limit (fuzz/run).
    Put(dir, "game-unit-1.spr", GameLikeUnit(1, 1, 1));
    Put(dir, "game-unit-2.spr", GameLikeUnit(2, 1, 2));
    Put(dir, "game-unit-3.spr", GameLikeUnit(3, 2, 3));
    Put(dir, "game-effect-1.spr", GameLikeEffect(1, 1, 1));
    Put(dir, "game-effect-2.spr", GameLikeEffect(2, 2, 3));
    Put(dir, "game-effect-3.spr", GameLikeEffect(3, 5, 5));
    Put(dir, "game-packed-1.spr", GameLikePacked(1, 1, 1));
    Put(dir, "game-packed-2.spr", GameLikePacked(2, 3, 5));
    Put(dir, "game-packed-3.spr", GameLikePacked(3, 5, 20));
    return 0;
}
