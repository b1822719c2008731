// Frame records and run-length rows: decoding, widths, writing, copying.
#include "CTPGraphUnit.h"
#include "CodecTestHelpers.h"
#include "DrawSurface.h"
#include "SpriteFixture.h"
#include "SpriteStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

using namespace fixture;
using Words = std::vector<std::uint16_t>;

namespace {

// Loads one record, placed after a few lead bytes and followed by tail bytes,
// with the given DataSize; returns where the stream stopped, relative to the
// record's first byte.
std::int64_t LoadRecord(TCTPSpriteFrame &frame, const Bytes &record, std::uint32_t dataSize,
                        const Bytes &tail = {})
{
    // The three lead bytes put the record at a non-zero position, so a loader that measured from
    // the start of the stream instead of from the record would give wrong rows.
    Bytes data = {0xEE, 0xEE, 0xEE};
    data.insert(data.end(), record.begin(), record.end());
    data.insert(data.end(), tail.begin(), tail.end());
    TSpriteStream stream(data);
    stream.SetPosition(3);
    // The record does not carry its own length, so the size has to be set before loading; it
    // decides where the last row ends.
    frame.SetDataSize(dataSize);
    frame.LoadFromStream(stream);
    return static_cast<std::int64_t>(stream.Position()) - 3;
}

// Writes into an empty stream, so the result is the record alone and can be compared byte for byte
// with what was loaded.
Bytes SaveRecord(const TCTPSpriteFrame &frame)
{
    TSpriteStream stream;
    frame.SaveToStream(stream);
    return stream.TakeData();
}

// Keeps two kinds of emptiness apart: a row that is not present becomes nullopt, while a present
// row of length zero becomes an empty Words. The words are copied, so the result stays valid when
// the image changes afterwards.
std::vector<std::optional<Words>> RowsOf(const TCTPGraphic &image)
{
    std::vector<std::optional<Words>> rows;
    for (std::uint32_t r = 0; r < image.LineCount(); ++r) {
        if (image.IsLinePresent(r)) {
            auto words = image.LineWords(r);
            rows.emplace_back(Words(words.begin(), words.end()));
        } else {
            rows.emplace_back(std::nullopt);
        }
    }
    return rows;
}

} // namespace

// A run word holds its tag in the high byte and its length in the low byte: $FA5E is a last
// transparent run of $5E = 94 pixels, hence the width of a new row.
TEST(Row, NewRowIsOneLastTransparentRun)
{
    const TLine line;
    EXPECT_EQ(Words(line.Data().begin(), line.Data().end()), Words{0xFA5E});
    EXPECT_EQ(line.Width(), 94);
    EXPECT_EQ(line.Mode(), 0);
    EXPECT_EQ(TLine(1).Mode(), 1);
}

// The width is the sum of the run lengths, with colour words skipped and feathered pixels counting
// one each. In the first case $0A05 gives 5, $0C02 gives 2 and skips two colours, and $FA03 gives
// 3: together 10. A last run ends the sum, so the $0A05 after $EC02 adds nothing. A colour run
// counts its stated length even when its words are missing.
TEST(Row, WidthFollowsTheTags)
{
    struct Case {
        const char *name;
        Words words;
        std::uint16_t width;
    } cases[] = {
        {"runs and colours", {0x0A05, 0x0C02, 0x1111, 0x2222, 0xFA03}, 10},
        {"feathered pixels", {0x0F80, 0x1234, 0xFF40, 0x4321}, 2},
        {"stops at last colour run", {0x0C01, 0x1111, 0xEC02, 0x2222, 0x3333, 0x0A05}, 3},
        {"unknown tag ignored", {0x0005, 0x0A02}, 2},
        {"colour word that looks like a tag", {0x0C01, 0xFA10, 0x0A02}, 3},
        {"shadow and $0B runs", {0x0D02, 0x0E03, 0x0B04, 0xFE01}, 10},
        {"colour run past the end", {0x0C05, 0x1111}, 5},
        {"no words", {}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CalcLineWidth(c.words), c.width) << c.name;
}

// The arguments are colour, source layout, target layout. Layout 1 has six bits of green and
// layout 0 five, so $0020, the lowest green bit of layout 1, is lost on the way to 0. Going to
// layout 1 leaves that bit clear, which is why white becomes $FFDF, even from layout 1 to itself.
TEST(Row, ConvertColor16BetweenLayouts)
{
    EXPECT_EQ(ConvertColor16(0xFFFF, 1, 0), 0x7FFF);
    EXPECT_EQ(ConvertColor16(0x7FFF, 0, 1), 0xFFDF);
    EXPECT_EQ(ConvertColor16(0x0020, 1, 0), 0x0000);
    EXPECT_EQ(ConvertColor16(0xF800, 1, 0), 0x7C00);
    EXPECT_EQ(ConvertColor16(0x7C00, 2, 1), 0xF800); // any layout but 1 reads as 0
    EXPECT_EQ(ConvertColor16(0xFFFF, 1, 1), 0xFFDF);
}

// A record is a line count, one 16-bit offset per row and then the row words; offsets count words,
// and $FFFF marks an empty row. A row reaches to the next offset that is not $FFFF, and the last
// one to the end given by the data size. In "empty row between", row 0 runs from word 0 to word 3
// because row 1 is skipped, and 2 + 6 + 10 bytes make the size 18.
TEST(FrameRecord, DecodesRowsByTheirOffsets)
{
    struct Case {
        const char *name;
        Bytes record;
        std::uint32_t dataSize;
        std::vector<std::optional<Words>> rows;
        std::uint32_t width;
        std::int64_t end;
    } cases[] = {
        {"no rows", Hex("0000"), 2, {}, 0, 2},
        {"all rows empty, padded", RecordRaw(2, {0xFFFF, 0xFFFF}, {0, 0, 0}), 12, {std::nullopt, std::nullopt}, 0, 12},
        {"empty row between", RecordRaw(3, {0, 0xFFFF, 3}, {0x0A01, 0x0A01, 0xFA01, 0x0C01, 0x1234}), 18,
         {Words{0x0A01, 0x0A01, 0xFA01}, std::nullopt, Words{0x0C01, 0x1234}}, 3, 18},
        {"equal offsets give an empty upper row", RecordRaw(2, {0, 0}, {0xFA02}), 8,
         {Words{}, Words{0xFA02}}, 2, 8},
        {"padding words belong to the last row", RecordRaw(1, {0}, {0xFA02, 0, 0}), 10,
         {Words{0xFA02, 0, 0}}, 2, 10},
        {"odd size ends a byte early", RecordRaw(1, {0}, {0xFA02}), 7, {Words{0xFA02}}, 2, 6},
        {"line count $FFFF is no image", Hex("ffff 0000 0000"), 6, {}, 0, 6},
    };
    for (const Case &c : cases) {
        TCTPSpriteFrame frame;
        // The tail bytes make an overrun visible: a loader that read past the data size would pick
        // up extra words and stop later than expected.
        const std::int64_t end = LoadRecord(frame, c.record, c.dataSize, Hex("1111 2222 3333"));
        EXPECT_EQ(RowsOf(frame), c.rows) << c.name;
        EXPECT_EQ(frame.Width(), c.width) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
        // Only the no-image record starts with the byte $FF. Its height reads back as $FFFF
        // although it has no rows, so height and line count must not be taken as equal there.
        EXPECT_EQ(frame.Height(), c.record[0] == 0xFF ? 0xFFFF : c.rows.size()) << c.name;
    }
}

TEST(FrameRecord, DataEndingInsideTheRecordReadsAsZeros)
{
    // Two rows of 3 and 2 words; the data ends one byte into the second row.
    const Bytes record = RecordRaw(2, {0, 3}, {0x0A01, 0x0C01, 0x1234, 0xFA05, 0x0A07});
    Bytes cut(record.begin(), record.begin() + 2 + 4 + 6 + 1);
    TCTPSpriteFrame frame;
    TSpriteStream stream(cut);
    // The size stays that of the whole record, 16 bytes, while the stream holds 13, so the loader
    // still expects five words.
    frame.SetDataSize(static_cast<std::uint32_t>(record.size()));
    frame.LoadFromStream(stream);
    // $FA05 is stored low byte first and only its $05 is left, which gives $0005; the word after
    // it is missing altogether and reads as 0.
    EXPECT_EQ(RowsOf(frame), (std::vector<std::optional<Words>>{Words{0x0A01, 0x0C01, 0x1234}, Words{0x0005, 0}}));

    // The data ends inside the offsets: a missing offset repeats the one
    // before it, so the second row is empty-length and the first reaches the
    // sentinel.
    TCTPSpriteFrame short_;
    TSpriteStream offsetsCut(Hex("0200 0000"));
    short_.SetDataSize(10);
    short_.LoadFromStream(offsetsCut);
    // Ten bytes less two for the count and four for the offsets leave two words. With both offsets
    // 0, the upper row has length zero and the lower one takes both words, read as zeros.
    EXPECT_EQ(RowsOf(short_), (std::vector<std::optional<Words>>{Words{}, Words{0, 0}}));
}

// The zero filling does not extend to the line count: with one of its two bytes there, loading
// raises the read error.
TEST(FrameRecord, LineCountMustBeInTheData)
{
    TCTPSpriteFrame frame;
    TSpriteStream stream(Hex("02"));
    EXPECT_EQ(ErrorOf([&] { frame.LoadFromStream(stream); }), ReadError);
}

TEST(FrameRecord, HostileRecordIsRefusedWithinTheBudget)
{
    // 65534 rows with decreasing offsets would ask for gigabytes of words.
    Buf buf;
    // 65534 is the largest count that still means an image, as $FFFF means none.
    buf.u16(65534);
    buf.u16(0);
    // Starting at 1 keeps the offsets at $FFFE and below, so none of them is the empty-row mark
    // and every row asks for words.
    for (std::uint32_t r = 1; r < 65534; ++r)
        buf.u16(static_cast<std::uint16_t>(0xFFFF - r));
    TSpriteStream stream(buf.b);
    // The budget has to be set on the stream before loading; 16 MiB is far below what these rows
    // ask for.
    stream.SetDecodeBudget(16u << 20);
    TCTPSpriteFrame frame;
    frame.SetDataSize(static_cast<std::uint32_t>(buf.size()));
    EXPECT_EQ(ErrorOf([&] { frame.LoadFromStream(stream); }), BlockLoadError);
    // After the refusal the frame shows no trace of the 65534 rows that the record announced.
    EXPECT_EQ(frame.Height(), 0);
    EXPECT_EQ(frame.LineCount(), 0u);
}

// Covers empty rows at the start and in the middle, and padding after a last run. The padding
// survives because it is kept as words of the last row. RecordLength has to agree with what the
// writer puts out.
TEST(FrameRecord, WellFormedRecordWritesBackItsBytes)
{
    const Bytes records[] = {
        RecordR(),
        Record({std::nullopt, Words{0x0C02, 0x1234, 0x4321, 0xFA01}, std::nullopt, Words{0xFF10, 0xFFFF}}),
        RecordRaw(1, {0}, {0xFA02, 0, 0}),
    };
    for (const Bytes &record : records) {
        TCTPSpriteFrame frame;
        LoadRecord(frame, record, static_cast<std::uint32_t>(record.size()));
        EXPECT_EQ(SaveRecord(frame), record);
        EXPECT_EQ(frame.RecordLength(), record.size());
    }
}

// No image and an image without rows are different states and must stay so in the file: a line
// count of $FFFF against one of 0, each without offsets or words.
TEST(FrameRecord, WritesNoImageAndNoRows)
{
    EXPECT_EQ(SaveRecord(TCTPSpriteFrame()), Hex("ffff"));
    TCTPSpriteFrame empty;
    LoadRecord(empty, Hex("0000"), 2);
    EXPECT_EQ(SaveRecord(empty), Hex("0000"));
}

TEST(FrameRecord, WritesLayoutZeroRowsInLayoutOne)
{
    // Colour words follow $0C/$EC (L of them) and $0F/$FF (one); a colour run
    // reaching past the row converts only the words that are there, and words
    // after a last run are written too.
    TCTPSpriteFrame frame(0);
    // The conversion does not stop at a last run as the width does: $0C03 after $FF10 still has
    // its colour converted. The final $7FFF of the first row stays as it is because it stands
    // where a tag is expected, and $7F is not a colour tag.
    frame.SetRows({Words{0x0A01, 0x0C01, 0x7FFF, 0x0F80, 0x7FFF, 0xEC01, 0x7FFF, 0x7FFF},
                   Words{0xFF10, 0x7FFF, 0x0C03, 0x7FFF}});
    const Bytes expected =
        Record({Words{0x0A01, 0x0C01, 0xFFDF, 0x0F80, 0xFFDF, 0xEC01, 0xFFDF, 0x7FFF}, Words{0xFF10, 0xFFDF, 0x0C03, 0xFFDF}});
    EXPECT_EQ(SaveRecord(frame), expected);

    // Relabelling a layout-1 image as layout 0 changes no word, but writing it
    // then converts every colour word as though it were layout 0.
    TCTPSpriteFrame relabelled;
    LoadRecord(relabelled, Record({Words{0xEC01, 0xFFFF}}), 8);
    // SetMode changes the label only; the words are converted when the record is written.
    relabelled.SetMode(0);
    EXPECT_EQ(relabelled.LineWords(0)[1], 0xFFFF);
    EXPECT_EQ(SaveRecord(relabelled), Record({Words{0xEC01, 0xFFDF}}));
}

TEST(FrameImage, CopyIsDeepAndKeepsEmptyRows)
{
    TCTPSpriteFrame source;
    const Bytes record = Record({std::nullopt, Words{0x0C01, 0x1234, 0xFA02}, std::nullopt});
    LoadRecord(source, record, static_cast<std::uint32_t>(record.size()));
    // The copy starts in layout 0 so that the checks below show it taking over layout 1 from its
    // source.
    TCTPGraphic copy(0);
    copy.Assign(source);
    // Replacing the source's rows would show through in the copy if the two shared their words.
    source.SetRows({Words{0xFA01}});
    EXPECT_EQ(RowsOf(copy), (std::vector<std::optional<Words>>{std::nullopt, Words{0x0C01, 0x1234, 0xFA02}, std::nullopt}));
    EXPECT_EQ(copy.Mode(), 1);
    EXPECT_EQ(copy.LineMode(1), 1);
    EXPECT_EQ(copy.DataSize(), record.size());
    EXPECT_EQ(copy.Width(), 3u);

    // Self-assignment must not drop the rows before they have been read.
    copy.Assign(copy);
    EXPECT_EQ(copy.LineWords(1).size(), 3u);
}

// An empty row and a row that does not exist are answered differently: nullopt for the first, an
// exception for the second. Index 2 is the first one past the two rows.
TEST(FrameImage, RowAccessIsBoundsChecked)
{
    TCTPSpriteFrame frame;
    frame.SetRows({Words{0xFA04}, std::nullopt});
    ASSERT_TRUE(frame.GetLine(0).has_value());
    EXPECT_EQ(frame.GetLine(0)->Width(), 4);
    EXPECT_TRUE(frame.GetLine(0)->IsView());
    EXPECT_FALSE(frame.GetLine(1).has_value());
    EXPECT_EQ(ErrorOf([&] { frame.GetLine(2); }), "EListError: List index out of bounds (2)");
    EXPECT_EQ(ErrorOf([&] { frame.SetLine(2, TLine()); }), "EListError: List index out of bounds (2)");

    // SetLine fills an empty row with a copy; a view copied is its own row.
    frame.SetLine(1, TLine());
    // GetLine hands out a view into the frame, but a TLine made from it owns its words.
    TLine copy = *frame.GetLine(1);
    EXPECT_FALSE(copy.IsView());
    // Takes away the words a view would still refer to, so the next check passes only if the copy
    // has its own.
    frame.SetRows({});
    EXPECT_EQ(Words(copy.Data().begin(), copy.Data().end()), Words{0xFA5E});
    EXPECT_EQ(TCTPSpriteFrame().CalcWidth(), 0u);
}

// Reading an image must not change its answers, so each case starts with a different question and
// then reads all the widths. A feathered pixel and $FA06 make the 7; the lone $FF10 makes the 1.
TEST(FrameImage, WidthsAreTheSameWhateverIsAskedFirst)
{
    // Row widths 3, none (empty), 7 and 1: the widest is 7.
    const Bytes record = Record({Words{0x0C01, 0x1234, 0xFA02}, std::nullopt, Words{0x0F80, 0x4321, 0xFA06},
                                 Words{0xFF10, 0x1111}});
    // Each call loads a new frame, so no case profits from widths another one has already asked
    // for.
    const auto loaded = [&] {
        TCTPSpriteFrame frame;
        LoadRecord(frame, record, static_cast<std::uint32_t>(record.size()));
        return frame;
    };
    // The image width comes first, then one entry per row, with -1 for an empty row so that it
    // cannot be mistaken for width 0.
    const auto widths = [](const TCTPGraphic &image) {
        std::vector<int> w{int(image.Width())};
        for (std::uint32_t r = 0; r < image.LineCount(); ++r)
            w.push_back(image.IsLinePresent(r) ? image.LineWidth(r) : -1);
        return w;
    };
    const std::vector<int> expected{7, 3, -1, 7, 1};
    struct Case {
        const char *name;
        std::function<std::vector<int>()> ask;
    } cases[] = {
        {"width first", [&] { return widths(loaded()); }},
        {"a row's width first",
         [&] {
             const TCTPSpriteFrame frame = loaded();
             EXPECT_EQ(frame.LineWidth(3), 1);
             return widths(frame);
         }},
        {"a row first",
         [&] {
             const TCTPSpriteFrame frame = loaded();
             EXPECT_EQ(frame.GetLine(2)->Width(), 7);
             return widths(frame);
         }},
        {"CalcWidth first",
         [&] {
             const TCTPSpriteFrame frame = loaded();
             EXPECT_EQ(frame.CalcWidth(), 7u);
             return widths(frame);
         }},
        {"a copy, asked after the original is gone",
         [&] {
             // The inner scope destroys the original before the copy is first asked, so the copy
             // cannot lean on it.
             TCTPGraphic copy(0);
             {
                 const TCTPSpriteFrame frame = loaded();
                 copy.Assign(frame);
             }
             return widths(copy);
         }},
        {"relabelled first",
         [&] {
             // Widths come from tags and lengths, not from colours, so a new layout label leaves
             // them alone.
             TCTPSpriteFrame frame = loaded();
             frame.SetMode(0);
             EXPECT_EQ(frame.LineMode(0), 0);
             return widths(frame);
         }},
        {"drawn first",
         [&] {
             const TCTPSpriteFrame frame = loaded();
             TMemorySurface surface(8, 4);
             frame.DrawPixels(0, 0, surface);
             return widths(frame);
         }},
        {"cleared first: the width stays, the rows go",
         [&] {
             // Clear keeps the line count too: the result still has four row entries, all of them
             // -1.
             TCTPSpriteFrame frame = loaded();
             frame.Clear();
             return widths(frame);
         }},
    };
    for (const Case &c : cases) {
        const std::vector<int> got = c.ask();
        if (std::string(c.name).starts_with("cleared"))
            EXPECT_EQ(got, (std::vector<int>{7, -1, -1, -1, -1})) << c.name;
        else
            EXPECT_EQ(got, expected) << c.name;
    }
}

TEST(FrameImage, ManyReadersOfOneImageGetTheSameAnswers)
{
    // Readers may ask a freshly loaded image for its widths and rows at the
    // same time; each sees what a single reader sees.
    std::vector<std::optional<Words>> rows;
    // Every fifth row is empty. In the others the colour run length goes from 0 to 6, and the
    // small words it does not cover are read as unknown tags and ignored, so the widths vary from
    // 3 + 0 + 1 = 4 to 3 + 6 + 1 = 10.
    for (std::uint16_t r = 0; r < 40; ++r)
        rows.push_back(r % 5 == 2 ? std::nullopt : std::optional(Words{0x0A03, std::uint16_t(0x0C00 | (r % 7)), 1, 2, 3, 4, 5, 6, 0xFA01}));
    const Bytes record = Record(rows);
    std::vector<TCTPSpriteFrame> frames(64);
    for (TCTPSpriteFrame &frame : frames)
        LoadRecord(frame, record, static_cast<std::uint32_t>(record.size()));
    // The expected values come from a separate frame, so that the shared ones are still unasked
    // when the threads start.
    TCTPSpriteFrame reference;
    LoadRecord(reference, record, static_cast<std::uint32_t>(record.size()));
    std::vector<int> expected;
    for (std::uint32_t r = 0; r < reference.LineCount(); ++r)
        expected.push_back(reference.IsLinePresent(r) ? reference.LineWidth(r) : -1);
    expected.push_back(int(reference.Width()));

    // Sized in full beforehand: each thread writes only to its own lists, and the frames are the
    // only thing the readers share.
    std::vector<std::vector<std::vector<int>>> seen(4, std::vector<std::vector<int>>(frames.size()));
    std::vector<std::thread> readers;
    for (std::size_t t = 0; t < seen.size(); ++t)
        readers.emplace_back([&, t] {
            for (std::size_t f = 0; f < frames.size(); ++f) {
                // The threads start 16 frames apart and go round, so each visits all 64. The
                // result is stored under the frame's index, not in the order of the visit.
                const TCTPSpriteFrame &frame = frames[(f + t * 16) % frames.size()];
                std::vector<int> &w = seen[t][(f + t * 16) % frames.size()];
                for (std::uint32_t r = 0; r < frame.LineCount(); ++r)
                    w.push_back(frame.IsLinePresent(r) ? frame.LineWidth(r) : -1);
                w.push_back(int(frame.Width()));
            }
        });
    // The results may be read only once all the threads have ended.
    for (std::thread &reader : readers)
        reader.join();
    for (const auto &thread : seen)
        for (const std::vector<int> &w : thread)
            ASSERT_EQ(w, expected);
}
