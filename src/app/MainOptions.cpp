// The main window: the options command, and the reset that the options
// dialog reaches back into the window with.
#include "MainUnit.h"

#include "AppErrors.h"
#include "CTPSpriteUnit.h"
#include "ExtIniFileUnit.h"
#include "FileListBox.h"
#include "OptionsDialogUnit.h"

void TMainForm::WireOptionsEvents() {}

TSettings TMainForm::ResetOptionsSettings()
{
    {
        TExtIniFile ini(FPaths.IniFileName);
        ini.BeginUpdate();
        // All five sections, in this order.
        for (const char *section :
             {SettingsSection<TWindowSettings>().Name, SettingsSection<TPreferenceSettings>().Name,
              SettingsSection<TColorSettings>().Name, SettingsSection<TFileNameMaskSettings>().Name,
              SettingsSection<TDirectorySettings>().Name})
            ini.EraseSection(QString::fromLatin1(section));
        ini.EndUpdate();
    }
    LoadSettings();
    // LoadSettings leaves the colour menus alone; bring them in line with
    // the colours it just read, so that a Cancel does not leave them marking
    // the old ones.
    InitColorMenus();
    return FSettings;
}

void TMainForm::aFileOptionsExecute(QObject *)
{
    TOptionsForm &dialog = EnsureOptionsForm();
    dialog.SetProgramDir(FPaths.ProgramDir);
    dialog.SetExePath(FPaths.ExecutablePath);
    dialog.SetResetHandler([this] { return ResetOptionsSettings(); });

    // Persistent directories: show the stored ones, not those that opening
    // and saving changed during the run.
    if (FSettings.Directories.FPersistentDirs)
        LoadDirectorySettings();
    dialog.SetSettings(FSettings);

    if (dialog.exec() == QDialog::Accepted) {
        dialog.GetSettings(FSettings);
        const TDirectorySettings &dirs = FSettings.Directories;
        const TPreferenceSettings &prefs = FSettings.Preferences;

        // Each step reports its own failure and the next ones still run, so
        // that a directory that does not exist or an unreadable picture does
        // not keep the settings from being written.
        Guarded([&] {
            const QString dir = dirs.FUseSameDir ? dirs.FSpriteDir : dirs.FFileListDir;
            if (!dir.isEmpty())
                FileListBox->SetDirectory(dir);
        });
        Guarded([&] { LoadBackgroundImages(prefs.FBGImageFileName, prefs.FBGImageWidth, prefs.FBGImageHeight); });
        SetOverwritePrompt(dirs.FOverwritePrompt);
        SetNoChangeDir(dirs.FPersistentDirs && dirs.FAlwaysUseDefaultDirs);
        SetClickLoadsSprite(prefs.FClickLoadsSprite);
        Guarded([this] { SaveDirectorySettings(); });
        InitColorMenus();
    }

    if (FCurAnim && FCurAnim->NumFrames() > 0)
        ShowFrame(FCurAnim->CurFrame());
}
