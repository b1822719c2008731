/*
 * Walks two sprites in step and returns the first difference as text, where an empty string means
 * equal. Control runs from the header through the unit footer to each block, and within a block
 * from its fields to its images, rows, words and steps. Each level puts its own place in front of
 * the text it gets from below, so a result may read "Move block, image 3, row 10 word 2: 3077
 * against 3078". Counts are compared before the loops that rely on them, because those loops take
 * their bounds from A and index B with them.
 */
#include "SpriteCompare.h"

#include "CTPSpriteUnit.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// The position is the index passed to GetAnim, so the order must match the sprite's block order,
// and the size sets how many blocks are compared.
constexpr std::array<const char *, 7> BlockNames = {"Move", "Attack", "Idle", "VictoryDeath", "Work", "Effects",
                                                    "Flash"};

std::string Value(std::int64_t V) { return std::to_string(V); }

// "what: a against b", or empty when both are the same.
std::string Differs(const std::string &What, std::int64_t A, std::int64_t B)
{
    // Differs("width", 96, 72) gives "width: 96 against 72".
    return A == B ? std::string() : What + ": " + Value(A) + " against " + Value(B);
}

// Stops at the first unequal point and names its index. Count limits the comparison to the leading
// points, so with 1 a difference in points 1 to 4 goes unreported.
std::string PointsDiffer(const std::string &What, const THeadingPoints &A, const THeadingPoints &B,
                         std::size_t Count = 5)
{
    for (std::size_t i = 0; i < Count; ++i) {
        if (A[i] != B[i])
            return What + " " + Value(std::int64_t(i)) + ": (" + Value(A[i].X) + ", " + Value(A[i].Y) +
                   ") against (" + Value(B[i].X) + ", " + Value(B[i].Y) + ")";
    }
    return {};
}

// The first of the differences that is not empty.
template <class... TTexts> std::string First(TTexts &&...Texts)
{
    // The fold runs left to right and keeps the first non-empty text. The arguments are all built
    // before the call, though, so a later one is evaluated even when an earlier one has found a
    // difference, and must be valid to compute regardless.
    std::string found;
    ((found.empty() ? void(found = std::forward<TTexts>(Texts)) : void()), ...);
    return found;
}

std::string ImageDifference(const TCTPSpriteFrame &A, const TCTPSpriteFrame &B)
{
    if (A.HasImage() != B.HasImage())
        return A.HasImage() ? "an image against none" : "no image against one";
    if (std::string d = First(Differs("height", A.Height(), B.Height()), Differs("width", A.Width(), B.Width()),
                              Differs("colour layout", A.Mode(), B.Mode()),
                              Differs("rows", A.LineCount(), B.LineCount()));
        !d.empty())
        return d;
    // The row counts are equal by now, so r is a valid row of both images.
    for (std::uint32_t r = 0; r < A.LineCount(); ++r) {
        const bool present = A.IsLinePresent(r);
        const auto a = A.LineWords(r), b = B.LineWords(r);
        // The four-iterator form of equal also fails on different lengths. Layout and width count
        // only for a present row.
        if (present == B.IsLinePresent(r) && std::equal(a.begin(), a.end(), b.begin(), b.end()) &&
            (!present || (A.LineMode(r) == B.LineMode(r) && A.LineWidth(r) == B.LineWidth(r))))
            continue;
        const std::string row = "row " + Value(r);
        if (present != B.IsLinePresent(r))
            return row + (present ? ": present against empty" : ": empty against present");
        if (a.size() != b.size())
            return Differs(row + " words", std::int64_t(a.size()), std::int64_t(b.size()));
        // This form of mismatch takes no end for b, so it relies on the size check above.
        const auto [at, other] = std::mismatch(a.begin(), a.end(), b.begin());
        if (at != a.end())
            return Differs(row + " word " + Value(at - a.begin()), *at, *other);
        // Reached only for present rows with the same words, so the layout or the width must
        // differ and the text is never empty.
        return First(Differs(row + " colour layout", A.LineMode(r), B.LineMode(r)),
                     Differs(row + " width", A.LineWidth(r), B.LineWidth(r)));
    }
    return {};
}

std::string BlockDifference(const TCTPAnimBlock &A, const TCTPAnimBlock &B)
{
    // A file holds a block without frames as absent.
    if (A.NumFrames() == 0 || B.NumFrames() == 0)
        return Differs("frames", A.NumFrames(), B.NumFrames());
    // The point count is taken from A alone. If B has another number of images per frame, that
    // difference stands earlier in the list and is the one reported.
    if (std::string d = First(
            Differs("frames", A.NumFrames(), B.NumFrames()), Differs("images", A.TotNumFrames(), B.TotNumFrames()),
            Differs("images per frame", A.GraphicsPerFrame(), B.GraphicsPerFrame()),
            Differs("kind", A.Kind(), B.Kind()), Differs("packed frame table", A.PackedFrameTable(), B.PackedFrameTable()),
            Differs("directional flag", A.IsDirectional(), B.IsDirectional()),
            Differs("headings", A.NumHeadings(), B.NumHeadings()), Differs("width", A.Width(), B.Width()),
            Differs("height", A.Height(), B.Height()), Differs("first frame", A.FirstFrame(), B.FirstFrame()),
            // The uni and effects layouts store heading point 0 alone.
            PointsDiffer("heading point", A.HeadingPoints(), B.HeadingPoints(), A.GraphicsPerFrame() == 10 ? 5 : 1),
            Differs("animation type", A.AnimType(), B.AnimType()),
            Differs("playback time", A.AnimPlaybackTime(), B.AnimPlaybackTime()),
            Differs("delay", A.AnimDelay(), B.AnimDelay()), Differs("steps", A.AnimNumFrames(), B.AnimNumFrames()));
        !d.empty())
        return d;
    // Both loops below index B up to A's counts, which the field comparison has shown to be equal.
    for (std::uint16_t i = 0; i < A.TotNumFrames(); ++i) {
        if (std::string d = ImageDifference(*A.GetFrame(i), *B.GetFrame(i)); !d.empty())
            return "image " + Value(i) + ", " + d;
    }
    for (std::uint16_t i = 0; i < A.AnimNumFrames(); ++i) {
        const TCTPAnimFrame &a = *A.GetAnimFrame(i), &b = *B.GetAnimFrame(i);
        if (std::string d = First(Differs("frame", a.Frame, b.Frame), Differs("X offset", a.DeltaX, b.DeltaX),
                                  Differs("Y offset", a.DeltaY, b.DeltaY),
                                  Differs("transparency", a.Transparency, b.Transparency));
            !d.empty())
            return "step " + Value(i) + ", " + d;
    }
    return {};
}

std::string FooterDifference(const TCTPSpriteFile &A, const TCTPSpriteFile &B)
{
    // Points are compared whatever their flags say, so two sprites with a clear flag still differ
    // if the points under it do.
    return First(Differs("attack fire-point flag", A.HasAttackFirePoints, B.HasAttackFirePoints),
                 PointsDiffer("attack fire point", A.AttackFirePoints, B.AttackFirePoints),
                 Differs("work fire-point flag", A.HasWorkFirePoints, B.HasWorkFirePoints),
                 PointsDiffer("work fire point", A.WorkFirePoints, B.WorkFirePoints),
                 PointsDiffer("move offset", A.MoveOffsets, B.MoveOffsets),
                 PointsDiffer("idle shield point", A.IdleShieldPoints, B.IdleShieldPoints),
                 PointsDiffer("attack shield point", A.AttackShieldPoints, B.AttackShieldPoints),
                 PointsDiffer("move shield point", A.MoveShieldPoints, B.MoveShieldPoints),
                 PointsDiffer("work shield point", A.WorkShieldPoints, B.WorkShieldPoints),
                 PointsDiffer("victory/death shield point", A.VictoryDeathShieldPoints, B.VictoryDeathShieldPoints),
                 Differs("victory/death flag", A.IsDeathAnim, B.IsDeathAnim),
                 Differs("victory/death word", A.VictoryDeathHighBytes, B.VictoryDeathHighBytes));
}

} // namespace

std::string SpriteDifference(const TCTPSpriteFile &A, const TCTPSpriteFile &B)
{
    // Comparing the kinds here lets the footer test below look at A's kind only.
    if (std::string d = First(Differs("file ID", A.FileID, B.FileID), Differs("kind", A.Kind(), B.Kind()),
                              Differs("major version", A.MajorVersion, B.MajorVersion),
                              Differs("minor version", A.MinorVersion, B.MinorVersion));
        !d.empty())
        return d;
    // Only a unit file has a footer.
    if (A.Kind() == 4) {
        if (std::string d = FooterDifference(A, B); !d.empty())
            return "footer, " + d;
    }
    for (std::uint32_t i = 0; i < BlockNames.size(); ++i) {
        if (std::string d = BlockDifference(*A.GetAnim(i), *B.GetAnim(i)); !d.empty())
            return std::string(BlockNames[i]) + " block, " + d;
    }
    return {};
}
