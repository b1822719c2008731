// The main window: the options command, and the reset that the options
// dialog reaches back into the window with.
#include "MainUnit.h"

#include "AppErrors.h"
#include "CTPSpriteUnit.h"
#include "FileListBox.h"
#include "FileUtils.h"
#include "OptionsDialogUnit.h"
#include "SysUtils.h"

#include <QFile>

namespace {

// The five sections the reset erases, in the order it erases them.
const char *const ResetSections[] = {"MainWindow", "Preferences", "Colors", "FileNameMask", "Directories"};

// Removes the section Name (matched without regard to letter case) from the
// settings file at Path: its header line and every line up to the next
// section. A missing file or section leaves nothing to do. A file that
// cannot be written fails with "Unable to write to <Path>".
void EraseIniSection(const QString &Path, const QString &Name)
{
    QFile file(Path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Unable to write to " + Path.toStdString());
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();

    QByteArray kept;
    bool inSection = false;
    bool erased = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.contains(']')) {
            const QString section = QString::fromUtf8(trimmed.mid(1, trimmed.indexOf(']') - 1)).trimmed();
            inSection = section.compare(Name, Qt::CaseInsensitive) == 0;
            erased = erased || inSection;
        }
        if (inSection)
            continue;
        kept += line;
        if (i + 1 < lines.size())
            kept += '\n';
    }
    if (!erased)
        return;
    try {
        WriteFileAtomically(Path.toStdString(), kept.constData(), std::size_t(kept.size()));
    } catch (const Exception &) {
        throw Exception("Unable to write to " + Path.toStdString());
    }
}

} // namespace

void TMainForm::WireOptionsEvents() {}

TOptionsResetValues TMainForm::ResetOptionsSettings()
{
    for (const char *section : ResetSections)
        EraseIniSection(FPaths.IniFileName, QString::fromLatin1(section));
    LoadSettings();
    // LoadSettings leaves the colour menus alone; bring them in line with
    // the colours it just read, so that a Cancel does not leave them marking
    // the old ones.
    InitColorMenus();

    TOptionsResetValues values;
    values.OverwritePrompt = FOverwritePrompt;
    values.ClickLoadsSprite = FClickLoadsSprite;
    values.CustomBGColor = FCustomBGColor;
    values.CustomSHColor = FCustomSHColor;
    values.BGColor = FBGColor;
    values.SHColor = FSHColor;
    values.BGImageFileName = FBGImageFileName;
    values.BGImageWidth = FBGImageWidth;
    values.BGImageHeight = FBGImageHeight;
    values.ShadowMode = FShadowMode;
    values.ExportMode = FExportMode;
    return values;
}

void TMainForm::aFileOptionsExecute(QObject *)
{
    TOptionsForm &dialog = *OptionsForm;
    dialog.SetProgramDir(FPaths.ProgramDir);
    dialog.SetExePath(FPaths.ExecutablePath);
    dialog.SetResetHandler([this] { return ResetOptionsSettings(); });

    // 1. Persistent directories: show the stored ones, not those that
    // opening and saving changed during the run.
    if (FPersistentDirs)
        LoadDirectorySettings();
    // 2.-7. The order matters: the layer directories are formed against the
    // image directory, the custom colours come before the colours, the tile
    // size before the picture, and the relative-paths switch last.
    dialog.SetSpriteDir(FSpriteDir);
    dialog.SetScriptDir(FScriptDir);
    dialog.SetImageDir(FImageDir);
    dialog.SetPixImageDir(GetPixImageDir());
    dialog.SetMaskImageDir(GetMaskImageDir());
    dialog.SetShadowImageDir(GetShadowImageDir());
    dialog.SetDiverseImageDirs(FDiverseImageDirs);
    dialog.SetFileListDir(FFileListDir);
    dialog.SetPersistentDirs(FPersistentDirs);
    dialog.SetAlwaysUseDefaultDirs(FAlwaysUseDefaultDirs);
    dialog.SetUseSameDir(FUseSameDir);
    dialog.SetOverwritePrompt(FOverwritePrompt);
    dialog.SetClickLoadsSprite(FClickLoadsSprite);
    dialog.SetCustomBGColor(FCustomBGColor);
    dialog.SetCustomSHColor(FCustomSHColor);
    dialog.SetBGColor(FBGColor);
    dialog.SetSHColor(FSHColor);
    dialog.SetBGImageWidth(FBGImageWidth);
    dialog.SetBGImageHeight(FBGImageHeight);
    dialog.SetBGImageFileName(FBGImageFileName);
    dialog.SetShadowMode(FShadowMode);
    dialog.SetExportMode(FExportMode);
    dialog.SetRelativePaths(FRelativePaths);

    if (dialog.exec() == QDialog::Accepted) {
        FSpriteDir = dialog.SpriteDir();
        FScriptDir = dialog.ScriptDir();
        FImageDir = dialog.ImageDir();
        FFileListDir = dialog.FileListDir();
        FPixImageDir = dialog.PixImageDir();
        FMaskImageDir = dialog.MaskImageDir();
        FShadowImageDir = dialog.ShadowImageDir();
        FDiverseImageDirs = dialog.DiverseImageDirs();
        FPersistentDirs = dialog.PersistentDirs();
        FUseSameDir = dialog.UseSameDir();
        FAlwaysUseDefaultDirs = dialog.AlwaysUseDefaultDirs();
        FOverwritePrompt = dialog.OverwritePrompt();
        FClickLoadsSprite = dialog.ClickLoadsSprite();
        FCustomBGColor = dialog.CustomBGColor();
        FCustomSHColor = dialog.CustomSHColor();
        FBGColor = dialog.BGColor();
        FSHColor = dialog.SHColor();
        FShadowMode = dialog.ShadowMode();
        FBGImageFileName = dialog.BGImageFileName();
        FBGImageWidth = dialog.BGImageWidth();
        FBGImageHeight = dialog.BGImageHeight();
        FExportMode = dialog.ExportMode();
        FRelativePaths = dialog.RelativePaths();

        // Each step reports its own failure and the next ones still run, so
        // that a directory that does not exist or an unreadable picture does
        // not keep the settings from being written.
        Guarded([this] {
            const QString dir = FUseSameDir ? FSpriteDir : FFileListDir;
            if (!dir.isEmpty())
                FileListBox->SetDirectory(dir);
        });
        Guarded([this] { LoadBackgroundImages(FBGImageFileName, FBGImageWidth, FBGImageHeight); });
        SetOverwritePrompt(FOverwritePrompt);
        SetNoChangeDir(FPersistentDirs && FAlwaysUseDefaultDirs);
        SetClickLoadsSprite(FClickLoadsSprite);
        Guarded([this] { SaveDirectorySettings(); });
        InitColorMenus();
    }

    if (FCurAnim && FCurAnim->NumFrames() > 0)
        ShowFrame(FCurAnim->CurFrame());
}
