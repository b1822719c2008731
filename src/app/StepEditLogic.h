// The editing logic of the animation panel's two grids and its number edits,
// free of widgets: what a typed cell stores into the block on show, when a
// selection may move, what a refill does to the selection, and the seven
// step commands. The window forwards its grid events here; the tests drive
// these classes over in-memory grids.
#pragma once

#include "AnimGridLogic.h"

#include <QString>

#include <cstdint>
#include <functional>

class TCTPAnimBlock;

// Draws frame Frame of heading Heading of the block on show.
using TRenderFrameFn = std::function<void(std::uint16_t Frame, std::uint16_t Heading)>;
// True while playback runs.
using TIsPlayingFn = std::function<bool()>;

// ---- Heading grid ----

// Three columns (name, X, Y), one row per heading, no fixed cells.
class THeadingGridLogic {
public:
    THeadingGridLogic(TGridCells &grid, TRenderFrameFn render);

    void SetBlock(TCTPAnimBlock *block) { FBlock = block; }

    // The in-place editor opens on (col, row).
    void EditorOpened(int col, int row);
    // A key typed into the grid or its editor; false drops it. Enter stores
    // the pending cell and passes.
    bool KeyPress(QChar key);
    // The selection moves to (col, row); it is never refused.
    void SelectCell(int col, int row);
    // The grid lost the focus: a typed value that is still pending is stored,
    // so that it is not lost when the user goes on elsewhere.
    void Exit();
    // Stores cell (col, row) into the block's heading point; always true.
    bool ValidateCell(int col, int row);

    // Rewrites the rows from the block (it must have frame images) and
    // handles a selection that lost its row.
    void Fill();
    // Moves the selection to row 0 in its column, a selection change when it
    // was elsewhere.
    void SelectRow0();

    // Whether cells of the selected column may be edited in place.
    bool EditingEnabled() const { return FEditing; }

    // The cell whose editor opened last, and whether its text has been
    // stored since.
    int FHeadEditRow = 0;
    int FHeadEditCol = 0;
    bool FHeadCellChecked = false;

private:
    void MoveSelection(int col, int row);

    TGridCells &FGrid;
    TRenderFrameFn FRender;
    TCTPAnimBlock *FBlock = nullptr;
    bool FEditing = false;
};

// ---- Step grid ----

// Five columns: step number (fixed), "Frm.", "dx", "dy", "Fade"; row 0 is the
// title row, row r shows step r - 1.
class TStepGridLogic {
public:
    // stepCountShown: the number of steps the refill writes into the
    // step-count edit.
    TStepGridLogic(TGridCells &grid, TRenderFrameFn render, TIsPlayingFn isPlaying,
                   std::function<void(int)> stepCountShown);

    void SetBlock(TCTPAnimBlock *block) { FBlock = block; }
    TCTPAnimBlock *Block() const { return FBlock; }

    void EditorOpened(int col, int row);
    bool KeyPress(QChar key);
    // The selection is about to move to (col, row); false refuses it.
    bool SelectCell(int col, int row);
    // The grid lost the focus.
    void Exit();
    // Checks cell (col, row) and stores it into step row - 1; false when the
    // value is out of range (after telling the user).
    bool ValidateAnimSequenceCell(int col, int row);

    // The step-grid part of making a block current: the grid is cut to one
    // step row; a block with frame images is then filled, one without shows
    // one empty step row.
    void ShowBlock(TCTPAnimBlock *block);
    // Rewrites the grid and the step count from the block.
    void FillAnimSequenceGrid();

    // The step commands.
    void Add();
    void Insert();
    void Delete();
    void Up();
    void Down();
    void First();
    void Last();

    // The current cell: the cell selected last, or the cell whose editor
    // opened last, whichever happened later; the step commands act on its
    // row. FAnimCellChecked: its text has been stored since its editor
    // opened.
    int FAnimEditRow = 0;
    int FAnimEditCol = 0;
    bool FAnimCellChecked = false;

private:
    // Cuts the grid to its title row and one step row; remembers whether the
    // selection lost its row.
    void CutToOneStepRow();
    // Runs the selection handling that a refill owes, once the grid holds its
    // new rows.
    void FinishRefill();
    // Moves the selection to step row x in its column, with the selection
    // handling; nothing when there is no such row or it is already there.
    void SelectRow(int x);
    bool HasStep(int row) const;
    int StepCount() const;

    TGridCells &FGrid;
    TRenderFrameFn FRender;
    TIsPlayingFn FIsPlaying;
    std::function<void(int)> FStepCountShown;
    TCTPAnimBlock *FBlock = nullptr;
    bool FRefillMoved = false;
    int FRefillCol = 1;
};

// ---- Number edits ----

// What happens when a modified number edit is left. Each answers the text the
// edit shows afterwards.
namespace AnimFieldEdits {
// Shows that the number of frame images cannot be changed; answers NumFrames.
QString SpriteNumFramesExit(const TCTPAnimBlock &block);
QString SpriteFirstFrameExit(TCTPAnimBlock &block, const QString &text);
// Grows the step list, or shrinks it after the user confirmed; the caller
// refills the step grid, which writes the edit's text.
void AnimNumFramesExit(TCTPAnimBlock &block, const QString &text);
QString AnimPlaybackTimeExit(TCTPAnimBlock &block, const QString &text);
QString AnimDelayExit(TCTPAnimBlock &block, const QString &text);
} // namespace AnimFieldEdits
