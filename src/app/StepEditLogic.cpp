/*
 * Turns typed grid cells and number edits into changes of the animation block on show, and
 * rewrites the grids from that block. In both grids an opened editor makes its cell pending, and
 * Enter, a selection change or the loss of focus then stores it; the heading grid takes any
 * number, while the step grid can refuse one and with it the move. A step command changes the
 * block first, then refills the grid, then selects a row. Each refill starts with CutToOneStepRow
 * and has to end with FinishRefill, which settles the selection that the cut disturbed. The block
 * is only borrowed and may be null.
 */
#include "StepEditLogic.h"

#include "CTPSpriteUnit.h"
#include "Prompter.h"
#include "StringsUnit.h"

#include <memory>

namespace {

QString Num(std::int64_t value)
{
    return QString::number(value);
}

// Reads a typed cell: its integer, or 0, in which case the cell shows "0".
std::int32_t ReadCell(TGridCells &grid, int col, int row)
{
    const std::optional<std::int32_t> value = ParseDecimalInt32(grid.Cell(col, row));
    if (value)
        return *value;
    // Writing the 0 back keeps the cell equal to the value the caller goes on to check or store.
    grid.SetCell(col, row, QStringLiteral("0"));
    return 0;
}

} // namespace

// ---- Heading grid ----

THeadingGridLogic::THeadingGridLogic(TGridCells &grid, TRenderFrameFn render)
    : FGrid(grid), FRender(std::move(render))
{
}

void THeadingGridLogic::EditorOpened(int col, int row)
{
    FHeadEditRow = row;
    FHeadEditCol = col;
    FHeadCellChecked = false;
}

bool THeadingGridLogic::KeyPress(QChar key)
{
    // Enter stores the pending cell at once and always passes, since no heading value is refused.
    if (key.unicode() == KeyEnter) {
        ValidateCell(FHeadEditCol, FHeadEditRow);
        return true;
    }
    return GridKeyPasses(key);
}

bool THeadingGridLogic::ValidateCell(int col, int row)
{
    // A pending cell whose row has gone with a refill is dropped.
    if (row < 0 || row >= FGrid.RowCount() || row > 4 || FBlock == nullptr) {
        FHeadCellChecked = true;
        return true;
    }
    // Column 0 holds the heading's name, so it is not read as a number; ReadCell would overwrite
    // the name with "0".
    const std::int32_t v = col > 0 ? ReadCell(FGrid, col, row) : 0;
    if (col == 1 || col == 2) {
        // The whole point is read, changed and written back so that the other coordinate survives:
        // with (10, 20) in the block, 15 typed into column 1 stores (15, 20).
        TPoint point = FBlock->GetHeadingPoint(static_cast<std::uint16_t>(row));
        if (col == 1)
            point.X = v;
        else
            point.Y = v;
        FBlock->SetHeadingPoint(static_cast<std::uint16_t>(row), point);
    }
    FHeadCellChecked = true;
    return true;
}

void THeadingGridLogic::SelectCell(int col, int row)
{
    // The pending cell is stored before the frame is drawn below, and also when the block has no
    // frame images.
    if (!FHeadCellChecked)
        FHeadCellChecked = ValidateCell(FHeadEditCol, FHeadEditRow);
    if (FBlock != nullptr && FBlock->NumFrames() > 0) {
        // The row number is the heading number here, as this grid has no title row.
        FBlock->SetCurHeading(static_cast<std::uint16_t>(row));
        FEditing = col == 1 || col == 2;
        if (FRender)
            FRender(FBlock->CurFrame(), static_cast<std::uint16_t>(row));
    } else {
        FEditing = false;
    }
}

void THeadingGridLogic::Exit()
{
    if (!FHeadCellChecked)
        FHeadCellChecked = ValidateCell(FHeadEditCol, FHeadEditRow);
}

void THeadingGridLogic::MoveSelection(int col, int row)
{
    // TTableGridCells::SetCurrent moves the selection without calling OnSelectCell, so the
    // selection handling has to be run by hand.
    FGrid.SetCurrent(col, row);
    SelectCell(col, row);
}

void THeadingGridLogic::Fill()
{
    if (FBlock == nullptr)
        return;
    // The selection is noted before the row count changes, because removing rows can take the
    // current cell away.
    const int col = FGrid.CurrentCol();
    const int row = FGrid.CurrentRow();
    const int rows = FBlock->NumHeadings() == 1 ? 1 : 5;
    FGrid.DiscardEditor();
    // The refill replaces whatever was typed and not yet stored.
    FHeadCellChecked = true;
    FGrid.SetRowCount(rows);
    if (rows == 1) {
        const TPoint point = FBlock->GetHeadingPoint(0);
        // A block with one heading uses name 5, not name 0; the loop for the other blocks stops
        // below 5 for the same reason.
        FGrid.SetCell(0, 0, HeadingNames[5]);
        FGrid.SetCell(1, 0, Num(point.X));
        FGrid.SetCell(2, 0, Num(point.Y));
    } else {
        for (int i = 0; i < FBlock->NumHeadings() && i < 5; ++i) {
            const TPoint point = FBlock->GetHeadingPoint(static_cast<std::uint16_t>(i));
            FGrid.SetCell(0, i, HeadingNames[i]);
            FGrid.SetCell(1, i, Num(point.X));
            FGrid.SetCell(2, i, Num(point.Y));
        }
    }
    // Only a selection that lost its row is handled: with row 3 selected and one row left, it
    // moves to row 0 and the frame is drawn again. A row that still exists stays selected and
    // nothing is drawn.
    if (row >= rows)
        MoveSelection(col < 0 ? 0 : col, rows - 1);
}

void THeadingGridLogic::SelectRow0()
{
    // With nothing selected CurrentRow is -1, which is not row 0, so the move and its drawing
    // still take place.
    if (FGrid.RowCount() == 0 || FGrid.CurrentRow() == 0)
        return;
    const int col = FGrid.CurrentCol();
    MoveSelection(col < 0 ? 0 : col, 0);
}

// ---- Step grid ----

TStepGridLogic::TStepGridLogic(TGridCells &grid, TRenderFrameFn render, TIsPlayingFn isPlaying,
                               std::function<void(int)> stepCountShown)
    : FGrid(grid), FRender(std::move(render)), FIsPlaying(std::move(isPlaying)),
      FStepCountShown(std::move(stepCountShown))
{
}

int TStepGridLogic::StepCount() const
{
    return FBlock == nullptr ? 0 : FBlock->AnimNumFrames();
}

bool TStepGridLogic::HasStep(int row) const
{
    // Grid and block must both have the step, since the two can differ until a refill. With 3
    // steps the grid has 4 rows and rows 1 to 3 qualify. Without a block StepCount is 0, so a true
    // answer also means that FBlock may be used.
    return row >= 1 && row < FGrid.RowCount() && row - 1 < StepCount();
}

void TStepGridLogic::EditorOpened(int col, int row)
{
    FAnimEditRow = row;
    FAnimEditCol = col;
    FAnimCellChecked = false;
}

bool TStepGridLogic::KeyPress(QChar key)
{
    // A refused value answers false, which drops the Enter, so the editor stays open with the
    // typed text.
    if (key.unicode() == KeyEnter)
        return ValidateAnimSequenceCell(FAnimEditCol, FAnimEditRow);
    return GridKeyPasses(key);
}

bool TStepGridLogic::ValidateAnimSequenceCell(int col, int row)
{
    // A cell whose row or step no longer exists is dropped, not checked.
    if (FBlock == nullptr || row < 1 || row >= FGrid.RowCount()) {
        FAnimCellChecked = true;
        return true;
    }
    const std::int32_t v = col > 0 ? ReadCell(FGrid, col, row) : 0;
    bool answer = true;
    // Without frame images there is no valid frame number, so nothing is stored and the cell
    // counts as checked.
    if (FBlock->NumFrames() > 0 && HasStep(row)) {
        TCTPAnimFrame &step = *FBlock->GetAnimFrame(static_cast<std::uint16_t>(row - 1));
        const int numFrames = FBlock->NumFrames();
        switch (col) {
        case 1:
            // With 8 frame images 0 to 7 pass and 8 is refused. A refusal leaves the step as it
            // was.
            if (v < 0 || v > numFrames - 1) {
                ShowMessageBox(QStringLiteral("%1 si not a valid frame-number\r\nValue must be in the range %2 to %3")
                                   .arg(v)
                                   .arg(0)
                                   .arg(numFrames - 1),
                               TMsgDlgType::mtInformation, mbOK);
                answer = false;
            } else {
                step.Frame = static_cast<std::uint16_t>(v);
            }
            break;
        case 2:
            step.DeltaX = v;
            break;
        case 3:
            step.DeltaY = v;
            break;
        case 4:
            if (v < 0 || v > 15) {
                ShowMessageBox(QStringLiteral("%1 si not a valid transparency-value\r\nValue must be in the range 0 to 15").arg(v),
                               TMsgDlgType::mtInformation, mbOK);
                answer = false;
            } else {
                step.SetTransparency(static_cast<std::uint16_t>(v));
            }
            break;
        default:
            break;
        }
    }
    // After a refusal the cell stays pending, so the next attempt to leave it checks it again.
    FAnimCellChecked = answer;
    return answer;
}

bool TStepGridLogic::SelectCell(int col, int row)
{
    if (!FAnimCellChecked)
        FAnimCellChecked = ValidateAnimSequenceCell(FAnimEditCol, FAnimEditRow);
    // A refused value keeps the selection where it is; the current frame and the current cell stay
    // unchanged too.
    if (!FAnimCellChecked)
        return false;
    if (FBlock != nullptr && FBlock->NumFrames() > 0) {
        // The frame number comes from the grid's text, read after the pending cell was stored. An
        // empty cell, as in the blank row of a block without steps to show, leaves the current
        // frame alone.
        const QString frameText = FGrid.Cell(1, row);
        if (!frameText.isEmpty())
            FBlock->SetCurFrame(LowWord(IntegerOrZero(frameText)));
        // While playback runs, the current frame is still set but not drawn here.
        if (!(FIsPlaying && FIsPlaying()) && FRender)
            FRender(FBlock->CurFrame(), FBlock->CurHeading());
    }
    FAnimEditRow = row;
    FAnimEditCol = col;
    return true;
}

void TStepGridLogic::Exit()
{
    if (!FAnimCellChecked)
        FAnimCellChecked = ValidateAnimSequenceCell(FAnimEditCol, FAnimEditRow);
    // HasStep is false when there is no block, which the dereference below relies on.
    if (FAnimCellChecked || !HasStep(FAnimEditRow))
        return;
    // The refused text gives way to the value the step holds.
    const TCTPAnimFrame &step = *FBlock->GetAnimFrame(static_cast<std::uint16_t>(FAnimEditRow - 1));
    switch (FAnimEditCol) {
    case 1: FGrid.SetCell(1, FAnimEditRow, Num(step.Frame)); break;
    case 2: FGrid.SetCell(2, FAnimEditRow, Num(step.DeltaX)); break;
    case 3: FGrid.SetCell(3, FAnimEditRow, Num(step.DeltaY)); break;
    case 4: FGrid.SetCell(4, FAnimEditRow, Num(step.Transparency)); break;
    default: break;
    }
}

void TStepGridLogic::CutToOneStepRow()
{
    // The position is read before the rows go. ShowBlock and FillAnimSequenceGrid can both cut in
    // one refill: after a first cut from row 4 the second finds row 1, takes neither branch and so
    // keeps the noted move.
    const int col = FGrid.CurrentCol();
    const int row = FGrid.CurrentRow();
    FGrid.DiscardEditor();
    // The refill replaces a typed value that was not stored yet; it is not
    // checked again against the text the refill writes.
    FAnimCellChecked = true;
    FGrid.SetRowCount(2);
    if (row > 1) {
        FGrid.SetCurrent(col, 1);
        FRefillMoved = true;
        FRefillCol = col;
    } else if (row < 1) {
        // Nothing was selected (the grid had its title row alone): the first
        // step row becomes selected once the grid holds rows again.
        FGrid.SetCurrent(-1, -1);
        FRefillMoved = true;
        FRefillCol = FAnimEditCol >= 1 && FAnimEditCol <= 4 ? FAnimEditCol : 1;
    }
}

void TStepGridLogic::FinishRefill()
{
    // The flag is cleared before any return, so a move noted in this refill cannot act in a later
    // one.
    const bool moved = FRefillMoved;
    FRefillMoved = false;
    // Only the title row is left, as after deleting the last step, so there is no row to select.
    if (FGrid.RowCount() < 2) {
        FGrid.SetCurrent(-1, -1);
        return;
    }
    if (!moved)
        return;
    const int col = FRefillCol;
    FGrid.SetCurrent(col, 1);
    // This makes row 1 the current cell, so the step commands copy FAnimEditRow before they
    // refill. The cut marked the old cell as checked, so the move is not refused.
    SelectCell(col, 1);
}

void TStepGridLogic::ShowBlock(TCTPAnimBlock *block)
{
    FBlock = block;
    // Insert does nothing on row 0; starting at row 1 lets it work before any cell was selected.
    if (FAnimEditRow == 0 && block != nullptr)
        FAnimEditRow = 1;
    CutToOneStepRow();
    if (block != nullptr && block->NumFrames() > 0) {
        FillAnimSequenceGrid();
        return;
    }
    for (int col = 0; col < 5; ++col)
        FGrid.SetCell(col, 1, QString());
    FinishRefill();
}

void TStepGridLogic::FillAnimSequenceGrid()
{
    CutToOneStepRow();
    const int steps = StepCount();
    // One row more than steps, for the title row. Without a block the count is 0 and the loop
    // never touches FBlock.
    FGrid.SetRowCount(steps + 1);
    for (int i = 0; i < steps; ++i) {
        const TCTPAnimFrame &step = *FBlock->GetAnimFrame(static_cast<std::uint16_t>(i));
        FGrid.SetCell(0, i + 1, Num(i));
        FGrid.SetCell(1, i + 1, Num(step.Frame));
        FGrid.SetCell(2, i + 1, Num(step.DeltaX));
        FGrid.SetCell(3, i + 1, Num(step.DeltaY));
        FGrid.SetCell(4, i + 1, Num(step.Transparency));
    }
    if (FStepCountShown)
        FStepCountShown(steps);
    FinishRefill();
}

void TStepGridLogic::SelectRow(int x)
{
    if (!HasStep(x) || FGrid.CurrentRow() == x)
        return;
    int col = FGrid.CurrentCol();
    // Without a usable column the one edited last is taken, or the frame column when that is not
    // one of 1 to 4.
    if (FGrid.CurrentRow() < 1 || col < 1)
        col = FAnimEditCol >= 1 && FAnimEditCol <= 4 ? FAnimEditCol : 1;
    // SelectCell comes first because it can refuse; the grid's own selection only follows an
    // accepted move.
    if (SelectCell(col, x))
        FGrid.SetCurrent(col, x);
}

void TStepGridLogic::Add()
{
    if (FBlock == nullptr)
        return;
    const int index = FBlock->AddAnimFrame(std::make_unique<TCTPAnimFrame>());
    FillAnimSequenceGrid();
    SelectRow(index + 1);
}

void TStepGridLogic::Insert()
{
    const int r = FAnimEditRow;
    if (FBlock == nullptr || r <= 0)
        return;
    // A step that could not be inserted stays here and is discarded.
    auto step = std::make_unique<TCTPAnimFrame>();
    // The new step takes the current step's place: with row 3 current it goes in at index 2, and
    // row 3 then shows it while the old step moves to row 4.
    if (FBlock->InsertAnimFrame(r - 1, step))
        FillAnimSequenceGrid();
    SelectRow(r);
}

void TStepGridLogic::Delete()
{
    const int r = FAnimEditRow;
    // Nothing to ask about when the row names no step.
    if (FBlock == nullptr || r < 1 || r - 1 >= StepCount())
        return;
    if (ShowMessageBox(QStringLiteral("Do you want to delete Animation Frame number %1?").arg(r - 1),
                       TMsgDlgType::mtInformation, mbOK | mbCancel)
        != mrOk)
        return;
    FBlock->DeleteAnimFrame(r - 1);
    FillAnimSequenceGrid();
    // The step that moved up into the row is selected, or the new last one: deleting row 4 of 4
    // steps leaves 4 grid rows, so row 3 is selected. With no step left SelectRow does nothing.
    SelectRow(HasStep(r) ? r : FGrid.RowCount() - 1);
}

void TStepGridLogic::Up()
{
    const int r = FAnimEditRow;
    if (FBlock == nullptr || r <= 1)
        return;
    // Row 3 is step index 2, which moves to index 1; the selection then follows the step to row 2.
    FBlock->MoveAnimFrame(r - 1, r - 2);
    FillAnimSequenceGrid();
    SelectRow(r - 1);
}

void TStepGridLogic::Down()
{
    const int r = FAnimEditRow;
    if (FBlock == nullptr || r >= StepCount())
        return;
    FBlock->MoveAnimFrame(r - 1, r);
    FillAnimSequenceGrid();
    SelectRow(r + 1);
}

void TStepGridLogic::First()
{
    const int r = FAnimEditRow;
    if (FBlock == nullptr || r <= 1)
        return;
    FBlock->MoveAnimFrame(r - 1, 0);
    // The refill itself brings a selection below row 1 back to row 1, where the moved step now is,
    // so no SelectRow follows.
    FillAnimSequenceGrid();
}

void TStepGridLogic::Last()
{
    const int r = FAnimEditRow;
    const int n = StepCount();
    if (FBlock == nullptr || r >= n)
        return;
    FBlock->MoveAnimFrame(r - 1, n - 1);
    FillAnimSequenceGrid();
    SelectRow(n);
}

// ---- Number edits ----

namespace AnimFieldEdits {

QString SpriteNumFramesExit(const TCTPAnimBlock &block)
{
    ShowMessageBox(QStringLiteral("Modifying %1 has not been implemented yet").arg(QStringLiteral("number of Sprite Frames")),
                   TMsgDlgType::mtInformation, mbOK);
    // The answer is the unchanged count, which replaces the typed number.
    return Num(block.NumFrames());
}

QString SpriteFirstFrameExit(TCTPAnimBlock &block, const QString &text)
{
    block.SetFirstFrame(LowWord(IntegerOrZero(text)));
    return Num(block.FirstFrame());
}

void AnimNumFramesExit(TCTPAnimBlock &block, const QString &text)
{
    const int n = LowWord(IntegerOrZero(text));
    const int current = block.AnimNumFrames();
    // An equal count changes nothing and asks nothing. Going from 10 to 7 asks about removing 3
    // steps, and any answer but Yes leaves the block as it was.
    if (n > current) {
        block.SetAnimNumFrames(static_cast<std::uint16_t>(n));
    } else if (n < current) {
        if (ShowMessageBox(QStringLiteral("This operation will remove the laset %1 Animation Frames.\r\nDo you want to continue?")
                               .arg(current - n),
                           TMsgDlgType::mtConfirmation, mbYes | mbNo)
            == mrYes)
            block.SetAnimNumFrames(static_cast<std::uint16_t>(n));
    }
}

QString AnimPlaybackTimeExit(TCTPAnimBlock &block, const QString &text)
{
    const std::uint16_t value = LowWord(IntegerOrZero(text));
    // A 0 is refused and the old time stays, unlike in AnimDelayExit, which passes a 0 on to the
    // block.
    if (value == 0)
        ShowMessageBox(QStringLiteral("Playback time must not be 0"), TMsgDlgType::mtInformation, mbOK);
    else
        block.SetAnimPlaybackTime(value);
    // The edit shows what the block holds, as the other edits do.
    return Num(block.AnimPlaybackTime());
}

QString AnimDelayExit(TCTPAnimBlock &block, const QString &text)
{
    block.SetAnimDelay(LowWord(IntegerOrZero(text)));
    return Num(block.AnimDelay());
}

} // namespace AnimFieldEdits
