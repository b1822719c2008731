// Single-animation files of kind 1, version 2.1, whose frame table holds
// packed records.
#include "CTPSpriteUnit.h"
#include "CodecTestHelpers.h"
#include "FramePacking.h"
#include "SpriteFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

using namespace fixture;
using Words = std::vector<std::uint16_t>;

namespace {

std::unique_ptr<TCTPSpriteFile> Load(const Bytes &bytes)
{
    auto sprite = std::make_unique<TCTPSpriteFile>();
    sprite->LoadFromBytes(bytes);
    return sprite;
}

// A record of the given size class whose rows repeat, so that it packs.
Bytes SampleRecord(std::uint16_t seed)
{
    std::vector<Row> rows;
    for (std::uint16_t r = 0; r < 4; ++r) {
        Words row{0x0A02, 0x0C06};
        for (int k = 0; k < 6; ++k)
            row.push_back(static_cast<std::uint16_t>(0x1000 * (seed % 7) + r));
        row.push_back(0xFA01);
        rows.push_back(r == 2 ? Row{} : Row{row});
    }
    return Record(rows);
}

Block SampleBlock(std::uint16_t numFrames, std::uint16_t dirFlag)
{
    Block block = UniBlock();
    block.dirFlag = dirFlag;
    block.numFrames = numFrames;
    block.records.clear();
    for (std::uint16_t i = 0; i < 2 * numFrames; ++i)
        block.records.push_back(SampleRecord(i));
    block.seq.steps.push_back({2, -5, 6, 9});
    return block;
}

// Every image's rows, width and size, and the steps, as one comparable text.
std::string Describe(const TCTPAnimBlock &block)
{
    std::string out;
    for (std::uint16_t i = 0; i < block.TotNumFrames(); ++i) {
        const TCTPSpriteFrame &frame = *block.GetFrame(i);
        out += "image " + std::to_string(i) + " size " + std::to_string(frame.DataSize()) + " width " +
               std::to_string(frame.Width()) + ":";
        for (std::uint32_t r = 0; r < frame.LineCount(); ++r) {
            out += frame.IsLinePresent(r) ? " [" : " -";
            for (std::uint16_t w : frame.LineWords(r))
                out += std::to_string(w) + ",";
            out += frame.IsLinePresent(r) ? "]" : "";
        }
        out += "\n";
    }
    out += "steps " + std::to_string(block.AnimType()) + "/" + std::to_string(block.AnimPlaybackTime()) + ":";
    for (std::uint16_t s = 0; s < block.AnimNumFrames(); ++s) {
        const TCTPAnimFrame &step = *block.GetAnimFrame(s);
        out += " " + std::to_string(step.Frame) + "," + std::to_string(step.DeltaX) + "," +
               std::to_string(step.DeltaY) + "," + std::to_string(step.Transparency);
    }
    return out;
}

} // namespace

TEST(PackedFrames, PackerPinnedByHand)
{
    // 'a' 'b' 'c' literals, then a copy of 6 bytes from 3 back: control word
    // $0008, copy item $05 $03.
    const Bytes data = {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'};
    EXPECT_EQ(Pack(data), Hex("0800 616263 0503"));
    EXPECT_EQ(UnpackFrameRecord(Pack(data).data(), Pack(data).size(), 9), data);
    // A control word with nothing after it ends the payload.
    const Bytes trailing = Hex("0000 41424344 45464748 494a4b4c 4d4e4f50 0000");
    EXPECT_EQ(UnpackFrameRecord(trailing.data(), trailing.size(), 16), Hex("41424344 45464748 494a4b4c 4d4e4f50"));
}

TEST(PackedFrames, LoadLikeTheirPlainRecords)
{
    struct Case {
        const char *name;
        std::uint16_t numFrames;
        std::uint16_t dirFlag;
        std::vector<bool> stored;
    } cases[] = {
        {"one frame, packed", 1, 0, {}},
        {"one frame, stored", 1, 0, {true}},
        {"three frames, mixed, one heading", 3, 0, {false, true, false}},
        {"three frames, five headings", 3, 1, {true, false, false}},
    };
    for (const Case &c : cases) {
        const Block block = SampleBlock(c.numFrames, c.dirFlag);
        auto packed = Load(Single21(block, c.stored));
        auto plain = Load(Single7(block));
        EXPECT_EQ(packed->Kind(), 1u) << c.name;
        EXPECT_EQ(packed->IdleAnim().NumHeadings(), c.dirFlag ? 5 : 1) << c.name;
        EXPECT_EQ(Describe(packed->IdleAnim()), Describe(plain->IdleAnim())) << c.name;
        EXPECT_EQ(ErrorOf([&] { packed->SaveToBytes(); }), UnknownFormat) << c.name;
    }
}

TEST(PackedFrames, CorruptPayloads)
{
    const Bytes record = SampleRecord(1);
    const std::uint32_t size = static_cast<std::uint32_t>(record.size());
    // A file with one frame: image 0 as given, image 1 a plain record.
    auto file = [&](const Bytes &image0, std::uint32_t entry0) {
        Buf buf;
        buf.raw(Header(0, 1, 2, 1)).u32(24).zeros(8);
        buf.u16(0).u16(3).u16(2).i32(0).i32(0).u16(0).u16(1);
        buf.u32(entry0).u32(size).raw(image0).raw(record).raw(SequenceBytes(Sequence{}));
        return buf.b;
    };
    auto packed = [&](std::uint32_t u, std::uint32_t method, const Bytes &payload) {
        return file(PackedImage(u, method, payload), static_cast<std::uint32_t>(4 + payload.size()));
    };
    const Bytes good = Pack(record);
    // The record as literals alone: groups of 16 under a control word 0. The
    // record is a whole number of groups, so a byte after them is no item.
    Bytes literals;
    for (std::size_t at = 0; at < record.size(); ++at) {
        if (at % 16 == 0)
            literals.insert(literals.end(), {0, 0});
        literals.push_back(record[at]);
    }
    ASSERT_EQ(record.size() % 16, 0u);
    // The same literals but for the last byte, whose place holds the given
    // item under a set control bit: a sound item of length 1 would complete
    // the record, so each fault below is refused for itself.
    auto endingWith = [&](const Bytes &item) {
        Bytes b(literals.begin(), literals.end() - 1);
        b[literals.size() - 18 + 1] = 0x80; // bit 15 of the last control word
        b.insert(b.end(), item.begin(), item.end());
        return b;
    };
    Bytes longer = record;
    longer.push_back(0);
    struct Case {
        const char *name;
        Bytes file;
        std::string error;
    } cases[] = {
        {"sound", packed(size, 0, good), "none"},
        {"method 2", packed(size, 2, good), BlockLoadError},
        {"copy from 0 back", packed(size, 0, Hex("0200 41 0000")), BlockLoadError},
        {"copy from before the start", packed(size, 0, Hex("0200 41 0002")), BlockLoadError},
        {"output beyond its size", packed(size - 1, 0, good), BlockLoadError},
        {"stops short of its size", packed(size + 1, 0, good), BlockLoadError},
        {"literal beyond its size", packed(size, 0, Pack(longer)), BlockLoadError},
        {"copy item cut", packed(size, 0, Hex("0200 41 01")), BlockLoadError},
        {"lone byte after the last group", packed(size, 0, [&] { Bytes b = good; b.push_back(0); return b; }()),
         BlockLoadError},
        {"literals alone", packed(size, 0, literals), "none"},
        {"last item copies the byte before it", packed(size, 0, endingWith({0x00, 0x01})), "none"},
        {"last item copies from 0 back", packed(size, 0, endingWith({0x00, 0x00})), BlockLoadError},
        {"last item copies from before the start", packed(size, 0, endingWith({0x00, static_cast<std::uint8_t>(size)})),
         BlockLoadError},
        {"last item copies beyond the size", packed(size, 0, endingWith({0x01, 0x01})), BlockLoadError},
        {"last item cut", packed(size, 0, endingWith({0x00})), BlockLoadError},
        {"lone byte after a full last group", packed(size, 0, [&] { Bytes b = literals; b.push_back(0); return b; }()),
         BlockLoadError},
        {"size entry below 4", file(PackedImage(size, 1, {}), 3), BlockLoadError},
        {"unpacked size beyond the budget", packed(0xFFFFFFF0u, 0, good), BlockLoadError},
        {"payload beyond the file", file(PackedImage(size, 0, good), 0x10000), ReadError},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorOf([&] { Load(c.file); }), c.error) << c.name;
}

namespace {

// The unpacker as the format says it, one item and one byte at a time: the
// output, or nothing where the payload is refused (with no expected size,
// for a fault of its own).
std::optional<Bytes> UnpackByTheFormat(const Bytes &payload, std::optional<std::size_t> expected = std::nullopt)
{
    Bytes out;
    std::size_t at = 0;
    while (at + 2 <= payload.size()) {
        const unsigned control = payload[at] | payload[at + 1] << 8;
        at += 2;
        for (int bit = 0; bit < 16 && at < payload.size(); ++bit) {
            if ((control >> bit & 1) == 0) {
                out.push_back(payload[at++]);
            } else {
                if (at + 2 > payload.size())
                    return std::nullopt;
                const std::size_t length = (payload[at] & 0x0F) + 1;
                const std::size_t distance = (payload[at] & 0xF0) << 4 | payload[at + 1];
                at += 2;
                if (distance == 0 || distance > out.size())
                    return std::nullopt;
                for (std::size_t k = 0; k < length; ++k)
                    out.push_back(out[out.size() - distance]);
            }
            if (expected && out.size() > *expected)
                return std::nullopt;
        }
    }
    if (at < payload.size() || (expected && out.size() != *expected))
        return std::nullopt;
    return out;
}

// A random payload: groups whose control words are mostly 0 (sixteen
// literals), now and then with copy items of every length, near (so that
// they overlap what they write) and far. One payload in ten has an item
// that copies from 0 back or from before the start, and one in twenty ends
// in the middle of a group or of an item.
Bytes RandomPayload(std::mt19937 &random, std::size_t groups)
{
    std::uniform_int_distribution<int> byte(0, 255), percent(0, 99);
    Bytes payload;
    std::size_t made = 0;
    const bool faulty = percent(random) < 10;
    for (std::size_t g = 0; g < groups; ++g) {
        unsigned control = 0;
        if (percent(random) < 40)
            for (int bit = 0; bit < 16; ++bit)
                if (percent(random) < 20 && (made > 0 || bit > 0))
                    control |= 1u << bit;
        payload.push_back(std::uint8_t(control));
        payload.push_back(std::uint8_t(control >> 8));
        for (int bit = 0; bit < 16; ++bit) {
            if ((control >> bit & 1) == 0) {
                payload.push_back(std::uint8_t(byte(random)));
                ++made;
                continue;
            }
            const std::size_t length = std::size_t(byte(random) % 16) + 1;
            std::size_t distance = percent(random) < 50 ? std::size_t(byte(random) % 20) + 1
                                                        : std::size_t(byte(random) << 4 | byte(random) % 16);
            if (!faulty || percent(random) < 99)
                distance = std::max<std::size_t>(1, std::min(distance, made));
            distance = std::min<std::size_t>(distance, 0xFFF);
            payload.push_back(std::uint8_t((distance >> 4 & 0xF0) | (length - 1)));
            payload.push_back(std::uint8_t(distance));
            made += length;
        }
    }
    if (percent(random) < 5 && payload.size() > 3)
        payload.resize(payload.size() - std::size_t(byte(random) % 3) - 1);
    return payload;
}

} // namespace

TEST(PackedFrames, UnpackerAgreesWithTheFormatOnRandomPayloads)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> groups(0, 300), off(0, 99);
    int sounds = 0;
    for (int n = 0; n < 3000; ++n) {
        const Bytes payload = RandomPayload(random, std::size_t(groups(random)));
        // The size it unpacks to, and now and then a size a little off.
        const auto sound = UnpackByTheFormat(payload);
        std::size_t expected = sound ? sound->size() : std::size_t(off(random)) * 40;
        if (off(random) < 10 && expected >= 2)
            expected = expected + std::size_t(off(random) % 5) - 2;
        const auto want = UnpackByTheFormat(payload, expected);
        std::optional<Bytes> got;
        try {
            got = UnpackFrameRecord(payload.data(), payload.size(), std::uint32_t(expected));
        } catch (const EInvalidSpriteFile &) {
        }
        ASSERT_EQ(got, want) << "payload " << n << " of " << payload.size() << " bytes, expected " << expected;
        sounds += want.has_value();
    }
    EXPECT_GT(sounds, 2000) << "most payloads unpack, so that their bytes are compared";
}
