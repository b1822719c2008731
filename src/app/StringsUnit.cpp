/*
 * Defines the display texts once for the files that include the header; the point-grid titles are
 * generated, so the array length alone decides how many there are.
 */
#include "StringsUnit.h"

const std::array<QString, 6> HeadingNames = {
    QStringLiteral("North"),      QStringLiteral("North East"), QStringLiteral("East"),
    QStringLiteral("South East"), QStringLiteral("South"),      QStringLiteral("Unidirectional")};

const std::array<QString, 8> ZoomNames = {
    QStringLiteral("Zoom 1x"), QStringLiteral("Zoom 2x"), QStringLiteral("Zoom 3x"), QStringLiteral("Zoom 4x"),
    QStringLiteral("Zoom 5x"), QStringLiteral("Zoom 6x"), QStringLiteral("Zoom 7x"), QStringLiteral("Zoom 8x")};

namespace {
template <std::size_t N> std::array<QString, N> XYTitles()
{
    std::array<QString, N> titles;
    for (std::size_t i = 0; i < N; ++i)
        titles[i] = (i % 2 == 0) ? QStringLiteral("X") : QStringLiteral("Y");
    return titles;
}
} // namespace

// These arrays are filled by function calls during start-up, so a static initialiser in another
// source file must not read them.
const std::array<QString, 10> ShieldPointTitles = XYTitles<10>();
const std::array<QString, 4> FirePointTitles = XYTitles<4>();
const std::array<QString, 2> MoveOffsetTitles = XYTitles<2>();
