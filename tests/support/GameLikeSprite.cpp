#include "GameLikeSprite.h"

#include <algorithm>

namespace fixture {

namespace {

int Between(GameLikeRandom &Random, int Low, int High)
{
    return std::uniform_int_distribution<int>(Low, High)(Random);
}

bool Chance(GameLikeRandom &Random, double P)
{
    return std::bernoulli_distribution(P)(Random);
}

// A colour word in layout 1: bit 5 is always clear there.
std::uint16_t Colour(GameLikeRandom &Random)
{
    return static_cast<std::uint16_t>(Between(Random, 0, 0xFFFF) & 0xFFDF);
}

// Mostly short with a tail: Low to Common most of the time, up to Rare now
// and then.
int Length(GameLikeRandom &Random, int Low, int Common, int Rare)
{
    return Chance(Random, 0.85) ? Between(Random, Low, Common) : Between(Random, Low, Rare);
}

void Tagged(std::vector<std::uint16_t> &Words, std::uint8_t Tag, int L)
{
    Words.push_back(static_cast<std::uint16_t>(Tag << 8 | L));
}

// One present row of exactly Width pixels.
std::vector<std::uint16_t> GameLikeRow(int Width, GameLikeRandom &Random)
{
    std::vector<std::uint16_t> words;
    int x = 0;
    const int runs = std::max(2, static_cast<int>(std::normal_distribution<double>(14.0, 4.0)(Random)));
    int feathered = 0; // feathered pixels still to come in the current sequence
    for (int run = 0; run < runs - 1 && x < Width; ++run) {
        const int room = Width - x;
        if (feathered == 0) {
            const int pick = Between(Random, 0, 99);
            if (pick < 42) {
                // A sequence of 1 to 20 feathered pixels, now and then more.
                feathered = Chance(Random, 0.9) ? Between(Random, 1, 6) : Between(Random, 7, 24);
            } else if (pick < 68) {
                const int n = std::min(room, Length(Random, 1, 9, 24));
                Tagged(words, 0x0C, n);
                for (int k = 0; k < n; ++k)
                    words.push_back(Colour(Random));
                x += n;
                continue;
            } else if (pick < 80) {
                const int n = std::min(room, Length(Random, 1, 15, 40));
                Tagged(words, Chance(Random, 0.8) ? 0x0D : 0x0E, n);
                x += n;
                continue;
            } else {
                const int n = std::min(room, Between(Random, 0, 48));
                Tagged(words, 0x0A, n);
                x += n;
                continue;
            }
        }
        --feathered;
        Tagged(words, 0x0F, Between(Random, 0, 255));
        words.push_back(Colour(Random));
        ++x;
    }
    // The last transparent run fills the row up to its width; a wide frame
    // takes more than one run for what is left.
    int rest = Width - x;
    while (rest > 255) {
        Tagged(words, 0x0A, 255);
        rest -= 255;
    }
    Tagged(words, 0xFA, rest);
    return words;
}

Sequence StepThrough(int NumFrames)
{
    Sequence seq;
    seq.type = 1;
    seq.time = static_cast<std::uint16_t>(NumFrames * 100);
    seq.delay = 0;
    for (int f = 0; f < NumFrames; ++f)
        seq.steps.push_back(Step{static_cast<std::uint16_t>(f), 0, 0, 15});
    return seq;
}

Points HeadingPoints(int Width, int Height, GameLikeRandom &Random)
{
    Points points{};
    for (Pt &p : points)
        p = Pt{Width / 2 + Between(Random, -4, 4), Height * 3 / 4 + Between(Random, -4, 4)};
    return points;
}

} // namespace

std::vector<Row> GameLikeRows(int Width, int Height, GameLikeRandom &Random)
{
    // The figure fills a band of rows; the rows above and below it, and a few
    // inside it, are empty: about 27% in all.
    const int top = static_cast<int>(Height * (0.12 + 0.06 * std::uniform_real_distribution<double>()(Random)));
    const int bottom = static_cast<int>(Height * (0.07 + 0.04 * std::uniform_real_distribution<double>()(Random)));
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(Height));
    for (int y = 0; y < Height; ++y) {
        if (y < top || y >= Height - bottom || Chance(Random, 0.05))
            rows.emplace_back(std::nullopt);
        else
            rows.emplace_back(GameLikeRow(Width, Random));
    }
    return rows;
}

Block GameLikeBlock(bool Penta, int Width, int Height, int NumFrames, GameLikeRandom &Random)
{
    Block block;
    // A penta block holds five headings; a uni block's two images per frame
    // leave room for one heading only, so it is not directional.
    block.dirFlag = Penta ? 1 : 0;
    block.width = static_cast<std::uint16_t>(Width);
    block.height = static_cast<std::uint16_t>(Height);
    block.points = HeadingPoints(Width, Height, Random);
    block.firstFrame = 0;
    block.numFrames = static_cast<std::uint16_t>(NumFrames);
    const int images = NumFrames * (Penta ? 10 : 2);
    block.records.reserve(static_cast<std::size_t>(images));
    for (int i = 0; i < images; ++i)
        block.records.push_back(Record(GameLikeRows(Width, Height, Random)));
    block.seq = StepThrough(NumFrames);
    return block;
}

Bytes GameLikeUnit(std::uint32_t Seed, int MinFrames, int MaxFrames)
{
    GameLikeRandom random(Seed);
    const auto frames = [&] { return Between(random, MinFrames, MaxFrames); };
    UnitBlocks blocks;
    blocks[0] = GameLikeBlock(true, 96, 72, frames(), random);  // Move
    blocks[1] = GameLikeBlock(true, 96, 72, frames(), random);  // Attack
    blocks[2] = GameLikeBlock(false, 96, 72, frames(), random); // Idle
    blocks[3] = GameLikeBlock(false, 96, 72, frames(), random); // VictoryDeath
    Footer footer;
    footer.attackFlag = 1;
    footer.attackFire = HeadingPoints(96, 72, random);
    footer.moveOffsets = HeadingPoints(96, 72, random);
    for (Points &shield : footer.shields)
        shield = HeadingPoints(96, 72, random);
    footer.victoryDeath = 1;
    return Unit13(blocks, footer, 0x12345678 ^ Seed);
}

Bytes GameLikeEffect(std::uint32_t Seed, int MinFrames, int MaxFrames)
{
    GameLikeRandom random(Seed);
    Block effects = GameLikeBlock(false, 250, 200, Between(random, MinFrames, MaxFrames), random);
    return EffectFile(effects, std::nullopt, 0x12345678 ^ Seed);
}

Bytes GameLikePacked(std::uint32_t Seed, int MinFrames, int MaxFrames)
{
    GameLikeRandom random(Seed);
    Block block = GameLikeBlock(false, 96, 72, Between(random, MinFrames, MaxFrames), random);
    return Single21(block, {}, 0x12345678 ^ Seed);
}

} // namespace fixture
