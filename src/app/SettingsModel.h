// The settings file's model: the settings as plain values, one struct for
// each section of the file, and for each section one table of its keys that
// reading, writing and the defaults all go by.
//
// A row of a table names the key, the member that holds its value, the
// key's place when the section is written (the file is read and written in
// different orders), the value a missing key reads as, and when the key is
// deleted instead of written. The rows stand in reading order. Most keys
// read as the value their member has in a default-made struct and are
// deleted while they hold it; the other defaults and rules are named in the
// row:
//  - the sprite, script, image and list directories read as the program
//    folder; the first three are deleted while they name it;
//  - the layer directories read as the image directory read before them and
//    are deleted while they equal it;
//  - the list directory is deleted only while the file list follows the
//    sprite directory and it equals that directory;
//  - the background picture reads as its bare name and is deleted only when
//    it names that picture in the program folder;
//  - the window's left and top edges read as the 800 x 600 window centred
//    on the screen.
// String comparisons are exact: on this system two names that differ in
// letter case are two directories.
#pragma once

#include "BackgroundStrip.h"
#include "ExportPlan.h"

#include <QSize>
#include <QString>

#include <span>
#include <variant>

class TIniFile;
class TExtIniFile;

// Section "Directories".
struct TDirectorySettings {
    QString FSpriteDir;               // read as the program folder when missing
    QString FScriptDir;               // likewise
    QString FImageDir;                // likewise
    QString FFileListDir;             // likewise
    bool FPersistentDirs = false;
    bool FUseSameDir = true;
    bool FAlwaysUseDefaultDirs = false;
    bool FOverwritePrompt = true;
    QString FPixImageDir;             // read as the image directory when missing
    QString FMaskImageDir;            // likewise
    QString FShadowImageDir;          // likewise
    bool FDiverseImageDirs = false;

    // The directory of each layer's images: the layer's own while the
    // directories are diverse, else the image directory.
    QString PixDir() const { return FDiverseImageDirs ? FPixImageDir : FImageDir; }
    QString MaskDir() const { return FDiverseImageDirs ? FMaskImageDir : FImageDir; }
    QString ShadowDir() const { return FDiverseImageDirs ? FShadowImageDir : FImageDir; }

    bool operator==(const TDirectorySettings &) const = default;
};

// Section "Preferences".
struct TPreferenceSettings {
    bool FClickLoadsSprite = false;
    bool FRelativePaths = false;
    quint8 FShadowMode = 0;
    QString FBGImageFileName = QStringLiteral("terrain strip.bmp");
    int FBGImageWidth = TBackgroundStrip::DefaultTileWidth;
    int FBGImageHeight = TBackgroundStrip::DefaultTileHeight;
    quint8 FExportMode = 1;
    bool FAutoCreateDirs = true;
    bool FUseDefaultMask = true;

    bool operator==(const TPreferenceSettings &) const = default;
};

// Section "Colors": platform colour values (red in the low byte; a system
// colour has the top bit set and is stored as a negative number).
struct TColorSettings {
    quint32 FCustomBGColor = 0;
    quint32 FCustomSHColor = 0x808080;
    quint32 FBGColor = 0xFF00FF;
    quint32 FSHColor = 0;
    quint32 FShImgBGColor = 0xFFFFFF;
    quint32 FShImgSHColor = 0;
    quint32 FMaskImgBGColor = 0;
    quint32 FMaskImgMskColor = 0xFFFFFF;
    bool FDiverseColors = true;

    bool operator==(const TColorSettings &) const = default;
};

// Section "FileNameMask". Empty sprite type and number mean: derived from
// the sprite's file name.
struct TFileNameMaskSettings {
    QString FMask = QString::fromLatin1(DefaultExportMask);
    QString FSpriteType;
    QString FSpriteNumber;
    QString FAnimTypes = QString::fromLatin1(DefaultAnimTypes);
    QString FElementTypes = QString::fromLatin1(DefaultElementTypes);
    QString FHeadings = QString::fromLatin1(DefaultHeadingLetters);
    int FImageFileType = 0;

    bool operator==(const TFileNameMaskSettings &) const = default;
};

// Section "MainWindow": what the window shows, as the file holds it. These
// values live in the window itself (its placement, its panes, its zoom);
// the struct carries them between the window and the file.
struct TWindowSettings {
    int Left = 0;                     // read as the centred window's when missing
    int Width = 800;
    int Top = 0;                      // likewise
    int Height = 600;
    int State = 0;                    // 0 normal, 1 minimised, 2 maximised
    int FileListWidth = 145;
    int SettingPaneWidth = 157;
    int AnimListWidth = 166;
    bool ShowFileList = true;
    bool ShowAnimDetails = true;
    bool ShowSpriteFrames = false;
    int Zoom = 1;

    bool operator==(const TWindowSettings &) const = default;
};

// The settings the main window keeps between reading and writing the file.
struct TSettings {
    TDirectorySettings Directories;
    TPreferenceSettings Preferences;
    TColorSettings Colors;
    TFileNameMaskSettings FileNameMask;

    bool operator==(const TSettings &) const = default;
};

// What the defaults depend on.
struct TSettingsContext {
    QString ProgramDir;               // no trailing separator
    QSize ScreenSize;                 // of the screen the window opens on, in pixels
};

// ---- The tables ----

template <class S> using TSettingMember = std::variant<QString S::*, bool S::*, int S::*, quint8 S::*, quint32 S::*>;

enum class TSettingDefault : quint8 {
    Initial,       // the member's value in a default-made struct
    ProgramDir,    // the program folder
    Member,        // the value of another member, read before this one
    CentredLeft,   // (screen width - 800) div 2
    CentredTop,    // (screen height - 600) div 2
};

enum class TSettingDeleted : quint8 {
    AtDefault,          // the value equals the default
    AtDefaultInProgram, // the value equals the program folder, "/" and the default
    AtMemberWhile,      // a flag member is set and the value equals another member
};

template <class S> struct TSettingKey {
    const char *Key;
    TSettingMember<S> Member;
    int WrittenAs;                          // the key's place when the section is written
    TSettingDefault Default = TSettingDefault::Initial;
    QString S::*DefaultMember = nullptr;    // TSettingDefault::Member
    TSettingDeleted Deleted = TSettingDeleted::AtDefault;
    QString S::*DeletedAt = nullptr;        // TSettingDeleted::AtMemberWhile: the member compared with
    bool S::*DeletedWhile = nullptr;        // and the flag that must be set
};

template <class S> struct TSettingsSection {
    const char *Name;
    std::span<const TSettingKey<S>> Keys;   // in reading order
};

// The table of S's section.
template <class S> const TSettingsSection<S> &SettingsSection();

// The values a file without the section gives.
template <class S> S DefaultSettings(const TSettingsContext &Context);
// Reads S's section, key by key in reading order.
template <class S> S ReadSettings(const TIniFile &Ini, const TSettingsContext &Context);
// Writes S's section, key by key in writing order, deleting the keys whose
// rule says so.
template <class S> void WriteSettings(TExtIniFile &Ini, const S &Settings, const TSettingsContext &Context);

// The export that the settings ask for. While FUseDefaultMask is set it uses
// the built-in mask and letters with the derived sprite type and number;
// otherwise the settings' mask and letters with SpriteType and SpriteNumber
// (the texts the export dialog showed when OK was pressed). The layer
// directories are the layers' own or the image directory.
TExportRequest ExportRequestOf(const TSettings &Settings, const QString &SpriteType, const QString &SpriteNumber,
                               const TDerivedSpriteName &Derived);
