// Pins the test fixture writer to hand-checked bytes, so that the writer and
// the codec cannot share a misreading of the format unnoticed.
#include "SpriteFixture.h"

#include <gtest/gtest.h>

using namespace fixture;

TEST(FixtureWriter, RecordOfTwoRows)
{
    // Rows [$0A01 $EC02 $F800 $07E0] and [$FA03]: line count 2, offsets 0 and
    // 4, then the five words.
    EXPECT_EQ(RecordR(), Hex("0200 0000 0400 010a 02ec 00f8 e007 03fa"));
    EXPECT_EQ(Record({std::nullopt, std::vector<std::uint16_t>{0xFA01}}), Hex("0200 ffff 0000 01fa"));
}

TEST(FixtureWriter, SingleAnimationFile)
{
    const Bytes expected = Hex(
        "78563412 0300 0100 07000000" // id, version 1.3, kind 7
        "14000000 01000000"           // block data at 20, presence flag
        "0100 0300 0200"              // directional, width 3, height 2
        "f9ffffff 0b000000"           // heading point 0: (-7, 11)
        "0000 0100"                   // first frame 0, one frame
        "10000000 10000000"           // two records of 16 bytes
        "0200 0000 0400 010a 02ec 00f8 e007 03fa"
        "0200 0000 0400 010a 02ec 00f8 e007 03fa"
        "0000 0200 f401 0000"         // type 0, two steps, time 500, delay 0
        "0000 0100"                   // frames
        "01000000 ffffffff 00000000 00000000" // offsets (1, -1), (0, 0)
        "0f00 0300");                 // transparencies
    EXPECT_EQ(Single7(UniBlock()), expected);
}

TEST(FixtureWriter, UnitFileWithoutBlocks)
{
    Layout layout;
    const Bytes file = Unit13({}, Footer{}, 0x12345678, &layout);
    ASSERT_EQ(file.size(), 940u);
    EXPECT_EQ(layout.footerAt, 52u);
    const Bytes head(file.begin(), file.begin() + 52);
    EXPECT_EQ(head, Hex("78563412 0300 0100 04000000"
                        "ffffffff ffffffff ffffffff ffffffff ffffffff"
                        "00000000 00000000 00000000 00000000 00000000"));
}
