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
#include "CTPGraphUnit.h"

#include "DrawSurface.h"
#include "TGAFileUnit.h"

#include <algorithm>

namespace {

// ---- The row walk ----------------------------------------------------------

// A painter provides
//   static constexpr bool Paints0B, PaintsColour, PaintsShadow, PaintsFeather;
//   void Run0B(x, n), Colours(x, words, n), Shadows(x, n), Feather(x, alpha, word);
// where the n pixels from column x all lie on the target line
// (0 <= x, x + n <= Width); PaintsColour false also means that $EC ends the
// row at once.
template <class TPainter>
void WalkRow(std::span<const std::uint16_t> Words, std::int64_t X, std::int64_t Width, TPainter &Painter)
{
    const std::uint16_t *words = Words.data();
    const std::size_t count = Words.size();
    std::size_t i = 0;
    std::int64_t x = X;
    while (i < count && x < Width) {
        const std::uint16_t tagWord = words[i++];
        const std::uint8_t tag = static_cast<std::uint8_t>(tagWord >> 8);
        const std::uint8_t length = static_cast<std::uint8_t>(tagWord);
        switch (tag) {
        case 0x0A:
            x += length;
            break;
        case 0xFA:
            return;
        case 0x0B:
        case 0xFB:
            if constexpr (TPainter::Paints0B) {
                const std::int64_t start = std::max<std::int64_t>(x, 0);
                const std::int64_t end = std::min<std::int64_t>(x + length, Width);
                if (start < end)
                    Painter.Run0B(start, end - start);
            }
            if (tag == 0xFB)
                return;
            x += length;
            break;
        case 0x0C:
        case 0xEC: {
            if (!TPainter::PaintsColour && tag == 0xEC)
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
        case 0x0D:
        case 0x0E:
        case 0xED:
        case 0xFE:
            if constexpr (TPainter::PaintsShadow) {
                const std::int64_t start = std::max<std::int64_t>(x, 0);
                const std::int64_t end = std::min<std::int64_t>(x + length, Width);
                if (start < end)
                    Painter.Shadows(start, end - start);
            }
            if (tag == 0xED || tag == 0xFE)
                return;
            x += length;
            break;
        case 0x0F:
        case 0xFF:
            if (i >= count)
                return;
            if constexpr (TPainter::PaintsFeather) {
                if (x >= 0)
                    Painter.Feather(x, length, words[i]);
            }
            ++i;
            if (tag == 0xFF)
                return;
            ++x;
            break;
        default:
            break; // a word of no kind: passed over, x stays
        }
    }
}

// ---- Painters on a surface -------------------------------------------------

// A run is painted on a surface with one call for its pixels (runs are at
// most 255 pixels long); a feathered pixel with a read and a write.
struct TSurfaceLine {
    TDrawSurface &Canvas;
    std::int64_t Y;
    std::uint8_t Mode;
    static constexpr int MaxRun = 255;

    TColor Background(std::int64_t X) const { return Canvas.GetPixel(X, Y); }
    void Paint(std::int64_t X, TColor Color) const { Canvas.SetPixel(X, Y, Color); }
    void Fill(std::int64_t X, std::int64_t N, TColor Color) const { Canvas.FillRect(X, Y, N, 1, Color); }
    TColor ColourOf(std::uint16_t Word) const { return Color16ToColor(Word, Mode); }
    void PaintColours(std::int64_t X, const std::uint16_t *Words, std::int64_t N) const
    {
        TColor colours[MaxRun];
        for (std::int64_t k = 0; k < N; ++k)
            colours[k] = ColourOf(Words[k]);
        Canvas.SetPixels(X, Y, int(N), colours);
    }
    void PaintShadows(std::int64_t X, std::int64_t N, TColor ShadowColor, std::uint8_t ShadowMode) const
    {
        if (ShadowMode == 0) {
            Fill(X, N, ShadowColor);
            return;
        }
        if (ShadowMode != 1 && ShadowMode != 2)
            return;
        TColor colours[MaxRun];
        Canvas.GetPixels(X, Y, int(N), colours);
        for (std::int64_t k = 0; k < N; ++k)
            colours[k] = ShadowMode == 1 ? BlendColor(colours[k], ShadowColor, 127) : colours[k] ^ 0xFFFFFFu;
        Canvas.SetPixels(X, Y, int(N), colours);
    }

    void Run0B(std::int64_t, std::int64_t) {}
    void Colours(std::int64_t, const std::uint16_t *, std::int64_t) {}
    void Shadows(std::int64_t, std::int64_t) {}
    void Feather(std::int64_t, std::uint8_t, std::uint16_t) {}
};

struct TCombinedPainter : TSurfaceLine {
    TColor ShadowColor;
    std::uint8_t ShadowMode;
    static constexpr bool Paints0B = true, PaintsColour = true, PaintsShadow = true, PaintsFeather = true;
    void Run0B(std::int64_t X, std::int64_t N) { Fill(X, N, ShadowColor); }
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { PaintColours(X, W, N); }
    void Shadows(std::int64_t X, std::int64_t N) { PaintShadows(X, N, ShadowColor, ShadowMode); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t W) { Paint(X, BlendColor(Background(X), ColourOf(W), A)); }
};

struct TPixelsPainter : TSurfaceLine {
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { PaintColours(X, W, N); }
    void Feather(std::int64_t X, std::uint8_t, std::uint16_t W) { Paint(X, ColourOf(W)); }
};

struct TTransparencyMaskPainter : TSurfaceLine {
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    void Colours(std::int64_t X, const std::uint16_t *, std::int64_t N) { Fill(X, N, 0xFFFFFF); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t) { Paint(X, TColor(A) * 0x010101u); }
};

struct TMaskPainter : TSurfaceLine {
    TColor MaskColor;
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    void Colours(std::int64_t X, const std::uint16_t *, std::int64_t N) { Fill(X, N, MaskColor); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t) { Paint(X, BlendColor(Background(X), MaskColor, A)); }
};

struct TMaskedPixelsPainter : TSurfaceLine {
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { PaintColours(X, W, N); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t W) { Paint(X, BlendColor(Background(X), ColourOf(W), A)); }
};

struct TShadowPainter : TSurfaceLine {
    TColor ShadowColor;
    std::uint8_t ShadowMode;
    static constexpr bool Paints0B = false, PaintsColour = false, PaintsShadow = true, PaintsFeather = false;
    void Shadows(std::int64_t X, std::int64_t N) { PaintShadows(X, N, ShadowColor, ShadowMode); }
};

// ---- Painters into an array ------------------------------------------------

// The pixel of a colour word, alpha 0; the same as Color16ToRGBQuad, with the
// layout fixed so that a run's loop has no branch and can be vectorised.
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

template <bool Layout1>
void PutColours(TRGBQuad *To, const std::uint16_t *Words, std::int64_t N, TRGBQuad AlphaBits)
{
    for (std::int64_t k = 0; k < N; ++k)
        To[k] = QuadOf<Layout1>(Words[k]) | AlphaBits;
}

inline void PutColours(TRGBQuad *To, const std::uint16_t *Words, std::int64_t N, std::uint8_t Mode, std::uint8_t Alpha)
{
    if (Mode == 1)
        PutColours<true>(To, Words, N, TRGBQuad(Alpha) << 24);
    else
        PutColours<false>(To, Words, N, TRGBQuad(Alpha) << 24);
}

struct TArrayLine {
    TRGBQuad *Row;
    std::uint8_t Mode;
    TRGBQuad ColourOf(std::uint16_t Word, std::uint8_t Alpha) const { return Color16ToRGBQuadAlpha(Word, Mode, Alpha); }
    void Run0B(std::int64_t, std::int64_t) {}
    void Colours(std::int64_t, const std::uint16_t *, std::int64_t) {}
    void Shadows(std::int64_t, std::int64_t) {}
    void Feather(std::int64_t, std::uint8_t, std::uint16_t) {}
};

struct TCombinedArrayPainter : TArrayLine {
    TRGBQuad Shadow0; // the shadow colour as a pixel, alpha 0
    std::uint8_t ShadowMode;
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = true, PaintsFeather = true;
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { PutColours(Row + X, W, N, Mode, 255); }
    void Shadows(std::int64_t X, std::int64_t N)
    {
        TRGBQuad *p = Row + X;
        switch (ShadowMode) {
        case 0:
            std::fill_n(p, N, Shadow0);
            break;
        case 1:
            for (std::int64_t k = 0; k < N; ++k)
                p[k] = BlendRGBQuad(p[k], Shadow0, 127);
            break;
        case 2:
            for (std::int64_t k = 0; k < N; ++k)
                p[k] ^= 0x00FFFFFFu;
            break;
        default:
            break;
        }
    }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t W) { Row[X] = ColourOf(W, A); }
};

struct TPixelsArrayPainter : TArrayLine {
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { PutColours(Row + X, W, N, Mode, 0); }
    void Feather(std::int64_t X, std::uint8_t, std::uint16_t W) { Row[X] = ColourOf(W, 0); }
};

struct TMaskArrayPainter : TArrayLine {
    TRGBQuad Mask0; // the mask colour as a pixel, alpha 0
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    void Colours(std::int64_t X, const std::uint16_t *, std::int64_t N) { std::fill_n(Row + X, N, Mask0); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t)
    {
        Row[X] = (BlendRGBQuad(Row[X], Mask0, A) & 0x00FFFFFFu) | TRGBQuad(A) << 24;
    }
};

struct TMaskedPixelsArrayPainter : TArrayLine {
    static constexpr bool Paints0B = false, PaintsColour = true, PaintsShadow = false, PaintsFeather = true;
    void Colours(std::int64_t X, const std::uint16_t *W, std::int64_t N) { PutColours(Row + X, W, N, Mode, 255); }
    void Feather(std::int64_t X, std::uint8_t A, std::uint16_t W) { Row[X] = ColourOf(W, A); }
};

struct TShadowArrayPainter : TArrayLine {
    TRGBQuad Shadow0;
    static constexpr bool Paints0B = false, PaintsColour = false, PaintsShadow = true, PaintsFeather = false;
    void Shadows(std::int64_t X, std::int64_t N) { std::fill_n(Row + X, N, Shadow0); }
};

// ---- One row onto a target ---------------------------------------------------

// Draws the words of one row on line Y of the surface; a line off the surface
// draws nothing.
template <class TPainter, class... TArgs>
void DrawRowOnSurface(std::span<const std::uint16_t> Words, std::uint8_t Mode, std::int64_t X, std::int64_t Y,
                      TDrawSurface &Canvas, TArgs... Args)
{
    if (Words.empty() || Y < 0 || Y >= Canvas.Height())
        return;
    TPainter painter{{Canvas, Y, Mode}, Args...};
    WalkRow(Words, X, Canvas.Width(), painter);
}

template <class TPainter, class... TArgs>
void DrawRowInArray(std::span<const std::uint16_t> Words, std::uint8_t Mode, std::int64_t X, std::int64_t Y,
                    TImageArray32 &Pixels, TArgs... Args)
{
    if (Words.empty() || Y < 0 || Y >= Pixels.Height())
        return;
    TPainter painter{{Pixels.Row(int(Y)), Mode}, Args...};
    WalkRow(Words, X, Pixels.Width(), painter);
}

// Each rendition once, for a row's words; the row and image operations below
// call these.
struct Render {
    using Words = std::span<const std::uint16_t>;

    static void Combined(Words W, std::uint8_t M, std::int64_t X, std::int64_t Y, TDrawSurface &C, TColor Shadow,
                         std::uint8_t ShadowMode)
    {
        DrawRowOnSurface<TCombinedPainter>(W, M, X, Y, C, ColorToRGB(Shadow), ShadowMode);
    }
    static void CombinedToArray(Words W, std::uint8_t M, std::int64_t X, std::int64_t Y, TImageArray32 &P,
                                TColor Shadow, std::uint8_t ShadowMode)
    {
        DrawRowInArray<TCombinedArrayPainter>(W, M, X, Y, P, ColorToRGBQuad(ColorToRGB(Shadow)), ShadowMode);
    }
    static void Pixels(Words W, std::uint8_t M, std::int64_t X, std::int64_t Y, TDrawSurface &C)
    {
        DrawRowOnSurface<TPixelsPainter>(W, M, X, Y, C);
    }
    static void PixelsToArray(Words W, std::uint8_t M, std::int64_t X, std::int64_t Y, TImageArray32 &P)
    {
        DrawRowInArray<TPixelsArrayPainter>(W, M, X, Y, P);
    }
    static void TransparencyMask(Words W, std::uint8_t M, std::int64_t X, std::int64_t Y, TDrawSurface &C)
    {
        DrawRowOnSurface<TTransparencyMaskPainter>(W, M, X, Y, C);
    }
    static void MaskToArray(Words W, std::uint8_t M, std::int64_t X, std::int64_t Y, TImageArray32 &P, TColor Mask)
    {
        DrawRowInArray<TMaskArrayPainter>(W, M, X, Y, P, ColorToRGBQuad(ColorToRGB(Mask)));
    }
    static void Mask(Words W, std::uint8_t M, std::int64_t X, std::int64_t Y, TDrawSurface &C, TColor MaskColor)
    {
        DrawRowOnSurface<TMaskPainter>(W, M, X, Y, C, ColorToRGB(MaskColor));
    }
    static void MaskedPixels(Words W, std::uint8_t M, std::int64_t X, std::int64_t Y, TDrawSurface &C)
    {
        DrawRowOnSurface<TMaskedPixelsPainter>(W, M, X, Y, C);
    }
    static void MaskedPixelsToArray(Words W, std::uint8_t M, std::int64_t X, std::int64_t Y, TImageArray32 &P)
    {
        DrawRowInArray<TMaskedPixelsArrayPainter>(W, M, X, Y, P);
    }
    static void Shadow(Words W, std::uint8_t M, std::int64_t X, std::int64_t Y, TDrawSurface &C, TColor Shadow,
                       std::uint8_t ShadowMode)
    {
        DrawRowOnSurface<TShadowPainter>(W, M, X, Y, C, ColorToRGB(Shadow), ShadowMode);
    }
    static void ShadowToArray(Words W, std::uint8_t M, std::int64_t X, std::int64_t Y, TImageArray32 &P,
                              TColor Shadow)
    {
        DrawRowInArray<TShadowArrayPainter>(W, M, X, Y, P, ColorToRGBQuad(ColorToRGB(Shadow)));
    }
};

} // namespace

// ---- TLine -------------------------------------------------------------------

void TLine::DrawCombined(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                         std::uint8_t ShadowMode) const
{
    if (ShadowMode == 1)
        DrawCombinedDarken(X, Y, Canvas, ShadowColor);
    else
        Render::Combined(Data(), FMode, X, Y, Canvas, ShadowColor, ShadowMode);
}

void TLine::DrawCombinedDarken(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor) const
{
    Render::Combined(Data(), FMode, X, Y, Canvas, ShadowColor, 1);
}

void TLine::DrawCombinedToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor,
                                std::uint8_t ShadowMode) const
{
    Render::CombinedToArray(Data(), FMode, X, Y, Pixels, ShadowColor, ShadowMode);
}

void TLine::DrawPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    Render::Pixels(Data(), FMode, X, Y, Canvas);
}

void TLine::DrawPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const
{
    Render::PixelsToArray(Data(), FMode, X, Y, Pixels);
}

void TLine::DrawTransparencyMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    Render::TransparencyMask(Data(), FMode, X, Y, Canvas);
}

void TLine::DrawMaskToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor MaskColor) const
{
    Render::MaskToArray(Data(), FMode, X, Y, Pixels, MaskColor);
}

void TLine::DrawMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor MaskColor) const
{
    Render::Mask(Data(), FMode, X, Y, Canvas, MaskColor);
}

void TLine::DrawMaskedPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    Render::MaskedPixels(Data(), FMode, X, Y, Canvas);
}

void TLine::DrawMaskedPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const
{
    Render::MaskedPixelsToArray(Data(), FMode, X, Y, Pixels);
}

void TLine::DrawDarkenedShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor) const
{
    Render::Shadow(Data(), FMode, X, Y, Canvas, ShadowColor, 1);
}

void TLine::DrawShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                       std::uint8_t ShadowMode) const
{
    if (ShadowMode == 1)
        DrawDarkenedShadow(X, Y, Canvas, ShadowColor);
    else
        Render::Shadow(Data(), FMode, X, Y, Canvas, ShadowColor, ShadowMode);
}

void TLine::DrawShadowToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor) const
{
    Render::ShadowToArray(Data(), FMode, X, Y, Pixels, ShadowColor);
}

// ---- TCTPGraphic ---------------------------------------------------------------

template <class TDrawRow> void TCTPGraphic::ForEachRow(std::int32_t Y, TDrawRow &&Draw) const
{
    if (!HasImage())
        return;
    const std::size_t rows = std::min<std::size_t>(FHeight, FRows.size());
    for (std::size_t r = 0; r < rows; ++r) {
        const TRowEntry &row = FRows[r];
        if (!row.Present || row.Count == 0)
            continue;
        if (row.Offset > FWords.size() || row.Count > FWords.size() - row.Offset)
            continue; // never reached with rows the image made itself
        Draw(std::span<const std::uint16_t>(FWords.data() + row.Offset, row.Count), row.Mode,
             std::int64_t(Y) + std::int64_t(r));
    }
}

void TCTPGraphic::DrawCombined(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                               std::uint8_t ShadowMode) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) { Render::Combined(W, M, X, L, Canvas, ShadowColor, ShadowMode); });
}

void TCTPGraphic::DrawCombinedToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor,
                                      std::uint8_t ShadowMode) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) {
        Render::CombinedToArray(W, M, X, L, Pixels, ShadowColor, ShadowMode);
    });
}

void TCTPGraphic::DrawPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) { Render::Pixels(W, M, X, L, Canvas); });
}

void TCTPGraphic::DrawPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) { Render::PixelsToArray(W, M, X, L, Pixels); });
}

void TCTPGraphic::DrawTransparencyMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) { Render::TransparencyMask(W, M, X, L, Canvas); });
}

void TCTPGraphic::DrawMaskToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor MaskColor) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) { Render::MaskToArray(W, M, X, L, Pixels, MaskColor); });
}

void TCTPGraphic::DrawMask(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor MaskColor) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) { Render::Mask(W, M, X, L, Canvas, MaskColor); });
}

void TCTPGraphic::DrawMaskedPixels(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) { Render::MaskedPixels(W, M, X, L, Canvas); });
}

void TCTPGraphic::DrawMaskedPixelsToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) { Render::MaskedPixelsToArray(W, M, X, L, Pixels); });
}

void TCTPGraphic::DrawDarkenedShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) { Render::Shadow(W, M, X, L, Canvas, ShadowColor, 1); });
}

void TCTPGraphic::DrawShadow(std::int32_t X, std::int32_t Y, TDrawSurface &Canvas, TColor ShadowColor,
                             std::uint8_t ShadowMode) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) { Render::Shadow(W, M, X, L, Canvas, ShadowColor, ShadowMode); });
}

void TCTPGraphic::DrawShadowToArray(std::int32_t X, std::int32_t Y, TImageArray32 &Pixels, TColor ShadowColor) const
{
    ForEachRow(Y, [&](auto W, std::uint8_t M, std::int64_t L) { Render::ShadowToArray(W, M, X, L, Pixels, ShadowColor); });
}
