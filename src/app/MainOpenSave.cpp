// The main window: opening and saving sprite files, and the file list.
#include "MainUnit.h"

#include "AnimGridLogic.h"
#include "CTPSpriteUnit.h"
#include "FileListBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

namespace {

const QString SpriteFilter = QStringLiteral("Civ:CTP/CTP2 SpriteFile (*.spr)|*.spr|All files (*.*)|*.*");
const QString SpriteExt = QStringLiteral("spr");

std::string NativePath(const QString &FileName)
{
    return QFile::encodeName(FileName).toStdString();
}

} // namespace

void TMainForm::WireOpenSaveEvents()
{
    FileListBox->OnDblClick = [this] { FileListBoxDblClick(FileListBox); };
    FileListBox->OnKeyPress = [this](QChar &Key) { FileListBoxKeyPress(FileListBox, Key); };
}

void TMainForm::CopyIntoSprite(const TCTPSpriteFile &Source)
{
    // A copy that fails half-way must leave the sprite on show as it was:
    // keep a copy of it and put it back.
    TCTPSpriteFile previous;
    previous.Assign(*FSpriteFile);
    try {
        FSpriteFile->Assign(Source);
    } catch (...) {
        FSpriteFile->Assign(previous);
        throw;
    }
}

void TMainForm::OpenSpriteFile(const QString &FileName)
{
    if (FileName.isEmpty())
        return;
    // Remembered before reading, also when reading fails.
    FFileName = QFileInfo(FileName).fileName();
    {
        auto loaded = std::make_unique<TCTPSpriteFile>();
        QString failure;
        try {
            loaded->LoadFromFile(NativePath(FileName));
        } catch (const EInvalidSpriteFile &e) {
            failure = QString::fromStdString(e.Message());
        } catch (...) {
            failure = QStringLiteral("Unknown error");
        }
        if (!failure.isNull()) {
            ShowMessageBox(QStringLiteral("Error loading SpriteFile \"%1\"\r\n%2").arg(FileName, failure),
                           TMsgDlgType::mtWarning, mbOK);
            return;
        }
        CopyIntoSprite(*loaded);
        FLoadedFileName = FFileName;
    }

    {
        const QSignalBlocker blocker(lbAnim);
        lbAnim->clear();
    }
    SetStatusPanelText(0, FFileName);
    SetStatusPanelText(1, QStringLiteral("Ver.: ") + QString::fromStdString(FSpriteFile->GetVersionString()));

    const TAnimList list = BuildAnimList(*FSpriteFile);
    {
        const QSignalBlocker blocker(lbAnim);
        for (const TAnimListEntry &entry : list.Entries) {
            auto *item = new QListWidgetItem(entry.Caption, lbAnim);
            item->setData(Qt::UserRole, entry.AnimIndex);
        }
        FVictoryDeathIndex = list.VictoryDeathIndex;
        if (!list.Entries.empty())
            lbAnim->setCurrentRow(0);
    }
    if (!list.Entries.empty()) {
        ShowAnim(FSpriteFile->GetAnim(static_cast<std::uint32_t>(list.Entries.front().AnimIndex)));
    } else {
        // No block has frames: the empty Move block is on show, and the panel
        // no longer shows the previous sprite's values.
        ShowAnim(&FSpriteFile->MoveAnim());
        ClearAnimPanel();
    }
    FillFooterList();
    SetZoom(FZoom);
    ShowFrame(0);
}

void TMainForm::aFileOpenExecute(QObject *)
{
    TDirectorySettings &dirs = FSettings.Directories;
    OpenDialog.Kind = TFileDialogRequest::fdOpen;
    OpenDialog.InitialDir = dirs.FSpriteDir;
    OpenDialog.Filter = SpriteFilter;
    OpenDialog.DefaultExt = SpriteExt;
    OpenDialog.Title = QStringLiteral("Open Sprite File");
    if (!Prompter().ExecuteFileDialog(OpenDialog))
        return;
    const QString chosen = OpenDialog.FileName;
    OpenSpriteFile(chosen);
    if (!dirs.FAlwaysUseDefaultDirs)
        dirs.FSpriteDir = QFileInfo(chosen).absolutePath();
    if (dirs.FUseSameDir)
        FileListBox->ApplyFilePath(dirs.FSpriteDir);
}

void TMainForm::aFileSaveExecute(QObject *)
{
    // What the grids and the number edits show is what gets saved: a typed
    // value still pending in either grid or in the edit with the focus is
    // stored first.
    CommitPendingStepCells();
    CommitPendingNumberEdits();
    TDirectorySettings &dirs = FSettings.Directories;
    SaveDialog.Kind = TFileDialogRequest::fdSave;
    SaveDialog.Title = QStringLiteral("Save Sprite File");
    SaveDialog.InitialDir = dirs.FSpriteDir;
    SaveDialog.FileName = FFileName;
    SaveDialog.DefaultExt = SpriteExt;
    SaveDialog.Filter = SpriteFilter;
    SaveDialog.FilterIndex = 1;
    if (!Prompter().ExecuteFileDialog(SaveDialog))
        return;
    const QString chosen = SaveDialog.FileName;
    FSpriteFile->SaveToFile(NativePath(chosen));
    if (!dirs.FAlwaysUseDefaultDirs) {
        dirs.FSpriteDir = QFileInfo(chosen).absolutePath();
        if (!dirs.FSpriteDir.endsWith(QLatin1Char('/')))
            dirs.FSpriteDir += QLatin1Char('/');
    }
    // Re-read the listed directory so that a new file shows, keeping the
    // selection and the scroll position.
    const QString selected = FileListBox->FileName();
    const int top = FileListBox->TopIndex();
    FileListBox->Reread();
    FileListBox->SetTopIndex(top);
    FileListBox->ApplyFilePath(selected);
}

void TMainForm::aFileOpenDirExecute(QObject *)
{
    TDirectorySettings &dirs = FSettings.Directories;
    QString directory = dirs.FFileListDir;
    try {
        if (Prompter().SelectDirectory(QStringLiteral("Open Directory"), directory)) {
            // A directory typed into the chooser that does not exist yet is
            // created.
            if (!QDir(directory).exists() && !QDir().mkpath(directory))
                throw EFCreateError(NativePath(directory));
            FileListBox->ApplyFilePath(directory);
            dirs.FFileListDir = directory;
        }
    } catch (...) {
        if (dirs.FUseSameDir)
            dirs.FSpriteDir = dirs.FFileListDir;
        throw;
    }
    if (dirs.FUseSameDir)
        dirs.FSpriteDir = dirs.FFileListDir;
}

void TMainForm::FileListBoxDblClick(QObject *)
{
    OpenSpriteFile(FileListBox->FileName());
}

void TMainForm::FileListBoxKeyPress(QObject *, QChar &Key)
{
    if (Key.unicode() == 13 || Key.unicode() == 32)
        OpenSpriteFile(FileListBox->FileName());
}
