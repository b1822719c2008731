// Replays the inputs the fuzzer once found faults with: each must load or be
// refused cleanly, what loads must draw without fault, and what loads must
// save and read back to itself. Also checks the fuzzer's own judges: the
// comparison of two sprites and the drawing of every image.
#include "CTPSpriteUnit.h"
#include "FileUtils.h"
#include "GameLikeSprite.h"
#include "SpriteCompare.h"
#include "SpriteDrawing.h"
#include "SpriteFixture.h"
#include "SpriteRoundTrip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace fixture;

namespace {

std::unique_ptr<TCTPSpriteFile> Load(const Bytes &Bytes)
{
    auto sprite = std::make_unique<TCTPSpriteFile>();
    sprite->LoadFromBytes(Bytes);
    return sprite;
}

} // namespace

TEST(FuzzRegressions, KeptInputsDrawAndHoldTheRoundTrip)
{
    const std::filesystem::path dir = std::filesystem::path(KAVRIN_TEST_DATA) / "fuzz-regressions";
    if (!std::filesystem::exists(dir))
        GTEST_SKIP() << "no kept inputs";
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().filename().string().front() == '.')
            continue;
        const std::vector<std::uint8_t> bytes = ReadWholeFile(entry.path().string());
        TCTPSpriteFile sprite;
        bool loaded = true;
        try {
            sprite.LoadFromBytes(bytes);
        } catch (const Exception &) {
            loaded = false;
        }
        if (loaded)
            EXPECT_EQ(DrawEveryImage(sprite), "") << entry.path().filename();
        EXPECT_EQ(CheckLoadSaveReload(bytes.data(), bytes.size()), "") << entry.path().filename();
    }
}

// The comparison finds a change in every part a file holds, and none in what
// a file does not hold.
TEST(SpriteComparison, FindsWhatAFileHoldsAndIgnoresTheRest)
{
    const Bytes unit = GameLikeUnit(7, 1, 2);
    struct Case {
        const char *name;
        std::function<void(TCTPSpriteFile &)> change;
        std::string difference; // the start of the text; empty: no difference
    };
    const std::vector<Case> cases = {
        {"nothing", [](TCTPSpriteFile &) {}, ""},
        {"a row word",
         [](TCTPSpriteFile &S) {
             TCTPSpriteFrame &image = *S.AttackAnim().GetFrame(3);
             std::uint32_t r = 0;
             while (!image.IsLinePresent(r))
                 ++r;
             auto words = image.LineWords(r);
             std::vector<std::uint16_t> changed(words.begin(), words.end());
             changed.front() ^= 1;
             image.SetLine(r, TLine(changed, image.LineMode(r)));
         },
         "Attack block, image 3, row "},
        {"a row made empty",
         [](TCTPSpriteFile &S) {
             TCTPSpriteFrame &image = *S.IdleAnim().GetFrame(1);
             std::vector<Row> rows;
             for (std::uint32_t r = 0; r < image.LineCount(); ++r) {
                 auto words = image.LineWords(r);
                 rows.emplace_back(image.IsLinePresent(r) ? Row(std::vector<std::uint16_t>(words.begin(), words.end()))
                                                          : std::nullopt);
             }
             rows[40] = std::nullopt;
             const std::uint32_t width = image.Width();
             image.SetRows(rows);
             image.SetWidth(width);
         },
         "Idle block, image 1, row 40: present against empty"},
        {"a step", [](TCTPSpriteFile &S) { S.MoveAnim().GetAnimFrame(0)->DeltaX = 5; }, "Move block, step 0, X offset"},
        {"a heading point of five",
         [](TCTPSpriteFile &S) { S.MoveAnim().SetHeadingPoint(2, {1, 2}); }, "Move block, heading point 2"},
        {"a block's frames",
         [](TCTPSpriteFile &S) { S.VictoryDeathAnim().ClearFrames(); }, "VictoryDeath block, frames"},
        {"a footer point", [](TCTPSpriteFile &S) { S.IdleShieldPoints[4].Y += 1; }, "footer, idle shield point 4"},
        {"the file ID", [](TCTPSpriteFile &S) { S.FileID += 1; }, "file ID"},
        // Not held by a file: the view counters, heading points 1 to 4 of a
        // block stored with one point, the record sizes.
        {"the view counters",
         [](TCTPSpriteFile &S) {
             S.IdleAnim().SetCurFrame(1);
             S.IdleAnim().SetCurHeading(3);
         },
         ""},
        {"a heading point the layout does not store",
         [](TCTPSpriteFile &S) { S.IdleAnim().SetHeadingPoint(3, {9, 9}); }, ""},
        {"a record size", [](TCTPSpriteFile &S) { S.MoveAnim().GetFrame(0)->SetDataSize(12345); }, ""},
    };
    const auto original = Load(unit);
    for (const Case &c : cases) {
        const auto changed = Load(unit);
        c.change(*changed);
        const std::string difference = SpriteDifference(*original, *changed);
        if (c.difference.empty())
            EXPECT_EQ(difference, "") << c.name;
        else
            EXPECT_EQ(difference.substr(0, c.difference.size()), c.difference) << c.name << ": " << difference;
        EXPECT_EQ(SameSprite(*original, *changed), c.difference.empty()) << c.name;
    }
}

// Every kind of game-like file draws without fault, and so do images at the
// edges of what drawing meets: no rows, rows without width, all rows empty,
// and a picture far larger than any frame (drawn only in part).
TEST(SpriteDrawing, DrawsGameLikeFilesAndImagesAtTheEdges)
{
    for (const Bytes &bytes : {GameLikeUnit(11, 1, 1), GameLikeEffect(12, 1, 1), GameLikePacked(13, 2, 2)})
        EXPECT_EQ(DrawEveryImage(*Load(bytes)), "");

    std::vector<Row> wide(300, std::nullopt);
    wide[150] = std::vector<std::uint16_t>(256, 0x0AFF); // 65535 pixels wide
    wide[150]->push_back(0xEDFF);
    wide[299] = std::vector<std::uint16_t>{0x0D10, 0x0F80, 0x1234, 0xFA00};
    const std::vector<std::vector<Row>> images = {
        {},                                                          // no rows
        {std::vector<std::uint16_t>{0xFA00}, std::nullopt},          // a row without width
        {std::nullopt, std::nullopt, std::nullopt},                  // all rows empty
        wide,
    };
    for (std::size_t i = 0; i < images.size(); ++i) {
        Block block = UniBlock();
        block.records = {Record(images[i]), Record(images[i])};
        const auto sprite = Load(Single7(block));
        ASSERT_EQ(sprite->IdleAnim().GetFrame(0)->Height(), images[i].size());
        EXPECT_EQ(DrawEveryImage(*sprite), "") << "image " << i;
    }
}
