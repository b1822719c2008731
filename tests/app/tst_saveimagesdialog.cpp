// The export dialog: its state at creation, the example name, the OK check,
// Reset Mask, the enabling rules, the letter lists, the layer directories and
// the colours.
#include "SaveImagesDialogUnit.h"

#include "AppPaths.h"
#include "AppTestMain.h"
#include "ColorComboBox.h"
#include "CTPSpriteUnit.h"
#include "MainUnit.h"
#include "ScriptedPrompter.h"
#include "SpriteFixture.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Compared whole with the text the dialog asks, line break included, so a change of wording in the
// dialog has to be repeated here.
const QString DirQuestion = "The file name mask contains directories.\r\nDo you want to create them as needed?";

// Sets each value that feeds the example name, so a test can change one of them and predict the
// whole result.
void FillDefaults(TSaveImagesDialog &d)
{
    d.SetAnimTypes("M,A,I,V,W,E,F");
    d.SetElementTypes("C,A,P,M,S");
    d.SetHeadings("1,2,3,4,5");
    d.SetMask("G%t%n%a%e%h");
    d.SetSpriteType("U");
    d.SetSpriteNumber("001");
    d.SetImageFileType(0);
}

// Reads row 0 only. QTableWidget::item returns null for a cell that was never given an item, so
// this relies on the dialog having filled every column, empty cells included.
QStringList Cells(const QTableWidget *grid)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << grid->item(0, c)->text();
    return cells;
}

// A main window with its settings in a temporary folder.
struct TExportWindow {
    // Member order matters. The folder and the prompter exist before the form is built in the
    // constructor body, and since members are destroyed in reverse, the form is gone before the
    // prompter and the folder are.
    QTemporaryDir Dir;
    TScriptedPrompter Prompter;
    std::unique_ptr<TMainForm> Form;
    TExportWindow()
    {
        Form = std::make_unique<TMainForm>(TAppPaths::InFolder(Dir.path()), QStringList{"kavrin"});
        // The images folder is only named here, not created. Tests can therefore take its absence
        // after a command as proof that no image was written.
        Form->FSettings.Directories.FImageDir = Dir.filePath("images");
        Form->FSettings.Directories.FDiverseImageDirs = false;
        Form->FSettings.Preferences.FAutoCreateDirs = true;
        Form->FSettings.Preferences.FUseDefaultMask = false;
        Form->FSettings.FileNameMask.FMask = "G%t%n%a%e%h";
        Form->FSettings.FileNameMask.FAnimTypes = "M,A,I,V,W,E,F";
        Form->FSettings.FileNameMask.FElementTypes = "C,A,P,M,S";
        Form->FSettings.FileNameMask.FHeadings = "1,2,3,4,5";
        // Mode 1 is the single-file mode, so unless a test picks another one the exported names
        // carry only the combined element letter C.
        Form->FSettings.Preferences.FExportMode = 1;
        Form->FSettings.FileNameMask.FImageFileType = 0;
    }
    void Open(const QString &name, const fixture::Bytes &bytes)
    {
        QFile f(Dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        // Closing flushes the buffered bytes, so the form reads the complete file when it opens it
        // by name.
        f.close();
        Form->OpenSpriteFile(f.fileName());
    }
    // Runs the command; While runs inside the shown dialog, then OK.
    void Export(const std::function<void(TSaveImagesDialog &)> &While)
    {
        // Queued before the command starts, because the command blocks in the dialog's own event
        // loop and returns only when the dialog closes. The zero timer fires inside that loop,
        // when SaveImagesDialog points to the open dialog. A sprite must be loaded first: without
        // frames the command returns before any dialog is there to receive the calls.
        QTimer::singleShot(0, [While] {
            While(*SaveImagesDialog);
            SaveImagesDialog->OKBtn->click();
        });
        Form->aFileExportImagesExecute(nullptr);
    }
    bool Exists(const QString &name) const { return QFile::exists(Dir.filePath("images/" + name)); }
};

// Only block 0 is filled. Its images come out under the first animation letter, with headings
// running from 1 to 5 and frame number 0, which is where the file names expected by the command
// tests come from.
fixture::Bytes UnitSprite()
{
    fixture::UnitBlocks blocks;
    blocks[0] = fixture::PentaBlock();
    return fixture::Unit13(blocks, fixture::Footer());
}

} // namespace

// Every test slot builds its own dialog or window, so none depends on what another left behind.
// Slots ending in _data supply the rows for the slot of the same name, which Qt Test then runs
// once per row. The slots named command... go through the main form and real files; the others
// drive a dialog directly.
class TestSaveImagesDialog : public QObject {
    Q_OBJECT
private slots:
    void stateAtCreation();
    void textsFitAtTheProgramFont();
    void exampleName();
    void exampleFollowsCellTyping();
    void okCheck_data();
    void okCheck();
    void resetMask();
    void enablingRules_data();
    void enablingRules();
    void defaultMaskDisablesMaskControls();
    void letterListsRoundTrip();
    void layerDirectories();
    void browseLayerDirectory();
    void exportModeAndColours();
    void commandRefusesWithoutFrames();
    void commandStoresWhatTheUserTyped();
    void commandWithoutModeSaysSo();
    void commandCancelledKeepsSettingsAndWritesNothing();
    void commandNamesAfterTheSpriteOnShow();
};

// No setter is called here, so these are the values a caller gets for whatever it leaves unset.
// Mode 0 means that none of the three radio buttons is checked.
void TestSaveImagesDialog::stateAtCreation()
{
    TSaveImagesDialog d;
    QCOMPARE(d.windowTitle(), QString("Save Images"));
    QCOMPARE(int(d.ExportMode()), 0);
    QVERIFY(!d.rbSingleFile->isChecked() && !d.rbTwoFiles->isChecked() && !d.rbThreeFiles->isChecked());
    QVERIFY(!d.DiverseImageDirs());
    QVERIFY(!d.DiverseColors());
    QVERIFY(d.AutoCreateDirs());
    QCOMPARE(d.Mask(), QString("G%t%n%a%e%h"));
    // -1 means that no format is selected. The example name still ends in .tga in that state, as
    // exampleName shows.
    QCOMPARE(d.ImageFileType(), -1);
    QCOMPARE(d.OKBtn->text(), QString("OK"));
    QVERIFY(d.OKBtn->isDefault());
    QCOMPARE(d.lTwoFiles->text(), QString("Same as Single file except shadow is stored in a seperate file."));
    QCOMPARE(d.sgAnimTypes->horizontalHeaderItem(3)->text(), QString("V/D"));
    QCOMPARE(d.sgHeadings->horizontalHeaderItem(1)->text(), QString("N-E"));
    QCOMPARE(d.sgElementTypes->horizontalHeaderItem(0)->text(), QString("Combin."));
    QCOMPARE(d.size(), QSize(449, 367));
}

void TestSaveImagesDialog::textsFitAtTheProgramFont()
{
    // In the program's 8-point interface font the fixed-size dialog shows
    // every text whole: the mode descriptions get the lines their wrapped
    // text needs, the browse buttons show "...", and the letter grids and
    // colour boxes lie inside their pages without overlapping.
    const QFont saved = QApplication::font();
    QFont font = saved;
    font.setPointSizeF(8);
    // Set before the dialog is built, so that its construction and layout already measure text in
    // this font. The inner block destroys the dialog again before the saved font is put back.
    QApplication::setFont(font);
    {
        TSaveImagesDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // A page that has never been shown may not have its final geometry yet, so each is brought
        // to the front once and pending layout events are processed. Counting down leaves the
        // first page current.
        for (int page = d.pcPages->count() - 1; page >= 0; --page) {
            d.pcPages->setCurrentIndex(page);
            QApplication::processEvents();
        }
        QCOMPARE(d.size(), QSize(449, 367));
        for (QLabel *label : {d.lSingleFile, d.lTwoFiles, d.lThreeFiles}) {
            // Makes sure the text really wraps at this width. With a one-line text the height
            // check that follows would prove nothing about wrapping.
            QVERIFY2(label->heightForWidth(label->width()) > label->fontMetrics().height(), "wraps to two lines");
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
        }
        for (QToolButton *button : {d.sbImageDir, d.sbSelectPixImageDir, d.sbShadowImageDir, d.sbMaskImageDir})
            QCOMPARE(button->text(), QString("..."));
        // A control may sit inside a group box, and its own geometry is relative to that direct
        // parent. Mapping its corner to the page puts all controls in one coordinate system, so
        // their rectangles can be compared.
        auto placeOn = [](QWidget *page, QWidget *control) {
            return QRect(control->mapTo(page, QPoint(0, 0)), control->size());
        };
        const QList<QWidget *> grids{d.sgAnimTypes, d.sgElementTypes, d.sgHeadings};
        for (int i = 0; i < grids.size(); ++i) {
            const QRect place = placeOn(d.tsFileNameMasks, grids[i]);
            QVERIFY2(d.tsFileNameMasks->rect().contains(place), qPrintable(grids[i]->objectName()));
            // Comparing only with earlier grids covers each pair once: for three grids that is
            // 1-0, 2-0 and 2-1.
            for (int j = 0; j < i; ++j)
                QVERIFY(!place.intersects(placeOn(d.tsFileNameMasks, grids[j])));
        }
        for (TColorComboBox *box : {d.ccbPixImgBGColor, d.ccbPixImgSHColor, d.ccbShImgBGColor, d.ccbShImgSHColor,
                                    d.ccbMaskImgBGColor, d.ccbMaskImgMskColor}) {
            QVERIFY2(d.tsColors->rect().contains(placeOn(d.tsColors, box)), qPrintable(box->objectName()));
            QVERIFY2(box->height() >= box->sizeHint().height(), qPrintable(box->objectName()));
        }
    }
    QApplication::setFont(saved);
}

void TestSaveImagesDialog::exampleName()
{
    TSaveImagesDialog d;
    FillDefaults(d);
    // The mask G%t%n%a%e%h is filled from left to right: G, type U, number 001, then the first
    // entry of each letter list, M, C and 1. The example appends .1 as frame number and the
    // extension of format 0.
    QCOMPARE(d.lExample->text(), QString("GU001MC1.1.tga"));
    // The user picks ".bmp".
    d.cbImageFormat->setFocus();
    // A key press takes the route of a user's choice instead of the property setter, so this
    // covers the combo box's own change handling.
    QTest::keyClick(d.cbImageFormat, Qt::Key_Down);
    QCOMPARE(d.ImageFileType(), 1);
    QCOMPARE(d.lExample->text(), QString("GU001MC1.1.bmp"));
    // Writing the format through the property rebuilds it as well.
    d.SetImageFileType(5);
    // 5 matches no entry, so the selection becomes empty instead of keeping .bmp, and the example
    // falls back to .tga.
    QCOMPARE(d.ImageFileType(), -1);
    QCOMPARE(d.lExample->text(), QString("GU001MC1.1.tga"));
    // Letters written through the property show at once.
    d.SetAnimTypes("X,A,I,V,W,E,F");
    QCOMPARE(d.lExample->text(), QString("GU001XC1.1.tga"));
    // A type holding a later marker; a type holding its own marker ends.
    d.SetMask("G%t%n");
    // Markers are replaced one kind after another, %t before %n. The type turns G%t%n into G%n%n,
    // and the number then fills both places, giving G001001.
    d.SetSpriteType("%n");
    QCOMPARE(d.lExample->text(), QString("G001001.1.tga"));
    d.SetMask("G%t%n%a%e%h");
    // Inserted text is not searched again for the marker it replaced, otherwise this type would
    // expand for ever. The %t stays in the name while the later markers are still filled. Writing
    // to the edit directly also shows that its change signal refreshes the example.
    d.eSpriteType->setText("%tx");
    QCOMPARE(d.lExample->text(), QString("G%tx001XC1.1.tga"));
}

void TestSaveImagesDialog::exampleFollowsCellTyping()
{
    TSaveImagesDialog d;
    FillDefaults(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.pcPages->setCurrentWidget(d.tsFileNameMasks);
    d.sgHeadings->setFocus();
    d.sgHeadings->setCurrentCell(0, 0);
    // The first key opens the cell editor and replaces the old 1 with N. This needs the window
    // exposed, the mask page in front and a current cell, hence the steps above.
    QTest::keyClicks(d.sgHeadings, "N");
    // The editor exists only while the cell is being edited, so it is looked up after the first
    // key. A null result means that typing did not open one.
    auto *editor = d.sgHeadings->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(d.lExample->text(), QString("GU001MCN.1.tga"));
    QTest::keyClicks(editor, "w");
    QCOMPARE(d.lExample->text(), QString("GU001MCNw.1.tga"));  // before the editor closes
}

void TestSaveImagesDialog::okCheck_data()
{
    // The rows vary where a separator comes from: the mask itself, or a letter that replaces a
    // marker. What counts is the name the mask produces, not the raw contents of the lists.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("anims");
    QTest::addColumn<bool>("useDefault");
    QTest::addColumn<bool>("autoCreate");
    QTest::addColumn<int>("answer");   // mrNone: no question expected
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("autoCreateAfter");
    const QString letters = "M,A,I,V,W,E,F";
    QTest::newRow("no directory") << "G%n%a" << letters << false << false << int(mrNone) << true << false;
    QTest::newRow("backslash, yes") << "%a\\G%n" << letters << false << false << int(mrYes) << true << true;
    QTest::newRow("backslash, no") << "%a\\G%n" << letters << false << false << int(mrNo) << false << false;
    QTest::newRow("slash, yes") << "%a/G%n" << letters << false << false << int(mrYes) << true << true;
    QTest::newRow("already creating") << "%a\\G%n" << letters << false << true << int(mrNone) << true << true;
    // Only the first letter of a list goes into the example. Here %a becomes M and the name is GM,
    // so the backslash in the third entry raises no question. In the next row the first letter is
    // M\x, the name becomes GM\x, and the question comes.
    QTest::newRow("backslash in a later letter only") << "G%a" << "M,A,I\\x,V,W,E,F" << false << false
                                                      << int(mrNone) << true << false;
    QTest::newRow("backslash in the first letter") << "G%a" << "M\\x,A,I,V,W,E,F" << false << false << int(mrNo)
                                                   << false << false;
    // Switching the built-in mask on does not exempt the mask in the edit from the check.
    QTest::newRow("built-in mask on, edit has a backslash") << "%a\\G" << letters << true << false << int(mrYes)
                                                            << true << true;
}

void TestSaveImagesDialog::okCheck()
{
    QFETCH(QString, mask);
    QFETCH(QString, anims);
    QFETCH(bool, useDefault);
    QFETCH(bool, autoCreate);
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    QFETCH(bool, autoCreateAfter);
    TScriptedPrompter prompter;
    // An answer is queued only where a question is expected. In the other rows the message count
    // of 0 shows that nothing was asked.
    if (answer != mrNone)
        prompter.MessageAnswers.enqueue(TModalResult(answer));
    TSaveImagesDialog d;
    FillDefaults(d);
    d.SetMask(mask);
    d.SetAnimTypes(anims);
    d.SetUseDefaultMask(useDefault);
    d.SetAutoCreateDirs(autoCreate);
    // The dialog is shown without a modal loop, so the click returns straight to the test. Showing
    // it also gives the visibility check below a meaning: accepting hides the dialog, while the
    // answer No leaves it open.
    d.show();
    d.OKBtn->click();
    if (answer == mrNone) {
        QCOMPARE(prompter.Messages.size(), 0);
    } else {
        QCOMPARE(prompter.Messages.size(), 1);
        QCOMPARE(prompter.Messages[0].Text, DirQuestion);
        QCOMPARE(prompter.Messages[0].Type, TMsgDlgType::mtConfirmation);
        QCOMPARE(prompter.Messages[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
    }
    QCOMPARE(d.result() == QDialog::Accepted, accepted);
    QCOMPARE(d.isVisible(), !accepted);
    // Yes does more than let the dialog close: it also switches directory creation on, so the
    // export that follows can make the folders. No leaves the option off.
    QCOMPARE(d.AutoCreateDirs(), autoCreateAfter);
}

void TestSaveImagesDialog::resetMask()
{
    // Each row pairs a sprite file name with the type and number Reset derives from it. GU001
    // splits into U and 001; a bare G or an empty name gives two empty texts.
    struct Row {
        const char *fileName, *type, *number;
    } rows[] = {{"GU001.spr", "U", "001"}, {"G.spr", "", ""}, {"", "", ""}};
    for (const Row &row : rows) {
        TSaveImagesDialog d;
        // Every field starts with a value Reset would not produce, so a field it failed to touch
        // shows up in the comparisons.
        d.SetMask("x");
        d.SetSpriteType("Q");
        d.SetSpriteNumber("9");
        d.SetAnimTypes("a,b,c,d,e,f,g");
        d.SetElementTypes("a,b,c,d,e");
        d.SetHeadings("a,b,c,d,e");
        d.SetImageFileType(1);
        d.SetUseDefaultMask(true);
        d.SetAutoCreateDirs(false);
        d.SetSpriteFileName(row.fileName);
        // Clicked while the built-in mask is on. A disabled button ignores click(), so this
        // depends on Reset staying enabled in that state.
        d.btnReset->click();
        QCOMPARE(d.SpriteType(), QString(row.type));
        QCOMPARE(d.SpriteNumber(), QString(row.number));
        QCOMPARE(d.AnimTypes(), QString("M,A,I,V,W,E,F"));
        QCOMPARE(d.ElementTypes(), QString("C,A,P,M,S"));
        QCOMPARE(d.Headings(), QString("1,2,3,4,5"));
        QCOMPARE(d.Mask(), QString("G%t%n%a%e%h"));
        // Both texts go into one arg call. For GU001.spr the name is GU001MC1.1.bmp, for the two
        // rows without type and number GMC1.1.bmp. The .bmp shows that Reset kept format 1, just
        // as it keeps the two check boxes tested below.
        QCOMPARE(d.lExample->text(), QString("G%1%2MC1.1.bmp").arg(row.type, row.number));
        QCOMPARE(d.ImageFileType(), 1);
        QVERIFY(d.UseDefaultMask());
        QVERIFY(!d.AutoCreateDirs());
    }
}

void TestSaveImagesDialog::enablingRules_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("dirs");
    QTest::addColumn<bool>("colors");
    // pixel row, shadow row, mask row, shadow group, mask group
    QTest::addColumn<QList<bool>>("enabled");
    // The pixel row depends on the directory option alone. The shadow row also needs a mode other
    // than single file, and the mask row needs three files. The shadow and mask colour groups
    // follow the same mode rules, but with the colour option in place of the directory option.
    QTest::newRow("two files, both on") << 2 << true << true << QList<bool>{true, true, false, true, false};
    QTest::newRow("single file, both on") << 1 << true << true << QList<bool>{true, false, false, false, false};
    QTest::newRow("three files, both on") << 3 << true << true << QList<bool>{true, true, true, true, true};
    QTest::newRow("three files, both off") << 3 << false << false << QList<bool>{false, false, false, false, false};
    QTest::newRow("three files, colours only") << 3 << false << true << QList<bool>{false, false, false, true, true};
    // With no mode chosen, the controls are enabled as for two files.
    QTest::newRow("no mode yet, both on") << 0 << true << true << QList<bool>{true, true, false, true, false};
}

void TestSaveImagesDialog::enablingRules()
{
    QFETCH(int, mode);
    QFETCH(bool, dirs);
    QFETCH(bool, colors);
    QFETCH(QList<bool>, enabled);
    TSaveImagesDialog d;
    d.SetDiverseImageDirs(dirs);
    d.SetDiverseColors(colors);
    // The mode is set last, so the enabled states must be worked out again on a mode change and
    // not only when one of the two options is switched.
    d.SetExportMode(std::uint8_t(mode));
    // A row counts as enabled only if both its edit and its browse action are, so a rule applied
    // to one of them alone fails in the rows that expect true.
    const QList<bool> got{d.ePixImageDir->isEnabled() && d.aSelectPixImageDir->isEnabled(),
                          d.eShadowImageDir->isEnabled() && d.aSelectShadowImageDir->isEnabled(),
                          d.eMaskImageDir->isEnabled() && d.aSelectMaskImageDir->isEnabled(),
                          d.gbShadowImg->isEnabled(), d.gbMaskImg->isEnabled()};
    QCOMPARE(got, enabled);
    QCOMPARE(d.lPixImageDir->isEnabled(), enabled[0]);
    // The common image directory and the pixel colours are used in every mode, so no row may
    // disable them.
    QVERIFY(d.eImageDir->isEnabled());
    QVERIFY(d.gbPixImg->isEnabled());
}

void TestSaveImagesDialog::defaultMaskDisablesMaskControls()
{
    TSaveImagesDialog d;
    d.cbUseDefaultMask->click();
    QVERIFY(d.UseDefaultMask());
    // The list type is spelled out because the pointers have different widget classes, from which
    // the loop could not deduce one common type.
    for (QWidget *w : std::initializer_list<QWidget *>{d.eMask, d.eSpriteType, d.eSpriteNumber, d.sgAnimTypes,
                                                        d.sgElementTypes, d.sgHeadings, d.cbCreateDirs, d.lMask})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    for (QWidget *w : std::initializer_list<QWidget *>{d.cbImageFormat, d.lExample, d.btnReset})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    d.SetUseDefaultMask(false);
    QVERIFY(d.eMask->isEnabled());
}

void TestSaveImagesDialog::letterListsRoundTrip()
{
    TSaveImagesDialog d;
    // Too few items: the missing cells stay empty, nothing fails.
    d.SetAnimTypes("M,A");
    QCOMPARE(Cells(d.sgAnimTypes), (QStringList{"M", "A", "", "", "", "", ""}));
    // Awkward cells come back as they were.
    const QStringList awkward{"M 1", "", "a,b", "x\"y", "W", "E", ""};
    for (int c = 0; c < 7; ++c)
        d.sgAnimTypes->item(0, c)->setText(awkward[c]);
    // The text goes into a second dialog instead of being compared literally: the rule is that
    // writing and reading agree, whatever quoting is used between them.
    const QString text = d.AnimTypes();
    TSaveImagesDialog other;
    other.SetAnimTypes(text);
    QCOMPARE(Cells(other.sgAnimTypes), awkward);
    // Plain letters stay plain comma text.
    d.SetHeadings("1,2,3,4,5");
    QCOMPARE(d.Headings(), QString("1,2,3,4,5"));
}

void TestSaveImagesDialog::layerDirectories()
{
    TSaveImagesDialog d;
    // The image directory and the relative option come first, because the layer setters turn their
    // value into a path relative to what is set at that moment.
    d.SetImageDir("/img");
    d.SetRelativePaths(true);
    d.SetPixImageDir("/img/pix");
    d.SetShadowImageDir("/other/pix");
    d.SetMaskImageDir("/img");
    QCOMPARE(d.ePixImageDir->text(), QString("pix"));
    QCOMPARE(d.eShadowImageDir->text(), QString("../other/pix"));
    QCOMPARE(d.eMaskImageDir->text(), QString(""));
    QCOMPARE(d.PixImageDir(), QString("/img/pix"));
    // The getter puts the image directory in front of the shown text without resolving the dots.
    // For the same reason the mask row, whose relative path is empty, gives /img/ with a trailing
    // separator.
    QCOMPARE(d.ShadowImageDir(), QString("/img/../other/pix"));
    QCOMPARE(d.MaskImageDir(), QString("/img/"));
    // A relative row follows the image directory.
    d.SetImageDir("/data");
    // The row holds only the text pix, so the same text now stands for a folder below the new
    // image directory.
    QCOMPARE(d.PixImageDir(), QString("/data/pix"));
    d.SetImageDir("/img");
    // Too far up: shown in full.
    d.SetImageDir("/img/a");
    d.SetPixImageDir("/x/y");
    // From /img/a the way to /x/y would climb two levels, up to the root, so the full path is
    // kept. The single step in ../other/pix above is still shown as relative.
    QCOMPARE(d.ePixImageDir->text(), QString("/x/y"));
    d.SetImageDir("/img");
    // Switching relative paths off shows every row in full.
    d.SetPixImageDir("/img/pix");
    d.cbRelativePaths->click();
    QVERIFY(!d.RelativePaths());
    QCOMPARE(d.ePixImageDir->text(), QString("/img/pix"));
    // The switch resolves the dots: ../other/pix, seen from /img, becomes /other/pix.
    QCOMPARE(d.eShadowImageDir->text(), QString("/other/pix"));
    // Without relative paths a relative value is joined and resolved.
    d.SetPixImageDir("pix");
    d.SetShadowImageDir("../other");
    QCOMPARE(d.ePixImageDir->text(), QString("/img/pix"));
    QCOMPARE(d.eShadowImageDir->text(), QString("/other"));
    // An image directory that ends in a separator joins once.
    d.SetImageDir("/");
    d.SetRelativePaths(true);
    d.SetPixImageDir("/pix");
    QCOMPARE(d.ePixImageDir->text(), QString("pix"));
    // Joining must not double the separator, which would give //pix here.
    QCOMPARE(d.PixImageDir(), QString("/pix"));
    // No image directory and no layer directory stay empty in both modes,
    // so that the export refuses them instead of writing into the root.
    d.SetImageDir("");
    for (bool relative : {false, true}) {
        d.SetRelativePaths(relative);
        d.SetShadowImageDir("");
        // With an image directory set, an empty relative row means that directory itself, as /img/
        // showed above. Without one there is nothing to join, and adding a separator alone would
        // turn the empty row into the root.
        QCOMPARE(d.eShadowImageDir->text(), QString());
        QCOMPARE(d.ShadowImageDir(), QString());
        d.SetShadowImageDir("/out/shadow");
        QCOMPARE(d.ShadowImageDir(), QString("/out/shadow"));
    }
}

void TestSaveImagesDialog::browseLayerDirectory()
{
    TScriptedPrompter prompter;
    TSaveImagesDialog d;
    d.SetImageDir("/img");
    d.SetRelativePaths(true);
    // trigger() has no effect on a disabled action, and the layer browse actions are enabled only
    // while separate directories are on.
    d.SetDiverseImageDirs(true);
    d.SetPixImageDir("/img/old");
    prompter.DirectoryAnswers.enqueue("/img/pix");
    d.aSelectPixImageDir->trigger();
    QCOMPARE(prompter.DirectoryRequests, QStringList{"/img/old"});  // starts at the full path
    QCOMPARE(d.ePixImageDir->text(), QString("pix"));
    prompter.DirectoryAnswers.enqueue("");  // cancelled
    // An empty answer stands for a cancelled chooser and must leave the row as it was, not clear
    // it.
    d.aSelectPixImageDir->trigger();
    QCOMPARE(d.ePixImageDir->text(), QString("pix"));
    prompter.DirectoryAnswers.enqueue("/new");
    d.aSelectImgDir->trigger();
    QCOMPARE(d.ImageDir(), QString("/new"));
}

void TestSaveImagesDialog::exportModeAndColours()
{
    TSaveImagesDialog d;
    d.SetExportMode(0);
    QCOMPARE(int(d.ExportMode()), 0);
    QVERIFY(!d.rbSingleFile->isChecked() && !d.rbTwoFiles->isChecked() && !d.rbThreeFiles->isChecked());
    d.SetExportMode(2);
    QVERIFY(d.rbTwoFiles->isChecked());
    d.SetExportMode(7);
    // A mode without a radio button is ignored, and the earlier choice stays.
    QCOMPARE(int(d.ExportMode()), 2);
    d.rbThreeFiles->click();
    QCOMPARE(int(d.ExportMode()), 3);

    // The second value has its top bit set, outside the range of a plain 24-bit colour. It must
    // come back bit for bit, so neither the setter nor the getter may mask it or convert it to
    // another colour.
    const std::uint32_t colours[] = {0x0000FF, 0x8000000F, 0x123456};
    for (std::uint32_t c : colours) {
        d.SetPixImgBGColor(c);
        d.SetMaskImgMskColor(c);
        QCOMPARE(d.PixImgBGColor(), c);
        QCOMPARE(d.MaskImgMskColor(), c);
    }
    d.SetShImgSHColor(0x00FF00);
    QCOMPARE(d.ShImgSHColor(), 0x00FF00u);
    QCOMPARE(d.ShImgBGColor(), d.ccbShImgBGColor->SelColor());
}

void TestSaveImagesDialog::commandRefusesWithoutFrames()
{
    TExportWindow w;
    // Called directly, with no timer waiting to press OK, because the command has to refuse before
    // it shows the dialog. If the dialog did open, nothing here would close it.
    w.Form->aFileExportImagesExecute(nullptr);
    QCOMPARE(w.Prompter.Messages.size(), 1);
    QCOMPARE(w.Prompter.Messages[0].Text, QString("No frames to export\r\nLoad a sprite before exporting"));
    QCOMPARE(w.Prompter.Messages[0].Type, TMsgDlgType::mtWarning);
    QVERIFY(!QDir(w.Dir.filePath("images")).exists());
}

void TestSaveImagesDialog::commandStoresWhatTheUserTyped()
{
    TExportWindow w;
    w.Open("GU001.spr", UnitSprite());
    w.Form->FSettings.FileNameMask.FSpriteType = "Q";
    // The stored type is offered; the number is derived. Typing a number
    // stores it; typing the derived type back clears the stored one.
    w.Export([](TSaveImagesDialog &d) {
        // A check that fails in this function leaves only the function. Export still presses OK
        // afterwards, so the dialog does not stay open and block the run.
        QCOMPARE(d.SpriteType(), QString("Q"));
        QCOMPARE(d.SpriteNumber(), QString("001"));
        QCOMPARE(d.pcPages->currentWidget(), d.tsDirectories);
        d.SetSpriteType("U");
        d.SetSpriteNumber("42");
        d.SetImageFileType(1);
    });
    // U is what the file name GU001 yields anyway, so the stored override Q is cleared instead of
    // being replaced by U. The number 42 differs from the derived 001 and is kept.
    QCOMPARE(w.Form->FSettings.FileNameMask.FSpriteType, QString());
    QCOMPARE(w.Form->FSettings.FileNameMask.FSpriteNumber, QString("42"));
    QCOMPARE(w.Form->FSettings.FileNameMask.FImageFileType, 1);
    // Exported frames count from 0, while the example name in the dialog shows frame 1. The first
    // and the last heading stand for the whole row of five.
    QVERIFY(w.Exists("GU42MC1.0.bmp"));
    QVERIFY(w.Exists("GU42MC5.0.bmp"));
    // Emptying the number stores the empty text: this export has no number,
    // the next one offers the derived number again.
    w.Export([](TSaveImagesDialog &d) { d.SetSpriteNumber(""); });
    QCOMPARE(w.Form->FSettings.FileNameMask.FSpriteNumber, QString());
    // The .bmp ending comes from the format stored by the previous export, since this one changed
    // only the number.
    QVERIFY(w.Exists("GUMC1.0.bmp"));
    w.Export([](TSaveImagesDialog &d) { QCOMPARE(d.SpriteNumber(), QString("001")); });
}

void TestSaveImagesDialog::commandWithoutModeSaysSo()
{
    // No export mode picked on the first showing: nothing is written, and
    // the user is told.
    TExportWindow w;
    w.Open("GU001.spr", UnitSprite());
    w.Form->FSettings.Preferences.FExportMode = 0;
    // Presses OK without touching anything. The dialog accepts a missing mode, so it is the
    // command that has to stop and report it.
    w.Export([](TSaveImagesDialog &) {});
    QCOMPARE(w.Prompter.Messages.size(), 1);
    QCOMPARE(w.Prompter.Messages[0].Text, QString("No export mode selected"));
    QCOMPARE(w.Prompter.Messages[0].Type, TMsgDlgType::mtInformation);
    QVERIFY(!QDir(w.Dir.filePath("images")).exists());
}

void TestSaveImagesDialog::commandCancelledKeepsSettingsAndWritesNothing()
{
    TExportWindow w;
    w.Open("GU001.spr", UnitSprite());
    // Export cannot be used here because it always finishes with OK, so this timer makes its own
    // changes and then presses Cancel.
    QTimer::singleShot(0, [] {
        TSaveImagesDialog &d = *SaveImagesDialog;
        d.SetMask("X%n");
        d.SetSpriteType("Q");
        d.SetAnimTypes("a,b,c,d,e,f,g");
        d.SetExportMode(3);
        d.SetImageFileType(1);
        d.SetPixImgBGColor(0x123456);
        d.SetAutoCreateDirs(false);
        d.CancelBtn->click();
    });
    w.Form->aFileExportImagesExecute(nullptr);
    QCOMPARE(w.Form->FSettings.FileNameMask.FMask, QString("G%t%n%a%e%h"));
    QCOMPARE(w.Form->FSettings.FileNameMask.FSpriteType, QString());
    QCOMPARE(w.Form->FSettings.FileNameMask.FAnimTypes, QString("M,A,I,V,W,E,F"));
    // QCOMPARE wants both sides to be of the same type, hence the cast to the type of the setting.
    QCOMPARE(w.Form->FSettings.Preferences.FExportMode, quint8(1));
    QCOMPARE(w.Form->FSettings.FileNameMask.FImageFileType, 0);
    // The window fixture sets no colours, so the test can only check that the typed value did not
    // arrive.
    QVERIFY(w.Form->FSettings.Colors.FBGColor != 0x123456u);
    QVERIFY(w.Form->FSettings.Preferences.FAutoCreateDirs);
    QVERIFY(!QDir(w.Dir.filePath("images")).exists());
    QVERIFY(w.Prompter.Messages.isEmpty());
}

void TestSaveImagesDialog::commandNamesAfterTheSpriteOnShow()
{
    TExportWindow w;
    w.Open("GU001.spr", UnitSprite());
    w.Prompter.MessageAnswers.enqueue(mrOk);
    // Three bytes are no readable sprite. The failed open shows one message, answered by the
    // queued mrOk, and must not replace the name from which type and number are derived.
    w.Open("GX777.spr", {1, 2, 3});  // fails to open: GU001 stays on show
    QCOMPARE(w.Prompter.Messages.size(), 1);
    w.Form->FSettings.Preferences.FUseDefaultMask = true;
    w.Form->FSettings.Preferences.FExportMode = 3;
    // Reset derives the type again, so it would give X if the name of the failed file had been
    // remembered.
    w.Export([](TSaveImagesDialog &d) { d.btnReset->click(); QCOMPARE(d.SpriteType(), QString("U")); });
    // Three-file mode writes each layer under its own element letter from the list: P for pixels,
    // M for the mask and S for the shadow. The first M in these names is the animation letter.
    QVERIFY(w.Exists("GU001MP1.0.tga"));
    QVERIFY(w.Exists("GU001MM1.0.tga"));
    QVERIFY(w.Exists("GU001MS5.0.tga"));
    QVERIFY(!w.Exists("GX777MP1.0.tga"));
}

// The test class is declared in this source file instead of a header, so the generated moc code
// has to be included after it.
KAVRIN_APP_TEST_MAIN(TestSaveImagesDialog)
#include "tst_saveimagesdialog.moc"
