// The settings file as the main window reads and writes it: defaults, the
// delete-at-default rules, garbage values, the window placement, the
// directories' own rules, failures, and where the file lives.
#include "AppPaths.h"
#include "AppTestMain.h"
#include "ExtIniFileUnit.h"
#include "AppErrors.h"
#include "FileListBox.h"
#include "MainUnit.h"
#include "ScriptedPrompter.h"
#include "OptionsDialogUnit.h"
#include "SpecialFiles.h"
#include "SpriteFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// A file that cannot be opened gives an empty array, so a missing settings file and an empty one
// look the same to the caller. The comparisons below all expect some text, so either case makes
// them fail.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One temporary folder with a form that can be started and stopped several times in it, which is
// how a test reads back what an earlier run wrote. The members are destroyed in reverse order, so
// the form goes before the prompter and the folder it works with. Prompter.Messages keeps growing
// over all the starts of one TRun.
struct TRun {
    QTemporaryDir Dir;
    TScriptedPrompter Prompter;
    std::unique_ptr<TMainForm> Form;

    QString Ini() const { return Dir.filePath("kavrin.ini"); }
    // Called without an argument, ini is a null array and no file is written: the form then finds
    // no file, or the one left by the previous Stop. A text replaces the whole file.
    void Start(const QByteArray &ini = {})
    {
        if (!ini.isNull()) {
            // The file object ends with this block, which flushes and closes it, so the text is on
            // disk before the form is built and reads it.
            QFile file(Ini());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        // The constructor already loads the settings; tests check values straight after Start,
        // without showing the window.
        Form = std::make_unique<TMainForm>(TAppPaths::InFolder(Dir.path()), QStringList("kavrin"));
    }
    // FormDestroy is what writes the settings, so it has to run while the form still exists; reset
    // then deletes it. A test that looks at the file must call Stop first, or call a save method
    // itself.
    void Stop()
    {
        Form->FormDestroy();
        Form.reset();
    }
    // Makes run->X reach the form while run.X reaches the folder, the prompter and Start or Stop.
    // The pointer is null before Start and after Stop.
    TMainForm *operator->() const { return Form.get(); }
};

// An 800 by 600 window in the middle of the primary screen. On a screen of 1920 by 1080 that is
// left (1920 - 800) / 2 = 560 and top (1080 - 600) / 2 = 240. Computed anew at each call, so the
// tests hold on whatever screen they run on.
QRect DefaultRect()
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    return QRect((screen.width() - 800) / 2, (screen.height() - 600) / 2, 800, 600);
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data is
// not a test itself: it fills the table of rows for the slot of the same name without the ending,
// which then runs once for each row. Every test makes its own temporary folder, so none depends on
// what another one left.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void freshStartGivesEveryDefault();
    void endingAtOnceWritesOnlyTheOddDefault();
    void changedValuesAreWrittenAndReadBack();
    void garbageValues_data();
    void garbageValues();
    void geometryOffEveryScreenIsCentred();
    void maximisedWindowKeepsItsNormalRectangle();
    void hiddenPanesKeepTheirWidth();
    void directoryRules();
    void listDirectoryRule_data();
    void listDirectoryRule();
    void persistentDirectoriesAreNotWrittenAtExit();
    void missingDirectoryIsReportedAndStartUpGoesOn();
    void unwritableFileGivesOneErrorBox();
    void settingsPathFallsBackWhenProgramFolderIsReadOnly();
    void specialSettingsFileGivesTheDefaults();
    void extremeNumbersAreHarmless_data();
    void extremeNumbersAreHarmless();
};

void TestSettings::freshStartGivesEveryDefault()
{
    TRun run;
    run.Start();
    // The window is not shown yet. The rectangle kept for saving and the widget's own position and
    // size must agree already at this point.
    QCOMPARE(run->NormalBounds(), DefaultRect());
    QCOMPARE(run->pos(), DefaultRect().topLeft());
    QCOMPARE(run->size(), QSize(800, 600));
    QCOMPARE(run->windowState(), Qt::WindowNoState);
    QCOMPARE(run->FileListWidth(), 145);
    QCOMPARE(run->SettingPaneWidth(), 157);
    QCOMPARE(run->AnimListWidth(), 166);
    QVERIFY(run->FShowFileList);
    QVERIFY(!run->pAnimationInfo->isHidden());
    QVERIFY(run->lbSpriteFrames->isHidden());
    QCOMPARE(run->FZoom, 1);
    // InFolder makes the temporary folder the program folder too, and that is the default of all
    // these directories.
    QCOMPARE(run->FSettings.Directories.FSpriteDir, run.Dir.path());
    QCOMPARE(run->FSettings.Directories.FScriptDir, run.Dir.path());
    QCOMPARE(run->FSettings.Directories.FImageDir, run.Dir.path());
    QCOMPARE(run->FSettings.Directories.FPixImageDir, run.Dir.path());
    QCOMPARE(run->FSettings.Directories.FFileListDir, run.Dir.path());
    QCOMPARE(run->FileListBox->Directory(), run.Dir.path());  // follows the sprite directory
    QCOMPARE(run->OpenDialog.InitialDir, run.Dir.path());
    QVERIFY(run->SaveDialog.OverwritePrompt);
    QVERIFY(!run->SaveDialogNoChangeDir);
    QVERIFY(!run->FSettings.Directories.FPersistentDirs && run->FSettings.Directories.FUseSameDir &&
            !run->FSettings.Directories.FAlwaysUseDefaultDirs && !run->FSettings.Directories.FDiverseImageDirs);
    QVERIFY(!run->FSettings.Preferences.FClickLoadsSprite && !run->FSettings.Preferences.FRelativePaths);
    // The cast gives the expected value the byte type of the field, so that QCOMPARE compares like
    // with like.
    QCOMPARE(run->FSettings.Preferences.FShadowMode, quint8(0));
    QCOMPARE(run->FSettings.Preferences.FBGImageFileName, QString("terrain strip.bmp"));
    QCOMPARE(run->FSettings.Preferences.FBGImageWidth, 94);
    QCOMPARE(run->FSettings.Preferences.FBGImageHeight, 72);
    QCOMPARE(run->FSettings.Preferences.FExportMode, quint8(1));
    QVERIFY(run->FSettings.Preferences.FAutoCreateDirs && run->FSettings.Preferences.FUseDefaultMask &&
            run->FSettings.Colors.FDiverseColors);
    QCOMPARE(run->FSettings.Colors.FCustomBGColor, 0u);
    QCOMPARE(run->FSettings.Colors.FCustomSHColor, 0x808080u);
    QCOMPARE(run->FSettings.Colors.FBGColor, 0xFF00FFu);
    QCOMPARE(run->FSettings.Colors.FSHColor, 0u);
    QCOMPARE(run->FSettings.Colors.FShImgBGColor, 0xFFFFFFu);
    QCOMPARE(run->FSettings.Colors.FMaskImgMskColor, 0xFFFFFFu);
    QCOMPARE(run->FSettings.FileNameMask.FMask, QString("G%t%n%a%e%h"));
    QVERIFY(run->FSettings.FileNameMask.FSpriteType.isEmpty() && run->FSettings.FileNameMask.FSpriteNumber.isEmpty());
    QCOMPARE(run->FSettings.FileNameMask.FAnimTypes, QString("M,A,I,V,W,E,F"));
    QCOMPARE(run->FSettings.FileNameMask.FElementTypes, QString("C,A,P,M,S"));
    QCOMPARE(run->FSettings.FileNameMask.FHeadings, QString("1,2,3,4,5"));
    QCOMPARE(run->FSettings.FileNameMask.FImageFileType, 0);
    const QStringList titles = {"Frm.", "dx", "dy", "Fade"};
    // Row 0 of the grid holds the column titles. Column 0 has none to check, so columns count from
    // 1 and the list from 0: column 1 is "Frm.", column 4 is "Fade".
    for (int c = 1; c <= 4; ++c)
        QCOMPARE(run->sgAnimSequence->item(0, c)->text(), titles[c - 1]);
    // A missing settings file is a normal start and must not be reported.
    QVERIFY(run.Prompter.Messages.isEmpty());
}

void TestSettings::endingAtOnceWritesOnlyTheOddDefault()
{
    // The picture name read from a missing key is the bare name, the one
    // deleted at writing is its full path: so the bare name is written back.
    TRun run;
    run.Start();
    // The window is really shown before the end, so the geometry that gets saved has been through
    // the window system and must still count as the default.
    run->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.Form.get()));
    run.Stop();
    // The comparison covers the whole file: a value equal to its default leaves no key, and a
    // section without keys leaves no header.
    QCOMPARE(ReadFile(run.Ini()), QByteArray("[Preferences]\nBGImageFileName=terrain strip.bmp\n"));
    QVERIFY(run.Prompter.Messages.isEmpty());
}

void TestSettings::changedValuesAreWrittenAndReadBack()
{
    TRun run;
    // The folder must exist, because the file list changes into it at the second start; a missing
    // one would be reported and the list would stay elsewhere.
    QDir(run.Dir.path()).mkpath("sprites");
    const QString sprites = run.Dir.filePath("sprites");
    run.Start();
    // Moves the window by (7, 9) and changes both sizes, so that each of the four keys differs
    // from its default and has to appear in the file.
    run->SetNormalBounds(QRect(DefaultRect().topLeft() + QPoint(7, 9), QSize(700, 500)));
    run->SetPaneWidths(150, 160, 170);
    run->SetShowAnimDetails(false);
    run->SetShowSpriteFrames(true);
    run->SetZoom(3);
    run->FSettings.Directories.FSpriteDir = sprites;
    // Equal to the sprite directory while UseSameDir is on, as it is by default, so no DirListDir
    // key is expected below.
    run->FSettings.Directories.FFileListDir = sprites;
    // The three directories that follow depend on this one: those set to the same "/img" leave no
    // key, and only "/masks" is written.
    run->FSettings.Directories.FImageDir = "/img";
    run->FSettings.Directories.FPixImageDir = "/img";
    run->FSettings.Directories.FMaskImageDir = "/masks";
    run->FSettings.Directories.FShadowImageDir = "/img";
    run->FSettings.Directories.FOverwritePrompt = false;
    run->FSettings.Preferences.FClickLoadsSprite = true;
    run->FSettings.Preferences.FShadowMode = 2;
    // The written default: deleted.
    run->FSettings.Preferences.FBGImageFileName = run.Dir.filePath("terrain strip.bmp");
    run->FSettings.Preferences.FExportMode = 3;
    // The field is unsigned but the file holds a signed 32-bit number: 0x8000000F is 2147483663,
    // less 4294967296 gives -2147483633. Reading has to turn it back into the same bits.
    run->FSettings.Colors.FCustomSHColor = 0x8000000F;  // a system colour: stored as a negative number
    // Written in decimal: 0x123456 is 1193046.
    run->FSettings.Colors.FMaskImgBGColor = 0x123456;
    run->FSettings.Colors.FDiverseColors = false;
    run->FSettings.FileNameMask.FMask = "g%t%n%a%e%h";  // differs only in letter case: written
    run->FSettings.FileNameMask.FSpriteType = "U";
    run->FSettings.FileNameMask.FImageFileType = 1;
    run.Stop();
    // Comparing every byte also fixes the order of sections and keys and the blank line between
    // sections. ScriptDir is absent because it was left at the program folder, DirListDir,
    // PixImageDir and ShadowImageDir because they equal the directory they follow.
    QCOMPARE(ReadFile(run.Ini()), QByteArray("[Directories]\n"
                                             "SpriteDir=" + sprites.toUtf8() + "\n"
                                             "ImageDir=/img\n"
                                             "MaskImageDir=/masks\n"
                                             "OverWriteWarning=0\n"
                                             "\n"
                                             "[MainWindow]\n"
                                             "Left=" + QByteArray::number(DefaultRect().left() + 7) + "\n"
                                             "Width=700\n"
                                             "Top=" + QByteArray::number(DefaultRect().top() + 9) + "\n"
                                             "Height=500\n"
                                             "FilelistWidth=150\n"
                                             "SettingPaneWidth=160\n"
                                             "AnimListWidth=170\n"
                                             "ZoomFactor=3\n"
                                             "ShowAnimDetails=0\n"
                                             "ShowSpriteFrames=1\n"
                                             "\n"
                                             "[Colors]\n"
                                             "CustomSHColor=-2147483633\n"
                                             "MaskImgBgColor=1193046\n"
                                             "DiversColors=0\n"
                                             "\n"
                                             "[Preferences]\n"
                                             "ClickLoadsSprite=1\n"
                                             "ShadowMode=2\n"
                                             "ExportMode=3\n"
                                             "\n"
                                             "[FileNameMask]\n"
                                             "Mask=g%t%n%a%e%h\n"
                                             "SpriteType=U\n"
                                             "ImageFileType=1\n"));

    // Started without a text, so it reads the file that Stop has just written.
    run.Start();
    QCOMPARE(run->size(), QSize(700, 500));
    QCOMPARE(run->FileListWidth(), 150);
    QCOMPARE(run->AnimListWidth(), 170);
    QVERIFY(run->pAnimationInfo->isHidden());
    QVERIFY(!run->lbSpriteFrames->isHidden());
    QCOMPARE(run->FZoom, 3);
    QCOMPARE(run->FSettings.Directories.FSpriteDir, sprites);
    QCOMPARE(run->FileListBox->Directory(), sprites);
    // There is no key for this directory or for the shadow one in the file; both take their value
    // from ImageDir.
    QCOMPARE(run->FSettings.Directories.FPixImageDir, QString("/img"));
    QCOMPARE(run->FSettings.Directories.FShadowImageDir, QString("/img"));
    QCOMPARE(run->FSettings.Directories.FMaskImageDir, QString("/masks"));
    QVERIFY(!run->SaveDialog.OverwritePrompt);
    QVERIFY(run->FSettings.Preferences.FClickLoadsSprite);
    // Reading the flag is not enough: the file list must also have its change handler attached
    // when the setting is on.
    QVERIFY(run->FileListBox->OnChange);
    QCOMPARE(run->FSettings.Preferences.FShadowMode, quint8(2));
    // The full path was set before the end and its key deleted, so what comes back is the default,
    // the bare name.
    QCOMPARE(run->FSettings.Preferences.FBGImageFileName, QString("terrain strip.bmp"));
    QCOMPARE(run->FSettings.Colors.FCustomSHColor, 0x8000000Fu);
    QCOMPARE(run->FSettings.Colors.FMaskImgBGColor, 0x123456u);
    QVERIFY(!run->FSettings.Colors.FDiverseColors);
    QCOMPARE(run->FSettings.FileNameMask.FMask, QString("g%t%n%a%e%h"));
    QCOMPARE(run->FSettings.FileNameMask.FSpriteType, QString("U"));
    QCOMPARE(run->FSettings.FileNameMask.FImageFileType, 1);
}

// The second column names the outcome that garbageValues looks for. A name it does not know fails
// the test, so a new kind of check needs a branch there too.
void TestSettings::garbageValues_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("check");
    // Hexadecimal with the 0x prefix is a valid number, not garbage.
    QTest::newRow("hex zoom") << QByteArray("[MainWindow]\nZoomFactor=0x3\n") << "zoom 3";
    // A zoom out of range is moved to the nearest end of 1 to 8, not replaced by the default: 12
    // gives 8, and 0 in the next row gives 1.
    QTest::newRow("zoom above the menu") << QByteArray("[MainWindow]\nZoomFactor=12\n") << "zoom 8";
    QTest::newRow("zoom zero") << QByteArray("[MainWindow]\nZoomFactor=0\n") << "zoom 1";
    // A word is not a number, so the flag takes its default, which is shown. In the next row 2 is
    // a number, and anything but zero counts as on.
    QTest::newRow("flag word") << QByteArray("[MainWindow]\nShowFileList=yes\n") << "file list shown";
    QTest::newRow("flag two") << QByteArray("[MainWindow]\nShowFileList=2\n") << "file list shown";
    // The key is in lower case on purpose: names are found whatever their letter case.
    QTest::newRow("flag zero") << QByteArray("[MainWindow]\nshowfilelist=0\n") << "file list hidden";
    // For a text, a key with nothing after the equals sign is a value, the empty text, and does
    // not bring back the default. For a number, as in the next row, it is no value and gives the
    // default of 94.
    QTest::newRow("empty mask") << QByteArray("[FileNameMask]\nMask=\n") << "mask empty";
    QTest::newRow("empty tile width") << QByteArray("[Preferences]\nBGImageWidth=\n") << "tile 94";
    // The file list may shrink to 140, a little under its default of 145. SettingPaneWidth is not
    // in the file, so that pane just has its default of 157.
    QTest::newRow("narrow panes") << QByteArray("[MainWindow]\nFilelistWidth=0\nAnimListWidth=-5\n") << "minimum panes";
    // A state the window does not know counts as normal.
    QTest::newRow("unknown state") << QByteArray("[MainWindow]\nState=7\n") << "normal";
    // Sizes no screen could show would make the window allocate gigabytes
    // for its picture as soon as it is shown.
    QTest::newRow("huge window") << QByteArray("[MainWindow]\nLeft=0\nTop=0\nWidth=100000\nHeight=2000000000\n")
                                 << "fits the desktop";
    QTest::newRow("huge panes")
        << QByteArray("[MainWindow]\nFilelistWidth=100000\nSettingPaneWidth=2000000000\nAnimListWidth=70000\n")
        << "fits the desktop";
    // The setting is held in one byte, and only the low one is kept: 258 = 256 + 2 gives 2.
    QTest::newRow("shadow mode low byte") << QByteArray("[Preferences]\nShadowMode=258\n") << "shadow 2";
}

// Each row starts a form on its text, and the check picks one branch. For zoom the expected number
// is part of the check itself: "zoom 8" without its first five characters is "8".
void TestSettings::garbageValues()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, check);
    TRun run;
    run.Start(ini);
    if (check.startsWith("zoom"))
        QCOMPARE(run->FZoom, check.mid(5).toInt());
    else if (check == "file list shown")
        QVERIFY(run->FShowFileList && !run->pFileList->isHidden());
    else if (check == "file list hidden")
        QVERIFY(!run->FShowFileList && run->pFileList->isHidden());
    else if (check == "mask empty")
        QVERIFY(run->FSettings.FileNameMask.FMask.isEmpty());
    else if (check == "tile 94")
        QCOMPARE(run->FSettings.Preferences.FBGImageWidth, 94);
    else if (check == "minimum panes")
        QVERIFY(run->FileListWidth() == 140 && run->SettingPaneWidth() == 157 && run->AnimListWidth() == 166);
    else if (check == "normal")
        QCOMPARE(run->windowState(), Qt::WindowNoState);
    else if (check == "fits the desktop") {
        // The size of all screens together, since a window may span several of them.
        const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
        QVERIFY(run->NormalBounds().width() <= desktop.width());
        QVERIFY(run->NormalBounds().height() <= desktop.height());
        // The real size is checked besides the stored rectangle, because wide panes could push the
        // window beyond what was asked for.
        QVERIFY(run->size().width() <= desktop.width() && run->size().height() <= desktop.height());
        for (const int width : {run->FileListWidth(), run->SettingPaneWidth(), run->AnimListWidth()})
            QVERIFY(width <= desktop.width());
    }
    else if (check == "shadow 2")
        QCOMPARE(run->FSettings.Preferences.FShadowMode, quint8(2));
    else
        QFAIL("unknown check");
    // Unusable values are replaced silently; no row may bring up a message.
    QVERIFY(run.Prompter.Messages.isEmpty());
}

void TestSettings::geometryOffEveryScreenIsCentred()
{
    TRun run;
    // Neither coordinate is on a screen, so the stored position is dropped and the window is
    // centred at its default size.
    run.Start("[MainWindow]\nLeft=30000\nTop=-30000\n");
    QCOMPARE(run->NormalBounds(), DefaultRect());
    // A second run in a folder of its own. A rectangle that can be seen is taken as it is,
    // although 300 by 200 is far smaller than the default.
    TRun visible;
    visible.Start("[MainWindow]\nLeft=10\nTop=20\nWidth=300\nHeight=200\n");
    QCOMPARE(visible->NormalBounds(), QRect(10, 20, 300, 200));
    QCOMPARE(visible->size(), QSize(300, 200));
}

void TestSettings::maximisedWindowKeepsItsNormalRectangle()
{
    TRun run;
    // The width differs from the default of 800 but the height of 600 does not, which is why the
    // text expected below has no Height between Width and State.
    run.Start("[MainWindow]\nLeft=10\nTop=20\nWidth=700\nHeight=600\n");
    run->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.Form.get()));
    run->showMaximized();
    // The window system may apply the new state some time after the call, so the test waits for
    // it.
    QTRY_VERIFY(run->isMaximized());
    run.Stop();
    const QByteArray file = ReadFile(run.Ini());
    // Position and width are those from before maximising, not the size of the screen, and 2 is
    // the stored state of a maximised window. Only part of the file is compared because other keys
    // follow.
    QVERIFY2(file.contains("Left=10\nTop=20\nWidth=700\nState=2\n"), file.constData());

    run.Start();
    // The state is a set of flags and may hold others, so only the maximised one is picked out.
    QCOMPARE(run->windowState() & Qt::WindowMaximized, Qt::WindowMaximized);
    run->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.Form.get()));
    run->showNormal();
    // Leaving the maximised state must bring back the rectangle from the file, including the
    // height that was read as its default.
    QTRY_COMPARE(QRect(run->pos(), run->size()), QRect(10, 20, 700, 600));
}

void TestSettings::hiddenPanesKeepTheirWidth()
{
    TRun run;
    run.Start();
    run->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.Form.get()));
    // Only the first width differs from its default (145, 157, 166), so only FilelistWidth is
    // expected in the file.
    run->SetPaneWidths(150, 157, 166);
    run->aViewFileList->trigger();
    run->hide();  // the panes' state comes from the toggles, not from what is on screen
    run.Stop();
    // The hidden file list is saved with its 150 and not with 0, so it has its old width when it
    // is shown again.
    QCOMPARE(ReadFile(run.Ini()), QByteArray("[MainWindow]\nFilelistWidth=150\nShowFileList=0\n\n"
                                             "[Preferences]\nBGImageFileName=terrain strip.bmp\n"));
}

void TestSettings::directoryRules()
{
    TRun run;
    const QString program = run.Dir.path();
    QDir(program).mkpath("s");
    run.Start();
    // The program folder in other letter case is another folder here.
    run->FSettings.Directories.FSpriteDir = program.toUpper();
    // Equal to the default, so it leaves no key.
    run->FSettings.Directories.FScriptDir = program;
    run->FSettings.Directories.FImageDir = "/images";
    run->FSettings.Directories.FPixImageDir = "/images";      // = ImageDir: deleted, follows ImageDir later
    run->FSettings.Directories.FShadowImageDir = "/shadows";
    run->FSettings.Directories.FMaskImageDir = "/images";
    run->FSettings.Directories.FFileListDir = program.toUpper();  // = SpriteDir with UseSameDir: deleted
    run->FSettings.Directories.FPersistentDirs = false;
    run->FSettings.Directories.FAlwaysUseDefaultDirs = true;
    run->FSettings.Directories.FDiverseImageDirs = true;
    // Called directly, not through Stop, so only the directory section is written and the form can
    // go on being used.
    run->SaveDirectorySettings();
    QCOMPARE(ReadFile(run.Ini()), QByteArray("[Directories]\n"
                                             "SpriteDir=" + program.toUpper().toUtf8() + "\n"
                                             "ImageDir=/images\n"
                                             "ShadowImageDir=/shadows\n"
                                             "AlwayUseDef=1\n"
                                             "DiversImageDirectories=1\n"));
    // Deleted keys read back as the image directory read with them.
    TIniFile(run.Ini()).WriteString("Directories", "ImageDir", "/changed");
    run->LoadDirectorySettings();
    QCOMPARE(run->FSettings.Directories.FPixImageDir, QString("/changed"));
    QCOMPARE(run->FSettings.Directories.FMaskImageDir, QString("/changed"));
    // DirListDir was deleted, and its default is the program folder, not the sprite directory.
    // With UseSameDir it is the file list itself that follows the sprite directory, not this
    // field.
    QCOMPARE(run->FSettings.Directories.FFileListDir, program);
    // Without UseSameDir the list directory is always written; a path with
    // a line break cannot be stored and is left to its default.
    run->FSettings.Directories.FUseSameDir = false;
    run->FSettings.Directories.FFileListDir = program.toUpper();
    // Written as it stands, the text after the break would be read as a section and a key of its
    // own.
    run->FSettings.Directories.FSpriteDir = program + "\n[Directories]\nSpriteDir=/etc";
    // The pixel and mask directories still hold "/changed" from the last load. They no longer
    // equal the image directory, so this time both get keys.
    run->FSettings.Directories.FImageDir = "/moved";
    run->SaveDirectorySettings();
    // Keys already in the file keep their lines; new ones join the section's end.
    QCOMPARE(ReadFile(run.Ini()), QByteArray("[Directories]\n"
                                             "ImageDir=/moved\n"
                                             "ShadowImageDir=/shadows\n"
                                             "AlwayUseDef=1\n"
                                             "DiversImageDirectories=1\n"
                                             "DirListDir=" + program.toUpper().toUtf8() + "\n"
                                             "PixImageDir=/changed\n"
                                             "MaskImageDir=/changed\n"
                                             "UseSameDir=0\n"));
    run->LoadDirectorySettings();
    QCOMPARE(run->FSettings.Directories.FSpriteDir, program);
    // AlwayUseDef=1 alone does not set this; in persistentDirectoriesAreNotWrittenAtExit, where
    // PersitentDirectories=1 is in the file too, it is set.
    QVERIFY(!run->SaveDialogNoChangeDir);
    // The upper-case folder does not exist: reported at each reading.
    QCOMPARE(run.Prompter.Messages.size(), 2);
}

void TestSettings::listDirectoryRule_data()
{
    // Folders: "a" and "b" inside the settings folder, "program" the program
    // folder (the default of both keys).
    QTest::addColumn<bool>("useSameDir");
    QTest::addColumn<QString>("spriteDir");
    QTest::addColumn<QString>("listDir");
    QTest::addColumn<bool>("written");
    // Without UseSameDir the list directory is written whatever it holds.
    QTest::newRow("own list, equal to the sprite folder") << false << "a" << "a" << true;
    QTest::newRow("own list, the program folder") << false << "a" << "program" << true;
    QTest::newRow("own list, both the program folder") << false << "program" << "program" << true;
    QTest::newRow("own list, another folder") << false << "a" << "b" << true;
    // With it, the list directory is deleted only when it is the sprite folder.
    QTest::newRow("same folder, equal") << true << "a" << "a" << false;
    // The program folder is the default of this key, yet it is written: what counts is that it
    // differs from the sprite folder.
    QTest::newRow("same folder, the program folder") << true << "a" << "program" << true;
    QTest::newRow("same folder, another folder") << true << "a" << "b" << true;
}

void TestSettings::listDirectoryRule()
{
    QFETCH(bool, useSameDir);
    QFETCH(QString, spriteDir);
    QFETCH(QString, listDir);
    QFETCH(bool, written);
    TRun run;
    run.Start();
    const QString program = run->Paths().ProgramDir;
    // Both folders must exist, or the file list would report them and the check for no messages at
    // the end would fail.
    QVERIFY(QDir(run.Dir.path()).mkpath("a") && QDir(run.Dir.path()).mkpath("b"));
    // Turns a name from the row into a path: "program" is the program folder, any other name a
    // folder inside the temporary one.
    auto folder = [&](const QString &name) { return name == "program" ? program : run.Dir.filePath(name); };
    run->FSettings.Directories.FUseSameDir = useSameDir;
    run->FSettings.Directories.FSpriteDir = folder(spriteDir);
    run->FSettings.Directories.FFileListDir = folder(listDir);
    run->SaveDirectorySettings();
    TIniFile ini(run.Ini());
    QCOMPARE(ini.ValueExists("Directories", "DirListDir"), written);
    if (written)
        QCOMPARE(ini.ReadString("Directories", "DirListDir", QString()), folder(listDir));

    // The next start shows the list where it was.
    run->LoadDirectorySettings();
    // The field and the list may differ. In the row "same folder, equal" the key is gone, so the
    // field reads as the program folder while the list shows "a". With "same folder, the program
    // folder" the field is the stored program folder and the list again shows "a".
    QCOMPARE(run->FSettings.Directories.FFileListDir, written ? folder(listDir) : program);
    QCOMPARE(run->FileListBox->Directory(), useSameDir ? folder(spriteDir) : folder(listDir));
    QVERIFY(run.Prompter.Messages.isEmpty());
}

void TestSettings::persistentDirectoriesAreNotWrittenAtExit()
{
    TRun run;
    // The odd spelling of the first two keys is the one the settings file uses; corrected here,
    // they would no longer be found.
    const QByteArray stored = "[Directories]\nPersitentDirectories=1\nAlwayUseDef=1\nImageDir=/stored\n";
    run.Start(stored);
    QVERIFY(run->FSettings.Directories.FPersistentDirs);
    QVERIFY(run->SaveDialogNoChangeDir);
    run->FSettings.Directories.FImageDir = "/changed";
    // A change outside the directories, which shows that the rest of the settings is still saved.
    run->FZoom = 2;
    run.Stop();
    // The directory section stays byte for byte, with "/stored" and not "/changed", and the new
    // sections are added after it.
    QCOMPARE(ReadFile(run.Ini()), stored + "\n[MainWindow]\nZoomFactor=2\n\n"
                                           "[Preferences]\nBGImageFileName=terrain strip.bmp\n");
}

void TestSettings::missingDirectoryIsReportedAndStartUpGoesOn()
{
    TRun run;
    const QString missing = run.Dir.filePath("gone");
    // The colour stands for the settings that are read after the directories.
    run.Start("[Directories]\nSpriteDir=" + missing.toUtf8() + "\n[Colors]\nBGColor=255\n");
    QCOMPARE(run.Prompter.Messages.size(), 1);
    QCOMPARE(run.Prompter.Messages[0].Type, TMsgDlgType::mtError);
    QCOMPARE(run.Prompter.Messages[0].Text, "Cannot change to directory " + missing);
    // When the change fails, the list stays in the current directory of the process.
    QCOMPARE(run->FileListBox->Directory(), QDir::currentPath());
    // The steps after the failing one ran: every later setting was read.
    QCOMPARE(run->OpenDialog.InitialDir, missing);
    QCOMPARE(run->FSettings.Colors.FBGColor, 255u);
    QCOMPARE(run->sgAnimSequence->item(0, 1)->text(), QString("Frm."));
    run.Stop();
    // The missing directory stays in the file at exit; it is not replaced by the default.
    QVERIFY(ReadFile(run.Ini()).contains("SpriteDir=" + missing.toUtf8()));
}

void TestSettings::unwritableFileGivesOneErrorBox()
{
    // The settings path is a folder: every write fails (also as root).
    QTemporaryDir dir;
    // TRun is not used here because the folder has to take the place of the settings file before
    // the form is built.
    TAppPaths paths = TAppPaths::InFolder(dir.path());
    QVERIFY(QDir(dir.path()).mkdir("kavrin.ini"));
    TScriptedPrompter prompter;
    auto form = std::make_unique<TMainForm>(paths, QStringList("kavrin"));
    // This and the zoom differ from their defaults and lie in different sections, so more than one
    // write is attempted and fails, but only one message may come.
    form->FSettings.Directories.FSpriteDir = "/elsewhere";
    form->FZoom = 4;
    form->FormDestroy();
    QCOMPARE(prompter.Messages.size(), 1);
    QCOMPARE(prompter.Messages[0].Text, "Unable to write to " + paths.IniFileName);
    QCOMPARE(prompter.Messages[0].Type, TMsgDlgType::mtError);
}

void TestSettings::settingsPathFallsBackWhenProgramFolderIsReadOnly()
{
    QTemporaryDir dir;
    // Only the folder is made. The program file in it does not exist, as only the place of the
    // program matters here.
    QDir(dir.path()).mkpath("bin");
    const TAppPaths portable =
        TAppPaths::ForExecutable(dir.filePath("bin/kavrin"), dir.filePath("config"), dir.filePath("home"));
    QVERIFY(portable.Portable);
    QCOMPARE(portable.IniFileName, dir.filePath("bin/kavrin.ini"));
    QCOMPARE(portable.ProgramDir, dir.filePath("bin"));
    // A folder the program cannot write to (here: one that is not there).
    const TAppPaths installed =
        TAppPaths::ForExecutable(dir.filePath("ro/kavrin"), dir.filePath("config"), dir.filePath("home"));
    QVERIFY(!installed.Portable);
    // Under the configuration folder the file gets a subfolder named after the program, while next
    // to the program it has none.
    QCOMPARE(installed.IniFileName, dir.filePath("config/kavrin/kavrin.ini"));
    QCOMPARE(installed.ProgramDir, dir.filePath("home"));
    // Still the folder the program was started from, though ProgramDir has moved to the home
    // folder.
    QCOMPARE(installed.ExecutableDir, dir.filePath("ro"));
}

void TestSettings::specialSettingsFileGivesTheDefaults()
{
    // The settings file is a link to a FIFO, a folder, a device or a file
    // over 4 GiB: the window starts at once, with every default, and no
    // message. (The run is not ended: the test does not write through the
    // link.)
    QTemporaryDir specials;
    const std::vector<TSpecialFile> files = MakeSpecialFiles(specials.path().toStdString(), ".ini");
    QVERIFY(files.size() >= 3);
    // Relies on the FIFO being the first of the list, and the size check above must come before
    // this access. Opening a FIFO for reading normally waits until someone opens it for writing,
    // so a careless read would hang the test.
    const TFifoRelease release(files[0].Path);
    for (const TSpecialFile &file : files) {
        // A new folder for each file, because QFile::link fails when the name of the link is
        // already taken.
        TRun run;
        QVERIFY(QFile::link(QString::fromStdString(file.Path), run.Ini()));
        // No text is passed, since writing it would go through the link into the special file.
        run.Start();
        QVERIFY(run.Prompter.Messages.isEmpty());
        QCOMPARE(run->NormalBounds(), DefaultRect());
        QCOMPARE(run->FileListWidth(), 145);
        QCOMPARE(run->FSettings.Preferences.FBGImageWidth, 94);
        QCOMPARE(run->FSettings.FileNameMask.FMask, QString("G%t%n%a%e%h"));
    }
    // Asked after all the runs: no start may have been left waiting at the FIFO.
    QVERIFY(!release.Blocked());
}

// Every number the settings file holds, by section.
const char *const NumberKeys[][2] = {
    {"MainWindow", "Left"},           {"MainWindow", "Width"},          {"MainWindow", "Top"},
    {"MainWindow", "Height"},         {"MainWindow", "State"},          {"MainWindow", "FilelistWidth"},
    {"MainWindow", "SettingPaneWidth"}, {"MainWindow", "AnimListWidth"}, {"MainWindow", "ZoomFactor"},
    {"Preferences", "ShadowMode"},    {"Preferences", "BGImageWidth"},  {"Preferences", "BGImageHeight"},
    {"Preferences", "ExportMode"},    {"Colors", "CustomBGColor"},      {"Colors", "CustomSHColor"},
    {"Colors", "BGColor"},            {"Colors", "SHColor"},            {"Colors", "ShadowImgBgColor"},
    {"Colors", "ShadowImgShColor"},   {"Colors", "MaskImgBgColor"},     {"Colors", "MaskImgMaskColor"},
    {"FileNameMask", "ImageFileType"},
};

void TestSettings::extremeNumbersAreHarmless_data()
{
    // Each row sets every number of the file, or the window's four, to the
    // limits of 32 bits and next to them; the sanitizer build stops on any
    // arithmetic that overflows.
    QTest::addColumn<QByteArray>("ini");
    // Builds a file that gives all the keys the same value. A header is added whenever the section
    // differs from that of the key before, so the keys of one section must stand together in
    // NumberKeys.
    auto everyKey = [](const char *value) {
        QByteArray ini;
        const char *section = "";
        for (const auto &key : NumberKeys) {
            if (qstrcmp(section, key[0]) != 0) {
                section = key[0];
                ini += QByteArray("[") + section + "]\n";
            }
            ini += QByteArray(key[1]) + "=" + value + "\n";
        }
        return ini;
    };
    // The dollar sign marks hexadecimal. $7FFFFFFF is the largest number again; as signed 32-bit
    // patterns $80000000 is the lowest one and $FFFFFFFF is -1.
    for (const char *value : {"2147483647", "-2147483648", "2147483646", "-2147483647", "$7FFFFFFF", "$80000000",
                              "$FFFFFFFF", "0", "1"})
        QTest::newRow(value) << everyKey(value);
    auto window = [](int left, int top, int width, int height) {
        return QStringLiteral("[MainWindow]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n")
            .arg(left).arg(top).arg(width).arg(height).toLatin1();
    };
    // Left plus width would be 2147483647 + 800, which does not fit into 32 bits, so any sum of
    // the two has to be made with care.
    QTest::newRow("far corner") << window(INT_MAX, INT_MAX, 800, 600);
    QTest::newRow("far corner, largest size") << window(INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX);
    // Here the sum does fit: the lowest plus the largest number is -1, so the rectangle ends just
    // before the origin.
    QTest::newRow("lowest corner, largest size") << window(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    QTest::newRow("lowest corner, lowest size") << window(INT_MIN, INT_MIN, INT_MIN, INT_MIN);
    // The position is fine and would be kept, but 10 + 2147483647 overflows as soon as the right
    // edge is worked out.
    QTest::newRow("on screen, largest size") << window(10, 10, INT_MAX, INT_MAX);
    QTest::newRow("on screen, lowest size") << window(10, 10, INT_MIN, INT_MIN);
}

void TestSettings::extremeNumbersAreHarmless()
{
    QFETCH(QByteArray, ini);
    TRun run;
    // Saved in the program folder under the default name of the background picture, so that there
    // is something to cut tiles from. At the default width of 94 it holds three tiles side by side
    // (282 of 300).
    QImage strip(300, 72, QImage::Format_RGB32);
    strip.fill(Qt::darkGreen);
    QVERIFY(strip.save(run.Dir.filePath("terrain strip.bmp"), "BMP"));
    run.Start(ini);
    run->show();
    QVERIFY(QTest::qWaitForWindowExposed(run.Form.get()));

    // Opening draws with the colours, the shadow mode, the tile and the zoom.
    const fixture::Bytes unit = fixture::EffectFile(fixture::UniBlock(), std::nullopt);
    QFile sprite(run.Dir.filePath("e.spr"));
    QVERIFY(sprite.open(QIODevice::WriteOnly));
    sprite.write(reinterpret_cast<const char *>(unit.data()), qint64(unit.size()));
    // Closed before the form opens it, so that all the bytes are in the file.
    sprite.close();
    run->OpenSpriteFile(sprite.fileName());
    // Zooming in and then out starts from whatever zoom the file gave, including both ends of the
    // range.
    run->aViewZoomIn->trigger();
    run->aViewZoomOut->trigger();
    // The options dialog takes the values and gives them back with OK.
    TOptionsForm &options = run->EnsureOptionsForm();
    // Must be set before the options are opened, because that call returns only when the dialog is
    // closed. The timer fires in the dialog's own event loop and presses OK there.
    QTimer::singleShot(0, &options, [&] { options.btnOK->click(); });
    run->aFileOptionsExecute(nullptr);
    for (const auto &message : run.Prompter.Messages)
        QVERIFY2(message.Text == "Out of memory", qPrintable(message.Text));  // a tile size too large to cut
    // The window lies on a screen; the panes may make it wider than the
    // desktop, but never wider than the three of them at the desktop's width.
    const QRect shown = run->NormalBounds();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    QVERIFY(QGuiApplication::primaryScreen()->virtualGeometry().intersects(shown));
    // One desktop width for each of the three panes and one for the rest of the window: at 1920
    // the limit is 4 * 1920 = 7680.
    QVERIFY2(shown.width() > 0 && shown.width() <= 4 * desktop.width(), qPrintable(QString::number(shown.width())));
    QVERIFY2(shown.height() > 0 && shown.height() <= desktop.height(), qPrintable(QString::number(shown.height())));
    run.Stop();

    // What is written back is that rectangle, not a wrapped number.
    const TIniFile written(run.Ini());
    // Values equal to their default have no key, so reading needs the same defaults the form uses;
    // otherwise a missing key would look like a wrong number.
    const QRect byDefault = DefaultRect();
    QCOMPARE(QRect(written.ReadInteger("MainWindow", "Left", byDefault.left()),
                   written.ReadInteger("MainWindow", "Top", byDefault.top()),
                   written.ReadInteger("MainWindow", "Width", 800),
                   written.ReadInteger("MainWindow", "Height", 600)),
             shown);
    // A missing key means the default zoom of 1. The huge and negative values of the rows must
    // have been brought into the range before they were written.
    const int zoom = written.ReadInteger("MainWindow", "ZoomFactor", 1);
    QVERIFY(zoom >= 1 && zoom <= 8);
}

// Supplies the main function for this class. The moc output is included after it because a class
// with Q_OBJECT that is declared in a .cpp file needs its generated code in the same file.
KAVRIN_APP_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
