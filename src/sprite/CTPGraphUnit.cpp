#include "CTPGraphUnit.h"

#include "SpriteStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <type_traits>

static_assert(std::endian::native == std::endian::little,
              "row words are copied to and from the file's little-endian bytes as they are");

namespace {

bool IsColourRunTag(unsigned Tag) { return Tag == 0x0C || Tag == 0xEC; }
bool IsFeatherTag(unsigned Tag) { return Tag == 0x0F || Tag == 0xFF; }

// Out becomes a row's words with its colour words (the L words after a
// colour run's tag, the one word after a feathered pixel's tag) converted
// from layout FromMode to ToMode. Every word is kept, so the row keeps its
// length.
void ConvertRowWords(std::span<const std::uint16_t> Words, std::uint8_t FromMode, std::uint8_t ToMode,
                     std::vector<std::uint16_t> &Out)
{
    Out.assign(Words.begin(), Words.end());
    std::size_t i = 0;
    while (i < Out.size()) {
        const unsigned tag = Out[i] >> 8;
        const unsigned count = Out[i] & 0xFF;
        ++i;
        std::size_t colours = 0;
        if (IsColourRunTag(tag))
            colours = count;
        else if (IsFeatherTag(tag))
            colours = 1;
        colours = std::min(colours, Out.size() - i);
        for (std::size_t k = 0; k < colours; ++k, ++i)
            Out[i] = ConvertColor16(Out[i], FromMode, ToMode);
    }
}

// Writes a row's words, its colour words converted from layout FromMode to
// ToMode.
void WriteRowWords(TSpriteStream &Stream, std::span<const std::uint16_t> Words, std::uint8_t FromMode,
                   std::uint8_t ToMode, std::vector<std::uint16_t> &Scratch)
{
    if (Words.empty())
        return;
    if (FromMode == ToMode) {
        Stream.Write(Words.data(), Words.size() * 2);
        return;
    }
    ConvertRowWords(Words, FromMode, ToMode, Scratch);
    Stream.Write(Scratch.data(), Scratch.size() * 2);
}

// Row offsets are words counted from the first row word, $FFFF marking an
// empty row; a row's length is the distance between offsets, taken modulo
// 65536.
constexpr std::uint64_t MaxRowOffset = 0xFFFE;
constexpr std::uint64_t MaxRowWords = 0xFFFF;

} // namespace

// Both layouts are reduced to five bits per channel, so the sixth green bit of 5-6-5 is dropped
// and is written back as 0. For example $07E0 in layout 1 gives green 31 and becomes $03E0 in
// 5-5-5; converting that back gives $07C0.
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

// The runs of a row that the width walk meets, and how many of them are
// feathered pixels.
struct TRunCount {
    std::size_t Runs = 0;
    std::size_t Feathers = 0;
};

// The width of Count row words at Words; see CalcLineWidth. The sum is kept
// in a wider integer and cut to 16 bits at the end, which gives the same
// value as cutting after every addition. Counts, when given, gets the runs
// walked.
inline std::uint16_t RowWidth(const std::uint16_t *Words, std::size_t Count, TRunCount *Counts = nullptr)
{
    unsigned width = 0;
    std::size_t i = 0, runs = 0, feathers = 0;
    const auto result = [&](unsigned Width) {
        if (Counts) {
            Counts->Runs += runs;
            Counts->Feathers += feathers;
        }
        return static_cast<std::uint16_t>(Width);
    };
    while (i < Count) {
        const unsigned tag = Words[i] >> 8;
        const unsigned count = Words[i] & 0xFF;
        ++i;
        ++runs;
        switch (tag) {
        case 0x0A: case 0x0B: case 0x0D: case 0x0E:
            width += count;
            break;
        case 0x0C:
            width += count;
            i += count;
            break;
        case 0x0F:
            ++feathers;
            width += 1;
            i += 1;
            break;
        case 0xEC: case 0xED: case 0xFA: case 0xFB: case 0xFE:
            return result(width + count);
        case 0xFF:
            ++feathers;
            return result(width + 1);
        default:
            --runs;
            break;
        }
    }
    return result(width);
}

// Whether at least half of the runs counted are feathered pixels.
constexpr bool IsFeatherRich(const TRunCount &Counts) { return Counts.Runs > 0 && 2 * Counts.Feathers >= Counts.Runs; }

// The number of row words of a frame record, from its offset table (Rows
// little-endian words at Table) and its sentinel: each present row is as
// long as the distance (mod 65536) to the next present row's offset, or to
// the sentinel for the last one, so the table is walked from the bottom.
// AnyPresent tells whether any row is present.
std::uint64_t RecordWords(const std::uint8_t *Table, std::size_t Rows, std::uint16_t Sentinel, bool &AnyPresent)
{
    std::uint64_t total = 0;
    bool any = false;
    std::uint32_t next = Sentinel;
    for (std::size_t r = Rows; r-- > 0;) {
        std::uint16_t word;
        std::memcpy(&word, Table + 2 * r, 2);
        const std::uint32_t offset = word;
        const bool present = offset != 0xFFFF;
        total += present ? (next - offset) & 0xFFFFu : 0;
        any |= present;
        next = present ? offset : next;
    }
    AnyPresent = any;
    return total;
}

} // namespace

std::uint16_t CalcLineWidth(std::span<const std::uint16_t> Words) { return RowWidth(Words.data(), Words.size()); }

// ---- TLine ----------------------------------------------------------------

TLine::TLine() : TLine(std::vector<std::uint16_t>{0xFA5E}, 0) {}

TLine::TLine(std::uint8_t AMode) : TLine() { FMode = AMode; }

TLine::TLine(std::vector<std::uint16_t> Words, std::uint8_t AMode) : FMode(AMode)
{
    // Own has to run first, since Data() reads the pointer and count that it sets.
    Own(std::move(Words));
    FWidth = CalcLineWidth(Data());
}

// The width is taken from the caller and not computed, so making a view never walks the words.
// FOwned stays empty.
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

// The result owns its words in either case: a view's words are copied, an owner's vector is taken
// over. FWords must be set again from this row's own vector, and Source is left as an empty owner
// so that it keeps no pointer into words it gave away. Mode and Width of Source stay as they were.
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

// Keeps the rule for owning rows: FWords and FCount describe FOwned. Replacing FOwned without
// resetting them would leave the pointer on released storage.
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
    // The words are copied into a new vector before FOwned is replaced, so Source may be a view
    // onto this row's own words.
    Own(std::vector<std::uint16_t>(Source.Data().begin(), Source.Data().end()));
    FMode = Source.FMode;
    FWidth = Source.FWidth;
}

void TLine::LoadFromStream(TSpriteStream &Stream, std::uint32_t Size)
{
    // An odd last byte of Size does not count: Size 7 gives 3 words. The new words replace the old
    // ones only after the read, so an exception before that leaves the row unchanged.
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

// ---- TRowArena ---------------------------------------------------------------

std::byte *TRowArena::Take(std::size_t Bytes)
{
    Bytes = (Bytes + Alignment - 1) / Alignment * Alignment;
    // A large request gets a piece of its own, so the current one goes on.
    if (Bytes > PieceBytes / 4) {
        FPieces.emplace_back(new std::byte[Bytes]);
        return FPieces.back().get();
    }
    if (Bytes > FLeft) {
        FPieces.emplace_back(new std::byte[PieceBytes]);
        FFree = FPieces.back().get();
        FLeft = PieceBytes;
    }
    std::byte *const taken = FFree;
    FFree += Bytes;
    FLeft -= Bytes;
    return taken;
}

void TRowArena::Release()
{
    FPieces.clear();
    FFree = nullptr;
    FLeft = 0;
}

// ---- TCTPGraphic::TRowStore -------------------------------------------------

TCTPGraphic::TRowStore::TRowStore(std::size_t Rows, std::size_t Words, TRowArena *Arena)
    : FRowCount(Rows), FWordCount(Words)
{
    // The entries and the words are placed in the bytes as they are: both
    // are plain values, and the offsets and words start where the entries
    // end.
    static_assert(std::is_trivially_copyable_v<TRowEntry> && alignof(TRowEntry) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                  sizeof(TRowEntry) % alignof(std::uint16_t) == 0);
    // A row's offset is 32 bits; no frame record reaches that far.
    if (Words > std::numeric_limits<std::uint32_t>::max())
        throw EOutOfMemory();
    if (ByteCount() == 0)
        return;
    if (Arena) {
        FBytes = Arena->Take(ByteCount());
    } else {
        FBytes = new std::byte[ByteCount()];
        FOwned = true;
    }
}

TCTPGraphic::TRowStore::~TRowStore()
{
    if (FOwned)
        delete[] FBytes;
}

TCTPGraphic::TRowStore TCTPGraphic::TRowStore::EmptyRows(std::size_t Rows)
{
    TRowStore store(Rows, 0);
    std::fill_n(store.Rows(), Rows, TRowEntry{});
    return store;
}

TCTPGraphic::TRowStore::TRowStore(const TRowStore &Source, bool WithEntries, bool WithOffsets)
    : TRowStore(Source.FRowCount, Source.FWordCount)
{
    if (!FBytes)
        return;
    if (WithEntries)
        std::memcpy(FBytes, Source.FBytes, OffsetsAt());
    if (WithOffsets)
        std::memcpy(FBytes + OffsetsAt(), Source.FBytes + OffsetsAt(), WordsAt() - OffsetsAt());
    std::memcpy(FBytes + WordsAt(), Source.FBytes + WordsAt(), ByteCount() - WordsAt());
}

TCTPGraphic::TRowStore::TRowStore(TRowStore &&Source) noexcept
    : FBytes(std::exchange(Source.FBytes, nullptr)), FOwned(std::exchange(Source.FOwned, false)),
      FRowCount(std::exchange(Source.FRowCount, 0)), FWordCount(std::exchange(Source.FWordCount, 0))
{
}

TCTPGraphic::TRowStore &TCTPGraphic::TRowStore::operator=(TRowStore &&Source) noexcept
{
    if (this == &Source)
        return *this;
    if (FOwned)
        delete[] FBytes;
    FBytes = std::exchange(Source.FBytes, nullptr);
    FOwned = std::exchange(Source.FOwned, false);
    FRowCount = std::exchange(Source.FRowCount, 0);
    FWordCount = std::exchange(Source.FWordCount, 0);
    return *this;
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

// Held while an image's row table or widths are made, and while an image
// with either still to make is copied: the copy then sees a consistent
// state. Taken once per image at most, so one for all images.
std::mutex &SettleLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

void TCTPGraphic::CopyFrom(const TCTPGraphic &Source)
{
    std::unique_lock<std::mutex> lock;
    if (Source.FPending.load(std::memory_order_acquire) != 0)
        lock = std::unique_lock<std::mutex>(SettleLock());
    const std::uint8_t pending = Source.FPending.load(std::memory_order_relaxed);
    FStore = TRowStore(Source.FStore, !(pending & kRowsPending), pending & kRowsPending);
    FHeight = Source.FHeight;
    FDataSize = Source.FDataSize;
    FImageWidth = Source.FImageWidth;
    FWidthIfZero = Source.FWidthIfZero;
    FSentinel = Source.FSentinel;
    FFeatherRich = Source.FFeatherRich;
    FMode = Source.FMode;
    FPending.store(pending, std::memory_order_relaxed);
}

void TCTPGraphic::Assign(const TCTPGraphic &Source)
{
    if (this == &Source)
        return;
    CopyFrom(Source);
    SetMode(Source.FMode);
}

void TCTPGraphic::Settle(std::uint8_t What) const
{
    const std::lock_guard<std::mutex> lock(SettleLock());
    std::uint8_t pending = FPending.load(std::memory_order_relaxed);
    if (pending & kRowsPending) {
        MakeRowTable();
        pending &= std::uint8_t(~kRowsPending);
    }
    if ((What & kWidthsPending) && (pending & kWidthsPending)) {
        const std::uint16_t *const words = FStore.Words();
        const TRowEntry *const rows = FStore.Rows();
        TRunCount counts;
        for (std::size_t r = 0; r < FStore.RowCount(); ++r)
            if (rows[r].Present)
                rows[r].Width = RowWidth(words + rows[r].Offset, rows[r].Count, &counts);
        FFeatherRich = IsFeatherRich(counts);
        const std::uint32_t widest = WidestRow();
        FImageWidth = widest == 0 && FWidthIfZero != 0 ? FWidthIfZero : widest;
        pending &= std::uint8_t(~kWidthsPending);
    }
    FPending.store(pending, std::memory_order_release);
}

void TCTPGraphic::MakeRowTable() const
{
    // A present row is as long as the distance (mod 65536) to the next
    // present row's offset, or to the sentinel for the last one, and begins
    // where the present rows above it end: the table is walked from the
    // bottom, from the end of the words. The entries lie in the store's own
    // bytes, so writing them here changes no const object.
    TRowEntry *const rows = const_cast<TRowEntry *>(FStore.Rows());
    const std::uint16_t *const offsets = FStore.Offsets();
    const std::uint8_t mode = FMode;
    std::uint32_t next = FSentinel;
    std::uint32_t end = static_cast<std::uint32_t>(FStore.WordCount());
    for (std::size_t r = FStore.RowCount(); r-- > 0;) {
        const std::uint32_t offset = offsets[r];
        const bool present = offset != 0xFFFF;
        const std::uint32_t count = present ? (next - offset) & 0xFFFFu : 0;
        end -= count;
        rows[r] = TRowEntry{present ? end : 0, count, 0, present ? mode : std::uint8_t(0), present};
        next = present ? offset : next;
    }
}

void TCTPGraphic::SetWidthIfZero(std::uint32_t AWidth)
{
    if (FPending.load(std::memory_order_acquire) & kWidthsPending)
        FWidthIfZero = AWidth;
    else if (FImageWidth == 0)
        FImageWidth = AWidth;
}

void TCTPGraphic::Clear()
{
    // Width stays as it is, so it is worked out from the rows first.
    KnowWidths();
    FStore = TRowStore::EmptyRows(FStore.RowCount());
}

void TCTPGraphic::SetMode(std::uint8_t AMode)
{
    // A row table still to be made gives its rows the image's Mode then.
    if (!(FPending.load(std::memory_order_acquire) & kRowsPending)) {
        TRowEntry *const rows = FStore.Rows();
        for (std::size_t r = 0; r < FStore.RowCount(); ++r)
            if (rows[r].Present)
                rows[r].Mode = AMode;
    }
    FMode = AMode;
}

const TCTPGraphic::TRowEntry &TCTPGraphic::Entry(std::uint32_t Row) const
{
    if (Row >= FStore.RowCount())
        throw EListError(Row);
    KnowRows();
    return FStore.Rows()[Row];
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
                                std::span<const std::uint16_t>(FStore.Words() + row.Offset, row.Count), row.Mode,
                                row.Width);
}

std::span<const std::uint16_t> TCTPGraphic::LineWords(std::uint32_t Row) const
{
    const TRowEntry &row = Entry(Row);
    if (!row.Present)
        return {};
    return {FStore.Words() + row.Offset, row.Count};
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
    // Rebuild the store with the row replaced, so that no stale words stay.
    const TRowEntry *const rows = FStore.Rows();
    std::size_t count = Source.GetDataLength();
    for (std::size_t r = 0; r < FStore.RowCount(); ++r)
        if (r != Row && rows[r].Present)
            count += rows[r].Count;
    TRowStore store(FStore.RowCount(), count);
    TRowEntry *const to = store.Rows();
    std::uint16_t *const words = store.Words();
    std::uint32_t at = 0;
    for (std::size_t r = 0; r < FStore.RowCount(); ++r) {
        to[r] = rows[r];
        std::span<const std::uint16_t> src;
        if (r == Row)
            src = Source.Data();
        else if (rows[r].Present)
            src = std::span<const std::uint16_t>(FStore.Words() + rows[r].Offset, rows[r].Count);
        else
            continue;
        std::copy(src.begin(), src.end(), words + at);
        to[r].Offset = at;
        at += static_cast<std::uint32_t>(src.size());
        if (r == Row) {
            to[r].Count = Source.GetDataLength();
            to[r].Width = Source.Width();
            to[r].Mode = Source.Mode();
            to[r].Present = true;
        }
    }
    FStore = std::move(store);
}

void TCTPGraphic::SetRows(const std::vector<std::optional<std::vector<std::uint16_t>>> &Rows)
{
    if (Rows.size() >= 0xFFFF)
        throw EListError(static_cast<std::int64_t>(Rows.size()));
    std::size_t count = 0;
    for (const auto &row : Rows)
        if (row)
            count += row->size();
    TRowStore store(Rows.size(), count);
    TRowEntry *const rows = store.Rows();
    std::uint16_t *const words = store.Words();
    std::uint32_t at = 0;
    TRunCount counts;
    for (std::size_t r = 0; r < Rows.size(); ++r) {
        rows[r] = TRowEntry{};
        if (!Rows[r])
            continue;
        const std::vector<std::uint16_t> &src = *Rows[r];
        rows[r].Offset = at;
        rows[r].Count = static_cast<std::uint32_t>(src.size());
        rows[r].Width = RowWidth(src.data(), src.size(), &counts);
        rows[r].Mode = FMode;
        rows[r].Present = true;
        std::copy(src.begin(), src.end(), words + at);
        at += static_cast<std::uint32_t>(src.size());
    }
    FStore = std::move(store);
    FHeight = static_cast<std::uint16_t>(Rows.size());
    FFeatherRich = IsFeatherRich(counts);
    FPending.store(0, std::memory_order_relaxed);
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
    const std::size_t count = std::min<std::size_t>(FHeight, FStore.RowCount());
    const TRowEntry *const rows = FStore.Rows();
    for (std::size_t r = 0; r < count; ++r)
        if (rows[r].Present)
            width = std::max<std::uint32_t>(width, rows[r].Width);
    return width;
}

void TCTPGraphic::LoadFromStream(std::uint16_t NumLines, TSpriteStream &Stream, TRowArena *Arena)
{
    // The line count has just been read: the record began two bytes back.
    const std::uint64_t recordStart = Stream.Position() >= 2 ? Stream.Position() - 2 : 0;
    // Clear: Width stays until the load sets it.
    KnowWidths();
    FStore = TRowStore();
    if (NumLines == 0xFFFF) {
        // The writer's form of an image without image.
        FHeight = 0xFFFF;
        UpdateWidth();
        Stream.SetPosition(recordStart + FDataSize);
        return;
    }
    try {
        Stream.Spend(NumLines);
        FHeight = NumLines;

        // The offset table. An offset beyond the end of the data repeats the
        // one before it (a lone last byte replaces its low byte); such a
        // table is completed in a copy.
        const std::span<const std::uint8_t> rest = Stream.RemainingBytes();
        const std::size_t whole = std::min<std::size_t>(NumLines, rest.size() / 2);
        std::vector<std::uint16_t> completed;
        const std::uint8_t *table = rest.data();
        if (whole < NumLines) {
            completed.resize(NumLines);
            if (whole > 0)
                std::memcpy(completed.data(), rest.data(), 2 * whole);
            std::uint16_t offset = whole > 0 ? completed[whole - 1] : 0;
            if (rest.size() > 2 * whole)
                offset = static_cast<std::uint16_t>((offset & 0xFF00u) | rest[2 * whole]);
            std::fill(completed.begin() + std::ptrdiff_t(whole), completed.end(), offset);
            table = reinterpret_cast<const std::uint8_t *>(completed.data());
        }

        const std::uint16_t sentinel = static_cast<std::uint16_t>(FDataSize / 2 - NumLines - 1u);
        bool anyPresent = false;
        const std::uint64_t total = RecordWords(table, NumLines, sentinel, anyPresent);

        FWidthIfZero = 0;
        if (!anyPresent) {
            Stream.Skip(std::min<std::uint64_t>(rest.size(), 2u * std::uint64_t(NumLines)));
            FStore = TRowStore::EmptyRows(NumLines);
            Stream.SetPosition(recordStart + FDataSize);
            FImageWidth = 0;
            FFeatherRich = false;
            return;
        }
        Stream.Spend(total);
        TRowStore store(NumLines, static_cast<std::size_t>(total), Arena);
        // The offsets and the rows' words, which follow one another from
        // here, in one copy; words beyond the end of the data are 0.
        auto *const target = reinterpret_cast<std::uint8_t *>(store.Offsets());
        const std::size_t tableBytes = 2 * std::size_t(NumLines);
        const std::size_t bytes = tableBytes + static_cast<std::size_t>(total) * 2;
        std::size_t there;
        if (whole == NumLines) {
            there = Stream.Read(target, bytes);
        } else {
            std::memcpy(target, completed.data(), tableBytes);
            Stream.Skip(rest.size());
            there = tableBytes;
        }
        if (there < bytes)
            std::memset(target + there, 0, bytes - there);
        FSentinel = sentinel;
        FStore = std::move(store);
        FPending.store(kRowsPending | kWidthsPending, std::memory_order_release);
    } catch (...) {
        FStore = TRowStore();
        FHeight = 0;
        throw;
    }
}

void TCTPGraphic::SaveToStream(TSpriteStream &Stream, std::uint8_t TargetMode) const
{
    if (FHeight == 0xFFFF)
        return;
    KnowRows();
    const std::size_t count = std::min<std::size_t>(FHeight, FStore.RowCount());
    const TRowEntry *const rows = FStore.Rows();
    const std::uint16_t *const words = FStore.Words();
    // The offset table goes out in pieces from a buffer on the stack. The
    // rows usually lie back to back in the buffer in row order, all in the
    // layout to write: then their words go out in one write.
    // Room for the whole record (the buffer holds at least the rows' words).
    Stream.Reserve(2 * (count + FStore.WordCount()));
    std::uint16_t offsets[512];
    std::size_t pending = 0;
    std::uint64_t running = 0;
    bool oneRun = true;
    for (std::size_t r = 0; r < count; ++r) {
        const TRowEntry &row = rows[r];
        if (row.Present) {
            // Past these the reader would take the row for an empty one, or
            // give it or the rows around it other lengths.
            if (running > MaxRowOffset || row.Count > MaxRowWords)
                throw EFrameTooLarge();
            if (row.Offset != running || row.Mode != TargetMode)
                oneRun = false;
            offsets[pending++] = static_cast<std::uint16_t>(running);
            running += row.Count;
        } else {
            offsets[pending++] = 0xFFFF;
        }
        if (pending == std::size(offsets) || r + 1 == count) {
            Stream.Write(offsets, pending * 2);
            pending = 0;
        }
    }
    if (oneRun) {
        if (running > 0)
            Stream.Write(words, static_cast<std::size_t>(running) * 2);
        return;
    }
    std::vector<std::uint16_t> scratch;
    for (std::size_t r = 0; r < count; ++r) {
        const TRowEntry &row = rows[r];
        if (row.Present)
            WriteRowWords(Stream, std::span<const std::uint16_t>(words + row.Offset, row.Count), row.Mode, TargetMode,
                          scratch);
    }
}

std::uint64_t TCTPGraphic::RecordLength() const
{
    if (FHeight == 0xFFFF)
        return 2;
    KnowRows();
    const std::size_t count = std::min<std::size_t>(FHeight, FStore.RowCount());
    const TRowEntry *const rows = FStore.Rows();
    std::uint64_t words = 0;
    for (std::size_t r = 0; r < count; ++r)
        if (rows[r].Present)
            words += rows[r].Count;
    return 2 + 2 * std::uint64_t(count) + 2 * words;
}

bool TCTPGraphic::HasPresentRow() const
{
    if (FHeight == 0xFFFF)
        return false;
    KnowRows();
    const std::size_t count = std::min<std::size_t>(FHeight, FStore.RowCount());
    const TRowEntry *const rows = FStore.Rows();
    for (std::size_t r = 0; r < count; ++r)
        if (rows[r].Present)
            return true;
    return false;
}

bool TCTPGraphic::ReadsBackAs(const TCTPGraphic &ReadBack, std::uint8_t TargetMode) const
{
    if (HasImage() != ReadBack.HasImage())
        return false;
    if (!HasImage())
        return true;
    KnowRows();
    ReadBack.KnowRows();
    const std::size_t count = std::min<std::size_t>(FHeight, FStore.RowCount());
    if (ReadBack.FHeight != FHeight || ReadBack.FStore.RowCount() != count)
        return false;
    const TRowEntry *const mineRows = FStore.Rows();
    const TRowEntry *const theirRows = ReadBack.FStore.Rows();
    const std::uint16_t *const mineWords = FStore.Words();
    const std::uint16_t *const theirWords = ReadBack.FStore.Words();
    // Rows that lie back to back in row order in the layout written (an image
    // as read, as the other always is) compare in one go.
    std::uint64_t running = 0;
    bool oneRun = true;
    for (std::size_t r = 0; r < count; ++r) {
        const TRowEntry &mine = mineRows[r];
        const TRowEntry &theirs = theirRows[r];
        if (mine.Present != theirs.Present || (mine.Present && mine.Count != theirs.Count))
            return false;
        if (!mine.Present)
            continue;
        if (mine.Offset != running || mine.Mode != TargetMode || theirs.Offset != running)
            oneRun = false;
        running += mine.Count;
    }
    if (oneRun)
        return running == 0 || std::memcmp(mineWords, theirWords, static_cast<std::size_t>(running) * 2) == 0;
    std::vector<std::uint16_t> converted;
    for (std::size_t r = 0; r < count; ++r) {
        const TRowEntry &mine = mineRows[r];
        const TRowEntry &theirs = theirRows[r];
        if (!mine.Present)
            continue;
        std::span<const std::uint16_t> words(mineWords + mine.Offset, mine.Count);
        if (mine.Mode != TargetMode) {
            ConvertRowWords(words, mine.Mode, TargetMode, converted);
            words = converted;
        }
        const std::span<const std::uint16_t> read(theirWords + theirs.Offset, theirs.Count);
        if (!std::equal(words.begin(), words.end(), read.begin(), read.end()))
            return false;
    }
    return true;
}

// ---- TCTPSpriteFrame ------------------------------------------------------

TCTPSpriteFrame::TCTPSpriteFrame() { SetMode(1); }

TCTPSpriteFrame::TCTPSpriteFrame(std::uint8_t AMode) : TCTPSpriteFrame() { SetMode(AMode); }

void TCTPSpriteFrame::LoadFromStream(TSpriteStream &Stream, TRowArena *Arena)
{
    const std::uint16_t numLines = Stream.Read16();
    LoadFromStream(numLines, Stream, Arena);
}

void TCTPSpriteFrame::SaveToStream(TSpriteStream &Stream) const
{
    // Written for an image without image too: $FFFF alone is then the whole record, and the loader
    // reads it back as no image.
    Stream.Write16(FHeight);
    SaveToStream(Stream, 1);
}
