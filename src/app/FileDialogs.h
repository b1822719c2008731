// The program's file dialogs: Qt's own (widget-based) file dialog, set up so
// that listing a folder never opens a file, and the directory chooser built
// on it.
#pragma once

#include <QFileDialog>

class QAbstractFileIconProvider;
class QLineEdit;
class QPushButton;

// Qt's file list tells a file's type, and picks its icon, from the file's
// MIME type, which it finds by reading the start of every file whose name
// does not settle it. Reading a file of /proc or /sys, a file on a hung
// network mount or a device-like file can block the whole program. The
// program's dialogs tell types by name only (the file's suffix); they open
// nothing but the file the user finally chooses.
//
// One provider for the whole run: the dialogs' file system models use it
// from their own threads until they are gone, so it is never destroyed.
QAbstractFileIconProvider *NameOnlyIconProvider();

// Makes Dialog one of the program's file dialogs: the widget-based dialog
// (a desktop's native one may read files to tell their types) with the
// name-only icon provider. Call it right after constructing the dialog,
// before the event loop runs and the dialog's file list is filled.
void PrepareFileDialog(QFileDialog &Dialog);

// The directory chooser: a directory dialog that
//  - with nothing typed, chooses the folder picked in the list, or else the
//    folder shown;
//  - with a name or path typed (relative to the folder shown, "~" for the
//    home folder, a trailing "/" or not), chooses that directory when it
//    exists, and otherwise asks once whether to create it: Yes creates
//    exactly that directory (with any missing parents) and chooses it, No
//    leaves the dialog open;
//  - keeps its Select button enabled for a name that does not exist yet
//    (Qt's own directory mode greys it out and refuses such names).
// A typed ".." goes up a level, as in Qt's dialog.
class TDirectoryChooser : public QFileDialog {
    Q_OBJECT
public:
    // Start: the folder to show first; when it does not exist, its nearest
    // existing parent.
    TDirectoryChooser(QWidget *Parent, const QString &Caption, const QString &Start);

    // The directory chosen, absolute and without a trailing "/" (but "/"
    // itself); empty until the dialog has been accepted.
    QString ChosenDirectory() const { return FChosen; }

    // The controls the user works with, for tests.
    QLineEdit *NameEdit() const;
    QPushButton *SelectButton() const;

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // What accept() does: chooses the folder typed, picked or shown.
    void AcceptTyped();
    QString TypedPath(const QString &Typed) const;
    void Choose(const QString &Path);

    QString FChosen;
};
