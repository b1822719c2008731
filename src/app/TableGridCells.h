// A QTableWidget seen as a string grid with the events the panel logic
// expects: the in-place editor opening on a cell, keys that may be dropped
// (also inside the editor), a selection move that may be refused before it
// happens, and leaving the grid.
//
// Two mappings: plain (grid cell (c, r) is table cell (c, r)) and headed, in
// which grid row 0 is the horizontal header and grid column 0 the vertical
// header, so that grid cell (c, r) is table cell (c - 1, r - 1). A headed
// grid holding its title row alone has no table rows.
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
    enum TMapping { gmPlain, gmHeaded };

    TTableGridCells(QTableWidget *table, TMapping mapping);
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

    void EditorCreated(QWidget *editor, int tableCol, int tableRow);
    void EditorDestroyed(QWidget *editor);
    bool AllowMove(int tableCol, int tableRow);
    void FocusChanged(QWidget *old, QWidget *now);
    bool InsideTable(QWidget *widget) const;
    // Handles a key typed into the table or its editor; true drops it.
    bool FilterKey(QKeyEvent *event, bool inEditor);

    QTableWidget *FTable;
    TMapping FMapping;
    TTableGridDelegate *FDelegate;
    TTableGridSelection *FSelection;
    QPointer<QWidget> FEditor;
    int FSilent = 0;      // > 0 while the program moves the selection
    bool FInHandler = false;
};
