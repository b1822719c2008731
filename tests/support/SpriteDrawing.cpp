#include "SpriteDrawing.h"

#include "BMPFileUnit.h"
#include "CTPSpriteUnit.h"
#include "DrawSurface.h"
#include "ImageReaders.h"
#include "TGAFileUnit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>
#include <stdexcept>
#include <vector>

namespace {

// Every pixel of an image drawn here is painted, compared and encoded some
// fifty times over (twenty renditions, whole and cut out, on a surface that
// hands out its lines and one that does not). A unit file of the game holds some five hundred
// images of 96 x 72 pixels, and a hostile record can ask for a picture of
// 65535 x 65534 pixels with a few bytes; drawing all of that would make one
// run of the fuzzer take seconds or exhaust its memory, and the fuzzer would
// spend its time drawing instead of trying inputs. So one call draws images
// until their pixels reach DrawBudget (a few game-like images, or one large
// one, are always drawn whole), and an image of more than WholeLimit pixels
// is drawn only onto a cut-out of CutOutSide x CutOutSide pixels.
constexpr std::uint64_t DrawBudget = std::uint64_t(1) << 17;
constexpr std::uint64_t WholeLimit = std::uint64_t(1) << 16;
constexpr int CutOutSide = 64;

// A system colour as background and mask, so that their resolution is drawn
// too; a plain shadow colour.
constexpr TColor BackColor = clBtnFace;
constexpr TColor MaskColor = 0x8000000D; // highlight
constexpr TColor ShadowColor = 0x00304860;
constexpr std::array<std::uint8_t, 4> ShadowModes = {0, 1, 2, 7};

// A surface that offers no direct access to its lines, so that the renderers
// paint it through its read and write hooks.
class THookedSurface : public TMemorySurface {
public:
    using TMemorySurface::TMemorySurface;
};

struct TSurfaceRendition {
    std::string Name;
    bool Written; // a bitmap writer draws it
    std::function<void(const TCTPGraphic &, std::int32_t, std::int32_t, TDrawSurface &)> Draw;
};

struct TArrayRendition {
    std::string Name; // every one is drawn by a Targa writer
    std::function<void(const TCTPGraphic &, std::int32_t, std::int32_t, TImageArray32 &)> Draw;
};

std::vector<TSurfaceRendition> SurfaceRenditions()
{
    std::vector<TSurfaceRendition> list = {
        {"pixels", true, [](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TDrawSurface &C) { G.DrawPixels(X, Y, C); }},
        {"transparency mask", false,
         [](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TDrawSurface &C) { G.DrawTransparencyMask(X, Y, C); }},
        {"mask", true,
         [](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TDrawSurface &C) { G.DrawMask(X, Y, C, MaskColor); }},
        {"masked pixels", true,
         [](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TDrawSurface &C) { G.DrawMaskedPixels(X, Y, C); }},
        {"darkened shadow", true,
         [](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TDrawSurface &C) {
             G.DrawDarkenedShadow(X, Y, C, ShadowColor);
         }},
    };
    for (const std::uint8_t mode : ShadowModes) {
        list.push_back({"combined, shadow mode " + std::to_string(mode), true,
                        [mode](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TDrawSurface &C) {
                            G.DrawCombined(X, Y, C, ShadowColor, mode);
                        }});
        list.push_back({"shadow, shadow mode " + std::to_string(mode), false,
                        [mode](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TDrawSurface &C) {
                            G.DrawShadow(X, Y, C, ShadowColor, mode);
                        }});
    }
    return list;
}

std::vector<TArrayRendition> ArrayRenditions()
{
    std::vector<TArrayRendition> list = {
        {"pixels to array", [](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TImageArray32 &P) { G.DrawPixelsToArray(X, Y, P); }},
        {"mask to array",
         [](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TImageArray32 &P) { G.DrawMaskToArray(X, Y, P, MaskColor); }},
        {"masked pixels to array",
         [](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TImageArray32 &P) { G.DrawMaskedPixelsToArray(X, Y, P); }},
        {"shadow to array",
         [](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TImageArray32 &P) {
             G.DrawShadowToArray(X, Y, P, ShadowColor);
         }},
    };
    for (const std::uint8_t mode : ShadowModes)
        list.push_back({"combined to array, shadow mode " + std::to_string(mode),
                        [mode](const TCTPGraphic &G, std::int32_t X, std::int32_t Y, TImageArray32 &P) {
                            G.DrawCombinedToArray(X, Y, P, ShadowColor, mode);
                        }});
    return list;
}

// A part of a picture: Width x Height pixels from (Left, Top).
struct TCut {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool Empty() const { return Width <= 0 || Height <= 0; }
};

// Pixels of 32 bits, row by row from the top, Stride pixels apart: a
// surface's (0x00RRGGBB), an array's or a decoded file's (0xAARRGGBB).
struct TPicture {
    const std::uint32_t *First = nullptr;
    std::size_t Stride = 0;
    int Width = 0, Height = 0;

    TPicture Part(const TCut &Cut) const
    {
        return {First + std::size_t(Cut.Top) * Stride + std::size_t(Cut.Left), Stride, Cut.Width, Cut.Height};
    }
};

TPicture PictureOf(const TMemorySurface &S) { return {S.Bits(), std::size_t(S.Width()), S.Width(), S.Height()}; }
TPicture PictureOf(const TImageArray32 &P) { return {P.Row(0), std::size_t(P.Width()), P.Width(), P.Height()}; }
TPicture PictureOf(const TestImage &I) { return {I.Pixels.data(), std::size_t(I.Width), I.Width, I.Height}; }

// The first pixel at which two pictures differ, as text; empty when they
// are the same.
std::string FirstDifference(const TPicture &A, const TPicture &B)
{
    if (A.Width != B.Width || A.Height != B.Height)
        return "sizes differ";
    for (int y = 0; y < A.Height; ++y) {
        const std::uint32_t *a = A.First + std::size_t(y) * A.Stride, *b = B.First + std::size_t(y) * B.Stride;
        const auto [at, other] = std::mismatch(a, a + A.Width, b);
        if (at != a + A.Width) {
            char text[96];
            std::snprintf(text, sizeof text, "pixel (%d, %d): %08X against %08X", int(at - a), y, *at, *other);
            return text;
        }
    }
    return {};
}

// The pictures drawn into, kept from one rendition and image to the next so
// that their memory is taken once per call and not once per drawing.
struct TTargets {
    TMemorySurface Whole, Cut;
    THookedSurface Hooked;
    TImageArray32 WholeArray, CutArray;
};

// Draws one image: whole (when it is small enough) and onto a cut-out of it.
class TImageDrawing {
public:
    explicit TImageDrawing(const TCTPGraphic &Image)
        : FImage(Image), FWidth(int(Image.Width() & 0xFFFF)), FHeight(Image.Height())
    {
        FWhole = std::uint64_t(FWidth) * std::uint64_t(FHeight) <= WholeLimit;
        // The middle half of the picture, or a small piece of a large one;
        // drawn at minus its corner, so that the rows are cut on all sides.
        if (FWhole)
            FCut = {FWidth / 4, FHeight / 4, (FWidth + 1) / 2, (FHeight + 1) / 2};
        else
            FCut = {std::max(FWidth / 2 - CutOutSide / 2, 0), std::max(FHeight / 2 - CutOutSide / 2, 0),
                    std::min(CutOutSide, FWidth), std::min(CutOutSide, FHeight)};
    }

    // The pixels this drawing takes from the budget.
    std::uint64_t Cost() const
    {
        return FWhole ? std::uint64_t(FWidth) * std::uint64_t(FHeight)
                      : std::uint64_t(std::max(FCut.Width, 0)) * std::uint64_t(std::max(FCut.Height, 0));
    }

    // Encode: make the writer's bytes of this rendition; ReadBack: and read
    // them back (see DrawEveryImage), which clears it.
    std::string Surface(const TSurfaceRendition &R, TTargets &T, bool Encode, bool &ReadBack) const
    {
        if (!FCut.Empty()) {
            T.Cut.SetSize(FCut.Width, FCut.Height, BackColor);
            R.Draw(FImage, -FCut.Left, -FCut.Top, T.Cut);
            T.Hooked.SetSize(FCut.Width, FCut.Height, BackColor);
            R.Draw(FImage, -FCut.Left, -FCut.Top, T.Hooked);
            if (std::string d = FirstDifference(PictureOf(T.Hooked), PictureOf(T.Cut)); !d.empty())
                return "painted through the surface's hooks, " + d;
        }
        if (!FWhole)
            return {};
        // As the bitmap writer draws it.
        T.Whole.SetSize(FWidth, FHeight, BackColor);
        R.Draw(FImage, 0, 0, T.Whole);
        if (!FCut.Empty()) {
            if (std::string d = FirstDifference(PictureOf(T.Cut), PictureOf(T.Whole).Part(FCut)); !d.empty())
                return "cut out, " + d;
        }
        if (!Encode)
            return {};
        const std::vector<std::uint8_t> bytes =
            EncodeBMP(T.Whole.Bits(), T.Whole.Width(), T.Whole.Height(), T.Whole.BytesPerLine());
        if (!std::exchange(ReadBack, false))
            return {};
        const BmpFile file = ReadBmp(bytes);
        if (!file.PaddingIsZero)
            return "bitmap file with padding that is not zero";
        if (std::string d = FirstDifference(PictureOf(file.Image), PictureOf(T.Whole)); !d.empty())
            return "bitmap file, " + d;
        return {};
    }

    std::string Array(const TArrayRendition &R, TTargets &T, bool Encode, bool &ReadBack) const
    {
        if (!FCut.Empty()) {
            InitImageArray32(T.CutArray, std::uint16_t(FCut.Width), std::uint16_t(FCut.Height), BackColor);
            R.Draw(FImage, -FCut.Left, -FCut.Top, T.CutArray);
        }
        if (!FWhole)
            return {};
        // As the Targa writer draws it.
        InitImageArray32(T.WholeArray, std::uint16_t(FWidth), FHeight, BackColor);
        R.Draw(FImage, 0, 0, T.WholeArray);
        if (!FCut.Empty()) {
            if (std::string d = FirstDifference(PictureOf(T.CutArray), PictureOf(T.WholeArray).Part(FCut));
                !d.empty())
                return "cut out, " + d;
        }
        if (!Encode)
            return {};
        const std::vector<std::uint8_t> bytes = EncodeTGA(T.WholeArray);
        if (!std::exchange(ReadBack, false))
            return {};
        const TgaFile file = ReadTga(bytes);
        if (std::string d = FirstDifference(PictureOf(file.Image), PictureOf(T.WholeArray)); !d.empty())
            return "Targa file, " + d;
        return {};
    }

    bool Whole() const { return FWhole; }

private:
    const TCTPGraphic &FImage;
    int FWidth, FHeight;
    bool FWhole = true;
    TCut FCut;
};

constexpr std::array<const char *, 7> BlockNames = {"Move", "Attack", "Idle", "VictoryDeath", "Work", "Effects",
                                                    "Flash"};

} // namespace

std::string DrawEveryImage(const TCTPSpriteFile &Sprite)
{
    static const std::vector<TSurfaceRendition> surfaces = SurfaceRenditions();
    static const std::vector<TArrayRendition> arrays = ArrayRenditions();
    static const std::size_t bitmapRenditions =
        std::size_t(std::count_if(surfaces.begin(), surfaces.end(), [](const TSurfaceRendition &R) { return R.Written; }));
    TTargets targets;
    std::uint64_t spent = 0;
    // The writers' bytes depend on nothing but the pixels, so each image is
    // encoded once for each file type, in a rendition that changes from one
    // image to the next; and reading back the first of each type checks the
    // encoders at a fraction of the cost of reading back every one.
    std::size_t written = 0;
    bool readBackBitmap = true, readBackTarga = true;
    for (std::uint32_t b = 0; b < BlockNames.size(); ++b) {
        const TCTPAnimBlock &block = *Sprite.GetAnim(b);
        for (std::uint16_t i = 0; i < block.TotNumFrames(); ++i) {
            const TCTPSpriteFrame &image = *block.GetFrame(i);
            if (!image.HasImage())
                continue;
            const TImageDrawing drawing(image);
            if (spent > 0 && spent + drawing.Cost() > DrawBudget)
                return {};
            spent += drawing.Cost();
            const auto fault = [&](const std::string &What) {
                return std::string(BlockNames[b]) + " block, image " + std::to_string(i) + ", " + What;
            };
            try {
                std::size_t bitmaps = 0;
                for (const TSurfaceRendition &r : surfaces) {
                    const bool encode = r.Written && bitmaps++ == written % bitmapRenditions;
                    if (std::string d = drawing.Surface(r, targets, encode, readBackBitmap); !d.empty())
                        return fault(r.Name + ": " + d);
                }
                for (std::size_t k = 0; k < arrays.size(); ++k) {
                    const bool encode = k == written % arrays.size();
                    if (std::string d = drawing.Array(arrays[k], targets, encode, readBackTarga); !d.empty())
                        return fault(arrays[k].Name + ": " + d);
                }
            } catch (const Exception &e) {
                return fault("drawing failed: " + e.Message());
            } catch (const std::runtime_error &e) {
                return fault(std::string("an image file does not read back: ") + e.what());
            }
            if (drawing.Whole())
                ++written;
        }
    }
    return {};
}
