#include "TableGridCells.h"

#include <QApplication>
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
        if (FOwner->CanEdit) {
            const int col = FOwner->FMapping == TTableGridCells::gmHeaded ? index.column() + 1 : index.column();
            const int row = FOwner->FMapping == TTableGridCells::gmHeaded ? index.row() + 1 : index.row();
            if (!FOwner->CanEdit(col, row))
                return nullptr;
        }
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor != nullptr) {
            FEditorIndex = index;
            FOwner->EditorCreated(editor, index.column(), index.row());
        }
        return editor;
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        FOwner->EditorDestroyed(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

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
                FRefused = index;
                return;
            }
        }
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

TTableGridCells::TTableGridCells(QTableWidget *table, TMapping mapping)
    : QObject(table), FTable(table), FMapping(mapping)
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
    connect(qApp, &QApplication::focusChanged, this, &TTableGridCells::FocusChanged);
}

TTableGridCells::~TTableGridCells()
{
    if (FTable != nullptr)
        FTable->removeEventFilter(this);
}

int TTableGridCells::RowCount() const
{
    return FTable->rowCount() + (FMapping == gmHeaded ? 1 : 0);
}

void TTableGridCells::SetRowCount(int rows)
{
    ++FSilent;
    const QSignalBlocker blocker(FTable);
    FTable->setRowCount(FMapping == gmHeaded ? qMax(0, rows - 1) : qMax(0, rows));
    --FSilent;
}

QString TTableGridCells::Cell(int col, int row) const
{
    if (FMapping == gmHeaded) {
        if (row == 0) {
            const QTableWidgetItem *item = col >= 1 ? FTable->horizontalHeaderItem(col - 1) : nullptr;
            return item != nullptr ? item->text() : QString();
        }
        if (col == 0) {
            const QTableWidgetItem *item = FTable->verticalHeaderItem(row - 1);
            return item != nullptr ? item->text() : QString();
        }
        --col;
        --row;
    }
    const QTableWidgetItem *item = FTable->item(row, col);
    return item != nullptr ? item->text() : QString();
}

void TTableGridCells::SetCell(int col, int row, const QString &text)
{
    const QSignalBlocker blocker(FTable);
    if (FMapping == gmHeaded) {
        if (row == 0) {
            if (col >= 1 && col <= FTable->columnCount())
                FTable->setHorizontalHeaderItem(col - 1, new QTableWidgetItem(text));
            return;
        }
        if (col == 0) {
            if (row - 1 < FTable->rowCount()) {
                if (QTableWidgetItem *item = FTable->verticalHeaderItem(row - 1))
                    item->setText(text);
                else
                    FTable->setVerticalHeaderItem(row - 1, new QTableWidgetItem(text));
            }
            return;
        }
        --col;
        --row;
    }
    if (row < 0 || row >= FTable->rowCount() || col < 0 || col >= FTable->columnCount())
        return;
    if (QTableWidgetItem *item = FTable->item(row, col))
        item->setText(text);
    else
        FTable->setItem(row, col, new QTableWidgetItem(text));
}

int TTableGridCells::CurrentCol() const
{
    const QModelIndex index = FTable->currentIndex();
    if (!index.isValid())
        return FMapping == gmHeaded ? 1 : 0;
    return index.column() + (FMapping == gmHeaded ? 1 : 0);
}

int TTableGridCells::CurrentRow() const
{
    const QModelIndex index = FTable->currentIndex();
    if (!index.isValid())
        return -1;
    return index.row() + (FMapping == gmHeaded ? 1 : 0);
}

void TTableGridCells::SetCurrent(int col, int row)
{
    ++FSilent;
    if (FMapping == gmHeaded) {
        --col;
        --row;
    }
    if (row < 0 || row >= FTable->rowCount() || col < 0 || col >= FTable->columnCount()) {
        FSelection->clear();
    } else {
        FSelection->setCurrentIndex(FTable->model()->index(row, col), QItemSelectionModel::ClearAndSelect);
    }
    --FSilent;
}

void TTableGridCells::DiscardEditor()
{
    if (FEditor != nullptr)
        emit FDelegate->closeEditor(FEditor, QAbstractItemDelegate::NoHint);
}

void TTableGridCells::FlushEditor()
{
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
    FInHandler = true;
    try {
        OnExit();
    } catch (...) {
        FInHandler = false;
        throw;
    }
    FInHandler = false;
}

void TTableGridCells::EditorCreated(QWidget *editor, int tableCol, int tableRow)
{
    FEditor = editor;
    editor->installEventFilter(this);
    if (OnEditorOpened) {
        if (FMapping == gmHeaded)
            OnEditorOpened(tableCol + 1, tableRow + 1);
        else
            OnEditorOpened(tableCol, tableRow);
    }
}

void TTableGridCells::EditorDestroyed(QWidget *editor)
{
    if (FEditor == editor)
        FEditor = nullptr;
}

bool TTableGridCells::AllowMove(int tableCol, int tableRow)
{
    if (!OnSelectCell || FInHandler)
        return true;
    FlushEditor();
    const int col = FMapping == gmHeaded ? tableCol + 1 : tableCol;
    const int row = FMapping == gmHeaded ? tableRow + 1 : tableRow;
    FInHandler = true;
    bool allowed = true;
    try {
        allowed = OnSelectCell(col, row);
    } catch (...) {
        FInHandler = false;
        throw;
    }
    FInHandler = false;
    return allowed;
}

bool TTableGridCells::InsideTable(QWidget *widget) const
{
    for (QWidget *w = widget; w != nullptr; w = w->parentWidget())
        if (w == FTable)
            return true;
    return false;
}

void TTableGridCells::FocusChanged(QWidget *old, QWidget *now)
{
    // Only a move of the focus to another control of the same window leaves
    // the grid: a message box, a menu or another window taking the focus
    // does not.
    if (old == nullptr || now == nullptr || !InsideTable(old) || InsideTable(now))
        return;
    if (now->window() != FTable->window())
        return;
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
    return !OnKeyPress(text[0]);
}

bool TTableGridCells::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        if (watched == FTable)
            return FilterKey(static_cast<QKeyEvent *>(event), false);
        if (watched == FEditor)
            return FilterKey(static_cast<QKeyEvent *>(event), true);
    }
    return QObject::eventFilter(watched, event);
}
