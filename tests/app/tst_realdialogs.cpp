// The program's real dialogs, worked the way a user works them: the
// directory chooser (picking a folder, typing a path, typing a new name),
// the open, save and picture dialogs, the message boxes and the colour
// dialog. No scripted prompter answers here: each dialog is found as the
// active modal widget once it shows, and its own fields and buttons are used.
#include "AppTestMain.h"
#include "FileDialogs.h"
#include "MainUnit.h"
#include "OptionsDialogUnit.h"
#include "Prompter.h"
#include "SaveImagesDialogUnit.h"
#include "ScriptedPrompter.h"

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Runs Drive on the first modal widget of type T once it is shown and
// active (so that what is typed goes where a user's keys would go); returns
// at once. Drive runs inside the dialog's own event loop.
// The timers of the drivers that have not run yet; a test's cleanup drops
// them, so that no driver outlives the test whose values it refers to.
QObject &PendingDrivers()
{
    // Each WhenShown call hangs its timer here as a child, so cleanup can find the ones still
    // waiting through the child list.
    static QObject owner;
    return owner;
}

// Has to be called before the call that shows the dialog, because that call blocks until the
// dialog closes. Several drivers may wait at once: each polls for its own type T, so a QMessageBox
// driver passes over the chooser beneath the box. What Drive captures by reference must live until
// the dialog is done.
template <class T> void WhenShown(std::function<void(T *)> Drive)
{
    auto *timer = new QTimer(&PendingDrivers());
    timer->setInterval(10);
    // The closure holds copies of the timer pointer and of Drive, as WhenShown has returned long
    // before the first tick.
    QObject::connect(timer, &QTimer::timeout, [timer, Drive] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible())
            return;
        // Stopped before Drive runs: Drive waits in event loops of its own, where a live timer
        // would tick again and start a second run. The timer goes by deleteLater because this code
        // is running inside its signal, and the deletion waits until control is back in the loop
        // that called us, so the closure outlives Drive.
        timer->stop();
        timer->deleteLater();
        // Drive usually ends the dialog, which may be destroyed by then; the QPointer turns null
        // in that case and the check below does not touch a dead object.
        QPointer<T> shown(dialog);
        // If the dialog does not become active in time Drive is skipped, and the dialog stays up
        // until the watchdog closes it.
        if (QTest::qWaitForWindowActive(dialog))
            Drive(dialog);
        // A step that failed leaves the dialog open: close it, so that the
        // test goes on to report the failure.
        if (QTest::currentTestFailed() && shown && shown->isVisible())
            shown->reject();
    });
    timer->start();
}

// The row of the list that shows Name, once the folder has been read.
QModelIndex ListEntry(QListView *list, const QString &name)
{
    // Stays invalid if the name does not turn up before the wait runs out; callers test the index,
    // so the result of the wait itself is dropped.
    QModelIndex found;
    (void)QTest::qWaitFor([&] {
        const QAbstractItemModel *model = list->model();
        // The rows are counted afresh on every try, since the file system model fills in the
        // background. Only rows below the list's root index count, that is, those of the folder on
        // show.
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, list->rootIndex());
            if (index.data().toString() == name) {
                found = index;
                return true;
            }
        }
        return false;
    });
    return found;
}

// A QVERIFY that fails here leaves only this helper, and the driver goes on with its next step.
// WhenShown sees the failure afterwards through currentTestFailed. The same holds for TypeName and
// ClickAccept.
void ClickEntry(QFileDialog *dialog, const QString &name, bool twice = false)
{
    // The list, the name field and the button box are found by the object names that Qt's own file
    // dialog gives them; a native system dialog would have no such children.
    auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(list);
    const QModelIndex entry = ListEntry(list, name);
    QVERIFY2(entry.isValid(), qPrintable(name));
    // visualRect is in viewport coordinates, which is why the clicks go to the viewport and not to
    // the list.
    const QPoint at = list->visualRect(entry).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // One click selects the entry; the double click after it opens it.
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void TypeName(QFileDialog *dialog, const QString &text)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    // A box shown over the dialog may have left it inactive.
    dialog->activateWindow();
    // Focus only takes effect in an active window, so the window comes first, then the field, then
    // the keys.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // What is typed must replace the field's text, for instance the name that an earlier click in
    // the list put there.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Used after TypeName, which has checked that the field exists and has given it the focus.
void PressEnter(QFileDialog *dialog)
{
    QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
}

// The dialog's accept button (Open, Save, Select), once it is enabled.
void ClickAccept(QFileDialog *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    // Qt's dialog has an Open button or a Save button depending on its accept mode, and button()
    // gives null for the one it lacks. The standard button keeps its identity when its label is
    // changed, so Select is found here too.
    QPushButton *accept = box->button(QDialogButtonBox::Open);
    if (accept == nullptr)
        accept = box->button(QDialogButtonBox::Save);
    QVERIFY(accept);
    // The dialog enables the button according to the name typed or picked, which may take a
    // moment; a click on a disabled button would do nothing.
    QTRY_VERIFY(accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
}

// Every folder below Root, relative to it, sorted.
QStringList FoldersBelow(const QString &root)
{
    // With the tree that init makes this gives alpha, alpha/inner, beta. Tests compare the whole
    // list, so a folder created by mistake anywhere below the root shows up.
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so the list is sorted before it is compared.
    folders.sort();
    return folders;
}

// The QFile closes when it goes out of scope, so the bytes are written out before a dialog looks
// at the folder.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The start of a PNG file: a type reader that looks inside a file takes a
// file that begins so for a picture, whatever its name.
const QByteArray PngSignature("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

} // namespace

// Each test, and each row of a data-driven one, gets a folder tree of its own and a watchdog
// running over it. A test first arms a driver with WhenShown, then makes the blocking call, and
// checks the outcome once that call has returned; the checks inside drivers only cover what can be
// seen while the dialog is open.
class TestRealDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void chooserTakesTheFolderPickedOrShown_data();
    void chooserTakesTheFolderPickedOrShown();
    void chooserTakesATypedExistingPath_data();
    void chooserTakesATypedExistingPath();
    void chooserCreatesANewNameAfterOneQuestion_data();
    void chooserCreatesANewNameAfterOneQuestion();
    void chooserStaysOpenWhenTheNameIsRefusedOrAFile();
    void everyDirectoryCommandUsesTheChooser();

    void fileDialogsTellTypesByNameOnly();
    void openDialogTakesATypedName();
    void allFilesListsNamesWithoutADot();
    void saveDialogAddsTheExtensionAndAsksBeforeReplacing_data();
    void saveDialogAddsTheExtensionAndAsksBeforeReplacing();
    void pictureDialogTakesATypedName();
    void messageBoxes_data();
    void messageBoxes();
    void colourDialog();

private:
    // Shows the real chooser starting at Start while Drive works it.
    bool RunChooser(QString &Directory, std::function<void(TDirectoryChooser *)> Drive);

    // Made in init and dropped in cleanup, which removes the folder from the disk along with it.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FRoot;
    // Closes whatever a failing step left open, so that a fault fails the
    // test instead of hanging it.
    QTimer FWatchdog;
    // Tells cleanup that the dialogs were closed by force; the test's own checks might pass all
    // the same after such a rejection.
    bool FWatchdogFired = false;
};

void TestRealDialogs::initTestCase()
{
    FWatchdog.setSingleShot(true);
    // Thirty seconds for each test row, as init starts the timer anew every time.
    FWatchdog.setInterval(30000);
    connect(&FWatchdog, &QTimer::timeout, this, [this] {
        FWatchdogFired = true;
        // Dialogs can be stacked, such as a question over the chooser. Rejecting the top one makes
        // the one below it the active modal widget, so the loop runs until none is left and the
        // blocked calls can return.
        while (QWidget *modal = QApplication::activeModalWidget())
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
    });
}

void TestRealDialogs::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // Links in the temporary path are resolved here, so that the paths the dialogs hand back can
    // be compared with FRoot as plain strings.
    FRoot = QDir(FDir->path()).canonicalPath();
    QVERIFY(QDir(FRoot).mkpath("alpha/inner"));
    QVERIFY(QDir(FRoot).mkpath("beta"));
    WriteFile(FRoot + "/file.txt", "text");
    FWatchdogFired = false;
    FWatchdog.start();
}

void TestRealDialogs::cleanup()
{
    // Stopped first, so that it cannot fire while the rest is being cleared away.
    FWatchdog.stop();
    qDeleteAll(PendingDrivers().children());
    QVERIFY2(!FWatchdogFired, "a dialog was left open");
    // A modal widget left over would be picked up by the next test's driver.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // If a check above has failed this line is not reached, and the folder goes when init replaces
    // FDir.
    FDir.reset();
}

// Directory goes in as the starting folder and comes out as the choice. The return value is false
// when the chooser was cancelled, and Directory then keeps its value, as the refusal test checks.
bool TestRealDialogs::RunChooser(QString &Directory, std::function<void(TDirectoryChooser *)> Drive)
{
    WhenShown<TDirectoryChooser>(std::move(Drive));
    return Prompter().SelectDirectory(QStringLiteral("Choose"), Directory);
}

// ---- The directory chooser ----

void TestRealDialogs::chooserTakesTheFolderPickedOrShown_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("click");       // an entry of the list, or none
    QTest::addColumn<bool>("doubleClick");    // opens the entry instead
    QTest::addColumn<QString>("expected");    // relative to the root
    QTest::newRow("a folder picked in the list") << "" << "beta" << false << "beta";
    QTest::newRow("a folder opened in the list") << "" << "alpha" << true << "alpha";
    QTest::newRow("nothing picked: the folder shown") << "alpha" << "" << false << "alpha";
    // Neither deeper nor gone exists, so the chooser goes up two levels, to alpha, the nearest
    // folder that does.
    QTest::newRow("a start that is gone: its parent") << "alpha/gone/deeper" << "" << false << "alpha";
}

void TestRealDialogs::chooserTakesTheFolderPickedOrShown()
{
    QFETCH(QString, start);
    QFETCH(QString, click);
    QFETCH(bool, doubleClick);
    QFETCH(QString, expected);
    // An empty start leaves the root itself.
    QString directory = QDir(FRoot).filePath(start);
    const bool accepted = RunChooser(directory, [&](TDirectoryChooser *chooser) {
        if (!click.isEmpty())
            ClickEntry(chooser, click, doubleClick);
        // Opening an entry takes a moment. Accepting before the chooser has moved would act on the
        // folder it showed before.
        if (doubleClick)
            QTRY_COMPARE(chooser->directory().absolutePath(), QDir(FRoot).filePath(click));
        ClickAccept(chooser);
    });
    QVERIFY(accepted);
    QCOMPARE(directory, QDir(FRoot).filePath(expected));
    // Choosing an existing folder must not create anything.
    QCOMPARE(FoldersBelow(FRoot), (QStringList{"alpha", "alpha/inner", "beta"}));
}

void TestRealDialogs::chooserTakesATypedExistingPath_data()
{
    QTest::addColumn<QString>("typed");       // "<root>" stands for the root folder
    QTest::addColumn<bool>("enter");          // Enter in the name field, else the Select button
    QTest::addColumn<bool>("pickFirst");      // a folder picked in the list before typing
    QTest::addColumn<QString>("expected");
    QTest::newRow("name, Enter") << "beta" << true << false << "beta";
    QTest::newRow("name and /, Select") << "alpha/inner/" << false << false << "alpha/inner";
    QTest::newRow("absolute path and /, Enter") << "<root>/alpha/inner/" << true << false << "alpha/inner";
    QTest::newRow("absolute path, Select") << "<root>/alpha" << false << false << "alpha";
    // The result is compared with the plain path of beta, so the chooser has to resolve the .. and
    // not just append what was typed.
    QTest::newRow("path through ..") << "alpha/../beta" << true << false << "beta";
    // beta is picked first and alpha typed over it: the text decides, not the selection left in
    // the list.
    QTest::newRow("typed after picking another") << "alpha" << true << true << "alpha";
}

void TestRealDialogs::chooserTakesATypedExistingPath()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(bool, pickFirst);
    QFETCH(QString, expected);
    // Filled in here because the rows are built before init runs, and the root is a new folder for
    // every row.
    typed.replace("<root>", FRoot);
    QString directory = FRoot;
    const bool accepted = RunChooser(directory, [&](TDirectoryChooser *chooser) {
        if (pickFirst)
            ClickEntry(chooser, "beta");
        TypeName(chooser, typed);
        if (enter)
            PressEnter(chooser);
        else
            ClickAccept(chooser);
    });
    QVERIFY(accepted);
    QCOMPARE(directory, QDir(FRoot).filePath(expected));
    QCOMPARE(FoldersBelow(FRoot), (QStringList{"alpha", "alpha/inner", "beta"}));
}

void TestRealDialogs::chooserCreatesANewNameAfterOneQuestion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    // The folders that must appear, outermost first; the last one is the folder the chooser must
    // return.
    QTest::addColumn<QStringList>("created");
    QTest::newRow("name, Enter") << "fresh" << true << QStringList{"fresh"};
    QTest::newRow("name, Select") << "fresh" << false << QStringList{"fresh"};
    QTest::newRow("name and /, Enter") << "fresh/" << true << QStringList{"fresh"};
    QTest::newRow("inside a folder") << "alpha/fresh" << false << QStringList{"alpha/fresh"};
    // Two missing levels, but still a single question, which names the innermost folder.
    QTest::newRow("absolute, two levels") << "<root>/beta/one/two/" << true
                                          << QStringList{"beta/one", "beta/one/two"};
}

void TestRealDialogs::chooserCreatesANewNameAfterOneQuestion()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QStringList, created);
    typed.replace("<root>", FRoot);
    QStringList questions;
    QString directory = FRoot;
    const bool accepted = RunChooser(directory, [&](TDirectoryChooser *chooser) {
        TypeName(chooser, typed);
        // Armed before the name is accepted, since accepting blocks in the question box's event
        // loop. This driver therefore runs nested inside the chooser's own.
        WhenShown<QMessageBox>([&](QMessageBox *box) {
            questions << box->text();
            QCOMPARE(box->windowTitle(), QStringLiteral("Confirm"));
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        if (enter)
            PressEnter(chooser);
        else
            ClickAccept(chooser);
    });
    QVERIFY(accepted);
    const QString path = QDir(FRoot).filePath(created.last());
    QCOMPARE(directory, path);
    // Comparing the whole list also proves that the question came exactly once. The path in it has
    // no trailing slash, even where one was typed.
    QCOMPARE(questions, QStringList{"The " + path + " directory does not exist.\nDo you want to create it?"});
    QStringList folders{"alpha", "alpha/inner", "beta"};
    folders << created;
    folders.sort();
    QCOMPARE(FoldersBelow(FRoot), folders);
}

void TestRealDialogs::chooserStaysOpenWhenTheNameIsRefusedOrAFile()
{
    QString directory = FRoot + "/beta";
    int questions = 0;
    bool openAfterNo = false, openAfterFile = false;
    const bool accepted = RunChooser(directory, [&](TDirectoryChooser *chooser) {
        TypeName(chooser, "fresh");
        // Only one driver is armed. Should the file name typed later raise a question as well,
        // nobody would answer it and the watchdog would fail the test.
        WhenShown<QMessageBox>([&](QMessageBox *box) {
            ++questions;
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        PressEnter(chooser);
        // Gives a wrongly accepted chooser time to close before its visibility is read.
        QTest::qWait(50);
        openAfterNo = chooser->isVisible();
        // A file is no directory: nothing happens.
        TypeName(chooser, FRoot + "/file.txt");
        PressEnter(chooser);
        QTest::qWait(50);
        openAfterFile = chooser->isVisible();
        QTest::keyClick(chooser, Qt::Key_Escape);
    });
    QVERIFY(!accepted);
    // Cancelling leaves the caller's folder as it was.
    QCOMPARE(directory, FRoot + "/beta");
    QCOMPARE(questions, 1);
    QVERIFY(openAfterNo);
    QVERIFY(openAfterFile);
    QCOMPARE(FoldersBelow(FRoot), (QStringList{"alpha", "alpha/inner", "beta"}));
}

// Open Directory, the options dialog's and the export dialog's browse
// buttons all show the chooser and take what it chose.
void TestRealDialogs::everyDirectoryCommandUsesTheChooser()
{
    // The path is captured by value because the driver runs after this lambda has returned. The
    // slash added to it must be gone from the folder that each command stores.
    auto typeAndEnter = [](const QString &path) {
        WhenShown<TDirectoryChooser>([path](TDirectoryChooser *chooser) {
            TypeName(chooser, path + "/");
            PressEnter(chooser);
        });
    };
    // Declared outside the block so that the window outlives the scripted prompter, which is there
    // for the constructor only; the commands below need the real dialogs.
    std::unique_ptr<TMainForm> window;
    {
        TScriptedPrompter quiet; // whatever the window reports while it starts
        window = std::make_unique<TMainForm>(TAppPaths::InFolder(FRoot), QStringList{"kavrin"});
    }
    typeAndEnter(FRoot + "/beta");
    window->aFileOpenDir->trigger();
    QCOMPARE(window->FSettings.Directories.FFileListDir, FRoot + "/beta");

    TOptionsForm options;
    typeAndEnter(FRoot + "/alpha/inner");
    options.aSelectSpriteDir->trigger();
    QCOMPARE(options.SpriteDir(), FRoot + "/alpha/inner");

    TSaveImagesDialog exportDialog;
    typeAndEnter(FRoot + "/alpha");
    exportDialog.aSelectImgDir->trigger();
    QCOMPARE(exportDialog.ImageDir(), FRoot + "/alpha");
}

// ---- File dialogs ----

// A file without a suffix that begins like a PNG picture: a dialog that
// read it would call it a picture. The program's dialogs go by its name.
void TestRealDialogs::fileDialogsTellTypesByNameOnly()
{
    WriteFile(FRoot + "/picture", PngSignature);
    const QMimeDatabase mimes;
    const QString byName = mimes.mimeTypeForFile("picture", QMimeDatabase::MatchExtension).comment();
    // Guards the test itself: if both descriptions were equal, the comparison below could not tell
    // a look inside the file from a look at its name.
    QVERIFY(byName != mimes.mimeTypeForName("image/png").comment());

    struct TKind {
        const char *Name;
        std::function<void()> Show;
    };
    const QList<TKind> kinds{
        {"open", [&] {
             TFileDialogRequest request;
             request.InitialDir = FRoot;
             Prompter().ExecuteFileDialog(request);
         }},
        {"save", [&] {
             TFileDialogRequest request;
             request.Kind = TFileDialogRequest::fdSave;
             request.InitialDir = FRoot;
             Prompter().ExecuteFileDialog(request);
         }},
        {"picture", [&] {
             TFileDialogRequest request;
             request.Kind = TFileDialogRequest::fdOpenPicture;
             request.InitialDir = FRoot;
             Prompter().ExecutePictureDialog(request);
         }},
        {"directory", [&] {
             QString directory = FRoot;
             Prompter().SelectDirectory(QString(), directory);
         }},
    };
    for (const TKind &kind : kinds) {
        QString shownType;
        const QAbstractFileIconProvider *provider = nullptr;
        WhenShown<QFileDialog>([&](QFileDialog *dialog) {
            provider = dialog->iconProvider();
            auto *model = dialog->findChild<QFileSystemModel *>();
            // A chooser that shows folders only has no type to give for the file, so it is not
            // asked. The type is empty until the model has read the entry, hence the wait.
            if (model != nullptr && !dialog->testOption(QFileDialog::ShowDirsOnly)) {
                (void)QTest::qWaitFor([&] {
                    shownType = model->type(model->index(FRoot + "/picture"));
                    return !shownType.isEmpty();
                });
            }
            dialog->reject();
        });
        kind.Show();
        // For the directory chooser shownType has stayed empty, so only its icon provider is
        // checked.
        if (QByteArray(kind.Name) != "directory")
            QVERIFY2(shownType == byName, kind.Name);
        // Compares pointers: all four dialogs must use the one shared provider.
        QVERIFY2(provider == NameOnlyIconProvider(), kind.Name);
    }
}

void TestRealDialogs::openDialogTakesATypedName()
{
    WriteFile(FRoot + "/GU001.spr", "sprite");
    TFileDialogRequest request;
    request.Title = "Open Sprite File";
    request.InitialDir = FRoot;
    // Labels and patterns alternate between the bars, so this string holds two filters.
    request.Filter = "Civ:CTP/CTP2 SpriteFile (*.spr)|*.spr|All files (*.*)|*.*";
    request.DefaultExt = "spr";
    QString title;
    WhenShown<QFileDialog>([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        // Typed without a suffix, so that DefaultExt has to supply it: GU001 becomes GU001.spr.
        TypeName(dialog, "GU001");
        PressEnter(dialog);
    });
    QVERIFY(Prompter().ExecuteFileDialog(request));
    QCOMPARE(title, QStringLiteral("Open Sprite File"));
    QCOMPARE(request.FileName, FRoot + "/GU001.spr");
    // Filters are counted from 1, so this is the *.spr one.
    QCOMPARE(request.FilterIndex, 1);
}

void TestRealDialogs::allFilesListsNamesWithoutADot()
{
    WriteFile(FRoot + "/README", "text");
    TFileDialogRequest request;
    request.InitialDir = FRoot;
    request.Filter = "Civ:CTP/CTP2 SpriteFile (*.spr)|*.spr|All files (*.*)|*.*";
    request.FilterIndex = 2;
    QStringList filters;
    QModelIndex listed;
    WhenShown<QFileDialog>([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        listed = ListEntry(dialog->findChild<QListView *>(QStringLiteral("listView")), "README");
        dialog->reject();
    });
    QVERIFY(!Prompter().ExecuteFileDialog(request));
    // The pattern *.* reaches the dialog as *, because Qt would match *.* only against names with
    // a dot, and README has none.
    QCOMPARE(filters, (QStringList{"Civ:CTP/CTP2 SpriteFile (*.spr)", "All files (*)"}));
    // The dialog is finished by now, so the index is only asked whether it was set and not used to
    // read the model.
    QVERIFY(listed.isValid());
}

void TestRealDialogs::saveDialogAddsTheExtensionAndAsksBeforeReplacing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("overwritePrompt");
    // 0 means that no question is expected.
    QTest::addColumn<int>("answer");          // to the replace question, when asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("chosen");      // empty: the dialog was cancelled
    QTest::newRow("new name") << "new" << true << 0 << false << "new.spr";
    QTest::newRow("existing, replace") << "old" << true << int(QMessageBox::Yes) << true << "old.spr";
    // No returns to the save dialog, which the driver then cancels, so no name is chosen.
    QTest::newRow("existing, keep") << "old.spr" << true << int(QMessageBox::No) << true << "";
    QTest::newRow("existing, not asked") << "old" << false << 0 << false << "old.spr";
}

void TestRealDialogs::saveDialogAddsTheExtensionAndAsksBeforeReplacing()
{
    QFETCH(QString, typed);
    QFETCH(bool, overwritePrompt);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, chosen);
    WriteFile(FRoot + "/old.spr", "sprite");
    TFileDialogRequest request;
    request.Kind = TFileDialogRequest::fdSave;
    request.InitialDir = FRoot;
    request.Filter = "Civ:CTP/CTP2 SpriteFile (*.spr)|*.spr|All files (*.*)|*.*";
    request.DefaultExt = "spr";
    request.OverwritePrompt = overwritePrompt;
    bool wasAsked = false;
    WhenShown<QFileDialog>([&](QFileDialog *dialog) {
        TypeName(dialog, typed);
        // Without an expected question no driver is armed; one that came up regardless would stay
        // open until the watchdog fails the test.
        if (answer != 0) {
            WhenShown<QMessageBox>([&](QMessageBox *box) {
                wasAsked = true;
                QTest::mouseClick(box->button(QMessageBox::StandardButton(answer)), Qt::LeftButton);
            });
        }
        PressEnter(dialog);
        QTest::qWait(50);
        // Still open only if the replacement was refused; it has to be closed here for
        // ExecuteFileDialog to return.
        if (dialog->isVisible())
            dialog->reject();
    });
    const bool accepted = Prompter().ExecuteFileDialog(request);
    QCOMPARE(wasAsked, asked);
    QCOMPARE(accepted, !chosen.isEmpty());
    if (accepted)
        QCOMPARE(request.FileName, FRoot + "/" + chosen);
}

void TestRealDialogs::pictureDialogTakesATypedName()
{
    QImage picture(300, 72, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(FRoot + "/strip.bmp", "BMP"));
    TFileDialogRequest request;
    request.Kind = TFileDialogRequest::fdOpenPicture;
    // The file does not exist, but its folder does, and the dialog must open there; the driver
    // checks that before it types.
    request.FileName = FRoot + "/missing.bmp";
    request.Filter = TOptionsForm::PictureFilter;
    WhenShown<QFileDialog>([&](QFileDialog *dialog) {
        QCOMPARE(dialog->directory().absolutePath(), FRoot);
        TypeName(dialog, "strip.bmp");
        PressEnter(dialog);
    });
    QVERIFY(Prompter().ExecutePictureDialog(request));
    QCOMPARE(request.FileName, FRoot + "/strip.bmp");
}

// ---- Message boxes and the colour dialog ----

void TestRealDialogs::messageBoxes_data()
{
    // The enumerations travel through the table as plain numbers and are cast back where they are
    // used.
    QTest::addColumn<int>("type");
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<int>("press");           // a QMessageBox button, or 0 for Escape
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("result");
    QTest::newRow("warning, OK") << int(TMsgDlgType::mtWarning) << unsigned(mbOK) << int(QMessageBox::Ok)
                                 << "Warning" << int(QMessageBox::Warning) << int(mrOk);
    QTest::newRow("error, OK") << int(TMsgDlgType::mtError) << unsigned(mbOK) << int(QMessageBox::Ok)
                               << "Error" << int(QMessageBox::Critical) << int(mrOk);
    // Escape on a box with a single button counts as pressing that button.
    QTest::newRow("information, Escape") << int(TMsgDlgType::mtInformation) << unsigned(mbOK) << 0
                                         << "Information" << int(QMessageBox::Information) << int(mrOk);
    QTest::newRow("confirm, Yes") << int(TMsgDlgType::mtConfirmation) << unsigned(mbYes | mbNo)
                                  << int(QMessageBox::Yes) << "Confirm" << int(QMessageBox::Question) << int(mrYes);
    QTest::newRow("confirm, No") << int(TMsgDlgType::mtConfirmation) << unsigned(mbYes | mbNo)
                                 << int(QMessageBox::No) << "Confirm" << int(QMessageBox::Question) << int(mrNo);
    // With Yes and No on offer, Escape must count as the refusal.
    QTest::newRow("confirm, Escape") << int(TMsgDlgType::mtConfirmation) << unsigned(mbYes | mbNo) << 0
                                     << "Confirm" << int(QMessageBox::Question) << int(mrNo);
}

void TestRealDialogs::messageBoxes()
{
    QFETCH(int, type);
    QFETCH(unsigned, buttons);
    QFETCH(int, press);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(int, result);
    // A file name that looks like markup is shown as it is.
    const QString text = "Error loading SpriteFile \"<b>x</b>.spr\"\nUnknown error";
    QString shownCaption, shownText;
    // No icon has this value, so a box that never showed cannot pass. In the same way format
    // starts as AutoText, which differs from the PlainText expected.
    int shownIcon = -1;
    Qt::TextFormat format = Qt::AutoText;
    WhenShown<QMessageBox>([&](QMessageBox *box) {
        shownCaption = box->windowTitle();
        shownText = box->text();
        shownIcon = box->icon();
        format = box->textFormat();
        if (press == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::mouseClick(box->button(QMessageBox::StandardButton(press)), Qt::LeftButton);
    });
    QCOMPARE(int(Prompter().MessageDlg(text, TMsgDlgType(type), buttons)), result);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownText, text);
    QCOMPARE(shownIcon, icon);
    QCOMPARE(format, Qt::PlainText);
}

void TestRealDialogs::colourDialog()
{
    QColor colour(0x80, 0x40, 0x20);
    QColor shown;
    WhenShown<QColorDialog>([&](QColorDialog *dialog) {
        // Read before the change, to show that the dialog started from the colour passed in.
        shown = dialog->currentColor();
        dialog->setCurrentColor(QColor(0x10, 0x20, 0x30));
        auto *box = dialog->findChild<QDialogButtonBox *>();
        QVERIFY(box);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QVERIFY(Prompter().SelectColor(colour));
    QCOMPARE(shown, QColor(0x80, 0x40, 0x20));
    QCOMPARE(colour, QColor(0x10, 0x20, 0x30));

    WhenShown<QColorDialog>([&](QColorDialog *dialog) {
        // Another colour is set before Escape, so that a cancelled dialog that still wrote its
        // colour back would be noticed.
        dialog->setCurrentColor(Qt::red);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(!Prompter().SelectColor(colour));
    // Still the colour accepted in the first half.
    QCOMPARE(colour, QColor(0x10, 0x20, 0x30));
}

KAVRIN_APP_TEST_MAIN(TestRealDialogs)
#include "tst_realdialogs.moc"
