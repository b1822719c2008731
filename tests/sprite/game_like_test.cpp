// The game-like files that seed the fuzzer and feed the benchmarks: they must
// load as the game's files do and keep the row statistics measured on them,
// or the benchmarks measure something else than what they are named for.
#include "CTPSpriteUnit.h"
#include "GameLikeSprite.h"
#include "SpriteRoundTrip.h"

#include <gtest/gtest.h>

namespace {

// Totals over all frames of a sprite. Empty rows are included in rows; runs counts tag words,
// while words counts the colour words as well.
struct RowStats {
    std::size_t rows = 0, empty = 0, words = 0, runs = 0, feathered = 0;
};

// Adds to the totals without resetting them. It returns void because the ASSERT macros need that;
// a failed one leaves this function early with partial totals, and the caller goes on.
void Count(const TCTPSpriteFile &Sprite, RowStats &Stats)
{
    for (std::uint32_t a = 0; a < 7; ++a) {
        const TCTPAnimBlock &block = *Sprite.GetAnim(a);
        for (std::uint16_t i = 0; i < block.TotNumFrames(); ++i) {
            const TCTPSpriteFrame &frame = *block.GetFrame(i);
            for (std::uint32_t r = 0; r < frame.LineCount(); ++r) {
                ++Stats.rows;
                if (!frame.IsLinePresent(r)) {
                    ++Stats.empty;
                    continue;
                }
                const auto words = frame.LineWords(r);
                ASSERT_EQ(frame.LineWidth(r), block.Width()) << "every row spans the frame";
                ASSERT_EQ(words.back() >> 8, 0xFA) << "every row ends with a last transparent run";
                Stats.words += words.size();
                for (std::size_t w = 0; w < words.size(); ++w) {
                    // Steps from tag to tag: a feathered pixel is followed by one colour word and
                    // a $0C run by as many as its length, and both are jumped over so that a
                    // colour is not counted as a run. For $0C02 the index moves on by 2 here and
                    // by 1 in the loop.
                    const unsigned tag = words[w] >> 8, l = words[w] & 0xFF;
                    ++Stats.runs;
                    if (tag == 0x0F) {
                        ++Stats.feathered;
                        ++w;
                    } else if (tag == 0x0C) {
                        w += l;
                    }
                }
            }
        }
    }
}

} // namespace

TEST(GameLikeFiles, LoadWithTheBlocksAndRowsOfTheGamesFiles)
{
    struct Case {
        const char *name;
        fixture::Bytes bytes;
        std::vector<std::uint32_t> blocks; // blocks that hold frames
        std::uint16_t width, height;
    };
    const Case cases[] = {
        {"unit", fixture::GameLikeUnit(1), {0, 1, 2, 3}, 96, 72},
        {"effect", fixture::GameLikeEffect(2), {5}, 250, 200},
        {"packed", fixture::GameLikePacked(3, 5, 6), {2}, 96, 72},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TCTPSpriteFile sprite;
        sprite.LoadFromBytes(c.bytes);
        for (std::uint32_t a : c.blocks) {
            const TCTPAnimBlock &block = *sprite.GetAnim(a);
            EXPECT_EQ(block.Width(), c.width);
            EXPECT_EQ(block.Height(), c.height);
            EXPECT_GE(block.NumFrames(), 5);
            EXPECT_LE(block.NumFrames(), 20);
            EXPECT_EQ(block.AnimNumFrames(), block.NumFrames());
            // Every heading's frames exist, so the view and the export can
            // walk all of them.
            EXPECT_LE(2 * block.NumFrames() * (block.NumHeadings() - 1) + block.NumFrames(), block.TotNumFrames());
        }
        RowStats stats;
        Count(sprite, stats);
        // Stops here when nothing was counted, as the shares below divide by these totals.
        ASSERT_GT(stats.rows, 0u);
        const double present = double(stats.rows - stats.empty);
        // The share of empty rows is taken over all rows, the averages of runs and words over the
        // present rows only. The targets fit together: of 13 runs about 8.7 are feathered and
        // bring one colour each, which leaves some 10 of the 32 words as colours of $0C runs.
        EXPECT_NEAR(double(stats.empty) / double(stats.rows), 0.27, 0.06);
        EXPECT_NEAR(double(stats.runs) / present, 13.0, 3.0);
        EXPECT_NEAR(double(stats.words) / present, 32.0, 5.0);
        EXPECT_NEAR(double(stats.feathered) / double(stats.runs), 2.0 / 3.0, 0.1);
        // Works from the original bytes, independently of the sprite loaded above.
        EXPECT_EQ(CheckLoadSaveReload(c.bytes.data(), c.bytes.size()), "");
    }
}
