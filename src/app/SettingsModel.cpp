/*
 * Moves each settings section between the ini file and its struct by walking one table of keys,
 * and turns the finished settings into an export request. Reading and default-making share
 * Resolve, which fills a struct row by row in table order, so a row's default can depend on a
 * member filled before it. Writing goes through the same rows sorted by their writing place and
 * takes each default from the settings being written. A new section needs its table, its
 * SettingsSection specialization and its line in the instantiation list.
 */
#include "SettingsModel.h"

#include "ExtIniFileUnit.h"

#include <QFile>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace {

using TDefault = TSettingDefault;
using TDeleted = TSettingDeleted;

// The tables, rows in reading order. Columns: key, member, place when
// written; where they are not the usual ones, the default (and the member it
// comes from) and the deletion rule (and the members it compares with).

using D = TDirectorySettings;
// ImageDir has to stand above the three layer rows: while reading, their default is whatever
// FImageDir holds at that moment. The key texts must match the file letter for letter, spelling
// included; a changed text makes a stored value read as missing. DirListDir is read fourth but
// written second.
const TSettingKey<D> DirectoryKeys[] = {
    {"SpriteDir",              &D::FSpriteDir,             0,  TDefault::ProgramDir},
    {"SrciptDir",              &D::FScriptDir,             2,  TDefault::ProgramDir},
    {"ImageDir",               &D::FImageDir,              3,  TDefault::ProgramDir},
    {"DirListDir",             &D::FFileListDir,           1,  TDefault::ProgramDir, nullptr,
     TDeleted::AtMemberWhile, &D::FSpriteDir, &D::FUseSameDir},
    {"PersitentDirectories",   &D::FPersistentDirs,        7},
    {"UseSameDir",             &D::FUseSameDir,            8},
    {"AlwayUseDef",            &D::FAlwaysUseDefaultDirs,  9},
    {"OverWriteWarning",       &D::FOverwritePrompt,       10},
    {"PixImageDir",            &D::FPixImageDir,           4,  TDefault::Member, &D::FImageDir},
    {"MaskImageDir",           &D::FMaskImageDir,          5,  TDefault::Member, &D::FImageDir},
    {"ShadowImageDir",         &D::FShadowImageDir,        6,  TDefault::Member, &D::FImageDir},
    {"DiversImageDirectories", &D::FDiverseImageDirs,      11},
};
// The section only points into the array through a span, so the array must live as long as the
// section. A row added to the array is picked up without a count to adjust.
const TSettingsSection<D> DirectorySection{"Directories", DirectoryKeys};

using W = TWindowSettings;
// Left and Top take their defaults from the screen, so the zeros these members have in a
// default-made struct never come out of a read. ZoomFactor is read last but written ahead of
// ShowAnimDetails and ShowSpriteFrames.
const TSettingKey<W> WindowKeys[] = {
    {"Left",             &W::Left,             0,  TDefault::CentredLeft},
    {"Width",            &W::Width,            1},
    {"Top",              &W::Top,              2,  TDefault::CentredTop},
    {"Height",           &W::Height,           3},
    {"State",            &W::State,            4},
    {"FilelistWidth",    &W::FileListWidth,    5},
    {"SettingPaneWidth", &W::SettingPaneWidth, 6},
    {"AnimListWidth",    &W::AnimListWidth,    7},
    {"ShowFileList",     &W::ShowFileList,     8},
    {"ShowAnimDetails",  &W::ShowAnimDetails,  10},
    {"ShowSpriteFrames", &W::ShowSpriteFrames, 11},
    {"ZoomFactor",       &W::Zoom,             9},
};
const TSettingsSection<W> WindowSection{"MainWindow", WindowKeys};

using P = TPreferenceSettings;
// For BGImageFileName the value read when missing and the value deleted on writing differ: a bare
// default name is written out, while the same name with the program folder in front is deleted.
const TSettingKey<P> PreferenceKeys[] = {
    {"ClickLoadsSprite",  &P::FClickLoadsSprite, 0},
    {"ShowRelativePaths", &P::FRelativePaths,    1},
    {"ShadowMode",        &P::FShadowMode,       2},
    {"BGImageFileName",   &P::FBGImageFileName,  3,  TDefault::Initial, nullptr, TDeleted::AtDefaultInProgram},
    {"BGImageWidth",      &P::FBGImageWidth,     4},
    {"BGImageHeight",     &P::FBGImageHeight,    5},
    {"ExportMode",        &P::FExportMode,       6},
    {"AutoCreateDirs",    &P::FAutoCreateDirs,   7},
    {"UseDefaultMask",    &P::FUseDefaultMask,   8},
};
const TSettingsSection<P> PreferenceSection{"Preferences", PreferenceKeys};

using C = TColorSettings;
const TSettingKey<C> ColorKeys[] = {
    {"CustomBGColor",    &C::FCustomBGColor,   0},
    {"CustomSHColor",    &C::FCustomSHColor,   1},
    {"BGColor",          &C::FBGColor,         2},
    {"SHColor",          &C::FSHColor,         3},
    {"ShadowImgBgColor", &C::FShImgBGColor,    4},
    {"ShadowImgShColor", &C::FShImgSHColor,    5},
    {"MaskImgBgColor",   &C::FMaskImgBGColor,  6},
    {"MaskImgMaskColor", &C::FMaskImgMskColor, 7},
    {"DiversColors",     &C::FDiverseColors,   8},
};
const TSettingsSection<C> ColorSection{"Colors", ColorKeys};

using M = TFileNameMaskSettings;
// An empty sprite type or number equals its default, so "not set" is kept in the file as an absent
// key and reads back as empty.
const TSettingKey<M> FileNameMaskKeys[] = {
    {"Mask",          &M::FMask,          0},
    {"SpriteType",    &M::FSpriteType,    1},
    {"SpriteID",      &M::FSpriteNumber,  2},
    {"AnimTypes",     &M::FAnimTypes,     3},
    {"ElementTypes",  &M::FElementTypes,  4},
    {"Heddings",      &M::FHeadings,      5},
    {"ImageFileType", &M::FImageFileType, 6},
};
const TSettingsSection<M> FileNameMaskSection{"FileNameMask", FileNameMaskKeys};

// The value a missing key of Row reads as, S holding the keys read before it.
template <class S, class T>
T DefaultOf(const TSettingKey<S> &Row, T S::*Member, const S &Settings, const TSettingsContext &Context)
{
    // The type tests are needed because this body is compiled for every member type, and a folder
    // text could not be returned for a number. A ProgramDir or Member rule on a row that is not a
    // string would fall through to the initial value without any error.
    if constexpr (std::is_same_v<T, QString>) {
        if (Row.Default == TDefault::ProgramDir)
            return Context.ProgramDir;
        if (Row.Default == TDefault::Member)
            return Settings.*Row.DefaultMember;
    }
    if constexpr (std::is_same_v<T, int>) {
        // Always reckoned for an 800 x 600 window, whatever width and height are stored: a 1920 x
        // 1080 screen gives 560 and 240. A screen narrower than 800 gives a negative edge, for
        // example -80 for 640.
        if (Row.Default == TDefault::CentredLeft)
            return (Context.ScreenSize.width() - 800) / 2;
        if (Row.Default == TDefault::CentredTop)
            return (Context.ScreenSize.height() - 600) / 2;
    }
    static const S initial;
    return initial.*Member;
}

template <class T> T ReadValue(const TIniFile &Ini, const QString &Section, const QString &Key, const T &Default)
{
    // Colours pass through int both ways, so a value with the top bit set survives: 0x80000005 is
    // handled as -2147483643 and converts back to the same bits. A quint8 member keeps the low
    // eight bits, so 257 reads as 1.
    if constexpr (std::is_same_v<T, QString>)
        return Ini.ReadString(Section, Key, Default);
    else if constexpr (std::is_same_v<T, bool>)
        return Ini.ReadBool(Section, Key, Default);
    else  // numbers and colours; a narrower field keeps the low bits
        return T(Ini.ReadInteger(Section, Key, int(Default)));
}

// Writes Value, or deletes the key when Value equals Default.
template <class T>
void WriteValueDef(TExtIniFile &Ini, const QString &Section, const QString &Key, const T &Value, const T &Default)
{
    if constexpr (std::is_same_v<T, QString>)
        Ini.WriteStringDef(Section, Key, Value, Default);
    else if constexpr (std::is_same_v<T, bool>)
        Ini.WriteBoolDef(Section, Key, Value, Default);
    else
        Ini.WriteIntegerDef(Section, Key, int(Value), int(Default));
}

// Sets every member of Settings to what its key gives: Value(row, member,
// default) answers the value of one key.
template <class S, class F> S Resolve(const TSettingsContext &Context, F &&Value)
{
    // The half-filled struct is handed to DefaultOf, which is why row order matters. The visitor
    // is compiled for every alternative of the member variant, so Value must accept a default of
    // each of those types.
    S settings;
    for (const TSettingKey<S> &row : SettingsSection<S>().Keys)
        std::visit([&](auto member) {
            settings.*member = Value(row, DefaultOf(row, member, settings, Context));
        }, row.Member);
    return settings;
}

} // namespace

// These specializations have to come before the explicit instantiations below, which are the first
// to need them.
template <> const TSettingsSection<D> &SettingsSection<D>() { return DirectorySection; }
template <> const TSettingsSection<W> &SettingsSection<W>() { return WindowSection; }
template <> const TSettingsSection<P> &SettingsSection<P>() { return PreferenceSection; }
template <> const TSettingsSection<C> &SettingsSection<C>() { return ColorSection; }
template <> const TSettingsSection<M> &SettingsSection<M>() { return FileNameMaskSection; }

// Answers each key with its own default. The layer directories therefore end up as the program
// folder, by way of the image directory resolved before them.
template <class S> S DefaultSettings(const TSettingsContext &Context)
{
    return Resolve<S>(Context, [](const TSettingKey<S> &, const auto &Default) { return Default; });
}

// A missing layer directory takes the image directory just read from the file, not the program
// folder.
template <class S> S ReadSettings(const TIniFile &Ini, const TSettingsContext &Context)
{
    const QString section = QString::fromLatin1(SettingsSection<S>().Name);
    return Resolve<S>(Context, [&](const TSettingKey<S> &Row, const auto &Default) {
        return ReadValue(Ini, section, QString::fromLatin1(Row.Key), Default);
    });
}

template <class S> void WriteSettings(TExtIniFile &Ini, const S &Settings, const TSettingsContext &Context)
{
    const TSettingsSection<S> &table = SettingsSection<S>();
    const QString section = QString::fromLatin1(table.Name);
    std::vector<const TSettingKey<S> *> rows;
    for (const TSettingKey<S> &row : table.Keys)
        rows.push_back(&row);
    // Sorts pointers because the table itself is const. The sort is not stable, so the places
    // within a section must differ; gaps would do no harm.
    std::sort(rows.begin(), rows.end(), [](auto a, auto b) { return a->WrittenAs < b->WrittenAs; });
    for (const TSettingKey<S> *row : rows) {
        const QString key = QString::fromLatin1(row->Key);
        std::visit([&](auto member) {
            const auto &value = Settings.*member;
            using T = std::decay_t<decltype(value)>;
            // Compares against the current settings: a layer directory equal to the present
            // FImageDir is deleted and follows the image directory on the next read.
            T deletedAt = DefaultOf(*row, member, Settings, Context);
            if constexpr (std::is_same_v<T, QString>) {
                // The separator is added here because ProgramDir carries none: "/opt/app" gives
                // "/opt/app/terrain strip.bmp".
                if (row->Deleted == TDeleted::AtDefaultInProgram)
                    deletedAt = Context.ProgramDir + QLatin1Char('/') + deletedAt;
                if (row->Deleted == TDeleted::AtMemberWhile) {
                    // With the flag off the key is written even when it equals the program folder.
                    // The return leaves only the visitor, so the loop goes on with the next row.
                    if (!(Settings.*row->DeletedWhile)) {
                        Ini.WriteString(section, key, value);
                        return;
                    }
                    deletedAt = Settings.*row->DeletedAt;
                }
            }
            WriteValueDef(Ini, section, key, value, deletedAt);
        }, row->Member);
    }
}

// The template bodies are visible only in this source file, so other units can link only against
// the sections instantiated here.
#define KAVRIN_SETTINGS_SECTION(S)                                                                   \
    template S DefaultSettings<S>(const TSettingsContext &);                                         \
    template S ReadSettings<S>(const TIniFile &, const TSettingsContext &);                          \
    template void WriteSettings<S>(TExtIniFile &, const S &, const TSettingsContext &);
KAVRIN_SETTINGS_SECTION(TDirectorySettings)
KAVRIN_SETTINGS_SECTION(TWindowSettings)
KAVRIN_SETTINGS_SECTION(TPreferenceSettings)
KAVRIN_SETTINGS_SECTION(TColorSettings)
KAVRIN_SETTINGS_SECTION(TFileNameMaskSettings)
#undef KAVRIN_SETTINGS_SECTION

namespace {

// Converts to the 8-bit encoding Qt uses for file names, since the request holds byte strings.
std::string Native(const QString &Text) { return QFile::encodeName(Text).toStdString(); }

} // namespace

// SpriteType and SpriteNumber come as arguments because the stored members may be empty, meaning
// derived; those stored members are not looked at here.
TExportRequest ExportRequestOf(const TSettings &Settings, const QString &SpriteType, const QString &SpriteNumber,
                               const TDerivedSpriteName &Derived)
{
    const TFileNameMaskSettings &names = Settings.FileNameMask;
    const TDirectorySettings &dirs = Settings.Directories;
    const TColorSettings &colors = Settings.Colors;
    TExportRequest r;
    r.ExportMode = Settings.Preferences.FExportMode;
    r.ImageFileType = names.FImageFileType;
    // The default mask overrides the stored mask and letters as well as both text arguments, but
    // leaves them unchanged in the settings. The image format, directories and colours are taken
    // the same way in either case.
    if (Settings.Preferences.FUseDefaultMask) {
        r.Mask = DefaultExportMask;
        r.SpriteType = Derived.SpriteType;
        r.SpriteNumber = Derived.SpriteNumber;
        r.AnimTypes = DefaultAnimTypes;
        r.ElementTypes = DefaultElementTypes;
        r.Headings = DefaultHeadingLetters;
    } else {
        r.Mask = Native(names.FMask);
        r.SpriteType = Native(SpriteType);
        r.SpriteNumber = Native(SpriteNumber);
        r.AnimTypes = Native(names.FAnimTypes);
        r.ElementTypes = Native(names.FElementTypes);
        r.Headings = Native(names.FHeadings);
    }
    r.AutoCreateDirs = Settings.Preferences.FAutoCreateDirs;
    // While the directories are not diverse, all three calls give the image directory, whatever
    // the layer members hold.
    r.PixImageDir = Native(dirs.PixDir());
    r.MaskImageDir = Native(dirs.MaskDir());
    r.ShadowImageDir = Native(dirs.ShadowDir());
    // All colours are passed on even when FDiverseColors is off; the flag travels with them.
    r.BGColor = colors.FBGColor;
    r.SHColor = colors.FSHColor;
    r.ShImgBGColor = colors.FShImgBGColor;
    r.ShImgSHColor = colors.FShImgSHColor;
    r.MaskImgBGColor = colors.FMaskImgBGColor;
    r.MaskImgMskColor = colors.FMaskImgMskColor;
    r.DiverseColors = colors.FDiverseColors;
    return r;
}
