// Drawing frame images and their rows onto a surface or into a pixel array.
//
// Every rendition walks a row's words the same way (WalkRow below); a
// painter class says what a run of each kind paints:
//
//   rendition             transparent  run $0B      colour run      shadow run          feathered pixel (alpha L)
//   Combined (surface)    skip         ShadowColor  c               by shadow mode      BlendColor(bg, c, L)
//   CombinedToArray       skip         skip         c, alpha 255    by shadow mode      c, alpha L
//   Pixels                skip         skip         c               skip                c
//   PixelsToArray         skip         skip         c, alpha 0      skip                c, alpha 0
//   TransparencyMask      skip         skip         white           skip                grey L
//   MaskToArray           skip         skip         mask, alpha 0   skip                blend(bg, mask, L), alpha L
//   Mask                  skip         skip         mask            skip                BlendColor(bg, mask, L)
//   MaskedPixels          skip         skip         c               skip                BlendColor(bg, c, L)
//   MaskedPixelsToArray   skip         skip         c, alpha 255    skip                c, alpha L
//   DarkenedShadow        skip         skip         skip            blend(bg, shadow, 127)  skip
//   Shadow                skip         skip         skip            by shadow mode      skip
//   ShadowToArray         skip         skip         skip            shadow, alpha 0     skip
//
// Shadow modes: 0 paints the shadow colour (alpha 0 in an array), 1 blends the
// background towards it at 127 (an array pixel keeps its alpha), 2 inverts the
// background's colour bytes (alpha kept), any other value paints nothing. A
// run always advances by its length, painted or not, and a colour run always
// consumes its colour words.
//
// A run tagged $EC, $ED, $FA, $FB, $FE or $FF is the last of its row, except
// that the renditions that paint colour runs go on after $EC; for the three
// shadow renditions $EC ends the row at once. A tag of no kind is one word
// passed over. The row also ends where its words run out, and nothing is
// painted past the target's right edge, so a walk never goes beyond either.
//
// Shadow and mask colours that name a system colour are resolved once before
// the walk, so that array pixels and blends get the colour the user sees.
//
// On a surface that hands out its scan lines (TDrawSurface::PixelLines) the
// runs are painted straight into them with the same kernels as an array's;
// any other surface gets every run through its checked reads and writes.
// Both give the same pixels. Images rich in feathered pixels may take a
// faster walk of their rows (see "The fast walk" below), which gives the
// same pixels too.
#include "CTPGraphUnit.h"

#include "DrawSurface.h"
#include "TGAFileUnit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <atomic>
#include <optional>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// ---- The row walk ----------------------------------------------------------

// A painter provides
//   static constexpr bool Paints0B, PaintsColour, PaintsShadow, PaintsFeather;
//   void Run0B(x, n), Colours(x, words, n), Shadows(x, n), Feather(x, alpha, word);
// where the n pixels from column x all lie on the target line
// (0 <= x, x + n <= Width); PaintsColour false also means that $EC ends the
// row at once.
// What a tag is: its kind of run, and whether that run ends the row. One
// look-up and a dense switch instead of a chain of comparisons per run.
enum : std::uint8_t { kOther, kTransparent, kRun0B, kColour, kShadow, kFeather, kKindMask = 7 };
constexpr std::uint8_t kLast = 8;       // the last run of its row
constexpr std::uint8_t kLastColour = 16; // $EC: last only where colour runs are not painted

constexpr std::array<std::uint8_t, 256> TagKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    kinds[0x0A] = kTransparent;
    kinds[0xFA] = kTransparent | kLast;
    kinds[0x0B] = kRun0B;
    kinds[0xFB] = kRun0B | kLast;
    kinds[0x0C] = kColour;
    kinds[0xEC] = kColour | kLastColour;
    kinds[0x0D] = kinds[0x0E] = kShadow;
    kinds[0xED] = kinds[0xFE] = kShadow | kLast;
    kinds[0x0F] = kFeather;
    kinds[0xFF] = kFeather | kLast;
    return kinds;
}();

// The walk from word I at column X on, for the fast walk below to hand over.
template <class TPainter>
void WalkRowFrom(const std::uint16_t *words, std::size_t count, std::size_t i, std::int64_t x, std::int64_t Width,
                 TPainter &Painter)
{
    while (i < count && x < Width) {
        const std::uint16_t tagWord = words[i++];
        const std::uint8_t kind = TagKinds[tagWord >> 8];
        const std::uint8_t length = static_cast<std::uint8_t>(tagWord);
        switch (kind & kKindMask) {
        case kTransparent:
            if (kind & kLast)
                return;
            x += length;
            break;
        case kRun0B:
            if constexpr (TPainter::Paints0B) {
                const std::int64_t start = std::max<std::int64_t>(x, 0);
                const std::int64_t end = std::min<std::int64_t>(x + length, Width);
                if (start < end)
                    Painter.Run0B(start, end - start);
            }
            if (kind & kLast)
                return;
            x += length;
            break;
        case kColour: {
            if (!TPainter::PaintsColour && (kind & kLastColour))
                return;
            const std::size_t present = std::min<std::size_t>(length, count - i);
            if constexpr (TPainter::PaintsColour) {
                // Only the words whose pixels lie on the line are looked at.
                const std::int64_t first = std::clamp<std::int64_t>(-x, 0, std::int64_t(present));
                const std::int64_t last = std::clamp<std::int64_t>(Width - x, 0, std::int64_t(present));
                if (first < last)
                    Painter.Colours(x + first, words + i + std::size_t(first), last - first);
            }
            if (present < length)
                return; // the row's words ran out
            i += present;
            x += length;
            break;
        }
        case kShadow:
            if constexpr (TPainter::PaintsShadow) {
                const std::int64_t start = std::max<std::int64_t>(x, 0);
                const std::int64_t end = std::min<std::int64_t>(x + length, Width);
                if (start < end)
                    Painter.Shadows(start, end - start);
            }
            if (kind & kLast)
                return;
            x += length;
            break;
        case kFeather:
            if (i >= count)
                return;
            if constexpr (TPainter::PaintsFeather) {
                if (x >= 0)
                    Painter.Feather(x, length, words[i]);
            }
            ++i;
            if (kind & kLast)
                return;
            ++x;
            break;
        default:
            break; // a word of no kind: passed over, x stays
        }
    }
}

template <class TPainter>
void WalkRow(std::span<const std::uint16_t> Words, std::int64_t X, std::int64_t Width, TPainter &Painter)
{
    WalkRowFrom(Words.data(), Words.size(), 0, X, Width, Painter);
}

// ---- Run kernels -----------------------------------------------------------

// These paint 32-bit pixels 0xTTRRGGBB in place: the pixels of an array
// (TT the alpha) and the lines a surface hands out (TT its top byte). Keep
// says which bits of a blended or inverted pixel stay, Top what is added:
// an array pixel keeps its alpha (Keep all, Top 0), a surface pixel gets
// its surface's top byte (Keep the colour bytes, Top the top byte).

// The pixel of a colour word, alpha 0; the same as Color16ToRGBQuad, with the
// layout fixed so that a run's loop has no branch.
template <bool Layout1> constexpr TRGBQuad QuadOf(std::uint16_t V)
{
    const TRGBQuad v = V;
    if constexpr (Layout1)
        return (v & 0xF800u) << 8 | (v << 5 & 0xF800u) | (v << 3 & 0xF8u);
    else
        return (v & 0x7C00u) << 9 | (v << 6 & 0xF800u) | (v << 3 & 0xF8u);
}
static_assert(QuadOf<true>(0xFFDF) == Color16ToRGBQuad(0xFFDF, 1) && QuadOf<true>(0x0841) == Color16ToRGBQuad(0x0841, 1));
static_assert(QuadOf<false>(0xFFFF) == Color16ToRGBQuad(0xFFFF, 0) && QuadOf<false>(0x0421) == Color16ToRGBQuad(0x0421, 0));

constexpr TRGBQuad QuadOf(std::uint16_t V, std::uint8_t Mode) { return Mode == 1 ? QuadOf<true>(V) : QuadOf<false>(V); }

#if defined(__SSE2__)
// Eight colour words widened to pixels in 16-bit halves: the low half of a
// pixel is blue and green, the high half red and the top byte (Top16).
template <bool Layout1> inline void PutEight(std::uint32_t *To, const std::uint16_t *Words, __m128i Top16)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Words));
    const __m128i lowByte = _mm_set1_epi16(0x00F8), highByte = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i blue = _mm_and_si128(_mm_slli_epi16(v, 3), lowByte);
    const __m128i green = _mm_and_si128(_mm_slli_epi16(v, Layout1 ? 5 : 6), highByte);
    const __m128i red = _mm_and_si128(_mm_srli_epi16(v, Layout1 ? 8 : 7), lowByte);
    const __m128i low = _mm_or_si128(blue, green), high = _mm_or_si128(red, Top16);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(To), _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(To + 4), _mm_unpackhi_epi16(low, high));
}
#endif

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#define KAVRIN_DRAW_AVX2 1
// Processors with AVX2 take sixteen colour words or eight shadow pixels at a
// time; the results are the same as the SSE2 loops'.
const bool HasAvx2 = __builtin_cpu_supports("avx2");

template <bool Layout1>
__attribute__((target("avx2"))) inline void PutSixteen(std::uint32_t *To, const std::uint16_t *Words, __m256i Top16)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(Words));
    const __m256i lowByte = _mm256_set1_epi16(0x00F8), highByte = _mm256_set1_epi16(static_cast<short>(0xF800));
    const __m256i blue = _mm256_and_si256(_mm256_slli_epi16(v, 3), lowByte);
    const __m256i green = _mm256_and_si256(_mm256_slli_epi16(v, Layout1 ? 5 : 6), highByte);
    const __m256i red = _mm256_and_si256(_mm256_srli_epi16(v, Layout1 ? 8 : 7), lowByte);
    const __m256i low = _mm256_or_si256(blue, green), high = _mm256_or_si256(red, Top16);
    // The unpacks work within each 128-bit half: pixels 0-3 and 8-11, 4-7 and 12-15.
    const __m256i first = _mm256_unpacklo_epi16(low, high), second = _mm256_unpackhi_epi16(low, high);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(To), _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(To + 8), _mm256_permute2x128_si256(first, second, 0x31));
}

// N >= 16.
template <bool Layout1>
__attribute__((target("avx2"))) void PutColoursAvx2(std::uint32_t *To, const std::uint16_t *Words, std::int64_t N,
                                                    std::uint32_t Top)
{
    const __m256i top = _mm256_set1_epi16(static_cast<short>(Top >> 16));
    for (std::int64_t k = 0; k < N - 16; k += 16)
        PutSixteen<Layout1>(To + k, Words + k, top);
    PutSixteen<Layout1>(To + N - 16, Words + N - 16, top);
}

// Eight pixels darkened. Unpacking and packing both work within 128-bit
// halves, so the pixels come back in their order.
struct TDarkenAvx2 {
    __m256i Fore, KeepTop, Top;

    __attribute__((target("avx2"))) static __m256i Divide(__m256i S)
    {
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(S, _mm256_set1_epi16(1)), _mm256_srli_epi16(S, 8)), 8);
    }
    __attribute__((target("avx2"))) __m256i Eight(const std::uint32_t *From) const
    {
        const __m256i zero = _mm256_setzero_si256(), backWeight = _mm256_set1_epi16(128);
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(From));
        const __m256i low = Divide(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), backWeight), Fore));
        const __m256i high = Divide(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), backWeight), Fore));
        const __m256i blended = _mm256_and_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(0x00FFFFFF));
        return _mm256_or_si256(_mm256_or_si256(blended, _mm256_and_si256(p, KeepTop)), Top);
    }
};

// N >= 8.
__attribute__((target("avx2"))) void DarkenRunAvx2(std::uint32_t *P, std::int64_t N, std::uint32_t Fore,
                                                   std::uint32_t Keep, std::uint32_t Top)
{
    TDarkenAvx2 darken;
    darken.Fore = _mm256_mullo_epi16(_mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(Fore)), _mm256_setzero_si256()),
                                     _mm256_set1_epi16(127));
    darken.KeepTop = _mm256_set1_epi32(static_cast<int>(Keep & 0xFF000000u));
    darken.Top = _mm256_set1_epi32(static_cast<int>(Top));
    const __m256i last = darken.Eight(P + N - 8);
    for (std::int64_t k = 0; k < N - 8; k += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(P + k), darken.Eight(P + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(P + N - 8), last);
}
#endif

// To[k] = QuadOf(Words[k]) | Top, Top holding bits 24-31 only. A run of at
// least eight ends with eight that may overlap the ones before: the same
// pixels are written again with the same values.
template <bool Layout1>
void PutColours(std::uint32_t *To, const std::uint16_t *Words, std::int64_t N, std::uint32_t Top)
{
#if defined(KAVRIN_DRAW_AVX2)
    if (N >= 16 && HasAvx2) {
        PutColoursAvx2<Layout1>(To, Words, N, Top);
        return;
    }
#endif
#if defined(__SSE2__)
    if (N >= 8) {
        const __m128i top = _mm_set1_epi16(static_cast<short>(Top >> 16));
        for (std::int64_t k = 0; k < N - 8; k += 8)
            PutEight<Layout1>(To + k, Words + k, top);
        PutEight<Layout1>(To + N - 8, Words + N - 8, top);
        return;
    }
#endif
    for (std::int64_t k = 0; k < N; ++k)
        To[k] = QuadOf<Layout1>(Words[k]) | Top;
}

inline void PutColours(std::uint32_t *To, const std::uint16_t *Words, std::int64_t N, std::uint8_t Mode,
                       std::uint32_t Top)
{
    if (Mode == 1)
        PutColours<true>(To, Words, N, Top);
    else
        PutColours<false>(To, Words, N, Top);
}

// P[k] = (BlendRGBQuad(P[k], Fore, 127) & Keep) | Top: the darkening of a
// shadow run. Four pixels at a time, each byte in a 16-bit lane:
// s = back * 128 + fore * 127 is at most 255 * 255, and (s + 1 + (s >> 8)) >> 8
// is s div 255, the same sum BlendRGBQuad divides. A run of at least four
// ends with four that may overlap the ones before; they are worked out from
// the pixels as they were and stored last, so that each pixel is darkened
// once.
inline void DarkenRun(std::uint32_t *P, std::int64_t N, std::uint32_t Fore, std::uint32_t Keep, std::uint32_t Top)
{
#if defined(KAVRIN_DRAW_AVX2)
    if (N >= 8 && HasAvx2) {
        DarkenRunAvx2(P, N, Fore, Keep, Top);
        return;
    }
#endif
#if defined(__SSE2__)
    if (N >= 4) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i fore = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(Fore)), zero),
                                             _mm_set1_epi16(127));
        const __m128i backWeight = _mm_set1_epi16(128), one = _mm_set1_epi16(1);
        const __m128i keepTop = _mm_set1_epi32(static_cast<int>(Keep & 0xFF000000u));
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF), top = _mm_set1_epi32(static_cast<int>(Top));
        auto divide = [&](__m128i s) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(s, one), _mm_srli_epi16(s, 8)), 8);
        };
        auto four = [&](const std::uint32_t *From) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(From));
            const __m128i low = divide(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), backWeight), fore));
            const __m128i high = divide(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), backWeight), fore));
            const __m128i blended = _mm_and_si128(_mm_packus_epi16(low, high), colour);
            return _mm_or_si128(_mm_or_si128(blended, _mm_and_si128(p, keepTop)), top);
        };
        const __m128i last = four(P + N - 4);
        for (std::int64_t k = 0; k < N - 4; k += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(P + k), four(P + k));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(P + N - 4), last);
        return;
    }
#endif
    for (std::int64_t k = 0; k < N; ++k)
        P[k] = (BlendRGBQuad(P[k], Fore, 127) & Keep) | Top;
}

// P[k] = ((P[k] ^ 0xFFFFFF) & Keep) | Top: the inverting of a shadow run.
inline void InvertRun(std::uint32_t *P, std::int64_t N, std::uint32_t Keep, std::uint32_t Top)
{
    for (std::int64_t k = 0; k < N; ++k)
        P[k] = ((P[k] ^ 0x00FFFFFFu) & Keep) | Top;
}

// How the fast walk below paints the pixels of colour words (colour runs and
// feathered pixels) for a painter that offers it: Put stores the colour's
// pixel with an alpha, Blend blends it over the pixel there at an alpha.
// Either way a colour run's pixels take ColourAlpha, and a feathered
// pixel's L where FeatherAlpha says so, else ColourAlpha. A painter without
// it (Kind None) is walked by WalkRow alone.
struct TFastWords {
    enum TKind : std::uint8_t { None, Put, Blend };
    TKind Kind = None;
    std::uint8_t ColourAlpha = 0;
    bool FeatherAlpha = false;
};

// ---- Lines of a surface ------------------------------------------------------

// The colours a painter paints with, resolved once before the walk.
struct TDrawParams {
    // The shadow or mask colour: plain for a surface, as a pixel (alpha 0)
    // for an array.
    TColor Color = 0;
    std::uint8_t ShadowMode = 0;
};

// A line of a surface that offers its pixels: runs are painted straight into
// them, in the surface's pixel format.
struct TDirectLine {
    std::uint32_t *Row;
    std::uint32_t Top; // the surface's top byte
    std::uint8_t Mode;
    static constexpr std::uint32_t Keep = 0x00FFFFFFu;

    using TInk = std::uint32_t; // a plain colour as a pixel of the line
    TInk Ink(TColor Plain) const { return TPixelLines::Swap(Plain) | Top; }
    std::uint32_t *PixelRow() const { return Row; }

    void Fill(std::int64_t X, std::int64_t N, TInk Pixel) const { std::fill_n(Row + X, N, Pixel); }
    void Colours(std::int64_t X, const std::uint16_t *Words, std::int64_t N) const
    {
        PutColours(Row + X, Words, N, Mode, Top);
    }
    void Darken(std::int64_t X, std::int64_t N, TInk Pixel) const { DarkenRun(Row + X, N, Pixel, Keep, Top); }
    void Invert(std::int64_t X, std::int64_t N) const { InvertRun(Row + X, N, Keep, Top); }
    void Put(std::int64_t X, TInk Pixel) const { Row[X] = Pixel; }
    void PutWord(std::int64_t X, std::uint16_t Word) const { Row[X] = QuadOf(Word, Mode) | Top; }
    void Blend(std::int64_t X, TInk Pixel, std::uint8_t Alpha) const
    {
        Row[X] = (BlendRGBQuad(Row[X], Pixel, Alpha) & Keep) | Top;
    }
    void BlendWord(std::int64_t X, std::uint16_t Word, std::uint8_t Alpha) const
    {
        Blend(X, QuadOf(Word, Mode), Alpha);
    }
};

// A line of any other surface: every pixel goes through the surface's
// checked reads and writes, a run with one call for its pixels (runs are at
// most 255 pixels long), a feathered pixel with a read and a write.
struct THookedLine {
    TDrawSurface *Canvas;
    std::int64_t Y;
    std::uint8_t Mode;
    static constexpr int MaxRun = 255;

    using TInk = TColor;
    TInk Ink(TColor Plain) const { return Plain; }

    TColor ColourOf(std::uint16_t Word) const { return Color16ToColor(Word, Mode); }
    void Fill(std::int64_t X, std::int64_t N, TInk Color) const { Canvas->FillRect(X, Y, N, 1, Color); }
    void Colours(std::int64_t X, const std::uint16_t *Words, std::int64_t N) const
    {
        TColor colours[MaxRun];
        for (std::int64_t k = 0; k < N; ++k)
            colours[k] = ColourOf(Words[k]);
        Canvas->SetPixels(X, Y, int(N), colours);
    }
    template <class TChange> void Change(std::int64_t X, std::int64_t N, TChange &&Change) const
    {
        TColor colours[MaxRun];
        Canvas->GetPixels(X, Y, int(N), colours);
        for (std::int64_t k = 0; k < N; ++k)
            colours[k] = Change(colours[k]);
        Canvas->SetPixels(X, Y, int(N), colours);
    }
    void Darken(std::int64_t X, std::int64_t N, TInk Color) const
    {
        Change(X, N, [Color](TColor c) { return BlendColor(c, Color, 127); });
    }
    void Invert(std::int64_t X, std::int64_t N) const
    {
        Change(X, N, [](TColor c) { return c ^ 0xFFFFFFu; });
    }
    void Put(std::int64_t X, TInk Color) const { Canvas->SetPixel(X, Y, Color); }
    void PutWord(std::int64_t X, std::uint16_t Word) const { Put(X, ColourOf(Word)); }
    void Blend(std::int64_t X, TInk Color, std::uint8_t Alpha) const
    {
        Put(X, BlendColor(Canvas->GetPixel(X, Y), Color, Alpha));
    }
    void BlendWord(std::int64_t X, std::uint16_t Word, std::uint8_t Alpha) const
    {
        Blend(X, ColourOf(Word), Alpha);
    }
};

// ---- Painters on a surface -------------------------------------------------

// The painters of the surface renditions, over either kind of line.
template <class TLineKind> struct TSurfacePainter : TLineKind {
    using TInk = typename TLineKind::TInk;
    TInk ColorInk; // the shadow or mask colour
    std::uint8_t ShadowMode;
    TSurfacePainter(const TLineKind &Line, const TDrawParams &P)
        : TLineKind(Line), ColorInk(Line.Ink(P.Color)), ShadowMode(P.ShadowMode) {}

    static constexpr TFastWords FastWords{};

    void PaintShadows(std::int64_t X, std::int64_t N) const
    {
        switch (ShadowMode) {
        case 0:
            this->Fill(X, N, ColorInk);
            break;
        case 1:
            this->Darken(X, N, ColorInk);
            break;
        case 2:
            this->Invert(X, N);
            break;
        default:
            break;
        }
    }
    void Run0B(std::int64_t, std::int64_t) {}
    void Colours(std::int64_t, const std::uint16_t *, std::int64_t) {}
    void Shadows(std::int64_t, std::int64_t) {}
    void Feather(std::int64_t, std::uint8_t, std::uint16_t) {}
};

// Whether painters over line kind L may be walked fast: the lines that a
// surface hands out; How is then the way they paint colour words.
template <class L> constexpr TFastWords FastOn(TFastWords How)
{
    return std::is_same_v<L, TDirectLine> ? How : TFastWords{};
}

template <class L> struct TCombinedPainter : TSurfacePainter<L> {
    using TSurfacePainter<L>::TSurfacePainter;
    static constexpr bool Paints0B = true, PaintsColour = true, PaintsShadow = true, PaintsFeather = true;
    static constexpr TFastWords FastWords = FastOn<L>({TFastWords::Blend, 255, true});
    void Run0B(std::int64_t X, std::int64_t N) { this->Fill(X, N, this->ColorInk); }
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { L::Colours(X, W, N); }
    void Shadows(std::int64_t X, std::int64_t N) { this->PaintShadows(X, N); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t W) { this->BlendWord(X, W, A); }
};

template <class L> struct TPixelsPainter : TSurfacePainter<L> {
    using TSurfacePainter<L>::TSurfacePainter;
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    static constexpr TFastWords FastWords = FastOn<L>({TFastWords::Put, 0, false});
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { L::Colours(X, W, N); }
    void Feather(std::int64_t X, std::uint8_t, std::uint16_t W) { this->PutWord(X, W); }
};

template <class L> struct TTransparencyMaskPainter : TSurfacePainter<L> {
    using TSurfacePainter<L>::TSurfacePainter;
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    void Colours(std::int64_t X, const std::uint16_t *, std::int64_t N) { this->Fill(X, N, this->Ink(0xFFFFFF)); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t) { this->Put(X, this->Ink(TColor(A) * 0x010101u)); }
};

template <class L> struct TMaskPainter : TSurfacePainter<L> {
    using TSurfacePainter<L>::TSurfacePainter;
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    void Colours(std::int64_t X, const std::uint16_t *, std::int64_t N) { this->Fill(X, N, this->ColorInk); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t) { this->Blend(X, this->ColorInk, A); }
};

template <class L> struct TMaskedPixelsPainter : TSurfacePainter<L> {
    using TSurfacePainter<L>::TSurfacePainter;
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    static constexpr TFastWords FastWords = FastOn<L>({TFastWords::Blend, 255, true});
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { L::Colours(X, W, N); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t W) { this->BlendWord(X, W, A); }
};

template <class L> struct TShadowPainter : TSurfacePainter<L> {
    using TSurfacePainter<L>::TSurfacePainter;
    static constexpr bool Paints0B = false, PaintsColour = false, PaintsShadow = true, PaintsFeather = false;
    void Shadows(std::int64_t X, std::int64_t N) { this->PaintShadows(X, N); }
};

// ---- Painters into an array ------------------------------------------------

struct TArrayLine {
    TRGBQuad *Row;
    std::uint8_t Mode;
    TRGBQuad Ink;          // the shadow or mask colour as a pixel, alpha 0
    std::uint8_t ShadowMode;
    TArrayLine(TRGBQuad *ARow, std::uint8_t AMode, const TDrawParams &P)
        : Row(ARow), Mode(AMode), Ink(P.Color), ShadowMode(P.ShadowMode) {}
    TRGBQuad ColourOf(std::uint16_t Word, std::uint8_t Alpha) const { return QuadOf(Word, Mode) | TRGBQuad(Alpha) << 24; }
    std::uint32_t *PixelRow() const { return Row; }
    static constexpr TFastWords FastWords{};
    void Run0B(std::int64_t, std::int64_t) {}
    void Colours(std::int64_t, const std::uint16_t *, std::int64_t) {}
    void Shadows(std::int64_t, std::int64_t) {}
    void Feather(std::int64_t, std::uint8_t, std::uint16_t) {}
};
static_assert(QuadOf(0x8421, 1) == Color16ToRGBQuadAlpha(0x8421, 1, 0) && QuadOf(0x8421, 7) == Color16ToRGBQuad(0x8421, 7));

struct TCombinedArrayPainter : TArrayLine {
    using TArrayLine::TArrayLine;
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = true, PaintsFeather = true;
    static constexpr TFastWords FastWords{TFastWords::Put, 255, true};
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { PutColours(Row + X, W, N, Mode, 0xFF000000u); }
    void Shadows(std::int64_t X, std::int64_t N)
    {
        TRGBQuad *p = Row + X;
        switch (ShadowMode) {
        case 0:
            std::fill_n(p, N, Ink);
            break;
        case 1:
            DarkenRun(p, N, Ink, 0xFFFFFFFFu, 0);
            break;
        case 2:
            InvertRun(p, N, 0xFFFFFFFFu, 0);
            break;
        default:
            break;
        }
    }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t W) { Row[X] = ColourOf(W, A); }
};

struct TPixelsArrayPainter : TArrayLine {
    using TArrayLine::TArrayLine;
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    static constexpr TFastWords FastWords{TFastWords::Put, 0, false};
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { PutColours(Row + X, W, N, Mode, 0); }
    void Feather(std::int64_t X, std::uint8_t, std::uint16_t W) { Row[X] = ColourOf(W, 0); }
};

struct TMaskArrayPainter : TArrayLine {
    using TArrayLine::TArrayLine;
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    void Colours(std::int64_t X, const std::uint16_t *, std::int64_t N) { std::fill_n(Row + X, N, Ink); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t)
    {
        Row[X] = (BlendRGBQuad(Row[X], Ink, A) & 0x00FFFFFFu) | TRGBQuad(A) << 24;
    }
};

struct TMaskedPixelsArrayPainter : TArrayLine {
    using TArrayLine::TArrayLine;
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    static constexpr TFastWords FastWords{TFastWords::Put, 255, true};
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { PutColours(Row + X, W, N, Mode, 0xFF000000u); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t W) { Row[X] = ColourOf(W, A); }
};

struct TShadowArrayPainter : TArrayLine {
    using TArrayLine::TArrayLine;
    static constexpr bool Paints0B = false, PaintsColour = false, PaintsShadow = true, PaintsFeather = false;
    void Shadows(std::int64_t X, std::int64_t N) { std::fill_n(Row + X, N, Ink); }
};

// ---- The fast walk -------------------------------------------------------------

// Most runs of the game's rows are feathered pixels and short colour runs, in
// no order that a processor can foresee: a walk that branches on each run's
// kind mostly guesses wrong, and one that paints pixel by pixel spends its
// time on the bookkeeping. Where the processor has AVX-512 (byte and word
// lanes, masked loads and stores), the painters that paint colour words
// without looking at the rest of the row (FastWords) get a walk that takes
// the row in steps, each step without a branch on what it meets:
//  - the feathered pixels ($0F) that follow one another from here, up to
//    eight at once: their tags' low bytes are their alphas and their colour
//    words are the words between the tags, so sixteen words are read and
//    the pixels painted with one masked store;
//  - then one run of any kind: its colour words (a colour run's, a
//    feathered pixel's) painted up to eight at once with a masked store,
//    none for a run of another kind.
// It branches only on the rarer shadow runs, runs $0B, long colour runs, a
// row's last run and a row whose words run out within a run (handed to
// WalkRowFrom). Masked loads read no word beyond the row. The rows of an
// image are walked in one call, and the walk paints exactly what WalkRow
// paints, for walks that start at a column of 0 or more.

std::atomic<bool> FastRowsOn{true};

// What the fast walk needs of a tag, in one look-up.
struct TFastTag {
    std::uint8_t Words;   // masks the length for a colour run (its colour words), else 0
    std::uint8_t Feather; // 1 for a feathered pixel: one colour word, one pixel
    std::uint8_t Moves;   // masks the length by which the run moves on, else 0
    std::uint8_t Flags;   // kFast... below
};
enum : std::uint8_t { kFastLast = 1, kFastShadow = 2, kFastRun0B = 4 };
constexpr std::array<TFastTag, 256> FastTags = [] {
    std::array<TFastTag, 256> tags{};
    for (unsigned t = 0; t < 256; ++t) {
        const std::uint8_t kind = TagKinds[t];
        TFastTag d{};
        switch (kind & kKindMask) {
        case kColour: d.Words = 0xFF; d.Moves = 0xFF; break;
        case kFeather: d.Feather = 1; break;
        case kShadow: d.Moves = 0xFF; d.Flags = kFastShadow; break;
        case kRun0B: d.Moves = 0xFF; d.Flags = kFastRun0B; break;
        case kTransparent: d.Moves = 0xFF; break;
        default: break;
        }
        if (kind & kLast)
            d.Flags |= kFastLast;
        tags[t] = d;
    }
    return tags;
}();

// A row for the fast walk: its words and the pixels of the line it is drawn on.
struct TFastRow {
    const std::uint16_t *Words;
    std::uint32_t Count;
    std::uint32_t *Line;
};

#if defined(KAVRIN_DRAW_AVX2)
#define KAVRIN_FAST_TARGET __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq,bmi,bmi2")))
const bool HasFastRows = __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") &&
                         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("bmi2");

// Eight colour words (in 32-bit lanes) as pixels with the bits of Top: the
// sums of QuadOf.
template <bool Layout1> KAVRIN_FAST_TARGET inline __m256i QuadsOf(__m256i V, __m256i Top)
{
    const __m256i blue = _mm256_slli_epi32(V, 3), green = _mm256_slli_epi32(V, Layout1 ? 5 : 6);
    const __m256i red = Layout1 ? _mm256_slli_epi32(V, 8) : _mm256_slli_epi32(V, 9);
    // Ternary logic $E4 takes the first operand where the third is set and
    // the second elsewhere, $EA is (first & second) | third: blue within
    // $F8 and green beside it, cut to $F8F8 and with Top, then red within
    // $F80000.
    const __m256i low = _mm256_ternarylogic_epi32(blue, green, _mm256_set1_epi32(0xF8), 0xE4);
    const __m256i two = _mm256_ternarylogic_epi32(low, _mm256_set1_epi32(0xF8F8), Top, 0xEA);
    return _mm256_ternarylogic_epi32(red, two, _mm256_set1_epi32(0xF80000), 0xE4);
}

// BlendRGBQuad of eight pixels, each at the alpha in its lane (0 to 255),
// bytes 0 to 3 all blended (the caller sets byte 3): each byte
// (back * (255 - a) + fore * a) div 255 in a 16-bit lane, divided as
// BlendRGBQuad divides.
KAVRIN_FAST_TARGET inline __m256i BlendHalf(__m256i Back, __m256i Fore, __m256i A)
{
    const __m256i notA = _mm256_sub_epi16(_mm256_set1_epi16(255), A);
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(Back, notA), _mm256_mullo_epi16(Fore, A));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(1)), _mm256_srli_epi16(sum, 8)), 8);
}
KAVRIN_FAST_TARGET inline __m256i BlendEight(__m256i Back, __m256i Fore, __m256i Alphas)
{
    const __m256i zero = _mm256_setzero_si256();
    // Each lane's alpha in all four of its bytes.
    const __m256i a = _mm256_shuffle_epi8(Alphas, _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0,
                                                                    0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
    const __m256i low = BlendHalf(_mm256_unpacklo_epi8(Back, zero), _mm256_unpacklo_epi8(Fore, zero),
                                  _mm256_unpacklo_epi8(a, zero));
    const __m256i high = BlendHalf(_mm256_unpackhi_epi8(Back, zero), _mm256_unpackhi_epi8(Fore, zero),
                                   _mm256_unpackhi_epi8(a, zero));
    return _mm256_packus_epi16(low, high);
}

// Paints the pixels Mask says of Quads (colour pixels with Top, alpha 0) at
// To, with the alphas in Alphas' lanes (0 to 255), as the painter's How says.
template <TFastWords How>
KAVRIN_FAST_TARGET inline void PaintPixels(std::uint32_t *To, __mmask8 Mask, __m256i Quads, __m256i Alphas)
{
    if constexpr (How.Kind == TFastWords::Put) {
        _mm256_mask_storeu_epi32(To, Mask, _mm256_or_si256(Quads, _mm256_slli_epi32(Alphas, 24)));
    } else {
        const __m256i back = _mm256_maskz_loadu_epi32(Mask, To);
        const __m256i blended = BlendEight(back, Quads, Alphas);
        // The colour bytes blended, the top byte that of the line (in Quads).
        _mm256_mask_storeu_epi32(To, Mask, _mm256_ternarylogic_epi32(blended, Quads, _mm256_set1_epi32(0x00FFFFFF), 0xE4));
    }
}

// A row in the fast walk: where it stands, and its painter. Step takes one
// step (the feathered pixels from here, then one run) and answers whether
// the row goes on; the walk takes the steps of a few rows in turn, so that
// the processor works on one row while it waits for the words of another.
template <bool Layout1, class TPainter> struct TFastCursor {
    const std::uint16_t *Words; // the row's first word
    const std::uint16_t *At;
    const std::uint16_t *End;
    std::int64_t X;
    std::int64_t Width;
    TPainter Painter;

    KAVRIN_FAST_TARGET __attribute__((always_inline)) bool Step(__m256i Top)
    {
        constexpr TFastWords How = TPainter::FastWords;
        std::uint32_t *const line = Painter.PixelRow();
        const std::uint16_t *w = At;
        std::int64_t x = X;
        // The feathered pixels from here: tag, colour word, tag, ... Word
        // lanes 1, 3, ... 15 hold their colour words, 0, 2, ... 14 their tags.
        {
            const std::size_t left = std::size_t(End - w);
            const __m256i v =
                _mm256_maskz_loadu_epi16(__mmask16(_bzhi_u32(0xFFFF, unsigned(std::min<std::size_t>(left, 16)))), w);
            const unsigned tags = unsigned(_mm256_cmpeq_epi16_mask(_mm256_srli_epi16(v, 8), _mm256_set1_epi16(0x0F)));
            // Pairs whose tag and colour word are both there and whose pixel
            // lies on the line.
            const unsigned run = unsigned(_tzcnt_u32(~_pext_u32(tags, 0x5555)));
            const std::size_t n = std::min<std::size_t>(std::min<std::size_t>(run, left / 2), std::size_t(Width - x));
            const __m256i split =
                _mm256_permutexvar_epi16(_mm256_setr_epi16(1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8, 10, 12, 14), v);
            const __m256i quads = QuadsOf<Layout1>(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(split)), Top);
            const __m256i alphas = How.FeatherAlpha
                                       ? _mm256_and_si256(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(split, 1)),
                                                          _mm256_set1_epi32(0xFF))
                                       : _mm256_set1_epi32(How.ColourAlpha);
            PaintPixels<How>(line + x, __mmask8(_bzhi_u32(0xFF, unsigned(n))), quads, alphas);
            w += 2 * n;
            x += std::int64_t(n);
            if (w >= End || x >= Width)
                return false;
        }
        // One run of any kind.
        const unsigned tagWord = *w;
        const unsigned length = tagWord & 0xFF;
        const TFastTag d = FastTags[tagWord >> 8];
        const std::size_t wanted = (length & d.Words) | d.Feather;
        if (std::size_t(End - w) <= wanted) [[unlikely]] {
            WalkRowFrom(Words, std::size_t(End - Words), std::size_t(w - Words), x, Width, Painter);
            return false;
        }
        const std::int64_t onLine = std::min<std::int64_t>(std::int64_t(wanted), Width - x);
        const unsigned alpha = How.FeatherAlpha ? (length | d.Words) & 0xFF : How.ColourAlpha;
        if (onLine <= 8) [[likely]] {
            const __mmask8 mask = __mmask8(_bzhi_u32(0xFF, unsigned(onLine)));
            const __m256i quads =
                QuadsOf<Layout1>(_mm256_maskz_cvtepu16_epi32(mask, _mm_maskz_loadu_epi16(mask, w + 1)), Top);
            PaintPixels<How>(line + x, mask, quads, _mm256_set1_epi32(int(alpha)));
        } else {
            // A long colour run (a feathered pixel is one pixel): the
            // painter's own colour run, which paints it as these would.
            Painter.Colours(x, w + 1, onLine);
        }
        w += 1 + wanted;
        if (d.Flags) [[unlikely]] {
            if constexpr (TPainter::PaintsShadow || TPainter::Paints0B) {
                const std::int64_t n = std::min<std::int64_t>(length, Width - x);
                if (n > 0) {
                    if (d.Flags & kFastShadow) {
                        if constexpr (TPainter::PaintsShadow)
                            Painter.Shadows(x, n);
                    } else if (d.Flags & kFastRun0B) {
                        if constexpr (TPainter::Paints0B)
                            Painter.Run0B(x, n);
                    }
                }
            }
            if (d.Flags & kFastLast)
                return false;
        }
        x += std::int64_t((length & d.Moves) + d.Feather);
        At = w;
        X = x;
        return w < End && x < Width;
    }
};

// Walks the first N (at most three) rows to their ends, a step of each in
// turn while all three go on.
template <class TCursor> KAVRIN_FAST_TARGET inline void WalkInTurn(std::optional<TCursor> (&Cursors)[3], std::size_t N, __m256i Top)
{
    bool in[3] = {N > 0, N > 1, N > 2};
    if (N == 3)
        while (in[0] && in[1] && in[2]) {
            in[0] = Cursors[0]->Step(Top);
            in[1] = Cursors[1]->Step(Top);
            in[2] = Cursors[2]->Step(Top);
        }
    for (std::size_t k = 0; k < N; ++k)
        while (in[k])
            in[k] = Cursors[k]->Step(Top);
}

// The fast walk of Count rows, all in colour layout Layout1, from column
// X >= 0; MakePainter(Line) gives the painter of a line. Three rows are
// walked in turn.
template <bool Layout1, class TMakePainter>
KAVRIN_FAST_TARGET void FastWalkRows(const TFastRow *Rows, std::size_t Count, std::int64_t X, std::int64_t Width,
                                     std::uint32_t TopByte, TMakePainter &&MakePainter)
{
    using TPainter = decltype(MakePainter(Rows[0].Line));
    using TCursor = TFastCursor<Layout1, TPainter>;
    const __m256i top = _mm256_set1_epi32(static_cast<int>(TopByte));
    if (X >= Width)
        return;
    std::optional<TCursor> cursors[3];
    std::size_t waiting = 0;
    for (std::size_t r = 0; r < Count; ++r) {
        const TFastRow &row = Rows[r];
        cursors[waiting++].emplace(TCursor{row.Words, row.Words, row.Words + row.Count, X, Width, MakePainter(row.Line)});
        if (waiting == 3) {
            WalkInTurn(cursors, 3, top);
            waiting = 0;
        }
    }
    WalkInTurn(cursors, waiting, top);
}
#else
const bool HasFastRows = false;
#endif

// Collects the rows that a drawing hands out and walks them fast, in
// batches of one colour layout (the last batch at Flush);
// MakePainter(Line, Mode) gives the painter of a line.
template <class TMakePainter> class TFastRows {
public:
    TFastRows(std::int64_t X, std::int64_t Width, std::uint32_t TopByte, TMakePainter &MakePainter)
        : FX(X), FWidth(Width), FTop(TopByte), FMake(MakePainter) {}

    void Add(std::span<const std::uint16_t> Words, std::uint8_t Mode, std::uint32_t *Line)
    {
        const bool layout1 = Mode == 1;
        if (FCount == std::size(FRows) || (FCount > 0 && layout1 != FLayout1))
            Flush();
        FLayout1 = layout1;
        FRows[FCount++] = {Words.data(), static_cast<std::uint32_t>(Words.size()), Line};
    }
    void Flush()
    {
#if defined(KAVRIN_DRAW_AVX2)
        const std::uint8_t mode = FLayout1 ? 1 : 0;
        auto make = [&](std::uint32_t *Line) { return FMake(Line, mode); };
        if (FLayout1)
            FastWalkRows<true>(FRows, FCount, FX, FWidth, FTop, make);
        else
            FastWalkRows<false>(FRows, FCount, FX, FWidth, FTop, make);
#endif
        FCount = 0;
    }

private:
    std::int64_t FX, FWidth;
    std::uint32_t FTop;
    TMakePainter &FMake;
    TFastRow FRows[128];
    std::size_t FCount = 0;
    bool FLayout1 = true;
};

// The rows of a whole image for a drawing, and whether they are worth the
// fast walk (see TCTPGraphic::FeatherRich); a single row never is.
template <class TEach> struct TImageRows {
    TEach Each;
    bool FeatherRich;
    template <class TDraw> void operator()(TDraw &&Draw) const { Each(Draw); }
};
template <class TEach> TImageRows(TEach, bool) -> TImageRows<TEach>;

template <class TRows> bool RowsAreFeatherRich(const TRows &Rows)
{
    if constexpr (requires { Rows.FeatherRich; })
        return Rows.FeatherRich;
    else
        return false;
}

// Whether a drawing of Rows from column X with painters of type TPainter
// takes the fast walk.
template <class TPainter, class TRows> bool TakesFastRows(const TRows &Rows, std::int64_t X)
{
    return TPainter::FastWords.Kind != TFastWords::None && X >= 0 && HasFastRows &&
           FastRowsOn.load(std::memory_order_relaxed) && RowsAreFeatherRich(Rows);
}

// ---- Rows onto a target ------------------------------------------------------

using TWords = std::span<const std::uint16_t>;

// Draws the rows that ForRows hands out (as Draw(words, mode, line)) on the
// surface; a line off the surface draws nothing. The surface is asked once
// for its lines and size, not for every row or run.
template <template <class> class TPainter, class TForRows>
void DrawOnSurface(TDrawSurface &Canvas, std::int64_t X, const TDrawParams &Params, TForRows &&ForRows)
{
    const std::int64_t width = Canvas.Width(), height = Canvas.Height();
    if (width <= 0 || height <= 0)
        return;
    if (const TPixelLines lines = Canvas.PixelLines()) {
        using TDirectPainter = TPainter<TDirectLine>;
        if constexpr (TDirectPainter::FastWords.Kind != TFastWords::None) {
            if (TakesFastRows<TDirectPainter>(ForRows, X)) {
            auto make = [&](std::uint32_t *Line, std::uint8_t Mode) {
                return TDirectPainter({Line, lines.TopByte, Mode}, Params);
            };
            TFastRows<decltype(make)> rows(X, width, lines.TopByte, make);
            ForRows([&](TWords W, std::uint8_t Mode, std::int64_t Y) {
                if (!W.empty() && Y >= 0 && Y < height)
                    rows.Add(W, Mode, lines.Line(int(Y)));
            });
            rows.Flush();
            return;
            }
        }
        ForRows([&](TWords W, std::uint8_t Mode, std::int64_t Y) {
            if (W.empty() || Y < 0 || Y >= height)
                return;
            TDirectPainter painter({lines.Line(int(Y)), lines.TopByte, Mode}, Params);
            WalkRow(W, X, width, painter);
        });
    } else {
        ForRows([&](TWords W, std::uint8_t Mode, std::int64_t Y) {
            if (W.empty() || Y < 0 || Y >= height)
                return;
            TPainter<THookedLine> painter({&Canvas, Y, Mode}, Params);
            WalkRow(W, X, width, painter);
        });
    }
}

template <class TPainter, class TForRows>
void DrawInArray(TImageArray32 &Pixels, std::int64_t X, const TDrawParams &Params, TForRows &&ForRows)
{
    const std::int64_t width = Pixels.Width(), height = Pixels.Height();
    if (width <= 0 || height <= 0)
        return;
    if constexpr (TPainter::FastWords.Kind != TFastWords::None) {
        if (TakesFastRows<TPainter>(ForRows, X)) {
            auto make = [&](std::uint32_t *Line, std::uint8_t Mode) { return TPainter(Line, Mode, Params); };
            TFastRows<decltype(make)> rows(X, width, 0, make);
            ForRows([&](TWords W, std::uint8_t Mode, std::int64_t Y) {
                if (!W.empty() && Y >= 0 && Y < height)
                    rows.Add(W, Mode, Pixels.Row(int(Y)));
            });
            rows.Flush();
            return;
        }
    }
    ForRows([&](TWords W, std::uint8_t Mode, std::int64_t Y) {
        if (W.empty() || Y < 0 || Y >= height)
            return;
        TPainter painter(Pixels.Row(int(Y)), Mode, Params);
        WalkRow(W, X, width, painter);
    });
}

// Hands out one row, for the row operations.
struct TOneRow {
    TWords Words;
    std::uint8_t Mode;
    std::int64_t Y;
    template <class TDraw> void operator()(TDraw &&Draw) const { Draw(Words, Mode, Y); }
};

// The renditions, for any source of rows; shadow and mask colours that name
// a system colour are resolved here, once.
struct Render {
    template <class R> static void Combined(R &&Rows, std::int64_t X, TDrawSurface &C, TColor Shadow, std::uint8_t SM)
    {
        DrawOnSurface<TCombinedPainter>(C, X, {ColorToRGB(Shadow), SM}, Rows);
    }
    template <class R>
    static void CombinedToArray(R &&Rows, std::int64_t X, TImageArray32 &P, TColor Shadow, std::uint8_t SM)
    {
        DrawInArray<TCombinedArrayPainter>(P, X, {ColorToRGBQuad(ColorToRGB(Shadow)), SM}, Rows);
    }
    template <class R> static void Pixels(R &&Rows, std::int64_t X, TDrawSurface &C)
    {
        DrawOnSurface<TPixelsPainter>(C, X, {}, Rows);
    }
    template <class R> static void PixelsToArray(R &&Rows, std::int64_t X, TImageArray32 &P)
    {
        DrawInArray<TPixelsArrayPainter>(P, X, {}, Rows);
    }
    template <class R> static void TransparencyMask(R &&Rows, std::int64_t X, TDrawSurface &C)
    {
        DrawOnSurface<TTransparencyMaskPainter>(C, X, {}, Rows);
    }
    template <class R> static void MaskToArray(R &&Rows, std::int64_t X, TImageArray32 &P, TColor Mask)
    {
        DrawInArray<TMaskArrayPainter>(P, X, {ColorToRGBQuad(ColorToRGB(Mask)), 0}, Rows);
    }
    template <class R> static void Mask(R &&Rows, std::int64_t X, TDrawSurface &C, TColor Mask)
    {
        DrawOnSurface<TMaskPainter>(C, X, {ColorToRGB(Mask), 0}, Rows);
    }
    template <class R> static void MaskedPixels(R &&Rows, std::int64_t X, TDrawSurface &C)
    {
        DrawOnSurface<TMaskedPixelsPainter>(C, X, {}, Rows);
    }
    template <class R> static void MaskedPixelsToArray(R &&Rows, std::int64_t X, TImageArray32 &P)
    {
        DrawInArray<TMaskedPixelsArrayPainter>(P, X, {}, Rows);
    }
    template <class R> static void Shadow(R &&Rows, std::int64_t X, TDrawSurface &C, TColor Shadow, std::uint8_t SM)
    {
        DrawOnSurface<TShadowPainter>(C, X, {ColorToRGB(Shadow), SM}, Rows);
    }
    template <class R> static void ShadowToArray(R &&Rows, std::int64_t X, TImageArray32 &P, TColor Shadow)
    {
        DrawInArray<TShadowArrayPainter>(P, X, {ColorToRGBQuad(ColorToRGB(Shadow)), 0}, Rows);
    }
};

} // namespace

void SetFastRowWalk(bool On) { FastRowsOn.store(On, std::memory_order_relaxed); }

bool FastRowWalk() { return HasFastRows && FastRowsOn.load(std::memory_order_relaxed); }

// ---- TLine -------------------------------------------------------------------

void TLine::DrawCombined(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                         std::uint8_t ShadowMode) const
{
    Render::Combined(TOneRow{Data(), FMode, Y}, X, Canvas, ShadowColor, ShadowMode);
}

void TLine::DrawCombinedDarken(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor) const
{
    DrawCombined(X, Y, Canvas, ShadowColor, 1);
}

void TLine::DrawCombinedToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor,
                                std::uint8_t ShadowMode) const
{
    Render::CombinedToArray(TOneRow{Data(), FMode, Y}, X, Pixels, ShadowColor, ShadowMode);
}

void TLine::DrawPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    Render::Pixels(TOneRow{Data(), FMode, Y}, X, Canvas);
}

void TLine::DrawPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const
{
    Render::PixelsToArray(TOneRow{Data(), FMode, Y}, X, Pixels);
}

void TLine::DrawTransparencyMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    Render::TransparencyMask(TOneRow{Data(), FMode, Y}, X, Canvas);
}

void TLine::DrawMaskToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor MaskColor) const
{
    Render::MaskToArray(TOneRow{Data(), FMode, Y}, X, Pixels, MaskColor);
}

void TLine::DrawMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor MaskColor) const
{
    Render::Mask(TOneRow{Data(), FMode, Y}, X, Canvas, MaskColor);
}

void TLine::DrawMaskedPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    Render::MaskedPixels(TOneRow{Data(), FMode, Y}, X, Canvas);
}

void TLine::DrawMaskedPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const
{
    Render::MaskedPixelsToArray(TOneRow{Data(), FMode, Y}, X, Pixels);
}

void TLine::DrawDarkenedShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor) const
{
    DrawShadow(X, Y, Canvas, ShadowColor, 1);
}

void TLine::DrawShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                       std::uint8_t ShadowMode) const
{
    Render::Shadow(TOneRow{Data(), FMode, Y}, X, Canvas, ShadowColor, ShadowMode);
}

void TLine::DrawShadowToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor) const
{
    Render::ShadowToArray(TOneRow{Data(), FMode, Y}, X, Pixels, ShadowColor);
}

// ---- TCTPGraphic ---------------------------------------------------------------

template <class TDrawRow> void TCTPGraphic::ForEachRow(std::int32_t Y, TDrawRow &&Draw) const
{
    if (!HasImage())
        return;
    KnowRows();
    const std::size_t count = std::min<std::size_t>(FHeight, FStore.RowCount());
    const TRowEntry *const rows = FStore.Rows();
    const std::uint16_t *const words = FStore.Words();
    const std::size_t wordCount = FStore.WordCount();
    for (std::size_t r = 0; r < count; ++r) {
        const TRowEntry &row = rows[r];
        if (!row.Present || row.Count == 0)
            continue;
        if (row.Offset > wordCount || row.Count > wordCount - row.Offset)
            continue; // never reached with rows the image made itself
        Draw(std::span<const std::uint16_t>(words + row.Offset, row.Count), row.Mode,
             std::int64_t(Y) + std::int64_t(r));
    }
}

void TCTPGraphic::DrawCombined(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                               std::uint8_t ShadowMode) const
{
    Render::Combined(TImageRows{[&](auto &&Draw) { ForEachRow(Y, Draw); }, FastRowWalk() && FeatherRich()}, X, Canvas, ShadowColor, ShadowMode);
}

void TCTPGraphic::DrawCombinedToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor,
                                      std::uint8_t ShadowMode) const
{
    Render::CombinedToArray(TImageRows{[&](auto &&Draw) { ForEachRow(Y, Draw); }, FastRowWalk() && FeatherRich()}, X, Pixels, ShadowColor, ShadowMode);
}

void TCTPGraphic::DrawPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    Render::Pixels(TImageRows{[&](auto &&Draw) { ForEachRow(Y, Draw); }, FastRowWalk() && FeatherRich()}, X, Canvas);
}

void TCTPGraphic::DrawPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const
{
    Render::PixelsToArray(TImageRows{[&](auto &&Draw) { ForEachRow(Y, Draw); }, FastRowWalk() && FeatherRich()}, X, Pixels);
}

void TCTPGraphic::DrawTransparencyMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    Render::TransparencyMask([&](auto &&Draw) { ForEachRow(Y, Draw); }, X, Canvas);
}

void TCTPGraphic::DrawMaskToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor MaskColor) const
{
    Render::MaskToArray([&](auto &&Draw) { ForEachRow(Y, Draw); }, X, Pixels, MaskColor);
}

void TCTPGraphic::DrawMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor MaskColor) const
{
    Render::Mask([&](auto &&Draw) { ForEachRow(Y, Draw); }, X, Canvas, MaskColor);
}

void TCTPGraphic::DrawMaskedPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    Render::MaskedPixels(TImageRows{[&](auto &&Draw) { ForEachRow(Y, Draw); }, FastRowWalk() && FeatherRich()}, X, Canvas);
}

void TCTPGraphic::DrawMaskedPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const
{
    Render::MaskedPixelsToArray(TImageRows{[&](auto &&Draw) { ForEachRow(Y, Draw); }, FastRowWalk() && FeatherRich()}, X, Pixels);
}

void TCTPGraphic::DrawDarkenedShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor) const
{
    DrawShadow(X, Y, Canvas, ShadowColor, 1);
}

void TCTPGraphic::DrawShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                             std::uint8_t ShadowMode) const
{
    Render::Shadow([&](auto &&Draw) { ForEachRow(Y, Draw); }, X, Canvas, ShadowColor, ShadowMode);
}

void TCTPGraphic::DrawShadowToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor) const
{
    Render::ShadowToArray([&](auto &&Draw) { ForEachRow(Y, Draw); }, X, Pixels, ShadowColor);
}
