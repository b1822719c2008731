// The settings model without a window: every section's keys in the orders
// the file is read and written, the defaults, the round trip of every key,
// the rules that delete a key instead of writing it, and the export request
// that the settings give.
#include "ExtIniFileUnit.h"
#include "SettingsModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <type_traits>

namespace {

const TSettingsContext Context{QStringLiteral("/opt/kavrin"), QSize(1280, 1024)};

QStringList KeysOf(const QByteArray &Text)
{
    QStringList keys;
    for (const QByteArray &line : Text.split('\n'))
        if (line.contains('='))
            keys << QString::fromUtf8(line.left(line.indexOf('=')));
    return keys;
}

// A value of the member's type that differs from Value: a text that also
// differs from every other key's (a colour with the top bit set, so that it
// is stored as a negative number).
template <class T> T Other(const T &Value, const char *Key)
{
    if constexpr (std::is_same_v<T, QString>)
        return Value + QLatin1Char('/') + QLatin1String(Key);
    else if constexpr (std::is_same_v<T, bool>)
        return !Value;
    else if constexpr (std::is_same_v<T, quint32>)
        return Value ^ 0x80000001u;
    else
        return T(Value + 3);
}

// Every member of S set off its default.
template <class S> S AllChanged()
{
    S settings = DefaultSettings<S>(Context);
    for (const TSettingKey<S> &row : SettingsSection<S>().Keys)
        std::visit([&](auto member) { settings.*member = Other(settings.*member, row.Key); }, row.Member);
    return settings;
}

struct TFile {
    QTemporaryDir Dir;
    QString Path() const { return Dir.filePath(QStringLiteral("kavrin.ini")); }
    QByteArray Text() const
    {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    template <class S> void Write(const S &Settings)
    {
        QFile::remove(Path());
        TExtIniFile ini(Path());
        WriteSettings(ini, Settings, Context);
    }
    template <class S> S Read() const { return ReadSettings<S>(TIniFile(Path()), Context); }
};

// What a section's keys must be: its name, the keys in reading order and in
// writing order, and the file a section of defaults leaves.
template <class S> struct TExpectedSection {
    QString Name;
    QStringList ReadOrder;
    QStringList WriteOrder;
    QByteArray DefaultsFile;
};

template <class S> void CheckSection(const TExpectedSection<S> &Expected)
{
    const TSettingsSection<S> &table = SettingsSection<S>();
    QCOMPARE(QString::fromLatin1(table.Name), Expected.Name);
    QStringList readOrder;
    for (const TSettingKey<S> &row : table.Keys)
        readOrder << QString::fromLatin1(row.Key);
    QCOMPARE(readOrder, Expected.ReadOrder);

    TFile file;
    // Defaults: a missing section reads as them, and writing them deletes
    // every key that the file did not have.
    const S defaults = DefaultSettings<S>(Context);
    QVERIFY(file.Read<S>() == defaults);
    file.Write(defaults);
    QCOMPARE(file.Text(), Expected.DefaultsFile);
    QVERIFY(file.Read<S>() == defaults);

    // Every key off its default is written, in writing order, and reads back.
    const S changed = AllChanged<S>();
    file.Write(changed);
    QCOMPARE(KeysOf(file.Text()), Expected.WriteOrder);
    QVERIFY(file.Read<S>() == changed);

    // Each key on its own: written when it differs from its default, and read
    // back with everything else at the defaults.
    for (const TSettingKey<S> &row : table.Keys) {
        S one = defaults;
        std::visit([&](auto member) { one.*member = Other(one.*member, row.Key); }, row.Member);
        file.Write(one);
        QVERIFY2(KeysOf(file.Text()).contains(QString::fromLatin1(row.Key)), row.Key);
        QVERIFY2(file.Read<S>() == one, row.Key);
    }
}

} // namespace

class TestSettingsModel : public QObject {
    Q_OBJECT

private slots:
    void everySectionReadsWritesAndDefaults();
    void defaultsThatDependOnTheProgramAndTheScreen();
    void deletionRules();
    void exportRequestFollowsTheSettings();
};

void TestSettingsModel::everySectionReadsWritesAndDefaults()
{
    CheckSection<TDirectorySettings>(
        {"Directories",
         {"SpriteDir", "SrciptDir", "ImageDir", "DirListDir", "PersitentDirectories", "UseSameDir", "AlwayUseDef",
          "OverWriteWarning", "PixImageDir", "MaskImageDir", "ShadowImageDir", "DiversImageDirectories"},
         {"SpriteDir", "DirListDir", "SrciptDir", "ImageDir", "PixImageDir", "MaskImageDir", "ShadowImageDir",
          "PersitentDirectories", "UseSameDir", "AlwayUseDef", "OverWriteWarning", "DiversImageDirectories"},
         ""});
    CheckSection<TWindowSettings>(
        {"MainWindow",
         {"Left", "Width", "Top", "Height", "State", "FilelistWidth", "SettingPaneWidth", "AnimListWidth",
          "ShowFileList", "ShowAnimDetails", "ShowSpriteFrames", "ZoomFactor"},
         {"Left", "Width", "Top", "Height", "State", "FilelistWidth", "SettingPaneWidth", "AnimListWidth",
          "ShowFileList", "ZoomFactor", "ShowAnimDetails", "ShowSpriteFrames"},
         ""});
    // The picture's name read from a missing key is the bare name, the one
    // deleted at writing its full path: so the bare name is written back.
    const QStringList preferences{"ClickLoadsSprite", "ShowRelativePaths", "ShadowMode",
                                  "BGImageFileName", "BGImageWidth",      "BGImageHeight",
                                  "ExportMode",       "AutoCreateDirs",    "UseDefaultMask"};
    CheckSection<TPreferenceSettings>(
        {"Preferences", preferences, preferences, "[Preferences]\nBGImageFileName=terrain strip.bmp\n"});
    const QStringList colors{"CustomBGColor",    "CustomSHColor",  "BGColor",
                             "SHColor",          "ShadowImgBgColor", "ShadowImgShColor",
                             "MaskImgBgColor",   "MaskImgMaskColor", "DiversColors"};
    CheckSection<TColorSettings>({"Colors", colors, colors, ""});
    const QStringList names{"Mask", "SpriteType", "SpriteID", "AnimTypes", "ElementTypes", "Heddings", "ImageFileType"};
    CheckSection<TFileNameMaskSettings>({"FileNameMask", names, names, ""});
}

void TestSettingsModel::defaultsThatDependOnTheProgramAndTheScreen()
{
    const TDirectorySettings dirs = DefaultSettings<TDirectorySettings>(Context);
    for (const QString &dir : {dirs.FSpriteDir, dirs.FScriptDir, dirs.FImageDir, dirs.FFileListDir,
                               dirs.FPixImageDir, dirs.FMaskImageDir, dirs.FShadowImageDir})
        QCOMPARE(dir, QStringLiteral("/opt/kavrin"));
    QVERIFY(!dirs.FPersistentDirs && dirs.FUseSameDir && !dirs.FAlwaysUseDefaultDirs && dirs.FOverwritePrompt &&
            !dirs.FDiverseImageDirs);

    // The 800 x 600 window centred on the screen (the division truncates).
    const TWindowSettings window = DefaultSettings<TWindowSettings>({QString(), QSize(1281, 1023)});
    QCOMPARE(QRect(window.Left, window.Top, window.Width, window.Height), QRect(240, 211, 800, 600));
    QVERIFY(window.State == 0 && window.ShowFileList && window.ShowAnimDetails && !window.ShowSpriteFrames);
    QCOMPARE(window.Zoom, 1);
    const TWindowSettings small = DefaultSettings<TWindowSettings>({QString(), QSize(640, 480)});
    QCOMPARE(QPoint(small.Left, small.Top), QPoint(-80, -60));

    // The layer directories read as the image directory that was read.
    TFile file;
    TIniFile(file.Path()).WriteString("Directories", "ImageDir", "/images");
    const TDirectorySettings read = file.Read<TDirectorySettings>();
    QCOMPARE(read.FPixImageDir, QStringLiteral("/images"));
    QCOMPARE(read.FShadowImageDir, QStringLiteral("/images"));
    QCOMPARE(read.FSpriteDir, QStringLiteral("/opt/kavrin"));
}

void TestSettingsModel::deletionRules()
{
    struct TRule {
        const char *Name;
        const char *Key;
        std::function<void(TSettings &)> Change;
        bool Written;
        // What reading the file back gives instead of the settings written,
        // when it differs.
        std::function<void(TSettings &)> ReadsBackAs = nullptr;
    };
    const TRule rules[] = {
        {"sprite dir at the program folder", "SpriteDir", [](TSettings &s) { s.Directories.FSpriteDir = "/opt/kavrin"; },
         false},
        // On this system another letter case is another folder.
        {"sprite dir in other letter case", "SpriteDir", [](TSettings &s) { s.Directories.FSpriteDir = "/OPT/kavrin"; },
         true},
        {"pixel dir equal to a moved image dir", "PixImageDir",
         [](TSettings &s) { s.Directories.FImageDir = s.Directories.FPixImageDir = "/images"; }, false},
        {"pixel dir left at the program folder", "PixImageDir",
         [](TSettings &s) { s.Directories.FImageDir = "/images"; }, true},
        // Deleted, it reads as the program folder; the list follows the
        // sprite directory all the same.
        {"list dir at the sprite dir", "DirListDir",
         [](TSettings &s) { s.Directories.FSpriteDir = s.Directories.FFileListDir = "/sprites"; }, false,
         [](TSettings &s) { s.Directories.FFileListDir = "/opt/kavrin"; }},
        {"list dir at the program folder, sprite dir moved", "DirListDir",
         [](TSettings &s) { s.Directories.FSpriteDir = "/sprites"; }, true},
        {"own list dir at the sprite dir", "DirListDir",
         [](TSettings &s) {
             s.Directories.FUseSameDir = false;
             s.Directories.FSpriteDir = s.Directories.FFileListDir = "/sprites";
         },
         true},
        {"own list dir at the program folder", "DirListDir", [](TSettings &s) { s.Directories.FUseSameDir = false; },
         true},
        {"the bare picture name", "BGImageFileName", [](TSettings &) {}, true},
        {"the picture in the program folder", "BGImageFileName",
         [](TSettings &s) { s.Preferences.FBGImageFileName = "/opt/kavrin/terrain strip.bmp"; }, false},
        {"a mask in other letter case", "Mask", [](TSettings &s) { s.FileNameMask.FMask = "g%t%n%a%e%h"; }, true},
        {"an empty sprite type", "SpriteType", [](TSettings &) {}, false},
        {"a sprite type", "SpriteType", [](TSettings &s) { s.FileNameMask.FSpriteType = "U"; }, true},
        {"a system colour", "BGColor", [](TSettings &s) { s.Colors.FBGColor = 0x8000000F; }, true},
    };
    for (const TRule &rule : rules) {
        TSettings settings{DefaultSettings<TDirectorySettings>(Context), DefaultSettings<TPreferenceSettings>(Context),
                           DefaultSettings<TColorSettings>(Context), DefaultSettings<TFileNameMaskSettings>(Context)};
        rule.Change(settings);
        TFile file;
        {
            TExtIniFile ini(file.Path());
            WriteSettings(ini, settings.Directories, Context);
            WriteSettings(ini, settings.Preferences, Context);
            WriteSettings(ini, settings.Colors, Context);
            WriteSettings(ini, settings.FileNameMask, Context);
        }
        QVERIFY2(KeysOf(file.Text()).contains(rule.Key) == rule.Written, rule.Name);
        // What is deleted reads back as what was there.
        if (rule.ReadsBackAs)
            rule.ReadsBackAs(settings);
        QVERIFY2(file.Read<TDirectorySettings>() == settings.Directories, rule.Name);
        QVERIFY2(file.Read<TFileNameMaskSettings>() == settings.FileNameMask, rule.Name);
        QVERIFY2(file.Read<TColorSettings>() == settings.Colors, rule.Name);
    }
    // A stored system colour is a negative number.
    TFile file;
    TColorSettings colors;
    colors.FCustomSHColor = 0x8000000F;
    file.Write(colors);
    QCOMPARE(file.Text(), QByteArray("[Colors]\nCustomSHColor=-2147483633\n"));
}

void TestSettingsModel::exportRequestFollowsTheSettings()
{
    TSettings settings;
    settings.Directories.FImageDir = "/images";
    settings.Directories.FPixImageDir = "/pix";
    settings.Directories.FMaskImageDir = "/mask";
    settings.Directories.FShadowImageDir = "/shadow";
    settings.Preferences.FExportMode = 3;
    settings.Preferences.FAutoCreateDirs = false;
    settings.Colors.FBGColor = 0x0000FF;
    settings.Colors.FMaskImgMskColor = 0x123456;
    settings.Colors.FDiverseColors = false;
    settings.FileNameMask.FMask = "%a/%n";
    settings.FileNameMask.FAnimTypes = "a,b,c,d,e,f,g";
    settings.FileNameMask.FImageFileType = 1;
    const TDerivedSpriteName derived{"U", "001"};

    // The built-in mask and letters with the derived type and number; one
    // directory for every layer.
    TExportRequest r = ExportRequestOf(settings, "Q", "42", derived);
    QCOMPARE(r.ExportMode, 3);
    QCOMPARE(r.ImageFileType, 1);
    QCOMPARE(r.Mask, std::string("G%t%n%a%e%h"));
    QCOMPARE(r.AnimTypes, std::string("M,A,I,V,W,E,F"));
    QCOMPARE(r.ElementTypes, std::string("C,A,P,M,S"));
    QCOMPARE(r.Headings, std::string("1,2,3,4,5"));
    QCOMPARE(r.SpriteType + r.SpriteNumber, std::string("U001"));
    QVERIFY(!r.AutoCreateDirs);
    QVERIFY(r.PixImageDir == "/images" && r.MaskImageDir == "/images" && r.ShadowImageDir == "/images");
    QVERIFY(r.BGColor == 0x0000FF && r.MaskImgMskColor == 0x123456 && !r.DiverseColors);

    // The user's mask and letters with the texts the dialog showed; each
    // layer in its own directory.
    settings.Preferences.FUseDefaultMask = false;
    settings.Directories.FDiverseImageDirs = true;
    r = ExportRequestOf(settings, "Q", "", derived);
    QCOMPARE(r.Mask, std::string("%a/%n"));
    QCOMPARE(r.AnimTypes, std::string("a,b,c,d,e,f,g"));
    QCOMPARE(r.SpriteType + "|" + r.SpriteNumber, std::string("Q|"));
    QVERIFY(r.PixImageDir == "/pix" && r.MaskImageDir == "/mask" && r.ShadowImageDir == "/shadow");
}

QTEST_GUILESS_MAIN(TestSettingsModel)
#include "tst_settingsmodel.moc"
