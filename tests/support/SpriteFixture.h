// An independent writer of sprite files for the tests, built from the file
// format itself and not from the codec, so that a misreading of the format in
// the codec is not mirrored here. Everything is little-endian bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

// A little-endian byte builder.
class Buf {
public:
    Bytes b;

    std::size_t size() const { return b.size(); }
    Buf &u8(std::uint8_t v);
    Buf &u16(std::uint16_t v);
    Buf &u32(std::uint32_t v);
    Buf &i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Buf &raw(const Bytes &bytes);
    Buf &zeros(std::size_t n);
    void patch32(std::size_t at, std::uint32_t v);
};

// Bytes from a text of hexadecimal digit pairs; spaces and line breaks are
// ignored.
Bytes Hex(const std::string &text);

// A frame record. A row is its words, or none for an empty row.
using Row = std::optional<std::vector<std::uint16_t>>;
// The canonical record: line count, running offsets, the rows' words.
Bytes Record(const std::vector<Row> &rows);
// A record from its parts as given.
Bytes RecordRaw(std::uint16_t lineCount, const std::vector<std::uint16_t> &offsets,
                const std::vector<std::uint16_t> &words);

// A record whose two row offsets decrease, FirstOffset then 0, meant for a
// size entry of 16 and a place before a block's last record: its first row
// reads as (65536 - FirstOffset) words, running on past the record, and its
// second row of 5 words begins at word 65536 - FirstOffset of the row data.
// With FirstOffset 1 that is word $FFFF, which a row offset cannot hold.
Bytes WrappingRecord(std::uint16_t FirstOffset);

struct Step {
    std::uint16_t frame = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::uint16_t transparency = 15;
};

struct Sequence {
    std::uint16_t type = 0;
    std::uint16_t time = 0;
    std::uint16_t delay = 0;
    std::vector<Step> steps;
};
Bytes SequenceBytes(const Sequence &seq);

struct Pt {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
using Points = std::array<Pt, 5>;

// The contents of one animation block.
struct Block {
    std::uint16_t dirFlag = 1;
    std::uint16_t width = 3;
    std::uint16_t height = 2;
    Points points{};
    std::uint16_t firstFrame = 0;
    std::uint16_t numFrames = 1;
    // One per image (numFrames x 10 or x 2); see Images().
    std::vector<Bytes> records;
    // The size-table entry of each record; empty: each record's length.
    std::vector<std::uint32_t> sizes;
    Sequence seq;
    // Effects layout only: the presence flag and the value after the records.
    std::uint32_t effectsFlag = 1;
    std::uint32_t effectsUnused = 1;
};
// count copies of one record.
std::vector<Bytes> Images(const Bytes &record, std::size_t count);

// Block data as each layout stores it. Penta and uni: from the directional
// flag on (the presence flag in front is the container's); effects: from its
// own presence flag on; frame table: the uni layout with entries D + 4, two
// unused values before the records and one after the last record.
Bytes PentaData(const Block &block);
Bytes UniData(const Block &block);
Bytes EffectsData(const Block &block);
Bytes FrameTableData(const Block &block);

struct Footer {
    std::uint16_t attackFlag = 0;
    Points attackFire{};
    std::uint16_t workFlag = 0;
    Points workFire{};
    Points moveOffsets{};
    // In the footer's order: Idle, Attack, Move, Work, VictoryDeath.
    std::array<Points, 5> shields{};
    std::uint32_t victoryDeath = 0;
};
Bytes Footer13(const Footer &footer);
Bytes Footer20(const Footer &footer);

Bytes Header(std::uint32_t fileId, std::uint16_t minor, std::uint16_t major, std::uint32_t kind);

// Where a container put things.
struct Layout {
    std::array<std::uint32_t, 5> dataAt{}; // block data offsets; $FFFFFFFF absent
    std::size_t footerAt = 0;
};

// Unit file in table order Move, Attack, Idle, VictoryDeath, Work; penta for
// 0, 1, 4 and uni for 2, 3.
using UnitBlocks = std::array<std::optional<Block>, 5>;
Bytes Unit13(const UnitBlocks &blocks, const Footer &footer, std::uint32_t fileId = 0x12345678,
             Layout *layout = nullptr);
// Version 2.0: the table of 17 entries, the footer right after it, then the
// blocks (each with a zero flag in front), entries 5 to 15 filled with junk.
Bytes Unit20(const UnitBlocks &blocks, const Footer &footer, std::uint32_t fileId = 0x12345678,
             Layout *layout = nullptr);
Bytes EffectFile(const std::optional<Block> &effects, const std::optional<Block> &flash,
                 std::uint32_t fileId = 0x12345678);
// Kind 7: the block's data at pos (20 as written, with its flag at 16);
// bytes 16 to pos - 1 are junk when pos is not 20.
Bytes Single7(const Block &block, std::uint32_t pos = 20, std::uint32_t fileId = 0x12345678);
// Kind 1: the frame-table variant at pos.
Bytes Single1(const Block &block, std::uint32_t pos = 16, std::uint32_t fileId = 0x12345678,
              std::uint16_t minor = 0, std::uint16_t major = 1);

// A greedy packer for the packed frame records: items under 16-bit control
// words (bit 0 first); a literal byte, or a copy item b0 b1 of
// (b0 and $0F) + 1 bytes from ((b0 and $F0) shl 4) or b1 bytes back.
Bytes Pack(const Bytes &data);

// Kind 1, version 2.1 (bytes 4 to 7 are 01 00 02 00), block data at 24 after
// eight junk bytes. Of each heading's 2 x numFrames images the first
// numFrames are written packed (or stored, where stored[i] says so) behind
// their unpacked size and method word; the others are plain records.
Bytes Single21(const Block &block, const std::vector<bool> &stored = {}, std::uint32_t fileId = 0x12345678);
// One packed image's bytes in such a file: U, the method word, the payload;
// its size entry is 4 + the payload's length.
Bytes PackedImage(std::uint32_t unpackedSize, std::uint32_t method, const Bytes &payload);

// Small pieces that many tests use.
Bytes RecordR();            // two rows, 16 bytes
Sequence SequenceS2();      // two steps
Block PentaBlock();         // NumFrames 1, ten copies of RecordR, S2
Block UniBlock();           // NumFrames 1, two copies of RecordR, S2
Footer SampleFooter();      // every field distinct

} // namespace fixture
