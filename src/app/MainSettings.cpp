// The main window: reading and writing the settings file.
//
// The values live in the window's fields and in the window itself (bounds,
// pane widths, pane visibility); the file is opened, used and closed within
// each of the four operations.
#include "MainUnit.h"

#include "AppErrors.h"
#include "ExtIniFileUnit.h"
#include "FileListBox.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>

namespace {

const QString Directories = QStringLiteral("Directories");
const QString MainWindow = QStringLiteral("MainWindow");
const QString Preferences = QStringLiteral("Preferences");
const QString Colors = QStringLiteral("Colors");
const QString FileNameMask = QStringLiteral("FileNameMask");

const QString DefaultBGImageFileName = QStringLiteral("terrain strip.bmp");
const QString DefaultMask = QStringLiteral("G%t%n%a%e%h");
const QString DefaultAnimTypes = QStringLiteral("M,A,I,V,W,E,F");
const QString DefaultElementTypes = QStringLiteral("C,A,P,M,S");
const QString DefaultHeadings = QStringLiteral("1,2,3,4,5");

QSize ScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(800, 600);
}

// The default window rectangle: 800 x 600, centred on the screen.
QRect DefaultWindowRect()
{
    const QSize screen = ScreenSize();
    return QRect((screen.width() - 800) / 2, (screen.height() - 600) / 2, 800, 600);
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
QRect StoredWindowRect(qint64 Left, qint64 Top, qint64 Width, qint64 Height)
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
    return DefaultWindowRect();
}

} // namespace

void TMainForm::LoadDirectorySettings()
{
    const QString programDir = FPaths.ProgramDir;
    {
        const TIniFile ini(FPaths.IniFileName);
        FSpriteDir = ini.ReadString(Directories, "SpriteDir", programDir);
        FScriptDir = ini.ReadString(Directories, "SrciptDir", programDir);
        FImageDir = ini.ReadString(Directories, "ImageDir", programDir);
        FFileListDir = ini.ReadString(Directories, "DirListDir", programDir);
        FPersistentDirs = ini.ReadBool(Directories, "PersitentDirectories", false);
        FUseSameDir = ini.ReadBool(Directories, "UseSameDir", true);
        FAlwaysUseDefaultDirs = ini.ReadBool(Directories, "AlwayUseDef", false);
        FOverwritePrompt = ini.ReadBool(Directories, "OverWriteWarning", true);
        FPixImageDir = ini.ReadString(Directories, "PixImageDir", FImageDir);
        FMaskImageDir = ini.ReadString(Directories, "MaskImageDir", FImageDir);
        FShadowImageDir = ini.ReadString(Directories, "ShadowImageDir", FImageDir);
        FDiverseImageDirs = ini.ReadBool(Directories, "DiversImageDirectories", false);
    }
    // A directory that no longer exists is reported; the list stays where it
    // was and the rest still runs.
    Guarded([&] {
        const QString dir = FUseSameDir ? FSpriteDir : FFileListDir;
        if (!dir.isEmpty())
            FileListBox->SetDirectory(dir);
    });
    OpenDialog.InitialDir = FSpriteDir;
    SetOverwritePrompt(FOverwritePrompt);
    SetNoChangeDir(FPersistentDirs && FAlwaysUseDefaultDirs);
}

void TMainForm::SaveDirectorySettings()
{
    // Paths are compared exactly: on this system two names that differ in
    // letter case are two directories.
    const QString programDir = FPaths.ProgramDir;
    TIniFile ini(FPaths.IniFileName);
    ini.BeginUpdate(); // one write of the file for the whole section
    auto text = [&ini](const char *ident, const QString &value, bool remove) {
        if (remove)
            ini.DeleteKey(Directories, ident);
        else
            ini.WriteString(Directories, ident, value);
    };
    auto flag = [&ini](const char *ident, bool value, bool byDefault) {
        if (value == byDefault)
            ini.DeleteKey(Directories, ident);
        else
            ini.WriteBool(Directories, ident, value);
    };
    text("SpriteDir", FSpriteDir, FSpriteDir == programDir);
    text("DirListDir", FFileListDir, FUseSameDir && FFileListDir == FSpriteDir);
    text("SrciptDir", FScriptDir, FScriptDir == programDir);
    text("ImageDir", FImageDir, FImageDir == programDir);
    text("PixImageDir", FPixImageDir, FPixImageDir == FImageDir);
    text("MaskImageDir", FMaskImageDir, FMaskImageDir == FImageDir);
    text("ShadowImageDir", FShadowImageDir, FShadowImageDir == FImageDir);
    flag("PersitentDirectories", FPersistentDirs, false);
    flag("UseSameDir", FUseSameDir, true);
    flag("AlwayUseDef", FAlwaysUseDefaultDirs, false);
    flag("OverWriteWarning", FOverwritePrompt, true);
    flag("DiversImageDirectories", FDiverseImageDirs, false);
    ini.EndUpdate();
}

void TMainForm::LoadSettings()
{
    const TIniFile ini(FPaths.IniFileName);

    // Window bounds and state. A rectangle that no screen shows (a monitor
    // that is gone) gives way to the default one; a state other than 1 or 2
    // is the normal state.
    const QRect byDefault = DefaultWindowRect();
    const int left = ini.ReadInteger(MainWindow, "Left", byDefault.left());
    const int width = ini.ReadInteger(MainWindow, "Width", 800);
    const int top = ini.ReadInteger(MainWindow, "Top", byDefault.top());
    const int height = ini.ReadInteger(MainWindow, "Height", 600);
    // Left and Top place the window's frame, Width and Height size its
    // inside, the same way they are written.
    SetNormalBounds(StoredWindowRect(left, top, width, height));
    switch (ini.ReadInteger(MainWindow, "State", 0)) {
    case 1: setWindowState(Qt::WindowMinimized); break;
    case 2: setWindowState(Qt::WindowMaximized); break;
    default: setWindowState(Qt::WindowNoState); break;
    }

    // Pane widths, never below the widths a drag keeps nor wider than the
    // desktop.
    const QSize desktop = DesktopSize();
    auto paneWidth = [&](const char *ident, int byDefault, int minimum) {
        return qMax(minimum, qMin(desktop.width(), ini.ReadInteger(MainWindow, ident, byDefault)));
    };
    SetPaneWidths(paneWidth("FilelistWidth", 145, MinFileListWidth),
                  paneWidth("SettingPaneWidth", 157, MinSettingPaneWidth),
                  paneWidth("AnimListWidth", 166, MinAnimListWidth));

    FShowFileList = ini.ReadBool(MainWindow, "ShowFileList", true);
    SetShowFileList(FShowFileList);
    SetShowAnimDetails(ini.ReadBool(MainWindow, "ShowAnimDetails", true));
    SetShowSpriteFrames(ini.ReadBool(MainWindow, "ShowSpriteFrames", false));
    // The zoom menu offers 1 to 8; a factor beyond would make the view
    // useless or huge.
    SetZoom(qBound(1, ini.ReadInteger(MainWindow, "ZoomFactor", 1), 8));

    FClickLoadsSprite = ini.ReadBool(Preferences, "ClickLoadsSprite", false);
    SetClickLoadsSprite(FClickLoadsSprite);
    FRelativePaths = ini.ReadBool(Preferences, "ShowRelativePaths", false);
    FShadowMode = quint8(ini.ReadInteger(Preferences, "ShadowMode", 0));
    FBGImageFileName = ini.ReadString(Preferences, "BGImageFileName", DefaultBGImageFileName);
    FBGImageWidth = ini.ReadInteger(Preferences, "BGImageWidth", 94);
    FBGImageHeight = ini.ReadInteger(Preferences, "BGImageHeight", 72);
    FExportMode = quint8(ini.ReadInteger(Preferences, "ExportMode", 1));
    FAutoCreateDirs = ini.ReadBool(Preferences, "AutoCreateDirs", true);
    FUseDefaultMask = ini.ReadBool(Preferences, "UseDefaultMask", true);

    // A picture that cannot be read is reported; every setting after it is
    // still read, so nothing is lost when they are written at exit.
    Guarded([&] { LoadBackgroundImages(FBGImageFileName, FBGImageWidth, FBGImageHeight); });

    FCustomBGColor = quint32(ini.ReadInteger(Colors, "CustomBGColor", 0));
    FCustomSHColor = quint32(ini.ReadInteger(Colors, "CustomSHColor", 0x808080));
    FBGColor = quint32(ini.ReadInteger(Colors, "BGColor", 0xFF00FF));
    FSHColor = quint32(ini.ReadInteger(Colors, "SHColor", 0));
    FShImgBGColor = quint32(ini.ReadInteger(Colors, "ShadowImgBgColor", 0xFFFFFF));
    FShImgSHColor = quint32(ini.ReadInteger(Colors, "ShadowImgShColor", 0));
    FMaskImgBGColor = quint32(ini.ReadInteger(Colors, "MaskImgBgColor", 0));
    FMaskImgMskColor = quint32(ini.ReadInteger(Colors, "MaskImgMaskColor", 0xFFFFFF));
    FDiverseColors = ini.ReadBool(Colors, "DiversColors", true);

    FMask = ini.ReadString(FileNameMask, "Mask", DefaultMask);
    FSpriteType = ini.ReadString(FileNameMask, "SpriteType", QString());
    FSpriteNumber = ini.ReadString(FileNameMask, "SpriteID", QString());
    FAnimTypes = ini.ReadString(FileNameMask, "AnimTypes", DefaultAnimTypes);
    FElementTypes = ini.ReadString(FileNameMask, "ElementTypes", DefaultElementTypes);
    FHeadings = ini.ReadString(FileNameMask, "Heddings", DefaultHeadings);
    FImageFileType = ini.ReadInteger(FileNameMask, "ImageFileType", 0);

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
    TExtIniFile ini(FPaths.IniFileName);
    ini.BeginUpdate(); // one write of the file for all the settings
    const QRect byDefault = DefaultWindowRect();

    // The normal rectangle: the bounds the window has when it is neither
    // minimised nor maximised.
    QRect bounds = NormalBounds();
    if (!bounds.isValid())
        bounds = QRect(pos(), size());
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    ini.WriteIntegerDef(MainWindow, "Left", bounds.left(), byDefault.left());
    ini.WriteIntegerDef(MainWindow, "Width", bounds.width(), 800);
    ini.WriteIntegerDef(MainWindow, "Top", bounds.top(), byDefault.top());
    ini.WriteIntegerDef(MainWindow, "Height", bounds.height(), 600);
    ini.WriteIntegerDef(MainWindow, "State", state, 0);
    // The widths the panes keep, also while they are hidden.
    ini.WriteIntegerDef(MainWindow, "FilelistWidth", FileListWidth(), 145);
    ini.WriteIntegerDef(MainWindow, "SettingPaneWidth", SettingPaneWidth(), 157);
    ini.WriteIntegerDef(MainWindow, "AnimListWidth", AnimListWidth(), 166);
    ini.WriteBoolDef(MainWindow, "ShowFileList", FShowFileList, true);
    ini.WriteIntegerDef(MainWindow, "ZoomFactor", FZoom, 1);
    // Whether the panes are shown, whether or not the window is on screen.
    ini.WriteBoolDef(MainWindow, "ShowAnimDetails", !pAnimationInfo->isHidden(), true);
    ini.WriteBoolDef(MainWindow, "ShowSpriteFrames", !lbSpriteFrames->isHidden(), false);

    ini.WriteIntegerDef(Colors, "CustomBGColor", int(FCustomBGColor), 0);
    ini.WriteIntegerDef(Colors, "CustomSHColor", int(FCustomSHColor), 0x808080);
    ini.WriteIntegerDef(Colors, "BGColor", int(FBGColor), 0xFF00FF);
    ini.WriteIntegerDef(Colors, "SHColor", int(FSHColor), 0);
    ini.WriteIntegerDef(Colors, "ShadowImgBgColor", int(FShImgBGColor), 0xFFFFFF);
    ini.WriteIntegerDef(Colors, "ShadowImgShColor", int(FShImgSHColor), 0);
    ini.WriteIntegerDef(Colors, "MaskImgBgColor", int(FMaskImgBGColor), 0);
    ini.WriteIntegerDef(Colors, "MaskImgMaskColor", int(FMaskImgMskColor), 0xFFFFFF);
    ini.WriteBoolDef(Colors, "DiversColors", FDiverseColors, true);

    ini.WriteBoolDef(Preferences, "ClickLoadsSprite", FClickLoadsSprite, false);
    ini.WriteBoolDef(Preferences, "ShowRelativePaths", FRelativePaths, false);
    ini.WriteIntegerDef(Preferences, "ShadowMode", FShadowMode, 0);
    // Deleted only when it names the default picture in the program's
    // folder; the bare default name is written back as it is.
    ini.WriteStringDef(Preferences, "BGImageFileName", FBGImageFileName,
                       FPaths.ProgramDir + QLatin1Char('/') + DefaultBGImageFileName);
    ini.WriteIntegerDef(Preferences, "BGImageWidth", FBGImageWidth, 94);
    ini.WriteIntegerDef(Preferences, "BGImageHeight", FBGImageHeight, 72);
    ini.WriteIntegerDef(Preferences, "ExportMode", FExportMode, 1);
    ini.WriteBoolDef(Preferences, "AutoCreateDirs", FAutoCreateDirs, true);
    ini.WriteBoolDef(Preferences, "UseDefaultMask", FUseDefaultMask, true);

    ini.WriteStringDef(FileNameMask, "Mask", FMask, DefaultMask);
    ini.WriteStringDef(FileNameMask, "SpriteType", FSpriteType, QString());
    ini.WriteStringDef(FileNameMask, "SpriteID", FSpriteNumber, QString());
    ini.WriteStringDef(FileNameMask, "AnimTypes", FAnimTypes, DefaultAnimTypes);
    ini.WriteStringDef(FileNameMask, "ElementTypes", FElementTypes, DefaultElementTypes);
    ini.WriteStringDef(FileNameMask, "Heddings", FHeadings, DefaultHeadings);
    ini.WriteIntegerDef(FileNameMask, "ImageFileType", FImageFileType, 0);
    ini.EndUpdate();
}
