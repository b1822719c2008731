// The main window: reading and writing the settings file.
//
// The values live in the window's settings (SettingsModel.h, whose tables
// give every key, its default and when it is deleted) and in the window
// itself (bounds, pane widths, pane visibility, zoom); the file is opened,
// used and closed within each of the four operations.
#include "MainUnit.h"

#include "AppErrors.h"
#include "ExtIniFileUnit.h"
#include "FileListBox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>

namespace {

QSize ScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(800, 600);
}

// The size of the whole desktop, all screens together: no stored window or
// pane is shown larger, so that a garbage size cannot make the window
// allocate a picture of gigabytes.
QSize DesktopSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualSize() : QSize(800, 600);
}

// The window rectangle that stored bounds give: the size capped at the
// desktop's, and the default rectangle when no screen would show any of it
// (a monitor that is gone) or the size is empty. Worked out in 64 bits, so
// that no stored number, at the limits of 32 bits or not, overflows; the
// rectangle answered lies on a screen and is small.
QRect StoredWindowRect(qint64 Left, qint64 Top, qint64 Width, qint64 Height, const QRect &ByDefault)
{
    const QSize desktop = DesktopSize();
    Width = qMin<qint64>(Width, desktop.width());
    Height = qMin<qint64>(Height, desktop.height());
    if (Width > 0 && Height > 0) {
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect area = screen->availableGeometry();
            if (Left < area.left() + qint64(area.width()) && area.left() < Left + Width &&
                Top < area.top() + qint64(area.height()) && area.top() < Top + Height)
                return QRect(int(Left), int(Top), int(Width), int(Height));
        }
    }
    return ByDefault;
}

} // namespace

TSettingsContext TMainForm::SettingsContext() const
{
    return {FPaths.ProgramDir, ScreenSize()};
}

void TMainForm::LoadDirectorySettings()
{
    FSettings.Directories = ReadSettings<TDirectorySettings>(TIniFile(FPaths.IniFileName), SettingsContext());
    const TDirectorySettings &dirs = FSettings.Directories;
    // A directory that no longer exists is reported; the list stays where it
    // was and the rest still runs.
    Guarded([&] {
        const QString dir = dirs.FUseSameDir ? dirs.FSpriteDir : dirs.FFileListDir;
        if (!dir.isEmpty())
            FileListBox->SetDirectory(dir);
    });
    OpenDialog.InitialDir = dirs.FSpriteDir;
    SetOverwritePrompt(dirs.FOverwritePrompt);
    SetNoChangeDir(dirs.FPersistentDirs && dirs.FAlwaysUseDefaultDirs);
}

void TMainForm::SaveDirectorySettings()
{
    TExtIniFile ini(FPaths.IniFileName);
    ini.BeginUpdate(); // one write of the file for the whole section
    WriteSettings(ini, FSettings.Directories, SettingsContext());
    ini.EndUpdate();
}

TWindowSettings TMainForm::WindowSettings() const
{
    TWindowSettings window;
    // The normal rectangle: the bounds the window has when it is neither
    // minimised nor maximised.
    QRect bounds = NormalBounds();
    if (!bounds.isValid())
        bounds = QRect(pos(), size());
    window.Left = bounds.left();
    window.Width = bounds.width();
    window.Top = bounds.top();
    window.Height = bounds.height();
    window.State = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    // The widths the panes keep, also while they are hidden.
    window.FileListWidth = FileListWidth();
    window.SettingPaneWidth = SettingPaneWidth();
    window.AnimListWidth = AnimListWidth();
    window.ShowFileList = FShowFileList;
    // Whether the panes are shown, whether or not the window is on screen.
    window.ShowAnimDetails = !pAnimationInfo->isHidden();
    window.ShowSpriteFrames = !lbSpriteFrames->isHidden();
    window.Zoom = FZoom;
    return window;
}

void TMainForm::ApplyWindowSettings(const TWindowSettings &Window)
{
    // Window bounds and state. A rectangle that no screen shows (a monitor
    // that is gone) gives way to the default one; a state other than 1 or 2
    // is the normal state.
    const TWindowSettings byDefault = DefaultSettings<TWindowSettings>(SettingsContext());
    // Left and Top place the window's frame, Width and Height size its
    // inside, the same way they are written.
    SetNormalBounds(StoredWindowRect(Window.Left, Window.Top, Window.Width, Window.Height,
                                     QRect(byDefault.Left, byDefault.Top, byDefault.Width, byDefault.Height)));
    switch (Window.State) {
    case 1: setWindowState(Qt::WindowMinimized); break;
    case 2: setWindowState(Qt::WindowMaximized); break;
    default: setWindowState(Qt::WindowNoState); break;
    }

    // Pane widths, never below the widths a drag keeps nor wider than the
    // desktop.
    const QSize desktop = DesktopSize();
    auto paneWidth = [&](int width, int minimum) { return qMax(minimum, qMin(desktop.width(), width)); };
    SetPaneWidths(paneWidth(Window.FileListWidth, MinFileListWidth),
                  paneWidth(Window.SettingPaneWidth, MinSettingPaneWidth),
                  paneWidth(Window.AnimListWidth, MinAnimListWidth));

    FShowFileList = Window.ShowFileList;
    SetShowFileList(FShowFileList);
    SetShowAnimDetails(Window.ShowAnimDetails);
    SetShowSpriteFrames(Window.ShowSpriteFrames);
    // The zoom menu offers 1 to 8; a factor beyond would make the view
    // useless or huge.
    SetZoom(qBound(1, Window.Zoom, 8));
}

void TMainForm::LoadSettings()
{
    const TIniFile ini(FPaths.IniFileName);
    const TSettingsContext context = SettingsContext();

    ApplyWindowSettings(ReadSettings<TWindowSettings>(ini, context));

    FSettings.Preferences = ReadSettings<TPreferenceSettings>(ini, context);
    const TPreferenceSettings &prefs = FSettings.Preferences;
    SetClickLoadsSprite(prefs.FClickLoadsSprite);

    // A picture that cannot be read is reported; every setting after it is
    // still read, so nothing is lost when they are written at exit.
    Guarded([&] { LoadBackgroundImages(prefs.FBGImageFileName, prefs.FBGImageWidth, prefs.FBGImageHeight); });

    FSettings.Colors = ReadSettings<TColorSettings>(ini, context);
    FSettings.FileNameMask = ReadSettings<TFileNameMaskSettings>(ini, context);

    const char *titles[4] = {"Frm.", "dx", "dy", "Fade"};
    for (int column = 1; column <= 4; ++column) {
        QTableWidgetItem *item = sgAnimSequence->item(0, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            sgAnimSequence->setItem(0, column, item);
        }
        item->setText(QString::fromLatin1(titles[column - 1]));
    }
}

void TMainForm::SaveSettings()
{
    const TSettingsContext context = SettingsContext();
    TExtIniFile ini(FPaths.IniFileName);
    ini.BeginUpdate(); // one write of the file for all the settings
    WriteSettings(ini, WindowSettings(), context);
    WriteSettings(ini, FSettings.Colors, context);
    WriteSettings(ini, FSettings.Preferences, context);
    WriteSettings(ini, FSettings.FileNameMask, context);
    ini.EndUpdate();
}
