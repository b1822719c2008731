/*
 * Shows one directory's sprite files and reports what the user does with them through callbacks
 * that the owner sets. Whatever replaces the list goes through Fill, which holds back the widget's
 * signals, so OnChange follows only a selection made outside it. FDirectory and the item texts
 * together give the full path of a file. SetDirectory and ApplyFilePath check the folder before
 * they call Fill, so a failure throws while the old list still stands.
 */
#include "FileListBox.h"

#include "AppErrors.h"
#include "SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

TFileListBox::TFileListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    FDirectory = QDir::currentPath();
    Fill(FDirectory, QString());
    // The selection, not the current row: a click makes its row current
    // before it selects it, and only then is the file the selected one.
    connect(this, &QListWidget::itemSelectionChanged, this, GuardedSlot([this] {
                if (OnChange)
                    OnChange();
            }));
}

void TFileListBox::Fill(const QString &Dir, const QString &Select)
{
    QDir dir(Dir);
    QStringList names =
        dir.entryList({QStringLiteral("*.spr")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Clearing and selecting below would otherwise emit itemSelectionChanged and run OnChange.
    // Only this widget's own signals stop; its model still updates the view.
    const QSignalBlocker blocker(this);
    clear();
    addItems(names);
    FDirectory = QDir::cleanPath(dir.absolutePath());
    if (!Select.isEmpty()) {
        const auto found = findItems(Select, Qt::MatchExactly);
        if (!found.isEmpty())
            setCurrentItem(found.constFirst());
    }
}

void TFileListBox::SetDirectory(const QString &Dir)
{
    QFileInfo info(Dir);
    if (!info.isDir())
        throw Exception("Cannot change to directory " + Dir.toStdString());
    Fill(info.absoluteFilePath(), QString());
}

QString TFileListBox::FileName() const
{
    const QListWidgetItem *item = currentItem();
    if (!item || !item->isSelected())
        return QString();
    return QDir(FDirectory).filePath(item->text());
}

void TFileListBox::ApplyFilePath(const QString &Path)
{
    if (Path.isEmpty())
        return;
    QFileInfo info(Path);
    if (info.isDir()) {
        SetDirectory(Path);
        return;
    }
    // For "/a/b/x.spr" this lists "/a/b" and selects "x.spr"; a name that is not listed leaves
    // nothing selected.
    const QString dir = info.absolutePath();
    if (!QFileInfo(dir).isDir())
        throw Exception("Cannot change to directory " + dir.toStdString());
    Fill(dir, info.fileName());
}

void TFileListBox::Reread()
{
    const QListWidgetItem *item = currentItem();
    // The name is copied out before Fill clears the list and deletes the item.
    Fill(FDirectory, item && item->isSelected() ? item->text() : QString());
}

int TFileListBox::TopIndex() const
{
    return verticalScrollBar() ? verticalScrollBar()->value() : 0;
}

void TFileListBox::SetTopIndex(int Index)
{
    if (verticalScrollBar())
        verticalScrollBar()->setValue(Index);
}

void TFileListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (OnDblClick)
        Guarded(OnDblClick);
}

void TFileListBox::keyPressEvent(QKeyEvent *event)
{
    // Stays null for keys without text, such as the arrows, and OnKeyPress is then not called.
    QChar key;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = QChar(13); break;
    case Qt::Key_Space: key = QChar(32); break;
    default:
        if (!event->text().isEmpty())
            key = event->text().at(0);
    }
    if (!key.isNull() && OnKeyPress)
        Guarded([&] { OnKeyPress(key); });
    QListWidget::keyPressEvent(event);
}
