// A QTableWidget seen as a string grid with the events the panel logic
// expects: the in-place editor opening on a cell, keys that may be dropped
// (also inside the editor), a selection move that may be refused before it
// happens, and leaving the grid.
//
// Grid cell (c, r) is table cell (c, r). The first FixedRows rows and
// FixedCols columns are fixed cells (titles): never selected, never edited,
// drawn like buttons.
#pragma once

#include "AnimGridLogic.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QTableWidget;
class QWidget;
class TTableGridDelegate;
class TTableGridSelection;

class TTableGridCells final : public QObject, public TGridCells {
    Q_OBJECT
public:
    TTableGridCells(QTableWidget *table, int fixedRows, int fixedCols);
    ~TTableGridCells() override;

    // The events, in grid coordinates. Each may be left empty.
    std::function<void(int col, int row)> OnEditorOpened;
    std::function<bool(QChar key)> OnKeyPress;            // false drops the key
    std::function<bool(int col, int row)> OnSelectCell;   // false refuses the move
    std::function<void()> OnExit;
    std::function<bool(int col, int row)> CanEdit;        // whether the editor may open there

    QTableWidget *Table() const { return FTable; }

    // TGridCells
    int RowCount() const override;
    void SetRowCount(int rows) override;
    QString Cell(int col, int row) const override;
    void SetCell(int col, int row, const QString &text) override;
    int CurrentCol() const override;
    int CurrentRow() const override;
    void SetCurrent(int col, int row) override;
    void DiscardEditor() override;

    // Stores the open editor's text into its cell (the editor stays open).
    void FlushEditor();
    bool IsEditing() const;
    // Runs the leave handling as the focus leaving the grid does.
    void LeaveGrid();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TTableGridDelegate;
    friend class TTableGridSelection;

    void EditorCreated(QWidget *editor, int col, int row);
    void EditorDestroyed(QWidget *editor);
    bool AllowMove(int col, int row);
    bool IsFixed(int col, int row) const { return row < FFixedRows || col < FFixedCols; }
    void FocusChanged(QWidget *old, QWidget *now);
    bool InsideTable(QWidget *widget) const;
    // Handles a key typed into the table or its editor; true drops it.
    bool FilterKey(QKeyEvent *event, bool inEditor);

    QTableWidget *FTable;
    int FFixedRows;
    int FFixedCols;
    TTableGridDelegate *FDelegate;
    TTableGridSelection *FSelection;
    QPointer<QWidget> FEditor;
    int FSilent = 0;      // > 0 while the program moves the selection
    bool FInHandler = false;
    bool FHasFocus = false;  // the focus is in the grid, or went to another window from it
};
