// Frame images and their run-length coded rows.
//
// Frame record (as a sprite file stores one frame image; words little-endian).
// Its byte size D is not in the record: the block's size table holds it, and
// the image keeps it in DataSize.
//   0        2      line count N
//   2        2N     row offsets, one word per row, counted in words from the
//                   first row word; $FFFF marks an empty row
//   2+2N     ...    the words of the present rows, in row order, back to back
// The row data ends at the sentinel offset (D div 2 - N - 1) mod 65536. A
// present row is as long as the distance (mod 65536) to the next present
// row's offset, or to the sentinel for the last one. The rows are read one
// after the other from the first row word; the offsets only give lengths.
//
// A row is a list of 16-bit words. Each run starts with a tag word: high byte
// the tag, low byte a count L (the alpha of a feathered pixel):
//   $0A transparent   $0B run $0B   $0C colour run (L colour words follow)
//   $0D/$0E shadow    $0F feathered pixel (one colour word follows)
//   $EC $ED $FA $FB $FE $FF: the same as $0C $0D $0A $0B $0D $0F, last run.
// Every other tag is a word that is passed over.
//
// In memory a frame image keeps a table of its rows (an offset, a length, a
// width and a colour layout per row) and the words of all its rows back to
// back, both in one allocation; a TLine handed out for a row is a view into
// those words.
#pragma once

#include "FileUtils.h"
#include "MiscColors.h"
#include "SysUtils.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class TSpriteStream;

// The exception of the sprite codec: "Unknown fileformat" or "Error in
// AnimBlock load".
class EInvalidSpriteFile : public Exception {
    using Exception::Exception;
};

// A frame image that a frame record cannot hold: a present row would begin
// at word $FFFF of the row data or beyond (its offset would read as an empty
// row's mark, or wrap), or a row holds more than 65535 words (its length
// would wrap). The animation block names the image when it passes this on.
class EFrameTooLarge : public EInvalidSpriteFile {
public:
    EFrameTooLarge() : EInvalidSpriteFile("Frame image is too large to be saved") {}
};

// Copying an object from one of an unsuitable class.
class EConvertError : public Exception {
public:
    EConvertError(const std::string &SourceClass, const std::string &TargetClass)
        : Exception("Cannot assign a " + SourceClass + " to a " + TargetClass) {}
};

// ---- Drawing and image writers ----
class TDrawSurface;
class TImageArray32;

// The colour value (red in the low byte, top byte 0) of the colour word Value
// read in layout Mode.
constexpr TColor Color16ToColor(std::uint16_t Value, std::uint8_t Mode)
{
    TRGBTriple rgb;
    Color16ToRGB(Value, Mode, rgb);
    return TColor(rgb.rgbtRed) | TColor(rgb.rgbtGreen) << 8 | TColor(rgb.rgbtBlue) << 16;
}

// The drawing operations walk the rows of images rich in feathered pixels
// (TCTPGraphic::FeatherRich) a faster way where the processor allows it; it
// paints exactly what the plain walk paints. On unless switched off, which only the tests that compare the two
// walks do; FastRowWalk tells whether it is on and this processor has it.
void SetFastRowWalk(bool On);
bool FastRowWalk();
// ---- end of drawing and image writers ----

// Value read in colour layout FromMode, composed in layout ToMode (1 is
// 5-6-5, any other value 5-5-5).
std::uint16_t ConvertColor16(std::uint16_t Value, std::uint8_t FromMode, std::uint8_t ToMode);

// The width in pixels of a row's words, by its tags; the walk stops at a run
// that ends the row.
std::uint16_t CalcLineWidth(std::span<const std::uint16_t> Words);

// One run-length coded row. A row either holds its own words (made by
// Create/CreateMode, the words constructor, LoadFromStream or Assign, and
// every copy) or is a view onto the words of a frame image
// (TCTPGraphic::GetLine): a view stays valid while that image is unchanged.
class TLine {
public:
    // Create: the single word $FA5E (a last transparent run of 94 pixels),
    // Width 94, Mode 0.
    TLine();
    // CreateMode: as Create, then Mode := AMode.
    explicit TLine(std::uint8_t AMode);
    // A row holding the given words, its width computed from them.
    TLine(std::vector<std::uint16_t> Words, std::uint8_t AMode);
    // A view onto words held elsewhere.
    struct TViewOf {};
    TLine(TViewOf, std::span<const std::uint16_t> Words, std::uint8_t AMode, std::uint16_t AWidth);
    static TLine View(std::span<const std::uint16_t> Words, std::uint8_t AMode, std::uint16_t AWidth)
    {
        return TLine(TViewOf{}, Words, AMode, AWidth);
    }

    // Copies own their words, and so does a row moved from a view, so that no
    // copy outlives the image it was taken from.
    TLine(const TLine &Source);
    TLine &operator=(const TLine &Source);
    TLine(TLine &&Source);
    TLine &operator=(TLine &&Source);
    ~TLine() = default;

    // Copies the words, Mode and Width of Source.
    void Assign(const TLine &Source);
    // Replaces the words with (Size div 2) mod 65536 words read from the
    // stream (0 for those beyond the end of the data), computes Width.
    void LoadFromStream(TSpriteStream &Stream, std::uint32_t Size);
    // Writes every word, the colour words converted to layout TargetMode.
    void SaveToStream(TSpriteStream &Stream, std::uint8_t TargetMode) const;
    std::uint32_t GetDataLength() const { return static_cast<std::uint32_t>(FCount); }

    std::span<const std::uint16_t> Data() const { return {FWords, FCount}; }
    std::uint8_t Mode() const { return FMode; }
    void SetMode(std::uint8_t AMode) { FMode = AMode; }
    std::uint16_t Width() const { return FWidth; }
    bool IsView() const { return FIsView; }

    // ---- Drawing and image writers ----
    // Draw this row on line Y from column X; see CTPGraphDraw.cpp for what
    // each rendition paints. ShadowColor and MaskColor may be system colours.
    // DrawCombinedDarken and DrawDarkenedShadow are DrawCombined and
    // DrawShadow in shadow mode 1.
    void DrawCombined(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                      std::uint8_t ShadowMode) const;
    void DrawCombinedDarken(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor) const;
    void DrawCombinedToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor,
                             std::uint8_t ShadowMode) const;
    void DrawPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const;
    void DrawPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const;
    void DrawTransparencyMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const;
    void DrawMaskToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor MaskColor) const;
    void DrawMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor MaskColor) const;
    void DrawMaskedPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const;
    void DrawMaskedPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const;
    void DrawDarkenedShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor) const;
    void DrawShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                    std::uint8_t ShadowMode) const;
    void DrawShadowToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor) const;
    // ---- end of drawing and image writers ----

private:
    void Own(std::vector<std::uint16_t> Words);

    std::uint8_t FMode = 0;
    std::uint16_t FWidth = 0;
    std::vector<std::uint16_t> FOwned;
    const std::uint16_t *FWords = nullptr;
    std::size_t FCount = 0;
    bool FIsView = false;
};

// Storage for the rows of many frame images, for the block that loads them:
// the images of a block take their rows from a few large pieces instead of
// an allocation each. The images whose rows it holds must be gone before it
// is released or destroyed; what an image no longer uses stays taken until
// then.
class TRowArena {
public:
    TRowArena() = default;
    TRowArena(const TRowArena &) = delete;
    TRowArena &operator=(const TRowArena &) = delete;

    // Bytes bytes, aligned for any row data.
    std::byte *Take(std::size_t Bytes);
    // Frees every piece.
    void Release();

private:
    static constexpr std::size_t PieceBytes = 64 * 1024;
    static constexpr std::size_t Alignment = 16;
    std::vector<std::unique_ptr<std::byte[]>> FPieces;
    std::byte *FFree = nullptr;
    std::size_t FLeft = 0;
};

// One frame image: Height rows (Height $FFFF: no image, the state of a new
// image, which drawing, writing and CalcWidth treat as nothing to do).
class TCTPGraphic {
public:
    // Create: no rows, Height $FFFF, Width $FFFF, Mode 0, DataSize 0.
    TCTPGraphic();
    // CreateMode: as Create, then Mode := AMode.
    explicit TCTPGraphic(std::uint8_t AMode);
    TCTPGraphic(const TCTPGraphic &Source);
    TCTPGraphic &operator=(const TCTPGraphic &Source);
    virtual ~TCTPGraphic();

    virtual const char *ClassName() const { return "TCTPGraphic"; }

    // A deep copy of Source: rows (empty ones in their places), Height,
    // DataSize and Width, then SetMode(Source's Mode). Copying from itself
    // changes nothing.
    virtual void Assign(const TCTPGraphic &Source);
    // Releases every row's words and empties its entry; Height, Width,
    // DataSize and the number of entries stay.
    void Clear();
    // Relabels every row and the image with AMode; no word changes.
    void SetMode(std::uint8_t AMode);

    std::uint8_t Mode() const { return FMode; }
    std::uint16_t Height() const { return FHeight; }
    std::uint16_t GetHeight() const { return FHeight; }
    // The widest row. After a load the rows' widths are worked out when
    // first asked for (Width, LineWidth, GetLine, CalcWidth), once; concurrent
    // readers of one image may ask at the same time.
    std::uint32_t Width() const
    {
        KnowWidths();
        return FImageWidth;
    }
    void SetWidth(std::uint32_t AWidth)
    {
        KnowWidths();
        FImageWidth = AWidth;
    }
    // Width becomes AWidth if it is 0, as the block does after reading a
    // record; with the widths still to be worked out, that is when they are.
    void SetWidthIfZero(std::uint32_t AWidth);
    std::uint32_t DataSize() const { return FDataSize; }
    void SetDataSize(std::uint32_t ASize) { FDataSize = ASize; }
    // True for an image that holds rows to draw (Height is not $FFFF).
    bool HasImage() const { return FHeight != 0xFFFF; }

    // Rows. LineCount is the number of row entries (Height after a load; 0 for
    // an image without image). The row accessors fail with EListError for a
    // row at or beyond LineCount.
    std::uint32_t LineCount() const { return static_cast<std::uint32_t>(FStore.RowCount()); }
    bool IsLinePresent(std::uint32_t Row) const;
    // The row as a view onto this image's words, or none for an empty row.
    std::optional<TLine> GetLine(std::uint32_t Row) const;
    // The row's words (empty for an empty row), colour layout and width.
    std::span<const std::uint16_t> LineWords(std::uint32_t Row) const;
    std::uint8_t LineMode(std::uint32_t Row) const;
    std::uint16_t LineWidth(std::uint32_t Row) const;
    // Row becomes a copy of Source (words, Mode, Width).
    void SetLine(std::uint32_t Row, const TLine &Source);
    // Replaces the whole image with the given rows (none = an empty row), in
    // the image's Mode: Height becomes their number and Width the widest.
    void SetRows(const std::vector<std::optional<std::vector<std::uint16_t>>> &Rows);
    // All row words, back to back in row order.
    std::span<const std::uint16_t> AllWords() const { return {FStore.Words(), FStore.WordCount()}; }

    // 0 for Height 0 or $FFFF, else the widest present row.
    std::uint32_t CalcWidth() const;
    void UpdateWidth() { FImageWidth = CalcWidth(); }

    // Reads the rest of a frame record whose line count NumLines was read;
    // DataSize must hold the record's size. A line count of $FFFF reads as no
    // image, the stream put after the record. The rows go into Arena when one
    // is given.
    void LoadFromStream(std::uint16_t NumLines, TSpriteStream &Stream, TRowArena *Arena = nullptr);
    // Writes the offset table and the rows (not the line count), colour
    // words in layout TargetMode. Nothing for an image without image.
    // EFrameTooLarge, when the record cannot hold the rows (see there).
    void SaveToStream(TSpriteStream &Stream, std::uint8_t TargetMode) const;
    // The number of bytes SaveToStream writes plus the 2 of the line count.
    std::uint64_t RecordLength() const;
    // True when one of the rows that SaveToStream writes is present.
    bool HasPresentRow() const;
    // True when ReadBack, read from the record this image writes in layout
    // TargetMode, holds the same image: both without image, or the same
    // number of rows, the same empty rows and the same words (this image's
    // colour words as written in TargetMode).
    bool ReadsBackAs(const TCTPGraphic &ReadBack, std::uint8_t TargetMode) const;

    // ---- Drawing and image writers ----
    // Draw every present row r on line Y + r from column X; an image without
    // image (Height $FFFF) draws nothing. Failures of the surface pass on.
    void DrawCombined(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                      std::uint8_t ShadowMode) const;
    void DrawCombinedToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor,
                             std::uint8_t ShadowMode) const;
    void DrawPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const;
    void DrawPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const;
    void DrawTransparencyMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const;
    void DrawMaskToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor MaskColor) const;
    void DrawMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor MaskColor) const;
    void DrawMaskedPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const;
    void DrawMaskedPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const;
    // DrawShadow in shadow mode 1.
    void DrawDarkenedShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor) const;
    void DrawShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                    std::uint8_t ShadowMode) const;
    void DrawShadowToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor) const;

    // Whether at least half of the image's runs are feathered pixels, which
    // decides how the drawing operations walk its rows (see
    // SetFastRowWalk); worked out with the widths. A row replaced by SetLine
    // does not change it.
    bool FeatherRich() const
    {
        KnowWidths();
        return FFeatherRich;
    }

    // Write the image as a 32-bit Targa file or a 24-bit bitmap file over a
    // background of BackColor, named FileName, through Writer (by default the
    // safe replace of WriteFileAtomically). An image without image writes
    // nothing. "Cannot create file <name>", "Stream write error",
    // or "Out of memory" for a picture too large to make.
    void SavePixelsToTGA(const std::string &FileName, TColor BackColor, TFileWriter &Writer = SafeFileWriter()) const;
    void SaveMaskToTGA(const std::string &FileName, TColor BackColor, TColor MaskColor,
                       TFileWriter &Writer = SafeFileWriter()) const;
    void SaveMaskedPixelsToTGA(const std::string &FileName, TColor BackColor,
                               TFileWriter &Writer = SafeFileWriter()) const;
    void SaveShadowToTGA(const std::string &FileName, TColor BackColor, TColor ShadowColor,
                         TFileWriter &Writer = SafeFileWriter()) const;
    void SaveCombinedToTGA(const std::string &FileName, TColor BackColor, TColor ShadowColor, std::uint8_t ShadowMode,
                           TFileWriter &Writer = SafeFileWriter()) const;
    void SavePixelsToBMP(const std::string &FileName, TColor BackColor, TFileWriter &Writer = SafeFileWriter()) const;
    void SaveMaskToBMP(const std::string &FileName, TColor BackColor, TColor MaskColor,
                       TFileWriter &Writer = SafeFileWriter()) const;
    void SaveMaskedPixelsToBMP(const std::string &FileName, TColor BackColor,
                               TFileWriter &Writer = SafeFileWriter()) const;
    void SaveShadowToBMP(const std::string &FileName, TColor BackColor, TColor ShadowColor,
                         TFileWriter &Writer = SafeFileWriter()) const;
    void SaveCombinedToBMP(const std::string &FileName, TColor BackColor, TColor ShadowColor, std::uint8_t ShadowMode,
                           TFileWriter &Writer = SafeFileWriter()) const;

private:
    // Calls Draw(words, mode, line) for every present row of the image.
    template <class TDrawRow> void ForEachRow(std::int32_t Y, TDrawRow &&Draw) const;
    template <class TDraw>
    void SaveToTGA(const std::string &FileName, TColor BackColor, TFileWriter &Writer, TDraw &&Draw) const;
    template <class TDraw>
    void SaveToBMP(const std::string &FileName, TColor BackColor, TFileWriter &Writer, TDraw &&Draw) const;

public:
    // ---- end of drawing and image writers ----

protected:
    struct TRowEntry {
        std::uint32_t Offset = 0;        // first word in the store's words
        std::uint32_t Count = 0;         // number of words
        mutable std::uint16_t Width = 0; // not yet set while the widths are pending
        std::uint8_t Mode = 0;
        bool Present = false;
    };

    // An image's rows in one allocation, so that a load or a copy allocates
    // once: the row table, the offset table of the frame record the rows
    // were loaded from, and the words of all rows back to back. The table
    // and the words of a new store are unset: whoever makes one sets them.
    class TRowStore {
    public:
        TRowStore() = default;
        // Bytes of its own, or taken from Arena. "Out of memory" for more
        // words than a row's offset can reach.
        TRowStore(std::size_t Rows, std::size_t Words, TRowArena *Arena = nullptr);
        // Rows empty rows and no words.
        static TRowStore EmptyRows(std::size_t Rows);
        // A copy of Source's words and, as WithEntries and WithOffsets say,
        // its row table and its offset table.
        TRowStore(const TRowStore &Source, bool WithEntries, bool WithOffsets);
        TRowStore(TRowStore &&Source) noexcept;
        TRowStore &operator=(TRowStore &&Source) noexcept;
        ~TRowStore();

        std::size_t RowCount() const { return FRowCount; }
        std::size_t WordCount() const { return FWordCount; }
        TRowEntry *Rows() const { return FBytes ? std::launder(reinterpret_cast<TRowEntry *>(FBytes)) : nullptr; }
        // The record's offset table (RowCount words); the words follow it.
        std::uint16_t *Offsets() const { return At(OffsetsAt()); }
        std::uint16_t *Words() const { return At(WordsAt()); }

    private:
        std::size_t OffsetsAt() const { return FRowCount * sizeof(TRowEntry); }
        std::size_t WordsAt() const { return OffsetsAt() + FRowCount * sizeof(std::uint16_t); }
        std::size_t ByteCount() const { return WordsAt() + FWordCount * sizeof(std::uint16_t); }
        std::uint16_t *At(std::size_t Byte) const
        {
            return FBytes ? std::launder(reinterpret_cast<std::uint16_t *>(FBytes + Byte)) : nullptr;
        }

        std::byte *FBytes = nullptr;
        bool FOwned = false; // FBytes is this store's own allocation, not an arena's
        std::size_t FRowCount = 0;
        std::size_t FWordCount = 0;
    };

    const TRowEntry &Entry(std::uint32_t Row) const;

    // After a load, the row table is made from the record's offsets when a
    // row is first looked at, and the widths of the rows and the image are
    // worked out when first asked for: a load itself copies the record's
    // bytes and no more. FPending says what is still to be done.
    enum : std::uint8_t { kWidthsPending = 1, kRowsPending = 2 };
    void KnowRows() const
    {
        if (FPending.load(std::memory_order_acquire) & kRowsPending)
            Settle(kRowsPending);
    }
    void KnowWidths() const
    {
        if (FPending.load(std::memory_order_acquire) != 0)
            Settle(kRowsPending | kWidthsPending);
    }
    void Settle(std::uint8_t What) const;
    void MakeRowTable() const;
    // The widest present row among the first Height, from the rows' widths.
    std::uint32_t WidestRow() const;
    void CopyFrom(const TCTPGraphic &Source);

    std::uint8_t FMode = 0;
    std::uint16_t FHeight = 0xFFFF;
    std::uint32_t FDataSize = 0;
    mutable std::uint32_t FImageWidth = 0xFFFF; // not yet set while the widths are pending
    // The width the image takes when its widest row is 0 wide, once the
    // widths are worked out (0: none).
    std::uint32_t FWidthIfZero = 0;
    // The sentinel of the record the rows were loaded from: where its row
    // data ends, for the row table still to be made.
    std::uint16_t FSentinel = 0;
    mutable bool FFeatherRich = false; // not yet set while the widths are pending
    mutable std::atomic<std::uint8_t> FPending{0};
    TRowStore FStore;
};

// A frame image as an animation block stores it: colour layout 1.
class TCTPSpriteFrame : public TCTPGraphic {
public:
    // Create: TCTPGraphic's, then SetMode(1).
    TCTPSpriteFrame();
    // CreateMode: as Create, then Mode := AMode.
    explicit TCTPSpriteFrame(std::uint8_t AMode);

    const char *ClassName() const override { return "TCTPSpriteFrame"; }

    using TCTPGraphic::LoadFromStream;
    using TCTPGraphic::SaveToStream;
    // Reads one frame record at the stream's position: the line count (a
    // complete read, "Stream read error" when the data ends), then the rest,
    // into Arena when one is given.
    void LoadFromStream(TSpriteStream &Stream, TRowArena *Arena = nullptr);
    // Writes Height as one word, then the rest in colour layout 1.
    void SaveToStream(TSpriteStream &Stream) const;
};
