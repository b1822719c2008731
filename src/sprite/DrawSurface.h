// The drawing surface that frame images are drawn on, and the resolution of
// system colour values.
//
// The core draws through TDrawSurface: per-pixel reads and writes of TColor
// values and filled rectangles. The app implements it over its view image;
// the bitmap writers and the tests use TMemorySurface.
//
// A TColor with the top bit set ($8000000F is the button face) names a system
// colour. ColorToRGB turns it into the plain colour it stands for through a
// resolver that the app sets from its palette; until then a default table of
// the usual desktop colours serves.
#pragma once

#include "MiscColors.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

// ---- System colours --------------------------------------------------------

constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clBtnText = 0x80000012;

constexpr bool IsSystemColor(TColor Color) { return (Color & 0x80000000u) != 0; }

// Maps a system colour index (the low byte of the value) to a plain colour.
using TSystemColorResolver = std::function<TColor(std::uint8_t Index)>;

// The colours of a stock desktop for the indices the program uses; any other
// index gives black.
constexpr TColor DefaultSystemColor(std::uint8_t Index)
{
    switch (Index) {
    case 5:  return 0xFFFFFF; // window
    case 8:  return 0x000000; // window text
    case 13: return 0xD77800; // highlight
    case 14: return 0xFFFFFF; // highlight text
    case 15: return 0xF0F0F0; // button face
    case 16: return 0xA0A0A0; // button shadow
    case 17: return 0x6D6D6D; // grey text
    case 18: return 0x000000; // button text
    case 20: return 0xFFFFFF; // button highlight
    default: return 0x000000;
    }
}

namespace DrawSurfaceDetail {
inline TSystemColorResolver &Resolver()
{
    static TSystemColorResolver resolver;
    return resolver;
}
} // namespace DrawSurfaceDetail

// Installs the resolver that ColorToRGB uses and returns the one it replaces;
// an empty resolver restores the default table.
inline TSystemColorResolver SetSystemColorResolver(TSystemColorResolver Resolver)
{
    return std::exchange(DrawSurfaceDetail::Resolver(), std::move(Resolver));
}

// The plain colour (top byte 0) that Color stands for: a system colour through
// the resolver, any other value its low three bytes.
inline TColor ColorToRGB(TColor Color)
{
    if (!IsSystemColor(Color))
        return Color & 0xFFFFFFu;
    const auto index = static_cast<std::uint8_t>(Color);
    const TSystemColorResolver &resolver = DrawSurfaceDetail::Resolver();
    return (resolver ? resolver(index) : DefaultSystemColor(index)) & 0xFFFFFFu;
}

// ---- Image sizes -----------------------------------------------------------

// The largest picture, in pixels, that the drawing targets and image writers
// make: 16384 x 16384. Frame sizes come from sprite files, and a hostile one
// can ask for 65535 x 65534 pixels; such a request fails with "Out of memory"
// before anything is allocated instead of exhausting the machine.
constexpr std::uint64_t MaxImagePixels = std::uint64_t(1) << 28;

inline void CheckImageSize(std::uint64_t Width, std::uint64_t Height)
{
    if (Width != 0 && Height != 0 && (Width > MaxImagePixels || Height > MaxImagePixels / Width))
        throw EOutOfMemory();
}

// ---- Surfaces --------------------------------------------------------------

// Direct access to a surface's pixels, for code that paints many pixels at a
// time (the frame renderers): line Y is Lines + Y * Stride, Width() pixels of
// 32 bits each, a plain colour stored as 0xTTRRGGBB where TT is the surface's
// own constant top byte. A pixel written this way must be exactly what
// SetPixel would store; PixelOf and ColorOf give that conversion both ways,
// and colours handed to PixelOf must already be plain (see ColorToRGB).
// The access is valid until the surface is next resized or its picture is
// otherwise replaced; take it again for every drawing.
struct TPixelLines {
    std::uint32_t *Lines = nullptr; // line 0, column 0; null: no direct access
    std::ptrdiff_t Stride = 0;      // pixels from one line to the next
    std::uint32_t TopByte = 0;      // bits 24-31 of every stored pixel

    explicit operator bool() const { return Lines != nullptr; }
    std::uint32_t *Line(int Y) const { return Lines + std::ptrdiff_t(Y) * Stride; }

    // 0x00BBGGRR and 0x00RRGGBB differ by a swap of the outer bytes.
    static constexpr std::uint32_t Swap(std::uint32_t Value)
    {
        return (Value & 0xFF00u) | (Value & 0xFFu) << 16 | (Value >> 16 & 0xFFu);
    }
    std::uint32_t PixelOf(TColor Plain) const { return Swap(Plain) | TopByte; }
    static constexpr TColor ColorOf(std::uint32_t Pixel) { return Swap(Pixel); }
};

class TDrawSurface {
public:
    virtual ~TDrawSurface() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // The surface's pixels for direct painting, or none (null Lines): then
    // every pixel goes through the read and write hooks below. A surface
    // whose hooks do more than store (count, refuse, convert differently)
    // must offer none, which is what the default does.
    virtual TPixelLines PixelLines() { return {}; }

    bool Contains(std::int64_t X, std::int64_t Y) const
    {
        return X >= 0 && Y >= 0 && X < Width() && Y < Height();
    }

    // The pixel at (X, Y) as a plain colour; 0 outside the surface.
    TColor GetPixel(std::int64_t X, std::int64_t Y) const
    {
        return Contains(X, Y) ? ReadPixel(int(X), int(Y)) & 0xFFFFFFu : 0;
    }

    // Paints one pixel; a system colour is resolved, a pixel outside the
    // surface is dropped.
    void SetPixel(std::int64_t X, std::int64_t Y, TColor Color)
    {
        if (Contains(X, Y))
            WritePixel(int(X), int(Y), ColorToRGB(Color));
    }

    // Fills the part of the rectangle that lies on the surface.
    void FillRect(std::int64_t Left, std::int64_t Top, std::int64_t RectWidth, std::int64_t RectHeight,
                  TColor Color)
    {
        const std::int64_t right = std::min<std::int64_t>(Left + std::max<std::int64_t>(RectWidth, 0), Width());
        const std::int64_t bottom = std::min<std::int64_t>(Top + std::max<std::int64_t>(RectHeight, 0), Height());
        Left = std::max<std::int64_t>(Left, 0);
        Top = std::max<std::int64_t>(Top, 0);
        if (Left < right && Top < bottom)
            FillPlainRect(int(Left), int(Top), int(right), int(bottom), ColorToRGB(Color));
    }

    void Fill(TColor Color) { FillRect(0, 0, Width(), Height(), Color); }

    // Count pixels of line Y from column X at once, for the drawing of runs:
    // the same as Count calls of GetPixel or SetPixel (0 read off the
    // surface, system colours resolved, writes off the surface dropped).
    void GetPixels(std::int64_t X, std::int64_t Y, int Count, TColor *Colors) const
    {
        const auto [first, last] = Clip(X, Y, Count);
        std::fill(Colors, Colors + (first - X), 0u);
        if (first < last)
            ReadRow(int(first), int(Y), int(last - first), Colors + (first - X));
        std::fill(Colors + (std::max(first, last) - X), Colors + Count, 0u);
    }
    void SetPixels(std::int64_t X, std::int64_t Y, int Count, const TColor *Colors)
    {
        auto [first, last] = Clip(X, Y, Count);
        TColor plain[256];
        while (first < last) {
            const int n = int(std::min<std::int64_t>(last - first, 256));
            const TColor *from = Colors + (first - X);
            for (int k = 0; k < n; ++k)
                plain[k] = ColorToRGB(from[k]);
            WriteRow(int(first), int(Y), n, plain);
            first += n;
        }
    }

protected:
    // (X, Y) lies on the surface; colours are plain (top byte 0).
    virtual TColor ReadPixel(int X, int Y) const = 0;
    virtual void WritePixel(int X, int Y, TColor Color) = 0;
    // Count pixels from (X, Y) rightwards, all on the surface.
    virtual void ReadRow(int X, int Y, int Count, TColor *Colors) const
    {
        for (int k = 0; k < Count; ++k)
            Colors[k] = ReadPixel(X + k, Y) & 0xFFFFFFu;
    }
    virtual void WriteRow(int X, int Y, int Count, const TColor *Colors)
    {
        for (int k = 0; k < Count; ++k)
            WritePixel(X + k, Y, Colors[k]);
    }
    // Left <= X < Right, Top <= Y < Bottom, all on the surface.
    virtual void FillPlainRect(int Left, int Top, int Right, int Bottom, TColor Color)
    {
        for (int y = Top; y < Bottom; ++y)
            for (int x = Left; x < Right; ++x)
                WritePixel(x, y, Color);
    }

private:
    // The columns [first, last) of the Count from X that lie on the surface;
    // first == last when none does.
    std::pair<std::int64_t, std::int64_t> Clip(std::int64_t X, std::int64_t Y, int Count) const
    {
        if (Y < 0 || Y >= Height() || Count <= 0)
            return {X, X};
        const std::int64_t first = std::clamp<std::int64_t>(0 - X, 0, Count) + X;
        const std::int64_t last = std::clamp<std::int64_t>(std::int64_t(Width()) - X, 0, Count) + X;
        return {first, std::max(first, last)};
    }
};

// A surface in memory: rows from the top, each pixel one 32-bit value
// 0x00RRGGBB (the layout of a 32-bit RGB image), ready for SaveAsBMP.
class TMemorySurface : public TDrawSurface {
public:
    TMemorySurface() = default;
    // "Out of memory" when the size exceeds MaxImagePixels or cannot be had.
    TMemorySurface(int AWidth, int AHeight, TColor Color = 0) { SetSize(AWidth, AHeight, Color); }

    void SetSize(int AWidth, int AHeight, TColor Color = 0)
    {
        AWidth = std::max(AWidth, 0);
        AHeight = std::max(AHeight, 0);
        CheckImageSize(std::uint64_t(AWidth), std::uint64_t(AHeight));
        try {
            FBits.assign(std::size_t(AWidth) * std::size_t(AHeight), ToPixel(ColorToRGB(Color)));
        } catch (const std::bad_alloc &) {
            FBits = {};
            FWidth = FHeight = 0;
            throw EOutOfMemory();
        }
        FWidth = AWidth;
        FHeight = AHeight;
    }

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }

    // A class derived from this one may override the hooks to watch or veto
    // writes, so only a surface of exactly this class hands out its lines.
    TPixelLines PixelLines() override
    {
        if (typeid(*this) != typeid(TMemorySurface) || FBits.empty())
            return {};
        return {FBits.data(), std::ptrdiff_t(FWidth), 0};
    }

    const std::uint32_t *Bits() const { return FBits.data(); }
    std::size_t BytesPerLine() const { return std::size_t(FWidth) * 4; }

protected:
    TColor ReadPixel(int X, int Y) const override { return ToPixel(FBits[Index(X, Y)]); }
    void WritePixel(int X, int Y, TColor Color) override { FBits[Index(X, Y)] = ToPixel(Color); }
    void ReadRow(int X, int Y, int Count, TColor *Colors) const override
    {
        const std::uint32_t *from = FBits.data() + Index(X, Y);
        for (int k = 0; k < Count; ++k)
            Colors[k] = ToPixel(from[k]);
    }
    void WriteRow(int X, int Y, int Count, const TColor *Colors) override
    {
        std::uint32_t *to = FBits.data() + Index(X, Y);
        for (int k = 0; k < Count; ++k)
            to[k] = ToPixel(Colors[k]);
    }
    void FillPlainRect(int Left, int Top, int Right, int Bottom, TColor Color) override
    {
        const std::uint32_t pixel = ToPixel(Color);
        for (int y = Top; y < Bottom; ++y)
            std::fill(FBits.begin() + std::ptrdiff_t(Index(Left, y)), FBits.begin() + std::ptrdiff_t(Index(Right, y)),
                      pixel);
    }

private:
    // TColor 0x00BBGGRR and the stored 0x00RRGGBB differ by a swap of the
    // outer bytes, which works both ways.
    static constexpr std::uint32_t ToPixel(std::uint32_t Value)
    {
        return (Value & 0xFF00u) | (Value & 0xFFu) << 16 | (Value >> 16 & 0xFFu);
    }
    std::size_t Index(int X, int Y) const { return std::size_t(Y) * std::size_t(FWidth) + std::size_t(X); }

    int FWidth = 0;
    int FHeight = 0;
    std::vector<std::uint32_t> FBits;
};
