// The file list pane's control: every file of one directory whose name
// matches "*.spr" (in any letter case), sorted by name without regard to
// case, dot-files left out.
//
// Its events follow the user only: filling the list, changing the directory,
// re-reading it and selecting a file from the program never run OnChange, so
// that an open-on-selection setting cannot open a file the user did not pick.
// Each event runs inside the error-box wrapper.
#pragma once

#include <QListWidget>

#include <functional>

class TFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget *parent = nullptr);

    // The listed directory, absolute, without a trailing separator (but "/"
    // for the root). At creation: the process's current directory.
    QString Directory() const { return FDirectory; }
    // Lists Dir. A directory that does not exist fails with
    // "Cannot change to directory <Dir>" and leaves the list as it was.
    void SetDirectory(const QString &Dir);
    // The full path of the selected file, empty when none is selected.
    QString FileName() const;
    // Lists the directory of Path (Path itself when it is a directory) and,
    // when Path names a listed file, selects it. An empty path does nothing.
    void ApplyFilePath(const QString &Path);
    // Lists the directory anew; the selection is kept when the file is still
    // there.
    void Reread();
    // The first visible entry.
    int TopIndex() const;
    void SetTopIndex(int Index);

    // Events, as the owner sets them (any may be empty).
    std::function<void()> OnChange;        // the user changed the selection
    std::function<void()> OnDblClick;      // double click anywhere in the list
    std::function<void(QChar &Key)> OnKeyPress; // a typed character, before the list handles it

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Fill(const QString &Dir, const QString &Select);

    QString FDirectory;
};
