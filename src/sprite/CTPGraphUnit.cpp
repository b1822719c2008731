#include "CTPGraphUnit.h"

#include "SpriteStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

static_assert(std::endian::native == std::endian::little,
              "row words are copied to and from the file's little-endian bytes as they are");

namespace {

bool IsColourRunTag(unsigned Tag) { return Tag == 0x0C || Tag == 0xEC; }
bool IsFeatherTag(unsigned Tag) { return Tag == 0x0F || Tag == 0xFF; }

// Writes a row's words, its colour words (the L words after a colour run's
// tag, the one word after a feathered pixel's tag) converted from layout
// FromMode to ToMode. Every word is written, so the row keeps its length.
void WriteRowWords(TSpriteStream &Stream, std::span<const std::uint16_t> Words, std::uint8_t FromMode,
                   std::uint8_t ToMode, std::vector<std::uint16_t> &Scratch)
{
    if (Words.empty())
        return;
    if (FromMode == ToMode) {
        Stream.Write(Words.data(), Words.size() * 2);
        return;
    }
    std::vector<std::uint16_t> &out = Scratch;
    out.assign(Words.begin(), Words.end());
    std::size_t i = 0;
    while (i < out.size()) {
        const unsigned tag = out[i] >> 8;
        const unsigned count = out[i] & 0xFF;
        ++i;
        std::size_t colours = 0;
        if (IsColourRunTag(tag))
            colours = count;
        else if (IsFeatherTag(tag))
            colours = 1;
        colours = std::min(colours, out.size() - i);
        for (std::size_t k = 0; k < colours; ++k, ++i)
            out[i] = ConvertColor16(out[i], FromMode, ToMode);
    }
    Stream.Write(out.data(), out.size() * 2);
}

} // namespace

std::uint16_t ConvertColor16(std::uint16_t Value, std::uint8_t FromMode, std::uint8_t ToMode)
{
    unsigned red, green;
    const unsigned blue = Value & 0x1F;
    if (FromMode == 1) {
        red = (Value >> 11) & 0x1F;
        green = (Value >> 6) & 0x1F;
    } else {
        red = (Value >> 10) & 0x1F;
        green = (Value >> 5) & 0x1F;
    }
    if (ToMode == 1)
        return static_cast<std::uint16_t>(red << 11 | green << 6 | blue);
    return static_cast<std::uint16_t>(red << 10 | green << 5 | blue);
}

namespace {

// The width of Count row words at Words; see CalcLineWidth. The sum is kept
// in a wider integer and cut to 16 bits at the end, which gives the same
// value as cutting after every addition.
inline std::uint16_t RowWidth(const std::uint16_t *Words, std::size_t Count)
{
    unsigned width = 0;
    std::size_t i = 0;
    while (i < Count) {
        const unsigned tag = Words[i] >> 8;
        const unsigned count = Words[i] & 0xFF;
        ++i;
        switch (tag) {
        case 0x0A: case 0x0B: case 0x0D: case 0x0E:
            width += count;
            break;
        case 0x0C:
            width += count;
            i += count;
            break;
        case 0x0F:
            width += 1;
            i += 1;
            break;
        case 0xEC: case 0xED: case 0xFA: case 0xFB: case 0xFE:
            return static_cast<std::uint16_t>(width + count);
        case 0xFF:
            return static_cast<std::uint16_t>(width + 1);
        default:
            break;
        }
    }
    return static_cast<std::uint16_t>(width);
}

} // namespace

std::uint16_t CalcLineWidth(std::span<const std::uint16_t> Words) { return RowWidth(Words.data(), Words.size()); }

// ---- TLine ----------------------------------------------------------------

TLine::TLine() : TLine(std::vector<std::uint16_t>{0xFA5E}, 0) {}

TLine::TLine(std::uint8_t AMode) : TLine() { FMode = AMode; }

TLine::TLine(std::vector<std::uint16_t> Words, std::uint8_t AMode) : FMode(AMode)
{
    Own(std::move(Words));
    FWidth = CalcLineWidth(Data());
}

TLine::TLine(TViewOf, std::span<const std::uint16_t> Words, std::uint8_t AMode, std::uint16_t AWidth)
    : FMode(AMode), FWidth(AWidth), FWords(Words.data()), FCount(Words.size()), FIsView(true)
{
}

TLine::TLine(const TLine &Source) : FMode(Source.FMode), FWidth(Source.FWidth)
{
    Own(std::vector<std::uint16_t>(Source.Data().begin(), Source.Data().end()));
}

TLine &TLine::operator=(const TLine &Source)
{
    Assign(Source);
    return *this;
}

TLine::TLine(TLine &&Source) : FMode(Source.FMode), FWidth(Source.FWidth)
{
    *this = std::move(Source);
}

TLine &TLine::operator=(TLine &&Source)
{
    if (this == &Source)
        return *this;
    FMode = Source.FMode;
    FWidth = Source.FWidth;
    if (Source.FIsView)
        FOwned.assign(Source.FWords, Source.FWords + Source.FCount);
    else
        FOwned = std::move(Source.FOwned);
    FWords = FOwned.data();
    FCount = FOwned.size();
    FIsView = false;
    Source.FOwned.clear();
    Source.FWords = Source.FOwned.data();
    Source.FCount = 0;
    Source.FIsView = false;
    return *this;
}

void TLine::Own(std::vector<std::uint16_t> Words)
{
    FOwned = std::move(Words);
    FWords = FOwned.data();
    FCount = FOwned.size();
    FIsView = false;
}

void TLine::Assign(const TLine &Source)
{
    if (this == &Source)
        return;
    Own(std::vector<std::uint16_t>(Source.Data().begin(), Source.Data().end()));
    FMode = Source.FMode;
    FWidth = Source.FWidth;
}

void TLine::LoadFromStream(TSpriteStream &Stream, std::uint32_t Size)
{
    const std::size_t count = (Size / 2) % 65536;
    Stream.Spend(count);
    std::vector<std::uint16_t> words(count, 0);
    Stream.Read(words.data(), count * 2);
    Own(std::move(words));
    FWidth = CalcLineWidth(Data());
}

void TLine::SaveToStream(TSpriteStream &Stream, std::uint8_t TargetMode) const
{
    std::vector<std::uint16_t> scratch;
    WriteRowWords(Stream, Data(), FMode, TargetMode, scratch);
}

// ---- TCTPGraphic ----------------------------------------------------------

TCTPGraphic::TCTPGraphic() = default;

TCTPGraphic::TCTPGraphic(std::uint8_t AMode) : FMode(AMode) {}

TCTPGraphic::TCTPGraphic(const TCTPGraphic &Source) { CopyFrom(Source); }

TCTPGraphic &TCTPGraphic::operator=(const TCTPGraphic &Source)
{
    Assign(Source);
    return *this;
}

TCTPGraphic::~TCTPGraphic() = default;

namespace {

// Held while an image's widths are worked out, and while an image whose
// widths are still to be worked out is copied: the copy then sees them all
// unset or all set. Taken once per image at most, so one for all images.
std::mutex &WidthLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

void TCTPGraphic::CopyFrom(const TCTPGraphic &Source)
{
    std::unique_lock<std::mutex> lock;
    if (Source.FWidthsPending.load(std::memory_order_acquire))
        lock = std::unique_lock<std::mutex>(WidthLock());
    FHeight = Source.FHeight;
    FDataSize = Source.FDataSize;
    FImageWidth = Source.FImageWidth;
    FWidthIfZero = Source.FWidthIfZero;
    FRows = Source.FRows;
    FWords = Source.FWords;
    FWidthsPending.store(Source.FWidthsPending.load(std::memory_order_relaxed), std::memory_order_relaxed);
    FMode = Source.FMode;
}

void TCTPGraphic::Assign(const TCTPGraphic &Source)
{
    if (this == &Source)
        return;
    CopyFrom(Source);
    SetMode(Source.FMode);
}

void TCTPGraphic::WorkOutWidths() const
{
    const std::lock_guard<std::mutex> lock(WidthLock());
    if (!FWidthsPending.load(std::memory_order_relaxed))
        return; // worked out by another reader meanwhile
    const std::uint16_t *const words = FWords.data();
    for (const TRowEntry &row : FRows)
        if (row.Present)
            row.Width = RowWidth(words + row.Offset, row.Count);
    const std::uint32_t widest = WidestRow();
    FImageWidth = widest == 0 && FWidthIfZero != 0 ? FWidthIfZero : widest;
    FWidthsPending.store(false, std::memory_order_release);
}

void TCTPGraphic::SetWidthIfZero(std::uint32_t AWidth)
{
    if (FWidthsPending.load(std::memory_order_acquire))
        FWidthIfZero = AWidth;
    else if (FImageWidth == 0)
        FImageWidth = AWidth;
}

void TCTPGraphic::Clear()
{
    // Width stays as it is, so it is worked out from the rows first.
    KnowWidths();
    for (TRowEntry &row : FRows)
        row = TRowEntry{};
    FWords.clear();
}

void TCTPGraphic::SetMode(std::uint8_t AMode)
{
    for (TRowEntry &row : FRows)
        if (row.Present)
            row.Mode = AMode;
    FMode = AMode;
}

const TCTPGraphic::TRowEntry &TCTPGraphic::Entry(std::uint32_t Row) const
{
    if (Row >= FRows.size())
        throw EListError(Row);
    return FRows[Row];
}

bool TCTPGraphic::IsLinePresent(std::uint32_t Row) const { return Entry(Row).Present; }

std::optional<TLine> TCTPGraphic::GetLine(std::uint32_t Row) const
{
    const TRowEntry &row = Entry(Row);
    KnowWidths();
    if (!row.Present)
        return std::nullopt;
    // Built in place, so the row handed out stays a view.
    return std::optional<TLine>(std::in_place, TLine::TViewOf{},
                                std::span<const std::uint16_t>(FWords.data() + row.Offset, row.Count), row.Mode,
                                row.Width);
}

std::span<const std::uint16_t> TCTPGraphic::LineWords(std::uint32_t Row) const
{
    const TRowEntry &row = Entry(Row);
    if (!row.Present)
        return {};
    return {FWords.data() + row.Offset, row.Count};
}

std::uint8_t TCTPGraphic::LineMode(std::uint32_t Row) const { return Entry(Row).Mode; }

std::uint16_t TCTPGraphic::LineWidth(std::uint32_t Row) const
{
    const TRowEntry &row = Entry(Row);
    KnowWidths();
    return row.Width;
}

void TCTPGraphic::SetLine(std::uint32_t Row, const TLine &Source)
{
    Entry(Row);
    KnowWidths();
    // Rebuild the buffer with the row replaced, so that no stale words stay.
    TWordBuffer words;
    words.reserve(FWords.size() + Source.GetDataLength());
    for (std::uint32_t r = 0; r < FRows.size(); ++r) {
        TRowEntry &row = FRows[r];
        std::span<const std::uint16_t> src;
        if (r == Row)
            src = Source.Data();
        else if (row.Present)
            src = std::span<const std::uint16_t>(FWords.data() + row.Offset, row.Count);
        else
            continue;
        const std::size_t offset = words.size();
        words.insert(words.end(), src.begin(), src.end());
        row.Offset = offset;
        if (r == Row) {
            row.Count = Source.GetDataLength();
            row.Width = Source.Width();
            row.Mode = Source.Mode();
            row.Present = true;
        }
    }
    FWords = std::move(words);
}

void TCTPGraphic::SetRows(const std::vector<std::optional<std::vector<std::uint16_t>>> &Rows)
{
    if (Rows.size() >= 0xFFFF)
        throw EListError(static_cast<std::int64_t>(Rows.size()));
    std::vector<TRowEntry> rows(Rows.size());
    TWordBuffer words;
    for (std::size_t r = 0; r < Rows.size(); ++r) {
        if (!Rows[r])
            continue;
        const std::vector<std::uint16_t> &src = *Rows[r];
        rows[r].Offset = words.size();
        rows[r].Count = static_cast<std::uint32_t>(src.size());
        rows[r].Width = CalcLineWidth(src);
        rows[r].Mode = FMode;
        rows[r].Present = true;
        words.insert(words.end(), src.begin(), src.end());
    }
    FRows = std::move(rows);
    FWords = std::move(words);
    FHeight = static_cast<std::uint16_t>(FRows.size());
    FWidthsPending.store(false, std::memory_order_relaxed);
    UpdateWidth();
}

std::uint32_t TCTPGraphic::CalcWidth() const
{
    KnowWidths();
    return WidestRow();
}

std::uint32_t TCTPGraphic::WidestRow() const
{
    if (FHeight == 0 || FHeight == 0xFFFF)
        return 0;
    std::uint32_t width = 0;
    const std::size_t rows = std::min<std::size_t>(FHeight, FRows.size());
    for (std::size_t r = 0; r < rows; ++r)
        if (FRows[r].Present)
            width = std::max<std::uint32_t>(width, FRows[r].Width);
    return width;
}

void TCTPGraphic::LoadFromStream(std::uint16_t NumLines, TSpriteStream &Stream)
{
    // The line count has just been read: the record began two bytes back.
    const std::uint64_t recordStart = Stream.Position() >= 2 ? Stream.Position() - 2 : 0;
    Clear();
    if (NumLines == 0xFFFF) {
        // The writer's form of an image without image.
        FRows.clear();
        FHeight = 0xFFFF;
        UpdateWidth();
        Stream.SetPosition(recordStart + FDataSize);
        return;
    }
    try {
        Stream.Spend(NumLines);
        FRows.assign(NumLines, TRowEntry{});
        FHeight = NumLines;

        // Offsets: one beyond the end of the data repeats the one before it
        // (a lone last byte replaces its low byte). A present row is as long
        // as the distance to the next present row's offset, or to the
        // sentinel for the last one: each row's length is known when the next
        // present row is met.
        const std::uint16_t sentinel = static_cast<std::uint16_t>(FDataSize / 2 - NumLines - 1u);
        TRowEntry *const rows = FRows.data();
        TRowEntry *last = nullptr;
        std::uint16_t lastOffset = 0;
        std::uint64_t total = 0;
        const std::uint8_t mode = FMode;
        // The rows' words lie back to back in FWords, in row order: a row
        // starts where the present rows above it end.
        const auto present = [&](TRowEntry &row, std::uint16_t rowOffset) {
            row.Present = true;
            row.Mode = mode;
            if (last) {
                last->Count = static_cast<std::uint16_t>(rowOffset - lastOffset);
                total += last->Count;
            }
            row.Offset = static_cast<std::size_t>(total);
            last = &row;
            lastOffset = rowOffset;
        };
        const std::span<const std::uint8_t> table = Stream.RemainingBytes();
        const std::uint8_t *const entries = table.data();
        const std::size_t whole = std::min<std::size_t>(NumLines, table.size() / 2);
        std::uint16_t offset = 0;
        for (std::size_t r = 0; r < whole; ++r) {
            offset = static_cast<std::uint16_t>(entries[2 * r] | entries[2 * r + 1] << 8);
            if (offset != 0xFFFF)
                present(rows[r], offset);
        }
        if (whole < NumLines) {
            if (table.size() > 2 * whole)
                offset = static_cast<std::uint16_t>((offset & 0xFF00u) | entries[2 * whole]);
            if (offset != 0xFFFF)
                for (std::size_t r = whole; r < NumLines; ++r)
                    present(rows[r], offset);
        }
        Stream.Skip(std::min<std::uint64_t>(table.size(), 2u * std::uint64_t(NumLines)));

        FWidthIfZero = 0;
        if (!last) {
            Stream.SetPosition(recordStart + FDataSize);
            FImageWidth = 0; // no present row
        } else {
            last->Count = static_cast<std::uint16_t>(sentinel - lastOffset);
            total += last->Count;
            Stream.Spend(total);
            // The rows follow one another from here, all in one copy; words
            // beyond the end of the data are 0.
            const std::size_t bytes = static_cast<std::size_t>(total) * 2;
            FWords.resize(static_cast<std::size_t>(total));
            auto *const target = reinterpret_cast<std::uint8_t *>(FWords.data());
            const std::size_t there = Stream.Read(target, bytes);
            if (there < bytes)
                std::memset(target + there, 0, bytes - there);
            // The widths by the tags, and with them the widest row (UpdateWidth),
            // when first asked for: a walk over every run of every row is
            // most of a load, and many frames are never measured.
            FWidthsPending.store(true, std::memory_order_release);
        }
    } catch (...) {
        FRows.clear();
        FWords.clear();
        FHeight = 0;
        throw;
    }
}

void TCTPGraphic::SaveToStream(TSpriteStream &Stream, std::uint8_t TargetMode) const
{
    if (FHeight == 0xFFFF)
        return;
    const std::size_t rows = std::min<std::size_t>(FHeight, FRows.size());
    // The offset table goes out in pieces from a buffer on the stack. The
    // rows usually lie back to back in the buffer in row order, all in the
    // layout to write: then their words go out in one write.
    // Room for the whole record (the buffer holds at least the rows' words).
    Stream.Reserve(2 * (rows + FWords.size()));
    std::uint16_t offsets[512];
    std::size_t pending = 0;
    std::uint64_t running = 0;
    bool oneRun = true;
    for (std::size_t r = 0; r < rows; ++r) {
        const TRowEntry &row = FRows[r];
        if (row.Present) {
            if (row.Offset != running || row.Mode != TargetMode)
                oneRun = false;
            offsets[pending++] = static_cast<std::uint16_t>(running);
            running += row.Count;
        } else {
            offsets[pending++] = 0xFFFF;
        }
        if (pending == std::size(offsets) || r + 1 == rows) {
            Stream.Write(offsets, pending * 2);
            pending = 0;
        }
    }
    if (oneRun) {
        if (running > 0)
            Stream.Write(FWords.data(), static_cast<std::size_t>(running) * 2);
        return;
    }
    std::vector<std::uint16_t> scratch;
    for (std::size_t r = 0; r < rows; ++r) {
        const TRowEntry &row = FRows[r];
        if (row.Present)
            WriteRowWords(Stream, std::span<const std::uint16_t>(FWords.data() + row.Offset, row.Count), row.Mode,
                          TargetMode, scratch);
    }
}

std::uint64_t TCTPGraphic::RecordLength() const
{
    if (FHeight == 0xFFFF)
        return 2;
    const std::size_t rows = std::min<std::size_t>(FHeight, FRows.size());
    std::uint64_t words = 0;
    for (std::size_t r = 0; r < rows; ++r)
        if (FRows[r].Present)
            words += FRows[r].Count;
    return 2 + 2 * std::uint64_t(rows) + 2 * words;
}

// ---- TCTPSpriteFrame ------------------------------------------------------

TCTPSpriteFrame::TCTPSpriteFrame() { SetMode(1); }

TCTPSpriteFrame::TCTPSpriteFrame(std::uint8_t AMode) : TCTPSpriteFrame() { SetMode(AMode); }

void TCTPSpriteFrame::LoadFromStream(TSpriteStream &Stream)
{
    const std::uint16_t numLines = Stream.Read16();
    LoadFromStream(numLines, Stream);
}

void TCTPSpriteFrame::SaveToStream(TSpriteStream &Stream) const
{
    Stream.Write16(FHeight);
    SaveToStream(Stream, 1);
}
