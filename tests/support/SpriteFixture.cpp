/*
 * Builds sprite files and their parts in memory by appending little-endian values to a local Buf
 * and returning its bytes. Records, sequences and footers are made first, the block writers join
 * them behind a common block heading, and the file writers put a file header and, for units, an
 * offset table in front. The order of the append calls is the file layout, so swapping two of them
 * changes the format written. A value known only later is reserved as zeros and filled in
 * afterwards. Counts, offsets and sizes are mostly written as given and not checked against the
 * data, so inconsistent files can be built as well as valid ones.
 */
#include "SpriteFixture.h"

#include <cctype>
#include <stdexcept>

namespace fixture {

Buf &Buf::u8(std::uint8_t v)
{
    b.push_back(v);
    return *this;
}

Buf &Buf::u16(std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

Buf &Buf::u32(std::uint32_t v)
{
    u16(static_cast<std::uint16_t>(v));
    return u16(static_cast<std::uint16_t>(v >> 16));
}

Buf &Buf::raw(const Bytes &bytes)
{
    b.insert(b.end(), bytes.begin(), bytes.end());
    return *this;
}

Buf &Buf::zeros(std::size_t n)
{
    b.insert(b.end(), n, 0);
    return *this;
}

// Overwrites four bytes that must already be there: at() throws std::out_of_range rather than
// growing the buffer, so reserve the place with zeros() first.
void Buf::patch32(std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes Hex(const std::string &text)
{
    Bytes out;
    // The first digit of a pair waits here, and -1 means none is waiting. It outlives skipped
    // spaces, so "0 A" gives the one byte $0A.
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw std::invalid_argument("not a hex digit");
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits");
    return out;
}

// Offsets count 16-bit words from the end of the offset table, not bytes. Rows of 4 and 1 words
// give the count 2, the offsets 0 and 4, then five words: 2 + 4 + 10 = 16 bytes. The total is cut
// to 16 bits, so offsets are right only while the rows before them hold fewer than $FFFF words.
Bytes Record(const std::vector<Row> &rows)
{
    Buf buf;
    buf.u16(static_cast<std::uint16_t>(rows.size()));
    std::uint32_t running = 0;
    for (const Row &row : rows) {
        if (row) {
            buf.u16(static_cast<std::uint16_t>(running));
            running += static_cast<std::uint32_t>(row->size());
        } else {
            // $FFFF marks a row without words and leaves the running offset alone. A row that is
            // present but has zero words gets the running offset instead, the same one as the next
            // present row.
            buf.u16(0xFFFF);
        }
    }
    for (const Row &row : rows)
        if (row)
            for (std::uint16_t w : *row)
                buf.u16(w);
    return buf.b;
}

Bytes RecordRaw(std::uint16_t lineCount, const std::vector<std::uint16_t> &offsets,
                const std::vector<std::uint16_t> &words)
{
    Buf buf;
    buf.u16(lineCount);
    for (std::uint16_t o : offsets)
        buf.u16(o);
    for (std::uint16_t w : words)
        buf.u16(w);
    return buf.b;
}

Bytes WrappingRecord(std::uint16_t FirstOffset)
{
    return RecordRaw(2, {FirstOffset, 0}, {0x0A01, 0xEC01, 0x1234, 0x0F80, 0xFA02});
}

// Steps are stored by column, not step by step: all frames, then all dx/dy pairs, then all
// transparencies. With the 8 bytes in front, n steps take 8 + 12n bytes, so two steps take 32.
Bytes SequenceBytes(const Sequence &seq)
{
    Buf buf;
    buf.u16(seq.type).u16(static_cast<std::uint16_t>(seq.steps.size())).u16(seq.time).u16(seq.delay);
    for (const Step &s : seq.steps)
        buf.u16(s.frame);
    for (const Step &s : seq.steps)
        buf.i32(s.dx).i32(s.dy);
    for (const Step &s : seq.steps)
        buf.u16(s.transparency);
    return buf.b;
}

std::vector<Bytes> Images(const Bytes &record, std::size_t count) { return std::vector<Bytes>(count, record); }

namespace {

void HeaderOf(Buf &buf, const Block &block)
{
    buf.u16(block.dirFlag).u16(block.width).u16(block.height);
}

// A non-empty size list needs an entry for each record, since at() throws when it is shorter.
std::uint32_t SizeOf(const Block &block, std::size_t i)
{
    return block.sizes.empty() ? static_cast<std::uint32_t>(block.records[i].size()) : block.sizes.at(i);
}

// The size table and the records: record i + 1 starts its size entry after
// record i starts; a record shorter than its entry is padded with zeros.
void FramePart(Buf &buf, const Block &block)
{
    buf.u16(block.firstFrame).u16(block.numFrames);
    for (std::size_t i = 0; i < block.records.size(); ++i)
        buf.u32(SizeOf(block, i));
    for (std::size_t i = 0; i < block.records.size(); ++i) {
        const std::size_t start = buf.size();
        buf.raw(block.records[i]);
        const std::size_t end = start + SizeOf(block, i);
        // The last record is never padded, so what follows the frames starts right after its real
        // bytes even when its entry is larger. An earlier 16-byte record with an entry of 20 gets
        // 4 zeros.
        if (i + 1 < block.records.size() && buf.size() < end)
            buf.zeros(end - buf.size());
    }
}

} // namespace

Bytes PentaData(const Block &block)
{
    Buf buf;
    HeaderOf(buf, block);
    for (const Pt &p : block.points)
        buf.i32(p.x).i32(p.y);
    FramePart(buf, block);
    buf.raw(SequenceBytes(block.seq));
    return buf.b;
}

Bytes UniData(const Block &block)
{
    Buf buf;
    HeaderOf(buf, block);
    buf.i32(block.points[0].x).i32(block.points[0].y);
    FramePart(buf, block);
    buf.raw(SequenceBytes(block.seq));
    return buf.b;
}

Bytes EffectsData(const Block &block)
{
    Buf buf;
    buf.u32(block.effectsFlag);
    HeaderOf(buf, block);
    buf.i32(block.points[0].x).i32(block.points[0].y);
    FramePart(buf, block);
    buf.u32(block.effectsUnused);
    buf.raw(SequenceBytes(block.seq));
    return buf.b;
}

Bytes FrameTableData(const Block &block)
{
    Buf buf;
    HeaderOf(buf, block);
    buf.i32(block.points[0].x).i32(block.points[0].y);
    buf.u16(block.firstFrame).u16(block.numFrames);
    // The table entry alone is 4 larger, so a 16-byte record is listed as 20. The records below
    // follow each other without padding, even where the block gives its own sizes.
    for (std::size_t i = 0; i < block.records.size(); ++i)
        buf.u32(SizeOf(block, i) + 4);
    buf.u32(0xA1A1A1A1).u32(0xB2B2B2B2);
    for (std::size_t i = 0; i < block.records.size(); ++i)
        buf.raw(block.records[i]);
    buf.u32(0xC3C3C3C3);
    buf.raw(SequenceBytes(block.seq));
    return buf.b;
}

namespace {

void PointsOf(Buf &buf, const Points &points)
{
    for (const Pt &p : points)
        buf.i32(p.x).i32(p.y);
}

} // namespace

// The fire points and the 280 zero bytes after them are written whatever the flags say, so the
// footer is always 888 bytes long.
Bytes Footer13(const Footer &footer)
{
    Buf buf;
    buf.u16(footer.attackFlag);
    PointsOf(buf, footer.attackFire);
    buf.zeros(280);
    buf.u16(footer.workFlag);
    PointsOf(buf, footer.workFire);
    buf.zeros(280);
    PointsOf(buf, footer.moveOffsets);
    for (const Points &p : footer.shields)
        PointsOf(buf, p);
    buf.u32(footer.victoryDeath);
    return buf.b;
}

// The flags, fire points and move offsets have no place in this layout and are dropped, which
// leaves 204 bytes.
Bytes Footer20(const Footer &footer)
{
    Buf buf;
    for (const Points &p : footer.shields)
        PointsOf(buf, p);
    buf.u32(footer.victoryDeath);
    return buf.b;
}

Bytes Header(std::uint32_t fileId, std::uint16_t minor, std::uint16_t major, std::uint32_t kind)
{
    Buf buf;
    buf.u32(fileId).u16(minor).u16(major).u32(kind);
    return buf.b;
}

namespace {

// The block must be present, because the optional is dereferenced unchecked; both callers test it
// first.
Bytes UnitBlockData(const UnitBlocks &blocks, std::size_t i)
{
    return i == 2 || i == 3 ? UniData(*blocks[i]) : PentaData(*blocks[i]);
}

} // namespace

Bytes Unit13(const UnitBlocks &blocks, const Footer &footer, std::uint32_t fileId, Layout *layout)
{
    Buf buf;
    buf.raw(Header(fileId, 3, 1, 4));
    const std::size_t table = buf.size();
    // Holds the place of five offsets, each patched once its block's position is known. The table
    // fills bytes 12 to 31, so a present first block has its flag at 32 and its data at 36.
    buf.zeros(20);
    Layout where;
    for (std::size_t i = 0; i < 5; ++i) {
        if (blocks[i]) {
            buf.u32(1);
            where.dataAt[i] = static_cast<std::uint32_t>(buf.size());
            buf.raw(UnitBlockData(blocks, i));
        } else {
            buf.u32(0);
            where.dataAt[i] = 0xFFFFFFFF;
        }
        buf.patch32(table + 4 * i, where.dataAt[i]);
    }
    where.footerAt = buf.size();
    buf.raw(Footer13(footer));
    if (layout)
        *layout = where;
    return buf.b;
}

Bytes Unit20(const UnitBlocks &blocks, const Footer &footer, std::uint32_t fileId, Layout *layout)
{
    Buf buf;
    buf.raw(Header(fileId, 0, 2, 4));
    const std::size_t table = buf.size();
    buf.zeros(68);
    for (std::size_t i = 5; i < 16; ++i)
        buf.patch32(table + 4 * i, 0xDEADBEEF);
    Layout where;
    where.footerAt = buf.size();
    // The 17th entry, at table + 64, points to the footer, which starts at 12 + 68 = 80. The first
    // present block's flag then stands at 284 and its data at 288.
    buf.patch32(table + 64, static_cast<std::uint32_t>(where.footerAt));
    buf.raw(Footer20(footer));
    for (std::size_t i = 0; i < 5; ++i) {
        if (blocks[i]) {
            buf.u32(0);
            where.dataAt[i] = static_cast<std::uint32_t>(buf.size());
            buf.raw(UnitBlockData(blocks, i));
        } else {
            where.dataAt[i] = 0xFFFFFFFF;
        }
        buf.patch32(table + 4 * i, where.dataAt[i]);
    }
    if (layout)
        *layout = where;
    return buf.b;
}

Bytes EffectFile(const std::optional<Block> &effects, const std::optional<Block> &flash, std::uint32_t fileId)
{
    Buf buf;
    buf.raw(Header(fileId, 3, 1, 6));
    for (const std::optional<Block> *block : {&effects, &flash}) {
        if (*block)
            buf.raw(EffectsData(**block));
        else
            buf.u32(0);
    }
    return buf.b;
}

Bytes Single7(const Block &block, std::uint32_t pos, std::uint32_t fileId)
{
    Buf buf;
    buf.raw(Header(fileId, 3, 1, 7));
    buf.u32(pos);
    if (pos == 20) {
        buf.u32(1);
    } else {
        // The header and pos take 16 bytes, so a pos of 16 or less adds no filler and the data
        // starts at 16 whatever pos says.
        while (buf.size() < pos)
            buf.u8(0x5A);
    }
    buf.raw(UniData(block));
    return buf.b;
}

Bytes Single1(const Block &block, std::uint32_t pos, std::uint32_t fileId, std::uint16_t minor,
              std::uint16_t major)
{
    Buf buf;
    buf.raw(Header(fileId, minor, major, 1));
    buf.u32(pos);
    while (buf.size() < pos)
        buf.u8(0x5A);
    buf.raw(FrameTableData(block));
    return buf.b;
}

// Each group is a control word and up to 16 items. Five equal bytes AA pack to 02 00 AA 03 01: a
// literal, then a copy of 4 bytes from 1 back, marked by bit 1. Empty input gives empty output.
Bytes Pack(const Bytes &data)
{
    Buf out;
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t control = out.size();
        out.u16(0);
        std::uint16_t bits = 0;
        for (int item = 0; item < 16 && at < data.size(); ++item) {
            std::size_t bestLength = 0, bestDistance = 0;
            for (std::size_t distance = 1; distance <= std::min<std::size_t>(at, 0xFFF); ++distance) {
                std::size_t length = 0;
                // The source may run into the bytes being copied (length above distance), which is
                // how a run is packed, so an unpacker must copy byte by byte in ascending order.
                // The limits 16 and $FFF are what 4 and 12 bits can hold.
                while (length < 16 && at + length < data.size() && data[at + length - distance] == data[at + length])
                    ++length;
                // Strictly greater keeps the nearest of equally long matches.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                }
            }
            // A copy item takes two bytes, so three is the shortest match that saves any.
            if (bestLength >= 3) {
                bits = static_cast<std::uint16_t>(bits | 1u << item);
                // Distance $123 with length 5 gives $14 $23: the distance's top four bits share
                // the first byte with length - 1.
                out.u8(static_cast<std::uint8_t>((bestDistance >> 4 & 0xF0) | (bestLength - 1)));
                out.u8(static_cast<std::uint8_t>(bestDistance & 0xFF));
                at += bestLength;
            } else {
                out.u8(data[at++]);
            }
        }
        // Patched by index, since the appends above may have moved the buffer's storage. Bits of
        // items missing from the last group stay 0.
        out.b[control] = static_cast<std::uint8_t>(bits);
        out.b[control + 1] = static_cast<std::uint8_t>(bits >> 8);
    }
    return out.b;
}

Bytes PackedImage(std::uint32_t unpackedSize, std::uint32_t method, const Bytes &payload)
{
    Buf buf;
    buf.u32(unpackedSize).u32(method).raw(payload);
    return buf.b;
}

Bytes Single21(const Block &block, const std::vector<bool> &stored, std::uint32_t fileId)
{
    std::vector<Bytes> images;
    std::vector<std::uint32_t> entries;
    for (std::size_t i = 0; i < block.records.size(); ++i) {
        const Bytes &record = block.records[i];
        // With numFrames 2, images 0 and 1 are packed, 2 and 3 plain, 4 and 5 packed again.
        // numFrames must not be 0 when there are records, as it is the divisor here.
        if (i % (2u * block.numFrames) < block.numFrames) {
            // stored is indexed by the image's number among all records, plain ones included;
            // images beyond its end are packed.
            const bool store = i < stored.size() && stored[i];
            const Bytes payload = store ? record : Pack(record);
            images.push_back(PackedImage(static_cast<std::uint32_t>(record.size()), store ? 1 : 0, payload));
            // The entry counts only 4 of the 8 bytes in front of the payload: a stored 16-byte
            // record takes 24 bytes and is listed as 20.
            entries.push_back(static_cast<std::uint32_t>(4 + payload.size()));
        } else {
            images.push_back(record);
            entries.push_back(static_cast<std::uint32_t>(record.size()));
        }
    }
    Buf buf;
    buf.raw(Header(fileId, 1, 2, 1));
    buf.u32(24);
    buf.u32(0x5A5A5A5A).u32(0x5A5A5A5A);
    HeaderOf(buf, block);
    buf.i32(block.points[0].x).i32(block.points[0].y);
    buf.u16(block.firstFrame).u16(block.numFrames);
    for (std::uint32_t e : entries)
        buf.u32(e);
    for (const Bytes &image : images)
        buf.raw(image);
    buf.raw(SequenceBytes(block.seq));
    return buf.b;
}

Bytes RecordR() { return Record({std::vector<std::uint16_t>{0x0A01, 0xEC02, 0xF800, 0x07E0}, std::vector<std::uint16_t>{0xFA03}}); }

Sequence SequenceS2()
{
    Sequence seq;
    seq.time = 500;
    seq.steps = {{0, 1, -1, 15}, {1, 0, 0, 3}};
    return seq;
}

Block PentaBlock()
{
    Block block;
    block.points = {Pt{1, 2}, Pt{3, 4}, Pt{5, 6}, Pt{7, 8}, Pt{9, 10}};
    block.records = Images(RecordR(), 10);
    block.seq = SequenceS2();
    return block;
}

Block UniBlock()
{
    Block block;
    block.points = {Pt{-7, 11}};
    block.records = Images(RecordR(), 2);
    block.seq = SequenceS2();
    return block;
}

Footer SampleFooter()
{
    Footer f;
    f.attackFlag = 1;
    f.workFlag = 1;
    // One counter runs through all 40 points, giving (100, -101), (102, -103) and so on to (178,
    // -179), so a swapped field, a swapped axis or a lost sign shows up in a comparison.
    std::int32_t v = 100;
    for (Points *p : {&f.attackFire, &f.workFire, &f.moveOffsets})
        for (Pt &pt : *p) {
            pt.x = v++;
            pt.y = -(v++);
        }
    for (Points &p : f.shields)
        for (Pt &pt : p) {
            pt.x = v++;
            pt.y = -(v++);
        }
    f.victoryDeath = 1;
    return f;
}

} // namespace fixture
