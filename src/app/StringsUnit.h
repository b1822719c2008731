// Fixed display texts shared by the main window and the dialogs.
#pragma once

#include <QString>

#include <array>

// Names of the headings: 0 to 4 "North" to "South", 5 "Unidirectional" (a
// block with one heading).
extern const std::array<QString, 6> HeadingNames;
// "Zoom 1x" to "Zoom 8x".
extern const std::array<QString, 8> ZoomNames;
// Titles of row 0 of the footer dialog's point grids: item i is the title of
// column i + 1, "X" over every odd column and "Y" over every even one.
extern const std::array<QString, 10> ShieldPointTitles;
extern const std::array<QString, 4> FirePointTitles;
extern const std::array<QString, 2> MoveOffsetTitles;
