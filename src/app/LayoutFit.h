#pragma once

// Small layout aids that keep texts whole in the windows' fixed sizes.
class QAbstractItemView;
class QComboBox;
class QHeaderView;

// The grids are laid out in narrow fixed columns (28 to 46 pixels) made for
// text drawn close to the cell's edge; the platform style keeps 3 pixels
// free on either side of a cell's text and 4 around a header caption, which
// cuts short captions and numbers such as "Fade" or "-131" to an ellipsis.
// These give a grid's cells, or a header's captions, the narrow margins; the
// column widths and everything else stay as they are.
void UseCompactCellMargins(QAbstractItemView *View);
void UseCompactHeaderMargins(QHeaderView *Header);

// Widens a combo box whose entries are drawn in bold (the colour boxes) to
// hold its widest entry; its size hint measures the entries in the plain font.
void FitBoldEntries(QComboBox *Box);
