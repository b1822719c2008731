// Widget-free pieces of the animation panel: the rule by which typed numbers
// are read, the key filters of the grids and number edits, the cells of a
// string grid as the panel logic sees them, the captions of the block list
// and the lines of the footer list.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class TCTPSpriteFile;

// ---- Numbers typed into the grids and edits ----

// A signed 32-bit decimal integer: an optional "-" followed by one or more
// digits and nothing else. Anything else (empty, a lone "-", "+1", blanks,
// "$10", "0x10", a value beyond the 32-bit range) is no integer.
std::optional<std::int32_t> ParseDecimalInt32(const QString &text);

// The value of a typed text: its integer, or 0 when it is no integer.
std::int32_t IntegerOrZero(const QString &text);

// The low 16 bits of a number, unsigned: what an unsigned 16-bit field keeps
// of it (65536 gives 0, -1 gives 65535).
inline std::uint16_t LowWord(std::int32_t value)
{
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

// ---- Key filters ----

inline constexpr char16_t KeyBackspace = 8;
inline constexpr char16_t KeyEnter = 13;

// Grids: backspace, "-", the digits and Enter pass.
bool GridKeyPasses(QChar key);
// Number edits: backspace and the digits pass; Enter is dropped too.
bool NumberEditKeyPasses(QChar key);

// ---- The cells of a string grid ----

// A string grid in its own coordinates (column, row; a fixed title row or
// column counts as row or column 0). The panel logic reads and writes the
// grid through this; the window implements it over its table widgets and
// the tests over TMemoryGrid.
class TGridCells {
public:
    virtual ~TGridCells() = default;

    virtual int RowCount() const = 0;
    // Changes the number of rows. The selection is not handled here: the
    // caller moves it afterwards with SetCurrent.
    virtual void SetRowCount(int rows) = 0;
    virtual QString Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const QString &text) = 0;
    // The selected cell; row -1 when no cell is selected.
    virtual int CurrentCol() const = 0;
    virtual int CurrentRow() const = 0;
    // Moves the selection without running any selection handling; row -1
    // selects nothing.
    virtual void SetCurrent(int col, int row) = 0;
    // Closes an open in-place editor without storing its text into the cell.
    virtual void DiscardEditor() {}
};

// An in-memory grid.
class TMemoryGrid final : public TGridCells {
public:
    TMemoryGrid(int cols, int rows) : FCols(cols) { SetRowCount(rows); }

    int RowCount() const override { return static_cast<int>(FCells.size()); }
    void SetRowCount(int rows) override { FCells.resize(rows < 0 ? 0 : rows, QStringList(QVector<QString>(FCols))); }
    QString Cell(int col, int row) const override;
    void SetCell(int col, int row, const QString &text) override;
    int CurrentCol() const override { return FCol; }
    int CurrentRow() const override { return FRow; }
    void SetCurrent(int col, int row) override { FCol = col; FRow = row; }

private:
    int FCols;
    std::vector<QStringList> FCells;
    int FCol = 0;
    int FRow = -1;
};

// ---- Block list ----

// Index of a block as TCTPSpriteFile::GetAnim numbers it.
enum TAnimIndex : int { aiMove = 0, aiAttack = 1, aiIdle = 2, aiVictoryDeath = 3, aiWork = 4, aiEffects = 5, aiFlash = 6 };

struct TAnimListEntry {
    QString Caption;
    int AnimIndex; // a TAnimIndex
};

struct TAnimList {
    std::vector<TAnimListEntry> Entries;
    int VictoryDeathIndex = -1; // position of the Victory/Death entry, -1 when absent
};

// The entries of the block list for a sprite: every block with frame images,
// in the order Move, Attack, Idle, Work, Victory/Death, Effects, Flash.
TAnimList BuildAnimList(const TCTPSpriteFile &sprite);

// "Death" when the Victory/Death block is a death animation, else "Victory".
QString VictoryDeathCaption(bool isDeath);

// What a double click on an entry with this caption sets the Victory/Death
// flag to: true for "Victory", false for "Death", nothing for any other.
std::optional<bool> VictoryDeathToggle(const QString &caption);

// ---- Footer list ----

// The 50 display lines of a unit sprite's footer; an empty list for any
// other kind.
QStringList FooterListLines(const TCTPSpriteFile &sprite);
