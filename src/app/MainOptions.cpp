// The main window: the options command, and the reset that the options
// dialog reaches back into the window with.
#include "MainUnit.h"

#include "AppErrors.h"
#include "CTPSpriteUnit.h"
#include "ExtIniFileUnit.h"
#include "FileListBox.h"
#include "OptionsDialogUnit.h"

namespace {

// The five sections the reset erases, in the order it erases them.
const char *const ResetSections[] = {"MainWindow", "Preferences", "Colors", "FileNameMask", "Directories"};

} // namespace

void TMainForm::WireOptionsEvents() {}

TOptionsResetValues TMainForm::ResetOptionsSettings()
{
    {
        TExtIniFile ini(FPaths.IniFileName);
        ini.BeginUpdate();
        for (const char *section : ResetSections)
            ini.EraseSection(QString::fromLatin1(section));
        ini.EndUpdate();
    }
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
    TOptionsForm &dialog = EnsureOptionsForm();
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
