// Every message box and standard dialog of the program goes through one
// prompter. The program installs the real one (Qt's message boxes and
// dialogs); tests install a scripted one that answers from a queue and
// records what was asked.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Buttons of a message box, and what the box returns.
enum TMsgDlgBtn : unsigned { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };
using TMsgDlgButtons = unsigned;
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The caption of a message box of each kind: "Warning", "Error",
// "Information" or "Confirm".
QString MsgDlgCaption(TMsgDlgType type);

// An open or save file dialog. The caller fills it; on a true return
// FileName holds the chosen path and FilterIndex (1-based, as the filter
// list is written) the chosen filter.
struct TFileDialogRequest {
    enum TKind { fdOpen, fdSave, fdOpenPicture } Kind = fdOpen;
    QString Title;
    QString InitialDir;
    QString FileName;
    QString Filter;        // "Description|*.ext|Other|*.a;*.b", as the program writes it
    int FilterIndex = 1;
    QString DefaultExt;    // without the dot; added when the typed name has none
    bool OverwritePrompt = false;
};

class TPrompter {
public:
    virtual ~TPrompter() = default;

    // A modal message box with plain text; returns the button pressed.
    virtual TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    // A modal file dialog; false when cancelled.
    virtual bool ExecuteFileDialog(TFileDialogRequest &request) = 0;
    // The directory chooser; Directory is the start and, on true, the choice.
    virtual bool SelectDirectory(const QString &caption, QString &directory) = 0;
    // The colour dialog; Color is the start and, on true, the choice.
    virtual bool SelectColor(QColor &color) = 0;
    // The picture chooser: an open dialog with a pane that previews the
    // picture under the cursor; false when cancelled. The default shows the
    // program's own dialog (PicturePreviewDialog.cpp).
    virtual bool ExecutePictureDialog(TFileDialogRequest &request);
};

// A filter as the program writes it ("Sprite (*.spr)|*.spr|All|*.*") as the
// name filters of Qt's file dialog ("Sprite (*.spr)", "All (*)"). The pattern
// "*.*" stands for every file, as it does where these filters come from;
// here it would leave out every name without a dot, so it becomes "*".
QStringList FileDialogNameFilters(const QString &Filter);

// The prompter in use; the real one until SetPrompter installs another.
TPrompter &Prompter();
// Installs a prompter (not owned); nullptr goes back to the real one.
void SetPrompter(TPrompter *prompter);

// Shorthands.
inline TModalResult ShowMessageBox(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons = mbOK)
{
    return Prompter().MessageDlg(text, type, buttons);
}
