#include "TableGridCells.h"

#include "AppErrors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>

// Tells the grid when an in-place editor opens or goes, and keeps it closed
// where the grid does not allow editing.
class TTableGridDelegate final : public QStyledItemDelegate {
public:
    TTableGridDelegate(TTableGridCells *owner) : QStyledItemDelegate(owner), FOwner(owner) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (FOwner->IsFixed(index.column(), index.row()))
            return nullptr;
        bool canEdit = true;
        if (FOwner->CanEdit && !Guarded([&] { canEdit = FOwner->CanEdit(index.column(), index.row()); }))
            canEdit = false;
        if (!canEdit)
            return nullptr;
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor != nullptr) {
            FEditorIndex = index;
            FOwner->EditorCreated(editor, index.column(), index.row());
        }
        return editor;
    }

    // The grid's key handling runs before the delegate's own, which would
    // otherwise end the edit on an Enter that the grid drops.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && object == FOwner->FEditor &&
            FOwner->FilterKey(static_cast<QKeyEvent *>(event), true))
            return true;
        // Another window taking the focus (a message box about the typed
        // value, or the user switching programs) leaves the editor open with
        // its text: the delegate's own handling would store that text into the
        // cell and close the editor, as if the user had moved on.
        if (event->type() == QEvent::FocusOut && object == FOwner->FEditor &&
            static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason)
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // The base class only schedules the deletion, so the owner forgets the editor here;
        // otherwise IsEditing would stay true until the event loop runs.
        FOwner->EditorDestroyed(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // Mutable because createEditor is const. Being persistent, it follows its cell when rows shift
    // and turns invalid when the row is removed.
    mutable QPersistentModelIndex FEditorIndex;

private:
    TTableGridCells *FOwner;
};

// Asks the grid before the current cell moves, and refuses the selection
// that belongs to a refused move.
class TTableGridSelection final : public QItemSelectionModel {
public:
    TTableGridSelection(QAbstractItemModel *model, TTableGridCells *owner)
        : QItemSelectionModel(model, owner), FOwner(owner)
    {
    }

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        if (FOwner->FSilent == 0 && index.isValid() && index != currentIndex()) {
            if (!FOwner->AllowMove(index.column(), index.row())) {
                // The view may select the clicked cell in a separate call after this one, so the
                // refused cell is remembered for select() to turn down as well.
                FRefused = index;
                return;
            }
        }
        // A move that goes through ends the refusal, so the same cell can be selected later.
        FRefused = QPersistentModelIndex();
        QItemSelectionModel::setCurrentIndex(index, command);
    }

    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (FOwner->FSilent == 0 && FRefused.isValid() && selection.contains(FRefused))
            return;
        QItemSelectionModel::select(selection, command);
    }
    using QItemSelectionModel::select;

private:
    TTableGridCells *FOwner;
    QPersistentModelIndex FRefused;
};

TTableGridCells::TTableGridCells(QTableWidget *table, int fixedRows, int fixedCols)
    : QObject(table), FTable(table), FFixedRows(fixedRows), FFixedCols(fixedCols)
{
    FDelegate = new TTableGridDelegate(this);
    FTable->setItemDelegate(FDelegate);
    QItemSelectionModel *old = FTable->selectionModel();
    FSelection = new TTableGridSelection(FTable->model(), this);
    FTable->setSelectionModel(FSelection);
    if (old != nullptr && old != FSelection)
        old->deleteLater();
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    FTable->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, GuardedSlot(this, &TTableGridCells::FocusChanged));
}

TTableGridCells::~TTableGridCells()
{
    if (FTable != nullptr)
        FTable->removeEventFilter(this);
}

int TTableGridCells::RowCount() const
{
    return FTable->rowCount();
}

// Cutting rows can make the view move the current cell, which must not reach OnSelectCell, hence
// FSilent. Growing from 2 to 5 rows prepares rows 2 to 4; shrinking prepares none, and a negative
// count empties the table.
void TTableGridCells::SetRowCount(int rows)
{
    ++FSilent;
    const QSignalBlocker blocker(FTable);
    const int old = FTable->rowCount();
    FTable->setRowCount(qMax(0, rows));
    // New rows get their fixed cells.
    for (int r = old; r < FTable->rowCount(); ++r)
        for (int c = 0; c < FTable->columnCount(); ++c)
            if (IsFixed(c, r))
                SetCell(c, r, QString());
    --FSilent;
}

QString TTableGridCells::Cell(int col, int row) const
{
    const QTableWidgetItem *item = FTable->item(row, col);
    return item != nullptr ? item->text() : QString();
}

void TTableGridCells::SetCell(int col, int row, const QString &text)
{
    if (row < 0 || row >= FTable->rowCount() || col < 0 || col >= FTable->columnCount())
        return;
    const QSignalBlocker blocker(FTable);
    // An existing item keeps its flags and background; the look of a fixed cell is given only when
    // its item is created below.
    if (QTableWidgetItem *item = FTable->item(row, col)) {
        item->setText(text);
        return;
    }
    auto *item = new QTableWidgetItem(text);
    if (IsFixed(col, row)) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(FTable->palette().button());
    }
    FTable->setItem(row, col, item);
}

int TTableGridCells::CurrentCol() const
{
    const QModelIndex index = FTable->currentIndex();
    // Without a current cell the column is the first one that is not fixed; only the row, -1,
    // tells that nothing is selected.
    return index.isValid() ? index.column() : FFixedCols;
}

int TTableGridCells::CurrentRow() const
{
    const QModelIndex index = FTable->currentIndex();
    return index.isValid() ? index.row() : -1;
}

// Moves without asking OnSelectCell, so not even a fixed cell is refused. A position outside the
// table, such as the row -1 that CurrentRow gives, clears the selection and the current cell.
void TTableGridCells::SetCurrent(int col, int row)
{
    ++FSilent;
    if (row < 0 || row >= FTable->rowCount() || col < 0 || col >= FTable->columnCount())
        FSelection->clear();
    else
        FSelection->setCurrentIndex(FTable->model()->index(row, col), QItemSelectionModel::ClearAndSelect);
    --FSilent;
}

void TTableGridCells::DiscardEditor()
{
    // Closing without a commitData signal first is what drops the typed text.
    if (FEditor != nullptr)
        emit FDelegate->closeEditor(FEditor, QAbstractItemDelegate::NoHint);
}

void TTableGridCells::FlushEditor()
{
    // The index is invalid once the edited row has been removed; the text then has no cell to go
    // to.
    if (FEditor != nullptr && FDelegate->FEditorIndex.isValid())
        FDelegate->setModelData(FEditor, FTable->model(), FDelegate->FEditorIndex);
}

bool TTableGridCells::IsEditing() const
{
    return FEditor != nullptr;
}

void TTableGridCells::LeaveGrid()
{
    if (FInHandler || !OnExit)
        return;
    FlushEditor();
    // Qt called in (a focus change): a failure ends in the error box here.
    FInHandler = true;
    Guarded(OnExit);
    FInHandler = false;
}

void TTableGridCells::EditorCreated(QWidget *editor, int col, int row)
{
    // Its keys reach FilterKey through the delegate's event filter.
    FEditor = editor;
    if (OnEditorOpened)
        Guarded([&] { OnEditorOpened(col, row); });
}

void TTableGridCells::EditorDestroyed(QWidget *editor)
{
    // Only the editor on record is forgotten, so a late call for an older one cannot clear its
    // successor.
    if (FEditor == editor)
        FEditor = nullptr;
}

bool TTableGridCells::AllowMove(int col, int row)
{
    if (IsFixed(col, row))
        return false;
    if (!OnSelectCell || FInHandler)
        return true;
    FlushEditor();
    // Qt called in (the selection model): a failure ends in the error box
    // here and refuses the move.
    FInHandler = true;
    bool allowed = true;
    if (!Guarded([&] { allowed = OnSelectCell(col, row); }))
        allowed = false;
    FInHandler = false;
    return allowed;
}

bool TTableGridCells::InsideTable(QWidget *widget) const
{
    // Editors are children of the table's viewport, so the parents are walked up instead of
    // comparing the widget itself.
    for (QWidget *w = widget; w != nullptr; w = w->parentWidget())
        if (w == FTable)
            return true;
    return false;
}

void TTableGridCells::FocusChanged(QWidget *old, QWidget *now)
{
    // Only a move of the focus to another control of the same window leaves
    // the grid: a message box, a menu or another window taking the focus
    // does not. The grid keeps its focus across such a visit, also when the
    // focus does not come back to it directly (the window may be activated
    // again with no focus widget at first), so the next control of the window
    // that takes the focus is where the grid is left.
    if (InsideTable(now)) {
        FHasFocus = true;
        return;
    }
    if (now == nullptr || now == FTable->window() || now->window() != FTable->window())
        return;
    if (!FHasFocus && !InsideTable(old))
        return;
    FHasFocus = false;
    LeaveGrid();
}

bool TTableGridCells::FilterKey(QKeyEvent *event, bool inEditor)
{
    const QString text = event->text();
    if (text.size() != 1)
        return false;
    const char16_t c = text[0].unicode();
    const bool isCharacter = c == KeyBackspace || c == KeyEnter || (c >= 0x20 && c != 0x7F);
    if (!isCharacter || !OnKeyPress)
        return false;
    if (c == KeyEnter && inEditor)
        FlushEditor();
    // Qt called in (an event filter): a failure ends in the error box here
    // and drops the key.
    bool keep = false;
    Guarded([&] { keep = OnKeyPress(text[0]); });
    return !keep;
}

bool TTableGridCells::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        if (watched == FTable)
            return FilterKey(static_cast<QKeyEvent *>(event), false);
    }
    return QObject::eventFilter(watched, event);
}
