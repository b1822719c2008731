// The options dialog on its own: the values it exchanges, the directory
// rules, the picture and its tile preview, the reset through its handler,
// and the file-type registration (against temporary XDG folders and an
// in-memory registry). Also the picture chooser's preview pane.
#include "OptionsDialogUnit.h"

#include "AppTestMain.h"
#include "ColorComboBox.h"
#include "DesktopTools.h"
#include "ExtSpinEdit.h"
#include "MainUnit.h"
#include "PicturePreviewDialog.h"
#include "Registry.h"
#include "ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// qRgb() sets full alpha, and pixel() on an RGB32 image also returns full alpha, so these values
// can be compared directly with preview pixels.
const QRgb Magenta = qRgb(255, 0, 255);
const QRgb White = qRgb(255, 255, 255);

// A strip whose column x is (x mod 256, 50, 100), with its top-left pixel
// and the pixel (10, 3) magenta.
QImage MakeStrip(int width, int height = 72)
{
    // RGB32 stores each colour exactly, so a pixel read back from a BMP copy can be worked out
    // from its column. Red wraps at 256: column 281 holds 281 - 256 = 25.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, 50, 100));
    // The first marker sits in the corner and the second inside the picture, so a test can tell
    // whether a colour is replaced across the tile or just at the corner. The second marker needs
    // a picture at least 11 wide and 4 high.
    image.setPixel(0, 0, Magenta);
    image.setPixel(10, 3, Magenta);
    return image;
}

// Sets an environment variable until the guard goes.
auto SetEnvironment(const char *name, const QByteArray &value)
{
    // qgetenv() returns an empty array both for an unset variable and for one set to nothing. The
    // flag keeps the two apart, so that the guard removes a variable that was not there before.
    const bool had = qEnvironmentVariableIsSet(name);
    const QByteArray old = qgetenv(name);
    qputenv(name, value);
    // The guard copies the pointer in name and not its text, so the caller has to pass a string
    // that outlives the guard, such as a literal. The result must also be kept in a named
    // variable, because a discarded guard would put the old value back at once.
    return qScopeGuard([name, had, old] {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    });
}

// A prompter whose information boxes fail; it records the other boxes.
class TFailingInformationBoxes final : public TPrompter {
public:
    // The object makes itself the current prompter for as long as it lives and hands the place
    // back to Restore at its end. It does not own Restore, which therefore has to outlive it.
    explicit TFailingInformationBoxes(TPrompter *Restore) : FRestore(Restore) { SetPrompter(this); }
    ~TFailingInformationBoxes() override { SetPrompter(FRestore); }
    QList<TScriptedPrompter::TMessage> Messages;

    TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons) override
    {
        // The throw comes before the append, so an information box leaves no entry and Messages
        // holds just the boxes that were shown after or instead of it.
        if (type == TMsgDlgType::mtInformation)
            throw std::runtime_error("The box cannot be shown");
        Messages.append({text, type, buttons});
        return mrOk;
    }
    bool ExecuteFileDialog(TFileDialogRequest &) override { return false; }
    bool SelectDirectory(const QString &, QString &) override { return false; }
    bool SelectColor(QColor &) override { return false; }

private:
    TPrompter *FRestore;
};

// Gives the texts in the order the boxes were shown, so one comparison with a list checks number,
// order and wording together.
QStringList MessageTexts(const TScriptedPrompter &prompter)
{
    QStringList texts;
    for (const auto &m : prompter.Messages)
        texts << m.Text;
    return texts;
}

} // namespace

// Qt Test calls the private slots as tests, with init() before and cleanup() after each test and
// each data row, so no state passes from one test to the next through the members. The helpers
// stand in a plain private section, because a private slot without arguments would be run as a
// test.
class TestOptionsDialog : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createdState();
    void fitsItsSizeWithEveryControlWhole();
    void valuesRoundTrip();
    void togglesSetTheEnabledStates();
    // Qt Test does not run a slot ending in _data as a test. It calls it to fill the table for the
    // slot of the same name without the ending.
    void layerRowsFollowTheRelativeRule_data();
    void layerRowsFollowTheRelativeRule();
    void switchingRelativePathsReformsTheRows();
    void directoryChoosers();
    void colourEntriesAndCustomColours();
    void shadowAndExportModes();
    void pictureIsCutIntoPreviewTiles();
    void pictureNameIsKeptWhenNoFileIsThere();
    void unreadablePictureIsReportedAndKeepsTheTiles();
    void tileSizeBelowOneGivesNoTiles();
    void typedTileSizeRecutsAndIsReturned();
    void pictureChooser();
    void resetFillsTheDefaults();
    void failedResetChangesNothing();
    void registerAndUnregisterThroughTheRegistryRoutines();
    void registerWritesTheDesktopFiles();
    void theDesktopToolsRunWhileTheWindowAnswers();
    void aFailingCommitIsSilentAndOtherFailuresAreShown();
    void picturePreviewPane();

    void optionsCommandFillsTheDialogAndTakesOk();
    void optionsCommandCancelChangesNothing();
    void resetErasesTheFiveSections();
    void failedApplyStepIsReportedAndTheRestRuns();

private:
    // A main window on a settings file in the temporary folder; FForm is
    // then the window's options dialog.
    std::unique_ptr<TMainForm> MakeWindow(const QByteArray &ini = {});
    // Runs the options command; While runs inside the shown dialog, then
    // Close (OK or Cancel) is clicked.
    void RunOptions(TMainForm &window, const std::function<void()> &While, QPushButton *Close);

private:
    QTemporaryDir *FDir = nullptr;
    TScriptedPrompter *FPrompter = nullptr;
    // A QPointer turns null when its dialog is deleted elsewhere, by the main window or by a test
    // itself. That is what lets cleanup() delete FForm without freeing it twice.
    QPointer<TOptionsForm> FForm;
};

void TestOptionsDialog::init()
{
    FDir = new QTemporaryDir;
    QVERIFY(FDir->isValid());
    FPrompter = new TScriptedPrompter;
    FForm = new TOptionsForm;
    // The temporary folder plays the program's folder: bare picture names are looked up there, and
    // the reset is expected to put it into the directory rows.
    FForm->SetProgramDir(FDir->path());
    // No such program is created. The path is just text that registration writes out, and
    // registerWritesTheDesktopFiles() looks for it in the files.
    FForm->SetExePath(FDir->filePath("kavrin"));
}

void TestOptionsDialog::cleanup()
{
    // The dialog goes first, because its end may wait for desktop tools that still work on files
    // in the temporary folder. Deleting FDir removes that folder from the disk. FForm may be null
    // already, which delete accepts.
    delete FForm;
    delete FPrompter;
    delete FDir;
    FForm = nullptr;
    FPrompter = nullptr;
    FDir = nullptr;
}

void TestOptionsDialog::createdState()
{
    QCOMPARE(FForm->windowTitle(), QStringLiteral("Options"));
    QCOMPARE(FForm->pcOptions->count(), 4);
    QCOMPARE(FForm->pcOptions->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < FForm->pcOptions->count(); ++i)
        tabs << FForm->pcOptions->tabText(i);
    QCOMPARE(tabs, (QStringList{"&Directories", "&Background", "&Export Options", "&Advanced"}));
    QCOMPARE(FForm->lReset->text(), QStringLiteral("Clear the ini-file and load default values.\n"
                                                   "This has the same affect as deleting the .ini-file"));
    QCOMPARE(FForm->lRegisterSpriteFile->text(),
             QStringLiteral("Register Civ:CTP/CTP2 sprite-file in the Windows registry.\n"
                            "This will enable double-clicking a sprite-file to open it in Kavrin."));
    // The trailing blanks belong to the caption, so this comparison fails if they are trimmed.
    QCOMPARE(FForm->btnRegisterSPR->text(), QStringLiteral("&Register      "));
    QCOMPARE(FForm->btnUnregister->text(), QStringLiteral("&Un Register"));
    QCOMPARE(FForm->btnReset->text(), QStringLiteral("&Reset Ini     "));
    QCOMPARE(FForm->btnOK->text(), QStringLiteral("&OK"));
    QVERIFY(FForm->btnOK->isDefault());
    QVERIFY(FForm->UseSameDir());
    QVERIFY(!FForm->cbAlwayUseDef->isEnabled());
    QVERIFY(FForm->eBGImage->isReadOnly());
    QCOMPARE(FForm->BGImageFileName(), QString());

    // OK and Cancel close with their results.
    FForm->show();
    // The dialog is shown without a nested event loop, so click() runs the whole closing on the
    // spot and result() can be read on the next line. The first click closes the dialog, hence the
    // second show().
    FForm->btnOK->click();
    QCOMPARE(FForm->result(), int(QDialog::Accepted));
    FForm->show();
    FForm->btnCancel->click();
    QCOMPARE(FForm->result(), int(QDialog::Rejected));
}

void TestOptionsDialog::fitsItsSizeWithEveryControlWhole()
{
    // In the program's 8-point interface font the dialog has its client area
    // of 441 x 363, and on every page each control gets at least the room its
    // text needs (a wrapped label all its lines) and lies inside the page.
    const QFont saved = QApplication::font();
    // The guard is declared before the dialog, so it is destroyed after it and the dialog never
    // sees the font change back. It also runs when a failing check leaves the function early.
    auto restore = qScopeGuard([&] { QApplication::setFont(saved); });
    // The font has to be in place before the dialog is built, so the test makes one of its own.
    // The one from init() was built in the former font.
    QFont font = saved;
    font.setPointSizeF(8);
    QApplication::setFont(font);
    TOptionsForm d;
    d.show();
    // Sizes are final once the window has been exposed and its layouts have run. Measured earlier,
    // the controls could still have provisional geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.size(), QSize(441, 363));
    // A wrapped label has no single needed height, since it grows as the label gets narrower. It
    // is therefore asked for the height at the width it really has, while the other controls are
    // held to their minimum size hint.
    auto whole = [](QWidget *w) {
        const QSize need = w->minimumSizeHint();
        const auto *label = qobject_cast<QLabel *>(w);
        const int height = label && label->wordWrap() ? label->heightForWidth(w->width()) : need.height();
        return w->width() >= need.width() && w->height() >= height;
    };
    for (QPushButton *button : {d.btnOK, d.btnCancel, d.btnHelp})
        QVERIFY2(whole(button), qPrintable(button->text()));
    for (int page = 0; page < d.pcOptions->count(); ++page) {
        d.pcOptions->setCurrentIndex(page);
        // Lets the page that has just become current lay itself out before it is measured.
        QApplication::processEvents();
        QWidget *tab = d.pcOptions->widget(page);
        const QString name = d.pcOptions->tabText(page);
        QVERIFY2(tab->minimumSizeHint().width() <= tab->width(), qPrintable(name));
        QVERIFY2(tab->minimumSizeHint().height() <= tab->height(), qPrintable(name));
        int checked = 0;
        QList<QWidget *> controls;
        for (QWidget *w : tab->findChildren<QWidget *>()) {
            const bool control = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)
                || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<TExtSpinEdit *>(w);
            // isVisibleTo(tab) asks whether the control would show if the page did, so controls
            // hidden on purpose are left out. The line edit inside a spin box is left out as well,
            // because the spin box around it is measured as a whole.
            if (!control || !w->isVisibleTo(tab) || w->parentWidget()->inherits("QAbstractSpinBox"))
                continue;
            // This text appears when a check fails. Many controls have no caption, so page, class
            // and object name are joined to identify the one at fault.
            const QString what = name + " / " + w->metaObject()->className() + " " + w->objectName() + " "
                + (qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text()
                   : qobject_cast<QAbstractButton *>(w) ? qobject_cast<QAbstractButton *>(w)->text() : QString());
            QVERIFY2(whole(w), qPrintable(what));
            // A control may sit in a nested container, where its own position is relative to that
            // container. mapTo() turns it into page coordinates, so that it can be compared with
            // the page's rectangle.
            QVERIFY2(tab->rect().contains(QRect(w->mapTo(tab, QPoint(0, 0)), w->size())), qPrintable(what));
            controls << w;
            ++checked;
        }
        // Without a lower bound the page would pass even if the filter above let no control
        // through.
        QVERIFY(checked >= 5);
        // A label stands a few pixels apart from a control beside it on its
        // row, so that it is not read as part of the next one.
        auto inTab = [tab](QWidget *w) { return QRect(w->mapTo(tab, QPoint(0, 0)), w->size()); };
        for (QWidget *label : controls) {
            if (!qobject_cast<QLabel *>(label))
                continue;
            const QRect l = inTab(label);
            for (QWidget *other : controls) {
                const QRect o = inTab(other);
                // Two controls share a row when their vertical ranges overlap by at least one
                // pixel. Pairs that stand wholly above or below each other have no sideways gap to
                // judge.
                if (other == label || o.bottom() < l.top() || o.top() > l.bottom())
                    continue;
                // QRect::right() is the last column inside the rectangle, hence the extra -1. A
                // label ending at 99 beside a control starting at 103 has 103 - 99 - 1 = 3 free
                // columns and just passes. Controls that overlap sideways give a negative gap and
                // fail.
                const int gap = o.left() > l.right() ? o.left() - l.right() - 1 : l.left() - o.right() - 1;
                QVERIFY2(gap >= 3, qPrintable(name + " / " + qobject_cast<QLabel *>(label)->text() + " beside "
                                              + other->objectName()));
            }
        }
    }
}

void TestOptionsDialog::valuesRoundTrip()
{
    TOptionsForm &f = *FForm;
    f.SetSpriteDir("/sprites");
    f.SetScriptDir("/scripts");
    f.SetImageDir("/images");
    f.SetFileListDir("/list");
    f.SetPixImageDir("/images/pix");
    // A folder beside the image directory comes back unchanged just because relative paths are off
    // here. With them on, the row would hold ../masks and the value would read /images/../masks.
    f.SetMaskImageDir("/masks");
    f.SetShadowImageDir("/images/shadow");
    f.SetDiverseImageDirs(true);
    f.SetPersistentDirs(true);
    f.SetAlwaysUseDefaultDirs(true);
    f.SetUseSameDir(false);
    f.SetOverwritePrompt(false);
    f.SetClickLoadsSprite(true);
    // The two custom colours differ from each other and from the selected colours set next, so a
    // mix-up between the four values would show.
    f.SetCustomBGColor(0x123456);
    f.SetCustomSHColor(0x654321);
    f.SetBGColor(0x0000FF);
    f.SetSHColor(0x8000000F);
    f.SetShadowMode(2);
    f.SetExportMode(3);
    f.SetBGImageWidth(50);
    f.SetBGImageHeight(40);

    QCOMPARE(f.SpriteDir(), QStringLiteral("/sprites"));
    QCOMPARE(f.ScriptDir(), QStringLiteral("/scripts"));
    QCOMPARE(f.ImageDir(), QStringLiteral("/images"));
    QCOMPARE(f.FileListDir(), QStringLiteral("/list"));
    QCOMPARE(f.PixImageDir(), QStringLiteral("/images/pix"));
    QCOMPARE(f.MaskImageDir(), QStringLiteral("/masks"));
    QCOMPARE(f.ShadowImageDir(), QStringLiteral("/images/shadow"));
    QVERIFY(f.DiverseImageDirs());
    QVERIFY(f.PersistentDirs());
    QVERIFY(f.AlwaysUseDefaultDirs());
    QVERIFY(!f.UseSameDir());
    QVERIFY(!f.OverwritePrompt());
    QVERIFY(f.ClickLoadsSprite());
    QCOMPARE(f.CustomBGColor(), 0x123456u);
    QCOMPARE(f.CustomSHColor(), 0x654321u);
    QCOMPARE(f.BGColor(), 0x0000FFu);
    QCOMPARE(f.SHColor(), 0x8000000Fu);
    QCOMPARE(f.ShadowMode(), quint8(2));
    QCOMPARE(f.ExportMode(), quint8(3));
    QCOMPARE(f.BGImageWidth(), 50);
    QCOMPARE(f.BGImageHeight(), 40);

    // "Always use default directories" counts only while persistent is on.
    f.SetPersistentDirs(false);
    // The box keeps its tick when persistence goes off, and the getter combines both boxes. The
    // user's choice is thus still there if persistence is switched on again.
    QVERIFY(f.cbAlwayUseDef->isChecked());
    QVERIFY(!f.AlwaysUseDefaultDirs());

    // Each value also comes back in its other state.
    f.SetDiverseImageDirs(false);
    f.SetUseSameDir(true);
    f.SetOverwritePrompt(true);
    f.SetClickLoadsSprite(false);
    f.SetExportMode(2);
    QVERIFY(!f.DiverseImageDirs());
    QVERIFY(f.UseSameDir());
    QVERIFY(f.OverwritePrompt());
    QVERIFY(!f.ClickLoadsSprite());
    QCOMPARE(f.ExportMode(), quint8(2));
}

void TestOptionsDialog::togglesSetTheEnabledStates()
{
    TOptionsForm &f = *FForm;
    // Answers whether all nine widgets and all three actions are in the given state. A mixture
    // fails for true and for false alike, so layerRowsEnabled(false) is stricter than the negation
    // of layerRowsEnabled(true).
    auto layerRowsEnabled = [&f](bool enabled) {
        for (QWidget *w : std::initializer_list<QWidget *>{f.lPixImageDir, f.pPixImageDir, f.ePixImageDir,
                                                           f.lMaskImageDir, f.pMaskImageDir, f.eMaskImageDir,
                                                           f.lShadowImageDir, f.pShadowImageDir, f.eShadowImageDir})
            if (w->isEnabled() != enabled)
                return false;
        for (QAction *a : {f.aSelectPixImageDir, f.aSelectMaskImageDir, f.aSelectShadowImageDir})
            if (a->isEnabled() != enabled)
                return false;
        return true;
    };
    auto fileListRowEnabled = [&f](bool enabled) {
        return f.lFileListDir->isEnabled() == enabled && f.pFileListDir->isEnabled() == enabled &&
               f.eFileListDir->isEnabled() == enabled && f.aSelectFileListDir->isEnabled() == enabled;
    };

    // Through the properties (as the main window fills the dialog)...
    f.SetPersistentDirs(true);
    f.SetUseSameDir(false);
    f.SetDiverseImageDirs(true);
    QVERIFY(f.cbAlwayUseDef->isEnabled());
    QVERIFY(fileListRowEnabled(true));
    QVERIFY(layerRowsEnabled(true));
    // ...writing the value the box already has still applies the rules...
    f.SetDiverseImageDirs(true);
    QVERIFY(layerRowsEnabled(true));

    // ...and through the user's clicks.
    f.cbPersistantDirs->click();
    f.cbUseSameDir->click();
    f.cbUseDiversImageDirs->click();
    // Each click flips the state set above: persistent goes off, same directory goes on and
    // diverse directories goes off. All three dependent groups are therefore expected to turn
    // disabled.
    QVERIFY(!f.cbAlwayUseDef->isEnabled());
    QVERIFY(fileListRowEnabled(false));
    QVERIFY(layerRowsEnabled(false));
    // The relative paths box does not depend on the diverse directories box, so it stays available
    // while the layer rows are disabled.
    QVERIFY(f.cbRelativePaths->isEnabled());
}

void TestOptionsDialog::layerRowsFollowTheRelativeRule_data()
{
    // value is what the setter gets, shown is the text the row then has, and returned is what the
    // getter makes of that text. The names must match those in the QFETCH lines of the test.
    QTest::addColumn<QString>("imageDir");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("returned");

    QTest::newRow("inside, relative") << "/img/sub" << true << "/img/sub/pix" << "pix" << "/img/sub/pix";
    // The climbing text is joined to the image directory as it stands, so the value returned keeps
    // the /../ and is not tidied to /img/pix. It names the same folder in a different spelling.
    QTest::newRow("one level up, relative") << "/img/sub" << true << "/img/pix" << "../pix" << "/img/sub/../pix";
    // Reaching /pix from /img/sub would take ../../pix. The rule goes up one level at most, so the
    // row keeps the absolute path.
    QTest::newRow("two levels up stays absolute") << "/img/sub" << true << "/pix" << "/pix" << "/pix";
    // The image directory relative to itself is an empty text. Joining that again gives the
    // directory, a separator and nothing more, hence the trailing slash.
    QTest::newRow("the image dir itself") << "/img" << true << "/img" << "" << "/img/";
    QTest::newRow("relative text stays relative") << "/img" << true << "pix" << "pix" << "/img/pix";
    QTest::newRow("absolute, not relative") << "/img" << false << "/other/pix" << "/other/pix" << "/other/pix";
    QTest::newRow("relative text expanded") << "/img" << false << "pix" << "/img/pix" << "/img/pix";
    // With relative paths off, the text is expanded when it is set, and here the result is tidied:
    // /img with ../other becomes /other. Compare the joined form above, which keeps its dots.
    QTest::newRow("climbing text expanded") << "/img" << false << "../other" << "/other" << "/other";
    // A root directory already ends in a separator, so the join must not add another, or the
    // result would be //pix. The next row asks the same of /img/.
    QTest::newRow("root image dir, relative") << "/" << true << "/pix" << "pix" << "/pix";
    QTest::newRow("image dir with separator, relative") << "/img/" << true << "/img/pix" << "pix" << "/img/pix";
    QTest::newRow("root image dir, expanded") << "/" << false << "pix" << "/pix" << "/pix";
    // With neither an image directory nor a value, both modes have to leave the row empty; a bare
    // separator here would turn nothing into the root folder.
    QTest::newRow("nothing set, relative") << "" << true << "" << "" << "";
    QTest::newRow("nothing set, expanded") << "" << false << "" << "" << "";
}

void TestOptionsDialog::layerRowsFollowTheRelativeRule()
{
    QFETCH(QString, imageDir);
    QFETCH(bool, relative);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QFETCH(QString, returned);

    // The image directory and the mode go in first, because the layer setters use both to form the
    // row's text.
    FForm->SetImageDir(imageDir);
    FForm->SetRelativePaths(relative);
    FForm->SetPixImageDir(value);
    FForm->SetMaskImageDir(value);
    FForm->SetShadowImageDir(value);
    QCOMPARE(FForm->ePixImageDir->text(), shown);
    QCOMPARE(FForm->eMaskImageDir->text(), shown);
    QCOMPARE(FForm->eShadowImageDir->text(), shown);
    QCOMPARE(FForm->PixImageDir(), returned);
    QCOMPARE(FForm->MaskImageDir(), returned);
    QCOMPARE(FForm->ShadowImageDir(), returned);
}

void TestOptionsDialog::switchingRelativePathsReformsTheRows()
{
    TOptionsForm &f = *FForm;
    f.SetImageDir("/img/sub");
    f.SetRelativePaths(false);
    f.SetPixImageDir("/img/sub/pix");
    f.SetMaskImageDir("/img/pix");
    f.SetShadowImageDir("/pix");

    // The three rows cover the three outcomes of the relative rule: inside the image directory,
    // one level up, and too far up to be shortened.
    f.cbRelativePaths->click(); // on
    QVERIFY(f.RelativePaths());
    QCOMPARE(f.ePixImageDir->text(), QStringLiteral("pix"));
    QCOMPARE(f.eMaskImageDir->text(), QStringLiteral("../pix"));
    QCOMPARE(f.eShadowImageDir->text(), QStringLiteral("/pix"));

    // Re-forming in the same mode leaves the rows as they are.
    f.SetRelativePaths(true);
    QCOMPARE(f.ePixImageDir->text(), QStringLiteral("pix"));
    QCOMPARE(f.eMaskImageDir->text(), QStringLiteral("../pix"));

    // A relative text follows the image directory.
    f.SetImageDir("/elsewhere");
    // The row still holds just pix, and the getter joins it with the image directory of the
    // moment. Changing that directory therefore moves the folder without touching the row.
    QCOMPARE(f.PixImageDir(), QStringLiteral("/elsewhere/pix"));
    // Puts the first image directory back, since switching relative paths off expands the rows
    // against the current one. With /elsewhere left in place, the first row would become
    // /elsewhere/pix.
    f.SetImageDir("/img/sub");

    f.cbRelativePaths->click(); // off
    QVERIFY(!f.RelativePaths());
    QCOMPARE(f.ePixImageDir->text(), QStringLiteral("/img/sub/pix"));
    // Expanding tidies the path: /img/sub with ../pix gives /img/pix, the same text the row
    // started with.
    QCOMPARE(f.eMaskImageDir->text(), QStringLiteral("/img/pix"));
    QCOMPARE(f.eShadowImageDir->text(), QStringLiteral("/pix"));
}

void TestOptionsDialog::directoryChoosers()
{
    TOptionsForm &f = *FForm;
    f.SetSpriteDir("/start/sprites");
    f.SetImageDir("/img");
    f.SetDiverseImageDirs(true);
    f.SetRelativePaths(true);
    f.SetPixImageDir("/img/pix");

    // A plain row starts at its text and takes the choice as it comes.
    FPrompter->DirectoryAnswers << "/chosen/sprites";
    f.aSelectSpriteDir->trigger();
    QCOMPARE(FPrompter->DirectoryRequests.last(), QStringLiteral("/start/sprites"));
    QCOMPARE(f.SpriteDir(), QStringLiteral("/chosen/sprites"));
    // An empty answer stands for a cancelled chooser, and the row must keep the text it had.
    FPrompter->DirectoryAnswers << "";
    f.aSelectImgDir->trigger();
    QCOMPARE(f.ImageDir(), QStringLiteral("/img"));

    // A layer row starts at the directory it stands for and takes the choice
    // in the relative form while relative paths are on; all three alike.
    struct TRow {
        QAction *Action;
        QLineEdit *Edit;
    };
    for (const TRow &row : {TRow{f.aSelectPixImageDir, f.ePixImageDir}, TRow{f.aSelectMaskImageDir, f.eMaskImageDir},
                            TRow{f.aSelectShadowImageDir, f.eShadowImageDir}}) {
        // All three rows start from the same relative text, so the same expected start folder
        // holds for each: /img joined with pix.
        row.Edit->setText("pix");
        FPrompter->DirectoryAnswers << "/img/chosen";
        row.Action->trigger();
        QCOMPARE(FPrompter->DirectoryRequests.last(), QStringLiteral("/img/pix"));
        QCOMPARE(row.Edit->text(), QStringLiteral("chosen"));
        FPrompter->DirectoryAnswers << "";
        row.Action->trigger();
        // The cancelled second request leaves the choice of the first one in the row.
        QCOMPARE(row.Edit->text(), QStringLiteral("chosen"));
    }
    // Switching the mode off re-forms the row to /img/chosen, and from then on the choice goes in
    // unshortened.
    f.SetRelativePaths(false);
    FPrompter->DirectoryAnswers << "/img/other";
    f.aSelectPixImageDir->trigger();
    QCOMPARE(f.ePixImageDir->text(), QStringLiteral("/img/other"));
}

void TestOptionsDialog::colourEntriesAndCustomColours()
{
    TOptionsForm &f = *FForm;
    QCOMPARE(f.cbBgColors->count(), 18);
    QCOMPARE(f.cbBgColors->itemText(13), QStringLiteral("Fuchsia"));

    // These colours carry red in the lowest byte, the reverse of QRgb: 0x0000FF is Red here and
    // 0x00FF00 is Lime below.
    f.SetBGColor(0x0000FF);
    QCOMPARE(f.cbBgColors->currentText(), QStringLiteral("Red"));
    f.SetBGColor(0x8000000F);
    QCOMPARE(f.cbBgColors->currentText(), QStringLiteral("System"));

    // The main window's custom colour selects "Custom" and comes back as it was.
    f.SetCustomBGColor(0x123456);
    // The custom colour is set before the selected one, as the value has to match it to be
    // recognised. 0x123456 is not a listed colour, so the box shows Custom and both getters return
    // that value.
    f.SetBGColor(0x123456);
    QCOMPARE(f.cbBgColors->currentText(), QStringLiteral("Custom"));
    QCOMPARE(f.BGColor(), 0x123456u);
    QCOMPARE(f.CustomBGColor(), 0x123456u);
    // Another unlisted colour becomes the custom colour as well.
    f.SetBGColor(0x654321);
    QCOMPARE(f.BGColor(), 0x654321u);
    QCOMPARE(f.CustomBGColor(), 0x654321u);
    // A listed colour leaves the custom colour alone; the shadow box keeps its own.
    f.SetCustomSHColor(0x808080);
    f.SetSHColor(0x00FF00);
    QCOMPARE(f.cbSHColors->currentText(), QStringLiteral("Lime"));
    QCOMPARE(f.CustomSHColor(), 0x808080u);
    QCOMPARE(f.CustomBGColor(), 0x654321u);
}

void TestOptionsDialog::shadowAndExportModes()
{
    TOptionsForm &f = *FForm;
    QCOMPARE(f.cbShadowMode->count(), 3);
    QCOMPARE(f.cbShadowMode->itemText(1), QStringLiteral("Darken Background"));
    QCOMPARE(f.ShadowMode(), quint8(0)); // nothing selected reads as 0
    f.SetShadowMode(1);
    QCOMPARE(f.cbShadowMode->currentText(), QStringLiteral("Darken Background"));
    // The three entries have the indexes 0 to 2, so 3 matches none of them, and the earlier choice
    // of 1 stays.
    f.SetShadowMode(3);
    QCOMPARE(f.ShadowMode(), quint8(1));

    QCOMPARE(f.ExportMode(), quint8(1)); // no radio selected reads as 1
    f.SetExportMode(3);
    QVERIFY(f.rbThreeFiles->isChecked());
    // Zero is accepted as the single-file mode but reads back as 1, so a value from outside 1 to 3
    // does not survive the round trip.
    f.SetExportMode(0);
    QVERIFY(f.rbSingleFile->isChecked());
    QVERIFY(!f.rbThreeFiles->isChecked());
    QCOMPARE(f.ExportMode(), quint8(1));
    f.rbTwoFiles->click();
    QCOMPARE(f.ExportMode(), quint8(2));
}

void TestOptionsDialog::pictureIsCutIntoPreviewTiles()
{
    QVERIFY(MakeStrip(300).save(FDir->filePath("strip.bmp"), "BMP"));
    // 300 columns hold three whole tiles of 94, which use 282. The 18 columns left over give no
    // tile.
    FForm->SetBGImageWidth(94);
    FForm->SetBGImageHeight(72);
    // A bare name is looked for in the program's folder.
    FForm->SetBGImageFileName("strip.bmp");
    QCOMPARE(FForm->eBGImage->text(), QStringLiteral("strip.bmp"));
    QCOMPARE(FForm->BGImageFileName(), FDir->filePath("strip.bmp"));
    QCOMPARE(FForm->PreviewStrip().Count(), 3);
    const QImage third = FForm->PreviewTile(2);
    QCOMPARE(third.size(), QSize(94, 72));
    // The third tile starts at column 2 * 94 = 188, and its last column is 188 + 93 = 281, whose
    // red value wraps to 25. Checking both ends shows that the tiles neither drift nor overlap.
    QCOMPARE(third.pixel(0, 10), qRgb(188, 50, 100));
    QCOMPARE(third.pixel(93, 10), qRgb(281 % 256, 50, 100));
    // The transparent colour shows white.
    QCOMPARE(FForm->PreviewTile(0).pixel(0, 0), White);
    // This marker lies inside the tile, so the replacement has to cover all of it and not the
    // corner alone. The neighbour at column 11 shows that other colours are left as they are.
    QCOMPARE(FForm->PreviewTile(0).pixel(10, 3), White);
    QCOMPARE(FForm->PreviewTile(0).pixel(11, 3), qRgb(11, 50, 100));
    QVERIFY(FPrompter->Messages.isEmpty());
}

void TestOptionsDialog::pictureNameIsKeptWhenNoFileIsThere()
{
    QVERIFY(MakeStrip(300).save(FDir->filePath("strip.bmp"), "BMP"));
    FForm->SetBGImageFileName(FDir->filePath("strip.bmp"));
    // No tile size is set here, so the count comes from the size the dialog starts with. It makes
    // sure there are tiles that the next step could lose.
    QCOMPARE(FForm->PreviewStrip().Count(), 3);

    // A picture that is not there now (say on a drive not mounted) is still
    // the setting handed back; the preview keeps its tiles; nothing is said.
    FForm->SetBGImageFileName("/media/absent/terrain.bmp");
    QCOMPARE(FForm->eBGImage->text(), QStringLiteral("/media/absent/terrain.bmp"));
    QCOMPARE(FForm->BGImageFileName(), QStringLiteral("/media/absent/terrain.bmp"));
    QCOMPARE(FForm->PreviewStrip().Count(), 3);
    QVERIFY(FPrompter->Messages.isEmpty());
    // No name at all stays no name; it does not turn into the program folder.
    FForm->SetBGImageFileName(QString());
    // An empty name must be caught before the lookup of bare names, since joining it with the
    // program folder would give the folder's own path.
    QCOMPARE(FForm->BGImageFileName(), QString());
    QVERIFY(FPrompter->Messages.isEmpty());
}

void TestOptionsDialog::unreadablePictureIsReportedAndKeepsTheTiles()
{
    QVERIFY(MakeStrip(300).save(FDir->filePath("strip.bmp"), "BMP"));
    // The file exists and is a real JPEG, so what follows is the case of a picture that is found
    // but not taken, unlike a name with no file behind it.
    QVERIFY(MakeStrip(300).save(FDir->filePath("photo.jpg"), "JPEG"));
    FForm->SetBGImageFileName("strip.bmp");

    FForm->SetBGImageFileName("photo.jpg");
    QCOMPARE(FPrompter->Messages.size(), 1);
    QCOMPARE(FPrompter->Messages[0].Type, TMsgDlgType::mtError);
    QVERIFY(!FPrompter->Messages[0].Text.isEmpty());
    // The name is taken although the picture failed. The row and the getter then speak of
    // photo.jpg while the preview still shows the tiles of strip.bmp.
    QCOMPARE(FForm->eBGImage->text(), QStringLiteral("photo.jpg"));
    QCOMPARE(FForm->BGImageFileName(), FDir->filePath("photo.jpg"));
    QCOMPARE(FForm->PreviewStrip().Count(), 3);
}

void TestOptionsDialog::tileSizeBelowOneGivesNoTiles()
{
    QVERIFY(MakeStrip(300).save(FDir->filePath("strip.bmp"), "BMP"));
    // The number of tiles comes from dividing the picture's width by the tile's, so zero and
    // negative widths have to be caught before the cut. The width itself is handed back as given
    // and not raised to a valid one.
    for (int width : {0, -5}) {
        FForm->SetBGImageWidth(width);
        FForm->SetBGImageFileName("strip.bmp");
        QCOMPARE(FForm->PreviewStrip().Count(), 0);
        QCOMPARE(FForm->BGImageFileName(), FDir->filePath("strip.bmp"));
        QCOMPARE(FForm->BGImageWidth(), width);
    }
    QVERIFY(FPrompter->Messages.isEmpty());
}

void TestOptionsDialog::typedTileSizeRecutsAndIsReturned()
{
    QVERIFY(MakeStrip(300).save(FDir->filePath("strip.bmp"), "BMP"));
    FForm->SetBGImageWidth(94);
    FForm->SetBGImageHeight(72);
    FForm->SetBGImageFileName("strip.bmp");
    QCOMPARE(FForm->PreviewStrip().Count(), 3);

    // The user types a width of 100 and a height of 50.
    FForm->seBGWidth->selectAll();
    // The digits replace the selected text one by one, so the box passes through 1 and 10 on its
    // way to 100. The preview has to cope with such half-typed sizes as well.
    QTest::keyClicks(FForm->seBGWidth, "100");
    FForm->seBGHeight->selectAll();
    QTest::keyClicks(FForm->seBGHeight, "50");
    QCOMPARE(FForm->BGImageWidth(), 100);
    QCOMPARE(FForm->BGImageHeight(), 50);
    QCOMPARE(FForm->PreviewStrip().Count(), 3);
    QCOMPARE(FForm->PreviewTile(0).size(), QSize(100, 50));
    // The second tile now starts at column 100, so its red value is 100. At the former width it
    // would start at column 94.
    QCOMPARE(FForm->PreviewTile(1).pixel(0, 10), qRgb(100, 50, 100));

    FForm->seBGWidth->selectAll();
    QTest::keyClicks(FForm->seBGWidth, "150");
    // Both 94 and 100 give three tiles, so the count proves a new cut only here: 300 / 150 = 2.
    QCOMPARE(FForm->PreviewStrip().Count(), 2);
}

void TestOptionsDialog::pictureChooser()
{
    // 188 columns are exactly two tiles at the starting width of 94, with nothing left over.
    QVERIFY(MakeStrip(188).save(FDir->filePath("chosen.bmp"), "BMP"));
    FForm->SetBGImageFileName("/some/old.bmp");

    FPrompter->FileAnswers << "";
    FForm->aSelectBGImage->trigger();
    QCOMPARE(FPrompter->FileRequests.size(), 1);
    // The reference points into the prompter's list. The second trigger below adds to that list
    // and may move its entries, so the reference must not be used after it.
    const TFileDialogRequest &request = FPrompter->FileRequests[0];
    QCOMPARE(request.Kind, TFileDialogRequest::fdOpenPicture);
    QCOMPARE(request.FileName, QStringLiteral("/some/old.bmp"));
    QCOMPARE(request.Filter, TOptionsForm::PictureFilter);
    QCOMPARE(FForm->BGImageFileName(), QStringLiteral("/some/old.bmp"));

    FPrompter->FileAnswers << FDir->filePath("chosen.bmp");
    FForm->aSelectBGImage->trigger();
    // A chosen file keeps its full path in the row, whereas a bare name set by code stays bare
    // there.
    QCOMPARE(FForm->eBGImage->text(), FDir->filePath("chosen.bmp"));
    QCOMPARE(FForm->PreviewStrip().Count(), 2);
}

void TestOptionsDialog::resetFillsTheDefaults()
{
    QVERIFY(MakeStrip(300).save(FDir->filePath("terrain strip.bmp"), "BMP"));
    TOptionsForm &f = *FForm;
    // A dialog filled with everything off its defaults.
    f.SetImageDir("/img");
    f.SetSpriteDir("/sprites");
    f.SetRelativePaths(true);
    f.SetPersistentDirs(true);
    f.SetUseSameDir(false);
    f.SetAlwaysUseDefaultDirs(true);
    f.SetDiverseImageDirs(true);
    f.SetBGImageWidth(100);
    f.SetBGImageHeight(50);
    f.SetShadowMode(2);
    f.SetExportMode(3);

    int calls = 0;
    // Just two fields of this object are changed. What the checks below expect beyond them comes
    // from its defaults or from the dialog's own reset rules.
    TSettings values;
    values.Directories.FOverwritePrompt = false; // the window's value, which the reset does not read again
    values.Preferences.FBGImageFileName = "terrain strip.bmp";
    // The handler takes its locals by reference, so it may run only while this function does. The
    // counter shows that one click asks for the settings once.
    f.SetResetHandler([&] {
        ++calls;
        return values;
    });
    f.pcOptions->setCurrentIndex(3);
    f.btnReset->click();

    QCOMPARE(calls, 1);
    QVERIFY(FPrompter->Messages.isEmpty()); // it asks nothing
    // The seven rows held a mixture of set, derived and empty values. After the reset all of them
    // name the program folder from init(), not a folder from the handler's settings.
    for (QString dir : {f.SpriteDir(), f.ScriptDir(), f.ImageDir(), f.FileListDir(), f.PixImageDir(),
                        f.MaskImageDir(), f.ShadowImageDir()})
        QCOMPARE(dir, FDir->path());
    QVERIFY(!f.PersistentDirs());
    QVERIFY(f.UseSameDir());
    QVERIFY(!f.cbAlwayUseDef->isChecked());
    QVERIFY(!f.DiverseImageDirs());
    QVERIFY(!f.RelativePaths());
    QVERIFY(!f.OverwritePrompt());
    QVERIFY(!f.ClickLoadsSprite());
    QCOMPARE(f.BGColor(), 0xFF00FFu);
    QCOMPARE(f.SHColor(), 0u);
    QCOMPARE(f.CustomSHColor(), 0x808080u);
    QCOMPARE(f.ShadowMode(), quint8(0));
    QCOMPARE(f.ExportMode(), quint8(1));
    QCOMPARE(f.BGImageFileName(), FDir->filePath("terrain strip.bmp"));
    // The picture is cut at the default size, not the one shown before.
    QCOMPARE(f.BGImageWidth(), 94);
    QCOMPARE(f.BGImageHeight(), 72);
    // At the former width of 100 the strip would also give three tiles, so the count alone cannot
    // show which size was used. The size of the first tile decides it.
    QCOMPARE(f.PreviewStrip().Count(), 3);
    QCOMPARE(f.PreviewTile(0).size(), QSize(94, 72));
    // The dialog stays open on the page it was on.
    QCOMPARE(f.pcOptions->currentIndex(), 3);
}

void TestOptionsDialog::failedResetChangesNothing()
{
    FForm->SetSpriteDir("/sprites");
    // The return type is spelled out because a body that just throws gives the compiler nothing to
    // deduce it from.
    FForm->SetResetHandler([]() -> TSettings { throw Exception("Unable to write to /ro/kavrin.ini"); });
    FForm->aReset->trigger();
    QCOMPARE(MessageTexts(*FPrompter), QStringList{"Unable to write to /ro/kavrin.ini"});
    QCOMPARE(FPrompter->Messages[0].Type, TMsgDlgType::mtError);
    // The handler runs before any field is written, so a throw leaves the dialog as it was, apart
    // from the error box.
    QCOMPARE(FForm->SpriteDir(), QStringLiteral("/sprites"));
}

void TestOptionsDialog::registerAndUnregisterThroughTheRegistryRoutines()
{
    TMemoryRegistry registry;
    FForm->SetRegistry(&registry);
    // The icon path is formed from the folder of this program path: /opt/kavrin/bin/kavrin leads
    // to /opt/kavrin/bin/Sprite.ico. Nothing has to exist there.
    FForm->SetExePath("/opt/kavrin/bin/kavrin");

    FForm->btnRegisterSPR->click();
    QCOMPARE(MessageTexts(*FPrompter), QStringList{".spr has been registered to kavrin"});
    QCOMPARE(FPrompter->Messages[0].Type, TMsgDlgType::mtInformation);
    // An empty value name asks for the key's default value. The pointer is checked before use, so
    // that an absent entry fails the test and does not crash it.
    const auto *ext = registry.Value(".spr", "");
    QVERIFY(ext);
    QCOMPARE(QString::fromStdString(ext->Text), QStringLiteral("CTP.SpriteFile"));
    QCOMPARE(QString::fromStdString(registry.Value("CTP.SpriteFile", "")->Text),
             QStringLiteral("CivCTP/CTP2 Sprite-File"));
    QCOMPARE(QString::fromStdString(registry.Value("CTP.SpriteFile\\DefaultIcon", "")->Text),
             QStringLiteral("/opt/kavrin/bin/Sprite.ico"));
    QVERIFY(QString::fromStdString(registry.Value("CTP.SpriteFile\\Shell\\Open\\command", "")->Text)
                .contains("/opt/kavrin/bin/kavrin"));

    FForm->btnUnregister->click();
    QCOMPARE(MessageTexts(*FPrompter).last(), QStringLiteral(".spr has been unregistered."));
    QVERIFY(!registry.KeyExists(".spr"));
    QVERIFY(!registry.KeyExists("CTP.SpriteFile"));

    // A registration that fails shows nothing at all.
    FPrompter->Messages.clear();
    // The list was emptied just before, so an empty list afterwards speaks for this click alone.
    registry.FailAt(1);
    FForm->btnRegisterSPR->click();
    QVERIFY(FPrompter->Messages.isEmpty());
}

void TestOptionsDialog::registerWritesTheDesktopFiles()
{
    // The dialog's own registry writes under the XDG folders of the moment.
    const QString data = FDir->filePath("data");
    const QString config = FDir->filePath("config");
    // Both guards stay until the end of the test, so registering and unregistering see the same
    // folders, and the desktop entries of the user running the tests stay untouched.
    const auto dataHome = SetEnvironment("XDG_DATA_HOME", data.toLocal8Bit());
    const auto configHome = SetEnvironment("XDG_CONFIG_HOME", config.toLocal8Bit());

    auto filesUnder = [](const QString &dir) {
        QStringList files;
        QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    };

    FForm->btnRegisterSPR->click();
    QCOMPARE(MessageTexts(*FPrompter), QStringList{".spr has been registered to kavrin"});
    // The list is taken before unregistering, so that the same files can be looked at again
    // afterwards.
    const QStringList written = filesUnder(data) + filesUnder(config);
    QVERIFY2(!written.isEmpty(), "registering wrote nothing under the XDG folders");
    bool mentionsProgram = false;
    for (const QString &file : written) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        if (f.readAll().contains(FDir->filePath("kavrin").toUtf8()))
            mentionsProgram = true;
    }
    QVERIFY(mentionsProgram);
    // The desktop shows the program with its icon, in each size it has.
    for (int size : {16, 32, 48}) {
        // A QImage that cannot be loaded has the size 0 x 0, so this one comparison covers both
        // the presence of the icon and its size. A single arg() fills both places of %1.
        const QImage icon(data + QStringLiteral("/icons/hicolor/%1x%1/apps/kavrin.png").arg(size));
        QCOMPARE(icon.size(), QSize(size, size));
    }

    FForm->btnUnregister->click();
    QCOMPARE(MessageTexts(*FPrompter).last(), QStringLiteral(".spr has been unregistered."));
    // Unregistering may delete a file or keep it without the entry, and both are accepted. What
    // must not remain is a file that still names the sprite class.
    for (const QString &file : written)
        if (QFile::exists(file)) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains("CTP.SpriteFile"), qPrintable(file));
        }
}

// Register returns while the desktop's database tools still work (stand-in
// tools on the PATH that wait for a release file), the event loop turns
// meanwhile, a second Register then has the tools run once more, one after
// another, and the dialog's end waits for the work left.
void TestOptionsDialog::theDesktopToolsRunWhileTheWindowAnswers()
{
    const QString tools = FDir->filePath("tools");
    const QString log = FDir->filePath("tools.log");
    const QString release = FDir->filePath("release");
    QVERIFY(QDir().mkpath(tools));
    for (const char *name : {"update-mime-database", "update-desktop-database"}) {
        QFile tool(tools + '/' + name);
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write(QStringLiteral("#!/bin/sh\n"
                                  "echo \"start ${0##*/}\" >> '%1'\n"
                                  "while [ ! -e '%2' ]; do sleep 0.02; done\n"
                                  "echo \"end ${0##*/}\" >> '%1'\n")
                       .arg(log, release)
                       .toUtf8());
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const auto path = SetEnvironment("PATH", QFile::encodeName(tools) + ':' + qgetenv("PATH"));
    const auto dataHome = SetEnvironment("XDG_DATA_HOME", QFile::encodeName(FDir->filePath("data")));
    const auto configHome = SetEnvironment("XDG_CONFIG_HOME", QFile::encodeName(FDir->filePath("config")));
    // Reads the log afresh on each call, so it can be polled. Before the first tool has started
    // there is no log, which counts as an empty list.
    auto logged = [&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };
    // The release file is not taken away again, so tools started later run straight through.
    auto releaseTools = [&] { QVERIFY(QFile(release).open(QIODevice::WriteOnly)); };

    FForm->btnRegisterSPR->click();
    QCOMPARE(MessageTexts(*FPrompter), QStringList{".spr has been registered to kavrin"});
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // The first tool has started and hangs on the release file, so the ticks counted next fall
    // into the time while it is still at work. They can grow only if the event loop keeps turning.
    QTRY_COMPARE(logged(), QStringList{"start update-mime-database"});
    QTRY_VERIFY(ticks >= 5);

    FForm->btnRegisterSPR->click();
    QCOMPARE(MessageTexts(*FPrompter).size(), 2);
    // The second Register has shown its box, yet no further tool has started: the first is still
    // running and the runs queue behind it.
    QCOMPARE(logged(), QStringList{"start update-mime-database"});
    releaseTools();
    QTRY_VERIFY(!FForm->DesktopTools().Busy());
    // Two registrations give three runs and not four. update-desktop-database was still waiting
    // when the second request came, so its one run serves both. update-mime-database had already
    // started and could have overlooked the new files, so it is run again at the end.
    QCOMPARE(logged(), (QStringList{"start update-mime-database", "end update-mime-database",
                                    "start update-desktop-database", "end update-desktop-database",
                                    "start update-mime-database", "end update-mime-database"}));

    // The dialog that goes makes the runs still waiting.
    QFile::remove(log);
    // The old log was removed, so what is read below belongs to this click alone.
    FForm->btnUnregister->click();
    QCOMPARE(MessageTexts(*FPrompter).last(), QStringLiteral(".spr has been unregistered."));
    // No event loop turns between the click and this delete, so the finished log must come from
    // the dialog's destructor waiting. FForm turns null here, and cleanup() then has nothing left
    // to delete.
    delete FForm;
    QCOMPARE(logged(), (QStringList{"start update-mime-database", "end update-mime-database",
                                    "start update-desktop-database", "end update-desktop-database"}));
}

// The registration's own failures, its commit's included, stay silent; any
// other failure of the command is shown in the error box.
void TestOptionsDialog::aFailingCommitIsSilentAndOtherFailuresAreShown()
{
    TMemoryRegistry registry;
    FForm->SetRegistry(&registry);
    for (QPushButton *button : {FForm->btnRegisterSPR, FForm->btnUnregister}) {
        // The failure is set up again before each click, so that both commands meet it.
        registry.FailCommit();
        button->click();
        QVERIFY(FPrompter->Messages.isEmpty());
    }
    // Both commands reached their commit, so the silence above is that of a failed commit and not
    // of a step that stopped earlier.
    QCOMPARE(registry.Commits(), std::size_t(2));

    // Takes over from the test's prompter until the end of this function, and hands back before
    // cleanup() deletes that one.
    TFailingInformationBoxes failing(FPrompter);
    FForm->btnRegisterSPR->click();
    QCOMPARE(failing.Messages.size(), 1);
    QCOMPARE(failing.Messages[0].Text, QStringLiteral("The box cannot be shown"));
    QCOMPARE(failing.Messages[0].Type, TMsgDlgType::mtError);
    // The registration was already complete when its success box failed, and the error does not
    // undo it.
    QVERIFY(registry.KeyExists("CTP.SpriteFile\\Shell\\Open\\command"));
}

void TestOptionsDialog::picturePreviewPane()
{
    QCOMPARE(FileDialogNameFilters(TOptionsForm::PictureFilter).first(),
             QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"));
    QCOMPARE(FileDialogNameFilters(TOptionsForm::PictureFilter).size(), 7);

    QVERIFY(MakeStrip(320, 80).save(FDir->filePath("wide.jpg"), "JPEG"));
    QVERIFY(MakeStrip(40, 30).save(FDir->filePath("small.bmp"), "BMP"));
    {
        // The inner block closes the file, so its text is written out before the preview tries to
        // read it.
        QFile f(FDir->filePath("drawing.emf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture any reader knows");
    }

    TPicturePreviewDialog dialog;
    dialog.ShowPreview(FDir->filePath("wide.jpg"));
    QCOMPARE(dialog.PictureSize(), QSize(320, 80));
    // 320 x 80 is halved to 160 x 40, which keeps the proportion of 4 to 1. Pixels are compared on
    // the BMP below, since JPEG does not keep colours exactly.
    QCOMPARE(dialog.PreviewImage().size(), QSize(160, 40));
    dialog.ShowPreview(FDir->filePath("small.bmp"));
    QCOMPARE(dialog.PreviewImage().size(), QSize(40, 30)); // never enlarged
    QCOMPARE(dialog.PreviewImage().pixel(20, 10), qRgb(20, 50, 100));
    dialog.ShowPreview(FDir->filePath("drawing.emf"));
    // small.bmp was showing just before, so a null image means that an unreadable file also clears
    // the former preview.
    QVERIFY(dialog.PreviewImage().isNull());
    dialog.ShowPreview(FDir->path());
    QVERIFY(dialog.PreviewImage().isNull());
}

std::unique_ptr<TMainForm> TestOptionsDialog::MakeWindow(const QByteArray &ini)
{
    // The settings file has to be complete before the window is made on it. The inner scope closes
    // it in time. QVERIFY cannot be used in this function, because on failure it returns without a
    // value.
    if (!ini.isEmpty()) {
        QFile file(FDir->filePath("kavrin.ini"));
        if (file.open(QIODevice::WriteOnly))
            file.write(ini);
    }
    auto window = std::make_unique<TMainForm>(TAppPaths::InFolder(FDir->path()), QStringList{"kavrin"});
    // The window's own dialog takes the place of the test's (the window frees
    // it, and FForm then turns empty).
    delete FForm;
    FForm = &window->EnsureOptionsForm();
    // Drops anything reported while the window was being made, so that tests count just what their
    // own steps report.
    FPrompter->Messages.clear();
    return window;
}

void TestOptionsDialog::RunOptions(TMainForm &window, const std::function<void()> &While, QPushButton *Close)
{
    bool ran = false;
    // The command blocks in the dialog's own event loop, so the timer is set first and fires
    // inside it. A QVERIFY failing in While leaves only that lambda, so Close is still clicked and
    // the dialog cannot hang. Capturing by reference holds because the timer is due while this
    // function still waits.
    QTimer::singleShot(0, FForm, [&] {
        ran = true;
        While();
        Close->click();
    });
    window.aFileOptionsExecute(nullptr);
    // Without this check a command that never opened the dialog would pass, as none of the checks
    // in While would have run.
    QVERIFY(ran);
}

void TestOptionsDialog::optionsCommandFillsTheDialogAndTakesOk()
{
    auto window = MakeWindow();
    TMainForm &w = *window;
    w.FSettings.Directories.FSpriteDir = "/s";
    w.FSettings.Directories.FImageDir = "/img";
    w.FSettings.Directories.FDiverseImageDirs = true;
    w.FSettings.Directories.FPixImageDir = "/img/pix";
    w.FSettings.Directories.FMaskImageDir = "/masks";
    w.FSettings.Directories.FShadowImageDir = "/img/shadow";
    w.FSettings.Preferences.FRelativePaths = true;
    w.FSettings.Colors.FCustomBGColor = 0x123456;
    // Equal to the custom colour, so the dialog has to show Custom and give the same value back
    // for both fields after OK.
    w.FSettings.Colors.FBGColor = 0x123456;
    w.FSettings.Preferences.FShadowMode = 1;
    w.FSettings.Preferences.FExportMode = 2;

    RunOptions(w, [&] {
        QCOMPARE(FForm->SpriteDir(), QStringLiteral("/s"));
        QCOMPARE(FForm->ePixImageDir->text(), QStringLiteral("pix"));
        // Seen from /img, the folder /masks is one level up, so the row shows ../masks.
        QCOMPARE(FForm->eMaskImageDir->text(), QStringLiteral("../masks"));
        QCOMPARE(FForm->cbBgColors->currentText(), QStringLiteral("Custom"));
        QCOMPARE(FForm->ShadowMode(), quint8(1));
        QVERIFY(FForm->rbTwoFiles->isChecked());
        QCOMPARE(FForm->ProgramDir(), FDir->path());
        FForm->SetSpriteDir("/new");
        FForm->SetSHColor(0x0000FF);
        FForm->SetExportMode(3);
        // Switching the mode inside the dialog turns the rows absolute before OK, which is why
        // plain /img/pix arrives in the settings below.
        FForm->SetRelativePaths(false);
    }, FForm->btnOK);

    QCOMPARE(w.FSettings.Directories.FSpriteDir, QStringLiteral("/new"));
    QCOMPARE(w.FSettings.Directories.FPixImageDir, QStringLiteral("/img/pix"));
    QCOMPARE(w.FSettings.Directories.FShadowImageDir, QStringLiteral("/img/shadow"));
    // Not touched in the dialog, so this shows that an unlisted colour passes from the settings
    // through the combo box and back unchanged.
    QCOMPARE(w.FSettings.Colors.FBGColor, 0x123456u);
    QCOMPARE(w.FSettings.Colors.FCustomBGColor, 0x123456u);
    QCOMPARE(w.FSettings.Colors.FSHColor, 0x0000FFu);
    QCOMPARE(w.FSettings.Preferences.FExportMode, quint8(3));
    QVERIFY(!w.FSettings.Preferences.FRelativePaths);
}

void TestOptionsDialog::optionsCommandCancelChangesNothing()
{
    auto window = MakeWindow();
    TMainForm &w = *window;
    w.FSettings.Directories.FSpriteDir = "/s";
    w.FSettings.Colors.FBGColor = 0x00FF00;
    // The changes are made in the dialog's own controls, and without OK nothing is copied from
    // them into the window's settings.
    RunOptions(w, [&] {
        FForm->SetSpriteDir("/changed");
        FForm->SetBGColor(0xFFFFFF);
    }, FForm->btnCancel);
    QCOMPARE(w.FSettings.Directories.FSpriteDir, QStringLiteral("/s"));
    QCOMPARE(w.FSettings.Colors.FBGColor, 0x00FF00u);
}

void TestOptionsDialog::resetErasesTheFiveSections()
{
    // Five sections belong to the program, and [Other] stands between them, so the test sees that
    // erasing does not take a neighbour along. Note that the name [colors] is written in lower
    // case.
    auto window = MakeWindow("[MainWindow]\nLeft=10\n[Preferences]\nShadowMode=2\n[Other]\nKeep=1\n"
                             "[colors]\nBGColor=255\n[FileNameMask]\nMask=x\n[Directories]\nSpriteDir=/s\n");
    TMainForm &w = *window;
    w.FSettings.Directories.FSpriteDir = "/s";
    RunOptions(w, [&] {
        FForm->btnReset->click();
        QCOMPARE(FForm->SpriteDir(), FDir->path());
        QVERIFY(!FForm->PersistentDirs());
        QVERIFY(FForm->UseSameDir());
    }, FForm->btnCancel);

    QFile file(FDir->filePath("kavrin.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The reset erases the sections at once, so Cancel does not bring them back. The exact
    // comparison also shows that closing the dialog wrote nothing new.
    QCOMPARE(file.readAll(), QByteArray("[Other]\nKeep=1\n"));
    // The directories reach the window only through OK.
    QCOMPARE(w.FSettings.Directories.FSpriteDir, QStringLiteral("/s"));
    QVERIFY(FPrompter->Messages.isEmpty());
}

void TestOptionsDialog::failedApplyStepIsReportedAndTheRestRuns()
{
    auto window = MakeWindow();
    TMainForm &w = *window;
    // With a file-list directory of its own that does not exist, one step of taking over the
    // dialog's values has to fail after OK.
    w.FSettings.Directories.FUseSameDir = false;
    w.FSettings.Directories.FFileListDir = FDir->filePath("no such folder");
    RunOptions(w, [&] { FForm->SetBGImageFileName("/media/absent/strip.bmp"); }, FForm->btnOK);
    // One box for the folder, and none for the absent picture.
    QCOMPARE(FPrompter->Messages.size(), 1);
    QCOMPARE(FPrompter->Messages[0].Type, TMsgDlgType::mtError);
    QVERIFY(FPrompter->Messages[0].Text.contains("no such folder"));
    // The picture named in the dialog is kept although it is not there.
    QCOMPARE(w.FSettings.Preferences.FBGImageFileName, QStringLiteral("/media/absent/strip.bmp"));
}

// Supplies the program's main(). The test class is declared in a .cpp file, so the code moc makes
// for it has to be included here as well, after the class.
KAVRIN_APP_TEST_MAIN(TestOptionsDialog)
#include "tst_optionsdialog.moc"
