// The main window's shell: command table, menus, tool bars, panes, status
// bar, hint line, pane toggles, splitters, start-up, shut-down and the about
// box. Every window works on a settings file inside a temporary folder.
#include "About.h"
#include "AppErrors.h"
#include "CTPSpriteUnit.h"
#include "ColorMenuStyle.h"
#include "EditFrameUnit.h"
#include "ExtSpinEdit.h"
#include "FileListBox.h"
#include "FooterEditUnit.h"
#include "MainUnit.h"
#include "OptionsDialogUnit.h"
#include "SaveImagesDialogUnit.h"
#include "ScriptedPrompter.h"
#include "SplitterBar.h"
#include "TableGridCells.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStatusBar>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <array>
#include <memory>

namespace {

// Builds the real main window for each test and checks its actions, widgets and fields against
// fixed values. Most tests create a TWindow, which owns a temporary folder, a scripted prompter
// and the form, and reach the form through operator->; what the program reports to the user is
// read back from the prompter's Messages. Rows from a _data slot feed the test of the same name.
// The about-box tests work on state outside any window, the AboutBox pointer and the version
// reader, so they put the reader back with nullptr. The failure test depends on main creating a
// TApplication.
struct TWindow {
    // Order of declaration matters here: members are destroyed in reverse, so the form goes first,
    // while the prompter and the folder still exist.
    QTemporaryDir Dir;
    TScriptedPrompter Prompter;
    std::unique_ptr<TMainForm> Form;

    explicit TWindow(const QStringList &args = {QStringLiteral("kavrin")}, const QByteArray &ini = {})
    {
        // A null ini, the default, leaves the folder without a settings file; an empty but
        // non-null array would create an empty one. The QFile closes at the end of this block, so
        // its content is on disk before the form is built.
        if (!ini.isNull()) {
            QFile file(Dir.filePath("kavrin.ini"));
            file.open(QIODevice::WriteOnly);
            file.write(ini);
        }
        Form = std::make_unique<TMainForm>(TAppPaths::InFolder(Dir.path()), args);
    }
    TMainForm *operator->() const { return Form.get(); }
};

// Flattens a menu or tool bar into its texts, with "-" for a separator, so that one comparison
// covers content, order and grouping. Ampersands are kept, so a changed access key also fails the
// test.
QStringList ActionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (QAction *action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The faults of the layout under Root: a visible widget that overlaps a
// visible sibling, sticks out of its parent, or is smaller than it needs to
// be. The inner parts of scroll areas, combo boxes and spin edits are theirs
// to arrange and are not looked into.
QStringList LayoutFaults(QWidget *Root)
{
    QStringList faults;
    auto name = [](const QWidget *widget) {
        QString text = widget->objectName();
        if (text.isEmpty())
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                text = label->text();
        if (text.isEmpty())
            if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                text = button->text();
        return QStringLiteral("%1 \"%2\"").arg(widget->metaObject()->className(), text);
    };
    std::function<void(QWidget *)> walk = [&](QWidget *parent) {
        QList<QWidget *> shown;
        for (QObject *object : parent->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (child == nullptr || child->isWindow() || !child->isVisibleTo(parent))
                continue;
            shown.append(child);
        }
        for (int i = 0; i < shown.size(); ++i) {
            QWidget *child = shown[i];
            const QRect box = child->geometry();
            if (!parent->rect().contains(box))
                faults << QStringLiteral("%1 sticks out of %2").arg(name(child), name(parent));
            // A widget given a fixed size, or one told to ignore its size
            // hint, has the size the window gives it.
            const QSize least = child->minimumSizeHint();
            const QSizePolicy policy = child->sizePolicy();
            const bool fixedWidth = child->minimumWidth() == child->maximumWidth();
            const bool fixedHeight = child->minimumHeight() == child->maximumHeight();
            if ((least.width() > box.width() && !fixedWidth && policy.horizontalPolicy() != QSizePolicy::Ignored) ||
                (least.height() > box.height() && !fixedHeight && policy.verticalPolicy() != QSizePolicy::Ignored))
                faults << QStringLiteral("%1 is cut (%2x%3 of %4x%5)")
                              .arg(name(child))
                              .arg(box.width())
                              .arg(box.height())
                              .arg(least.width())
                              .arg(least.height());
            for (int j = i + 1; j < shown.size(); ++j)
                if (box.intersects(shown[j]->geometry()))
                    faults << QStringLiteral("%1 overlaps %2").arg(name(child), name(shown[j]));
            if (!qobject_cast<QAbstractScrollArea *>(child) && !qobject_cast<QComboBox *>(child) &&
                !qobject_cast<QLineEdit *>(child) && !qobject_cast<QToolBar *>(child))
                walk(child);
        }
    };
    walk(Root);
    return faults;
}

// Whether every command of the tool bar has its button shown whole inside
// the bar (no extension button taking the place of those that do not fit).
QStringList ClippedToolButtons(QToolBar *Bar)
{
    QStringList clipped;
    for (QAction *action : Bar->actions()) {
        if (action->isSeparator())
            continue;
        QWidget *button = Bar->widgetForAction(action);
        if (button == nullptr || !button->isVisible() || !Bar->rect().contains(button->geometry()))
            clipped << action->text();
    }
    QWidget *bar = Bar;
    for (QWidget *parent = Bar->parentWidget(); parent != nullptr && !bar->isWindow(); parent = parent->parentWidget()) {
        if (!parent->rect().contains(bar->geometry()))
            clipped << QStringLiteral("%1 inside %2").arg(Bar->windowTitle(), parent->objectName());
        bar = parent;
    }
    return clipped;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void commandTable_data();
    void commandTable();
    void disabledCommandsStayDisabled();
    void zoomKeys();
    void menusInOrder();
    void smallestWindowLeavesNothingOverlapped();
    void colourMarkStandsBesideTheSwatch();
    void fileListItemShowsAPlainMark();
    void toolBarsInOrder();
    void startsWithDefaultLayout();
    void statusPanelsFitTheirTexts();
    void hintLine_data();
    void hintLine();
    void menuHintsReachTheStatusBar();
    void noToolTips();
    void fileListToggle();
    void paneToggleButtons();
    void splittersKeepMinimumWidths_data();
    void splittersKeepMinimumWidths();
    void splitterDragStopsAtTheWindowEdge();
    void uncaughtFailureEndsInErrorBox();
    void gridCallbacksFailIntoTheErrorBox();
    void aboutBoxIsCreatedOnceAndReadsOnce();
    void dialogsAreMadeOnFirstUseAndKept();
    void eachWindowHasDialogsOfItsOwn();
    void aboutTexts();
    void aboutLongTextsWrapInsideThePanel();
    void exitClosesTheWindow();
};

// Each row gives a command's caption, shortcut, full status tip and its enabled state at start-up.
// Captions and hints are compared literally, so a text changed in the window must be changed here
// in the same way.
void TestMainWindow::commandTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");
    // An empty key string makes an empty QKeySequence, which is also what an action without a
    // shortcut returns. So "" in the key column demands that there is no shortcut.
    auto row = [](const char *name, const char *caption, const char *key, const char *hint, bool enabled) {
        QTest::newRow(name) << QString(name) << QString(caption) << QKeySequence(QString(key)) << QString(hint)
                            << enabled;
    };
    row("aFileOpen", "&Open...", "Ctrl+O", "Open|Open a CTP Sprite File", true);
    row("aFileNew", "&New", "Ctrl+N", "New Sprite File|Create a new Sprite File", false);
    row("aFileSave", "&Save Sprite File...", "Ctrl+S", "Save|Save the Sprite File", true);
    row("aFileSaveCombined", "Save Com&bined Image", "Ctrl+B", "", true);
    row("aFileSaveMaskedImage", "Save Mas&ked Image", "Ctrl+K",
        "Save image with mask|Save the colored pixels and the transparancy mask.", true);
    row("aFileSaveImage", "Save &Pixels", "Ctrl+P", "Save frame image|Save image part of current frame", true);
    row("aFileSaveMask", "Save &Mask", "Ctrl+M", "Save mask image|Save mask part of current frame", true);
    row("aFileSaveShadow", "Save S&hadow", "Ctrl+H", "Save shadow image|Save shadow part of current frame", true);
    row("aFileSaveDisplayImage", "Save &Display Image", "Ctrl+Shift+S", "", true);
    row("aFileOpenDir", "Open &Directory...", "Ctrl+D",
        "Open a Directory|List all .sp-files in a directory in the file-list", true);
    row("aFileExportImages", "Ex&port Images...", "Ctrl+E", "", true);
    row("aFileImportScript", "&Import Script...", "Ctrl+I", "Import a script into a new Sprite File", false);
    row("aFileExportScript", "Ex&port Script...", "", "Export current SpriteFile as a script.", false);
    row("aFileOptions", "&Options", "Shift+F2", "Options|Set program options.", true);
    row("aFileExit", "E&xit", "Ctrl+X", "Exit program|Exit Kavrin.", true);
    row("aEditAddFrame", "&Add Frame...", "", "", false);
    row("aEditInsertFrame", "&Insert Frame...", "", "Insert a frame|Insert a new frame graphics into the curent headding",
        false);
    row("aEditRemoveFrame", "&Remove Frame", "", "Remove a Frme|Remove the currently selected frame graphics", false);
    row("aEditEditFrame", "&Edit Frame...", "", "", false);
    row("aEditReplaceFrame", "Replace &Frame", "", "", false);
    row("aViewFileList", "View File List", "", "Hide or Show the file list", true);
    // "Ctrl++" is read as Ctrl with the plus key; in the next row "Num" is the keypad modifier, so
    // that shortcut is Ctrl with the keypad's slash.
    row("aViewZoomIn", "Zoom In", "Ctrl++", "", true);
    row("aViewZoomOut", "Zoom Out", "Ctrl+Num+/", "", true);
    row("aHelpIndex", "&Index...", "F1", "Display Help File|Open the Kavrin help file", false);
    row("aHelpAbout", "&About...", "Shift+F1", "Show About box|Show the Kavrin About Box", true);
    row("aPlayPlay", "Play", "", "", true);
    row("aPlayStop", "Stop", "", "", true);
    row("aPlayPause", "Pause", "", "", true);
    row("aRenderImage", "Frame &Image", "", "Render frame image|Render the frame image on screen", true);
    row("aRenderTranspMask", "Transparency &Mask", "",
        "Render transparency mask|Render the transperency mask on screen", true);
    row("aRenderShadow", "&Shadow", "", "", true);
    row("aAnimAdd", "&Add", "", "", true);
    row("aAnimInsert", "&Insert", "", "", true);
    row("aAnimDelete", "&Delete", "", "", true);
    row("aAnimUp", "&Up", "", "", true);
    row("aAnimDown", "Dow&n", "", "", true);
    row("aAnimFirst", "&First", "", "", true);
    row("aAnimLast", "&Last", "", "", true);
}

// Looks a command up by caption and hint together, since the row's name serves only as the failure
// text. A wrong caption or hint therefore shows up as a command not found, while a wrong key or
// enabled state gets its own comparison.
void TestMainWindow::commandTable()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, key);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);
    TWindow w;
    QAction *action = nullptr;
    // The !action test keeps the first match, so a later command with the same caption and hint
    // cannot replace it.
    for (QAction *command : w->Commands)
        if (command->text() == caption && command->statusTip() == hint && !action)
            action = command;
    QVERIFY2(action, qPrintable(name));
    QCOMPARE(action->shortcut(), key);
    QCOMPARE(action->isEnabled(), enabled);
}

void TestMainWindow::disabledCommandsStayDisabled()
{
    // Their keys do nothing: a disabled action's shortcut does not fire.
    TWindow w;
    // Qt matches shortcuts against the active window, so the form has to be on screen before any
    // key is sent.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    QVERIFY(!w->miViewScriptImportLog->isEnabled());
    QCOMPARE(w->miViewScriptImportLog->shortcut(), QKeySequence("Ctrl+W"));
    // A spy records only what is emitted after it is created, so all four must exist before the
    // first key click.
    QSignalSpy newSpy(w->aFileNew, &QAction::triggered);
    QSignalSpy importSpy(w->aFileImportScript, &QAction::triggered);
    QSignalSpy indexSpy(w->aHelpIndex, &QAction::triggered);
    QSignalSpy logSpy(w->miViewScriptImportLog, &QAction::triggered);
    QTest::keyClick(w.Form.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(w.Form.get(), Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(w.Form.get(), Qt::Key_F1);
    QTest::keyClick(w.Form.get(), Qt::Key_W, Qt::ControlModifier);
    // Counts cannot be negative, so a sum of 0 means that none of the four commands fired.
    QCOMPARE(newSpy.count() + importSpy.count() + indexSpy.count() + logSpy.count(), 0);
    // An enabled command's key does fire.
    QSignalSpy zoomSpy(w->miZoom[2], &QAction::triggered);
    // This is the counter-check: it shows that key clicks do reach the window's shortcuts, so the
    // zero above cannot come from keys that were lost on the way.
    QTest::keyClick(w.Form.get(), Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(zoomSpy.count(), 1);
}

void TestMainWindow::zoomKeys()
{
    TWindow w;
    w->show();
    QApplication::setActiveWindow(w.Form.get());
    QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
    // Keys go to the control that has the focus, as the keyboard sends them.
    w->lbAnim->setFocus();
    auto key = [](Qt::Key code, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), code, modifiers);
    };
    key(Qt::Key_Plus, Qt::ControlModifier);
    key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    key(Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w->FZoom, 4);
    // The keypad's divide key as the X server sends it: Key_Slash with the
    // keypad modifier.
    key(Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(w->FZoom, 3);
    QVERIFY(w->miZoom[2]->isChecked());
    // The main keyboard's slash is not the Zoom Out key.
    key(Qt::Key_Slash, Qt::ControlModifier);
    QCOMPARE(w->FZoom, 3);
    // X11 hands Qt's short-cut matching the key without its keypad modifier:
    // the command must also answer Ctrl+/ there, which the check above keeps
    // from the main keyboard.
    QVERIFY(w->aViewZoomOut->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Slash)));
    // Zoom Out reaches 1 and stays there.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(w->FZoom, 1);
}

void TestMainWindow::smallestWindowLeavesNothingOverlapped()
{
    // At its least size no control of the panes overlaps another or is cut,
    // and both tool bars show every button; that holds with each pane shown
    // or hidden. A windowing system that makes the window smaller (one
    // without a window manager does) gets the least size asked back.
    TWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    auto atLeastSize = [&](const char *state) {
        // The layouts take the changed panes in first.
        for (QWidget *widget : {w->centralWidget(), static_cast<QWidget *>(w.Form.get())}) {
            QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
            widget->layout()->activate();
        }
        w->resize(1, 1);
        QCoreApplication::processEvents();
        QCOMPARE(w->size(), w->minimumSize());
        const QStringList faults = LayoutFaults(w->centralWidget()) + LayoutFaults(w->StatusBar) +
                                   ClippedToolButtons(w->ToolBar1) + ClippedToolButtons(w->ToolBar2);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1:\n%2").arg(state, faults.join("\n"))));
    };
    atLeastSize("at start");
    const QSize least = w->minimumSize();
    QVERIFY(least.width() > 500 && least.height() > 400);

    w->windowHandle()->resize(500, 400);
    QTRY_COMPARE(w->size(), least);
    QTRY_COMPARE(w->windowHandle()->size(), least);

    w->SetShowFileList(false);
    atLeastSize("file list hidden");
    QVERIFY(w->minimumSize().width() < least.width());
    w->SetShowAnimDetails(false);
    w->SetShowSpriteFrames(true);
    atLeastSize("details hidden, sprite frames shown");
    w->SetShowFileList(true);
    w->SetShowAnimDetails(true);
    w->SetShowSpriteFrames(false);
    w->SetStatusPanelText(0, QStringLiteral("A-sprite-file-with-a-long-name.spr"));
    atLeastSize("long file name");
    // A style that makes the tool-bar buttons larger.
    w->SetShowFileList(false);
    w->ToolBar1->setStyleSheet(QStringLiteral("QToolButton { padding: 8px; }"));
    atLeastSize("large tool-bar buttons");
}

// Compares each menu with a complete list, so an added, missing or moved item fails as well as a
// changed text.
void TestMainWindow::menusInOrder()
{
    TWindow w;
    QCOMPARE(ActionTexts(w->menuBar()->actions()),
             QStringList({"&File", "&Edit", "&Colors", "&View", "&Help"}));
    QCOMPARE(ActionTexts(w->miFile->actions()),
             QStringList({"&Open...", "&New", "&Save Sprite File...", "&Save ...", "Save &Display Image",
                          "Open &Directory...", "-", "Ex&port Images...", "&Import Script...", "Ex&port Script...",
                          "-", "&Options", "-", "E&xit"}));
    QCOMPARE(ActionTexts(w->miFileSaveImages->actions()),
             QStringList({"Save Com&bined Image", "Save Mas&ked Image", "Save &Pixels", "Save &Mask", "Save S&hadow"}));
    QCOMPARE(ActionTexts(w->miEdit->actions()),
             QStringList({"&Add Frame...", "&Insert Frame...", "&Remove Frame", "&Edit Frame..."}));
    // Both colour menus share these sixteen entries and the closing separator, Custom and System;
    // only the shadow menu puts Invert in front of them.
    const QStringList colours = {"&Black", "&Maroon", "Gr&een", "&Olive",  "&Navy", "&Purple",
                                 "&Teal",  "&Gray",   "&Silver", "&Red",   "&Lime", "&Yellow",
                                 "Bl&ue",  "&Fuchsia", "&Aqua",  "&White"};
    QCOMPARE(ActionTexts(w->miColorBackground->actions()), colours + QStringList({"-", "&Custom", "S&ystem"}));
    QCOMPARE(ActionTexts(w->miColorShadow->actions()),
             QStringList("&Invert") + colours + QStringList({"-", "&Custom", "S&ystem"}));
    QCOMPARE(ActionTexts(w->miView->actions()), QStringList({"&Zoom", "Script Import &Log", "View File List"}));
    // Builds the captions "Zoom &1x" to "Zoom &8x", where the digit is also the access key.
    QStringList zooms;
    for (int i = 1; i <= 8; ++i)
        zooms << QStringLiteral("Zoom &%1x").arg(i);
    QCOMPARE(ActionTexts(w->miViewZoom->actions()), zooms);
    // The index is one less than the factor: miZoom[2] must carry the data value 3 and the
    // shortcut Ctrl+3.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(w->miZoom[i]->data().toInt(), i + 1);
        QCOMPARE(w->miZoom[i]->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)));
    }
    QVERIFY(w->miZoom[0]->isChecked());
    QCOMPARE(ActionTexts(w->miHelp->actions()), QStringList({"&Index...", "&About..."}));
    QCOMPARE(w->miFile->menuAction()->statusTip(), QString("Open, save, import, export, etc."));
    QCOMPARE(w->miFileSaveImages->menuAction()->statusTip(), QString("Save Image of..."));
    QCOMPARE(w->miColorBackground->menuAction()->statusTip(), QString("Set background color"));
    // Replace Frame sits in no menu and no tool bar.
    QVERIFY(w->aEditReplaceFrame->associatedObjects().size() == 1);
}

void TestMainWindow::colourMarkStandsBesideTheSwatch()
{
    // The marked colour shows a plain round mark in the text colour left of
    // its swatch; the other items show none, and every swatch is drawn whole.
    TWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    auto look = [&](QMenu *menu, QAction *marked, const QList<QAction *> &others) {
        menu->popup(w->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QImage shown = menu->grab().toImage();
        const QColor text = menu->palette().color(QPalette::Active, QPalette::Text);
        auto markOf = [&](QAction *item) {
            return shown.pixelColor(TColorMenuStyle::MarkRect(menu->actionGeometry(item), Qt::LeftToRight).center());
        };
        QCOMPARE(markOf(marked), text);
        for (QAction *item : others) {
            QVERIFY2(markOf(item) != text, qPrintable(item->text()));
            if (item->icon().isNull())
                continue;
            const QRect swatch = TColorMenuStyle::SwatchRect(menu->actionGeometry(item), Qt::LeftToRight);
            const QColor inside = shown.pixelColor(swatch.center());
            const QColor drawn = item->icon().pixmap(swatch.size()).toImage().pixelColor(swatch.width() / 2,
                                                                                      swatch.height() / 2);
            QCOMPARE(inside, drawn);
        }
        menu->close();
    };
    // At start the background is fuchsia and the shadow black.
    look(w->miColorBackground, w->miColorBgFuchsia, {w->miColorBgBlack, w->miColorBgRed, w->miColorBgSystem});
    look(w->miColorShadow, w->miColorShBlack, {w->miColorShInvert, w->miColorShGray, w->miColorShCustom});
    w->miColorBgTeal->trigger();
    w->miColorShInvert->trigger();
    look(w->miColorBackground, w->miColorBgTeal, {w->miColorBgFuchsia, w->miColorBgCustom});
    look(w->miColorShadow, w->miColorShInvert, {w->miColorShBlack, w->miColorShWhite});
}

void TestMainWindow::fileListItemShowsAPlainMark()
{
    // The View menu's file list item carries a tick in the text colour left
    // of its glyph while the list is shown, and nothing there while hidden.
    TWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    auto markPixels = [&] {
        w->miView->popup(w->mapToGlobal(QPoint(10, 10)));
        if (!QTest::qWaitForWindowExposed(w->miView))
            return -1;
        const QImage shown = w->miView->grab().toImage();
        const QColor text = w->miView->palette().color(QPalette::Active, QPalette::Text);
        const QRect mark = TColorMenuStyle::MarkRect(w->miView->actionGeometry(w->aViewFileList), Qt::LeftToRight);
        int count = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x)
                count += shown.pixelColor(x, y) == text;
        w->miView->close();
        return count;
    };
    QVERIFY(w->aViewFileList->isChecked());
    QVERIFY(markPixels() >= 6);
    w->aViewFileList->trigger();
    QVERIFY(!w->aViewFileList->isChecked());
    QCOMPARE(markPixels(), 0);
}

// Lists the first tool bar by hand, because its play/pause button needs a case of its own, and
// leaves the second bar and the pop-up menu to ActionTexts.
void TestMainWindow::toolBarsInOrder()
{
    TWindow w;
    QStringList bar1;
    for (QAction *action : w->ToolBar1->actions()) {
        if (action->isSeparator())
            bar1 << "-";
        else if (QWidget *widget = w->ToolBar1->widgetForAction(action); widget == w->tbPlayPause)
            bar1 << "tbPlayPause:" + w->tbPlayPause->defaultAction()->text();
        else
            bar1 << action->text();
    }
    QCOMPARE(bar1, QStringList({"&New", "&Open...", "Open &Directory...", "&Save Sprite File...", "E&xit", "-",
                                "View File List", "-", "Zoom In", "Zoom Out", "-", "Stop", "tbPlayPause:Play", "-",
                                "&About...", "&Index..."}));
    QCOMPARE(ActionTexts(w->ToolBar2->actions()),
             QStringList({"&Add", "&Insert", "&Delete", "&Up", "Dow&n", "&First", "&Last"}));
    // The pop-up menu has the same seven commands as the second tool bar in the same order, with a
    // separator added after Delete.
    QCOMPARE(ActionTexts(w->pmAnimFrames->actions()),
             QStringList({"&Add", "&Insert", "&Delete", "-", "&Up", "Dow&n", "&First", "&Last"}));
    QCOMPARE(w->cbRenderImage->text(), QString("Frame &Image"));
    QCOMPARE(w->cbRenderTranspMask->text(), QString("Transparency &Mask"));
    QCOMPARE(w->cbRenderShadow->text(), QString("&Shadow"));
    // A render check box shows and changes its command's check state.
    w->cbRenderShadow->click();
    QVERIFY(w->aRenderShadow->isChecked());
    w->aRenderShadow->setChecked(false);
    QVERIFY(!w->cbRenderShadow->isChecked());
}

void TestMainWindow::startsWithDefaultLayout()
{
    TWindow w;
    QCOMPARE(w->windowTitle(), QString("Kavrin"));
    QCOMPARE(w->StatusPanelText(0), QString("FileName"));
    QCOMPARE(w->StatusPanelText(1), QString("Version"));
    QCOMPARE(w->StatusPanelText(2), QString("Frame"));
    QCOMPARE(w->StatusPanelText(3), QString("Hint"));
    QCOMPARE(w->FileListWidth(), 145);
    QCOMPARE(w->SettingPaneWidth(), 157);
    QCOMPARE(w->AnimListWidth(), 166);
    QVERIFY(!w->pFileList->isHidden());
    QVERIFY(!w->pAnimationInfo->isHidden());
    QVERIFY(w->lbSpriteFrames->isHidden());
    QCOMPARE(w->FZoom, 1);
    QVERIFY(!w->PlayTimer->isActive());
    QCOMPARE(w->PlayTimer->interval(), 100);
    QVERIFY(w->FSpriteFile);
    QCOMPARE(w->FCurAnim, static_cast<TCTPAnimBlock *>(&w->FSpriteFile->MoveAnim()));
    QCOMPARE(w->seBGImgNum->MinValue(), 0);
    QCOMPARE(w->seBGImgNum->MaxValue(), 0);
    QCOMPARE(w->sgHeadings->columnWidth(0), 91);
    QCOMPARE(w->sgAnimSequence->columnCount(), 5);
    QVERIFY(w.Prompter.Messages.isEmpty());
}

void TestMainWindow::statusPanelsFitTheirTexts()
{
    // Each of the first three panels is as wide as its text needs, and never
    // narrower than 100, 50 and 50 pixels.
    const QFont saved = QApplication::font();
    TWindow w;
    w->resize(800, 600);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    const int least[3] = {100, 50, 50};
    auto check = [&](const QStringList &texts) {
        for (int i = 0; i < 3; ++i)
            w->SetStatusPanelText(i, texts[i]);
        QCoreApplication::processEvents();
        w->StatusBar->layout()->activate();
        for (int i = 0; i < 3; ++i) {
            const QLabel *panel = w->StatusPanels[i];
            const QFontMetrics metrics(panel->font());
            // The label draws its text inside its frame, after an indent of
            // half an "x".
            const int room = panel->contentsRect().width() - 2 * panel->margin() - metrics.horizontalAdvance('x') / 2;
            QVERIFY2(room >= metrics.horizontalAdvance(texts[i]), qPrintable(texts[i]));
            QVERIFY(panel->width() >= least[i]);
        }
    };
    check({"FileName", "Version", "Frame"});
    QCOMPARE(w->StatusPanels[0]->width(), 100);
    check({"GU001-a-long-sprite-name.spr", "Ver.: 1.3", "250x197"});
    QVERIFY(w->StatusPanels[2]->width() > 50);
    QFont big = saved;
    big.setPointSizeF(saved.pointSizeF() * 2);
    QApplication::setFont(big);
    check({"GU001-a-long-sprite-name.spr", "Ver.: 1.3", "65535x65535"});
    // Shorter texts give the panels back their least widths.
    QApplication::setFont(saved);
    check({"G.spr", "", "3x2"});
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w->StatusPanels[i]->width(), least[i]);
}

// The hint line shows what follows the first bar, or the whole hint if there is no bar. Only the
// first bar divides, so "a|b|c" leaves "b|c".
void TestMainWindow::hintLine_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("shown");
    QTest::newRow("short and long") << "Open|Open a CTP Sprite File" << "Open a CTP Sprite File";
    QTest::newRow("no bar") << "Hide or Show the file list" << "Hide or Show the file list";
    QTest::newRow("two bars") << "a|b|c" << "b|c";
    QTest::newRow("empty") << "" << "";
}

void TestMainWindow::hintLine()
{
    QFETCH(QString, hint);
    QFETCH(QString, shown);
    TWindow w;
    // The panel gets another text first, so the row with the empty hint proves that the event
    // clears the line and not merely that it was blank.
    w->SetHint("something else");
    QStatusTipEvent tip(hint);
    // The event goes to a child control and not to the form, so the check covers the way from a
    // control up to the window.
    QApplication::sendEvent(w->lbAnim, &tip);
    QCOMPARE(w->StatusPanelText(3), shown);
    // The other panels stay in view: no temporary message covers them.
    QVERIFY(w->StatusBar->currentMessage().isEmpty());
    QCOMPARE(w->StatusPanelText(0), QString("FileName"));
}

void TestMainWindow::menuHintsReachTheStatusBar()
{
    TWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    // A highlighted menu item sends its hint to the menu bar that opened it.
    w->aFileOpen->showStatusText(w->menuBar());
    QCOMPARE(w->StatusPanelText(3), QString("Open a CTP Sprite File"));
    // The signal is emitted by hand, without a mouse. It covers the second route, a hovered menu
    // title, whose action carries the hint set on the menu itself.
    emit w->menuBar()->hovered(w->miFile->menuAction());
    QCOMPARE(w->StatusPanelText(3), QString("Open, save, import, export, etc."));
}

void TestMainWindow::noToolTips()
{
    TWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    QWidget *button = w->ToolBar1->widgetForAction(w->aFileOpen);
    // The event is built with the point in button coordinates and the matching screen position,
    // then handed straight to the filter. A return value of true means that the event goes no
    // further.
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    // The window swallows the event before the button can show a tip.
    QVERIFY(w->eventFilter(button, &tip));
}

// Hides and shows the file list through its command and checks after each step that the pane, its
// splitter, the tool button and the menu item agree with FShowFileList.
void TestMainWindow::fileListToggle()
{
    TWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    // Remembers where the options pane stands while the list is open, since it has to return there
    // after the second trigger.
    const int optionsLeft = w->pOptions->x();
    w->aViewFileList->trigger();
    QVERIFY(!w->FShowFileList);
    QVERIFY(w->pFileList->isHidden());
    QVERIFY(w->Splitter1->isHidden());
    QVERIFY(!w->tbViewFileList->isChecked());
    QVERIFY(!w->miViewFileList->isChecked());
    QCOMPARE(w->FileListWidth(), 145);  // kept while hidden
    // The layout moves its widgets when events are processed, not during trigger(). QTRY_COMPARE
    // keeps the event loop running and retries until the pane has reached the left edge.
    QTRY_COMPARE(w->pOptions->x(), 0);
    w->aViewFileList->trigger();
    QVERIFY(w->FShowFileList);
    QVERIFY(!w->pFileList->isHidden());
    QVERIFY(!w->Splitter1->isHidden());
    QVERIFY(w->tbViewFileList->isChecked());
    QVERIFY(w->miViewFileList->isChecked());
    QTRY_COMPARE(w->pOptions->x(), optionsLeft);
    QCOMPARE(w->pFileList->x(), 0);
    // The list starts at 0 and is 145 wide, so a splitter at 145 touches its right edge: both the
    // old width and the old order are back.
    QCOMPARE(w->Splitter1->x(), 145);
}

void TestMainWindow::paneToggleButtons()
{
    TWindow w;
    // Glyph 1 belongs to an open pane and glyph 0 to a closed one. At start-up the animation
    // details are open and the sprite frame list is closed.
    QCOMPARE(w->ToggleGlyphIndex(w->tbShowHideAnimDetail), 1);
    QCOMPARE(w->ToggleGlyphIndex(w->tbShowHideSpriteFramesList), 0);
    w->tbShowHideAnimDetail->click();
    QVERIFY(w->pAnimationInfo->isHidden());
    QCOMPARE(w->ToggleGlyphIndex(w->tbShowHideAnimDetail), 0);
    w->tbShowHideAnimDetail->click();
    QVERIFY(!w->pAnimationInfo->isHidden());

    // Places are compared by layout index, because this window is never shown and pixel positions
    // would say little.
    auto *layout = w->pActionList->layout();
    w->tbShowHideSpriteFramesList->click();
    QVERIFY(!w->lbSpriteFrames->isHidden());
    QCOMPARE(w->ToggleGlyphIndex(w->tbShowHideSpriteFramesList), 1);
    // The toggle strip sits at the bottom of the shared space, just above the
    // step tool bar.
    QCOMPARE(layout->indexOf(w->pShowHideSpriteFramesList) + 1, layout->indexOf(w->pAnimToolBar));
    // Closing the list must also bring the toggle strip back from the bottom to its place right
    // after pShowAnimInfo.
    w->tbShowHideSpriteFramesList->click();
    QVERIFY(w->lbSpriteFrames->isHidden());
    QVERIFY(!w->sgAnimSequence->isHidden());
    QCOMPARE(layout->indexOf(w->pShowHideSpriteFramesList), layout->indexOf(w->pShowAnimInfo) + 1);
}

void TestMainWindow::splittersKeepMinimumWidths_data()
{
    QTest::addColumn<int>("splitter");
    QTest::addColumn<int>("drag");
    QTest::addColumn<int>("expected");
    // The file list starts at 145 with a minimum of 140: 145 - 100 = 45 is raised to 140, while
    // 145 + 30 = 175 stands.
    QTest::newRow("file list narrower") << 1 << -100 << 140;
    QTest::newRow("file list wider") << 1 << 30 << 175;
    // The other two panes start at their minimum widths, 157 and 166, so any drag to the narrower
    // side changes nothing. Wider drags add up plainly: 157 + 13 and 166 + 4 are both 170.
    QTest::newRow("settings narrower") << 2 << -20 << 157;
    QTest::newRow("settings wider") << 2 << 13 << 170;
    QTest::newRow("animation narrower") << 3 << -500 << 166;
    QTest::newRow("animation wider") << 3 << 4 << 170;
}

void TestMainWindow::splittersKeepMinimumWidths()
{
    QFETCH(int, splitter);
    QFETCH(int, drag);
    QFETCH(int, expected);
    TWindow w;
    TSplitterBar *bars[3] = {w->Splitter1, w->Splitter2, w->Splitter3};
    // The splitter column counts from 1, the array from 0.
    bars[splitter - 1]->DragBy(drag);
    const int widths[3] = {w->FileListWidth(), w->SettingPaneWidth(), w->AnimListWidth()};
    const int defaults[3] = {145, 157, 166};
    // One drag may change one pane only. With splitter 2 dragged by 13 the widths must be 145, 170
    // and 166.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(widths[i], i == splitter - 1 ? expected : defaults[i]);
    for (TSplitterBar *bar : bars)
        QCOMPARE(bar->width(), 3);
}

void TestMainWindow::splitterDragStopsAtTheWindowEdge()
{
    // Each drag widens a pane at most by the width that the view still has:
    // the window itself never grows, however often the pane is dragged.
    TWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    const int windowWidth = w->width();
    TSplitterBar *bars[3] = {w->Splitter1, w->Splitter2, w->Splitter3};
    for (TSplitterBar *bar : bars) {
        // Dragging three times shows that a pane which has taken all the free width takes no more.
        // Events are processed after each drag so that the layout can settle before the next one.
        for (int i = 0; i < 3; ++i) {
            bar->DragBy(5000);
            QApplication::processEvents();
        }
        QCOMPARE(w->width(), windowWidth);
        // The sum must stay strictly below the window width, because the splitters and the view
        // need room as well.
        QVERIFY(w->FileListWidth() + w->SettingPaneWidth() + w->AnimListWidth() < windowWidth);
    }
    // And back to the minimum widths.
    for (TSplitterBar *bar : bars)
        bar->DragBy(-5000);
    // The file list ends at its minimum of 140, not at the 145 it started with; for the other two
    // panes both values are the same.
    QCOMPARE(w->FileListWidth(), 140);
    QCOMPARE(w->SettingPaneWidth(), 157);
    QCOMPARE(w->AnimListWidth(), 166);
}

void TestMainWindow::uncaughtFailureEndsInErrorBox()
{
    // A failure that a handler does not catch shows its message in an error
    // box; the program goes on.
    TWindow w;
    QAction probe("probe");
    QObject::connect(&probe, &QAction::triggered, w.Form.get(),
                     [&] { Guarded([] { throw EListError(-1); }); });
    probe.trigger();
    QCOMPARE(w.Prompter.Messages.size(), 1);
    QCOMPARE(w.Prompter.Messages[0].Text, QString("List index out of bounds (-1)"));
    QCOMPARE(w.Prompter.Messages[0].Type, TMsgDlgType::mtError);
    QCOMPARE(MsgDlgCaption(w.Prompter.Messages[0].Type), QString("Error"));
    QCOMPARE(ExceptionMessage(std::make_exception_ptr(std::bad_alloc())), QString("Out of memory"));
    QCOMPARE(ExceptionMessage(std::make_exception_ptr(42)), QString("Unknown error"));

    // A dialog's connection made with GuardedSlot.
    struct TTarget : QObject {
        void Fail(bool) { throw EFOpenError("x.bmp"); }
    } target;
    QAction dialogProbe("probe");
    QObject::connect(&dialogProbe, &QAction::triggered, &target, GuardedSlot(&target, &TTarget::Fail));
    dialogProbe.trigger();
    QCOMPARE(w.Prompter.Messages.size(), 2);
    QCOMPARE(w.Prompter.Messages[1].Text, QString("Cannot open file x.bmp"));

    // A control's failure reaches the same box through the handler that the
    // application object installs for the controls, here a handler of the
    // tile number's change that fails while its arrow is clicked.
    QObject::connect(w->seBGImgNum, &TExtSpinEdit::Changed, w.Form.get(), [] { throw EReadError(); });
    w->seBGImgNum->Button()->UpButton()->FireClick();
    QCOMPARE(w.Prompter.Messages.size(), 3);
    QCOMPARE(w.Prompter.Messages[2].Text, QString("Stream read error"));
    QCOMPARE(w.Prompter.Messages[2].Type, TMsgDlgType::mtError);
    QObject::disconnect(w->seBGImgNum, &TExtSpinEdit::Changed, w.Form.get(), nullptr);

    // The application object is the last net under event handlers (a
    // failure that reaches it is a defect; it is still shown).
    struct TThrowing : QObject {
        bool event(QEvent *) override { throw EReadError(); }
    } throwing;
    QEvent event(QEvent::User);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("A failure escaped an event handler"));
    QCoreApplication::sendEvent(&throwing, &event);
    QCOMPARE(w.Prompter.Messages.size(), 4);
    QCOMPARE(w.Prompter.Messages[3].Text, QString("Stream read error"));
}

void TestMainWindow::gridCallbacksFailIntoTheErrorBox()
{
    // The grid helper is called by Qt (the selection model, an event filter,
    // the focus change); a handler of it that fails ends in the error box
    // there, refusing the move or dropping the key, and nothing reaches the
    // application object.
    QTest::failOnWarning(QRegularExpression("A failure escaped"));
    TScriptedPrompter prompter;
    QWidget window;
    auto *table = new QTableWidget(3, 3, &window);
    auto *other = new QLineEdit(&window);
    other->move(0, 200);
    auto *cells = new TTableGridCells(table, 0, 0);
    cells->SetCurrent(1, 1);
    cells->OnSelectCell = [](int, int) -> bool { throw EListError(7); };
    cells->OnKeyPress = [](QChar) -> bool { throw EReadError(); };
    cells->OnExit = [] { throw EInvalidSpriteFile("Unknown fileformat"); };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    table->setFocus();
    QTRY_VERIFY(table->hasFocus());

    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(cells->CurrentRow(), 1);
    QTest::keyClick(table, Qt::Key_A);
    QCOMPARE(cells->Cell(1, 1), QString());
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QStringList texts;
    for (const auto &message : prompter.Messages)
        texts << message.Text;
    QCOMPARE(texts, (QStringList{"List index out of bounds (7)", "Stream read error", "Unknown fileformat"}));
}

void TestMainWindow::aboutBoxIsCreatedOnceAndReadsOnce()
{
    int reads = 0;
    // Counts how often version data is read. The lambda refers to the local counter, so it must
    // not stay installed after this function returns.
    SetVersionInfoReader([&reads] {
        ++reads;
        TVersionInfo info;
        info.Major = 1;
        info.Minor = 2;
        info.Release = 3;
        info.Build = 4;
        info.ProductName = "Product";
        return info;
    });
    TWindow w;
    QCOMPARE(AboutBox, nullptr);
    for (int i = 0; i < 2; ++i) {
        // The about box is modal, so trigger() returns only once it is closed. The zero timer is
        // queued beforehand and fires inside the dialog's own event loop, where it accepts the
        // box.
        QTimer::singleShot(0, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                static_cast<QDialog *>(modal)->accept();
        });
        w->aHelpAbout->trigger();
    }
    QVERIFY(AboutBox);
    QCOMPARE(AboutBox->parent(), w.Form.get());
    // Two openings and one read: the second trigger must reuse the box made by the first.
    QCOMPARE(reads, 1);
    QCOMPARE(AboutBox->Version->text(), QString("Version :1.2.3.4"));
    // The reader leaves LegalCopyright empty, so the label shows only its prefix and two spaces.
    QCOMPARE(AboutBox->Copyright->text(), QString("Copyright:  "));
    // Called by hand so that its effect on the AboutBox pointer can be checked while the window
    // object still exists.
    w->FormDestroy();
    QCOMPARE(AboutBox, nullptr);
    SetVersionInfoReader(nullptr);
}

void TestMainWindow::dialogsAreMadeOnFirstUseAndKept()
{
    // The window makes no dialog while it starts; the options and footer
    // commands make theirs the first time, owned by the window, and show the
    // same one again the next time.
    TWindow w;
    QCOMPARE(OptionsForm, nullptr);
    QCOMPARE(SaveImagesDialog, nullptr);
    QCOMPARE(FooterEditDialog, nullptr);
    QCOMPARE(EditFrameForm, nullptr);
    auto rejectModal = [](QDialog *&shown) {
        QTimer::singleShot(0, [&shown] {
            shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (shown)
                shown->reject();
        });
    };
    QDialog *first = nullptr, *second = nullptr;
    rejectModal(first);
    w->aFileOptions->trigger();
    rejectModal(second);
    w->aFileOptions->trigger();
    QVERIFY(OptionsForm != nullptr);
    QCOMPARE(first, static_cast<QDialog *>(OptionsForm));
    QCOMPARE(second, first);
    QCOMPARE(OptionsForm->parent(), w.Form.get());

    first = second = nullptr;
    rejectModal(first);
    w->lbFooterDblClick(nullptr);
    rejectModal(second);
    w->lbFooterDblClick(nullptr);
    QVERIFY(FooterEditDialog != nullptr);
    QCOMPARE(first, static_cast<QDialog *>(FooterEditDialog));
    QCOMPARE(second, first);
    QCOMPARE(FooterEditDialog->parent(), w.Form.get());
}

void TestMainWindow::eachWindowHasDialogsOfItsOwn()
{
    // The options, export, footer, frame preview and about dialogs of a
    // window, in that order. The options and footer commands and the about
    // command show their real dialogs first, which are closed at once.
    using TDialogs = std::array<QPointer<QDialog>, 5>;
    auto use = [](TMainForm &form) {
        auto rejectNextModal = [] {
            QTimer::singleShot(0, [] {
                if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    modal->reject();
            });
        };
        rejectNextModal();
        form.aFileOptions->trigger();
        rejectNextModal();
        form.lbFooterDblClick(form.lbFooter);
        rejectNextModal();
        form.aHelpAbout->trigger();
        return TDialogs{&form.EnsureOptionsForm(), &form.EnsureSaveImagesDialog(), &form.EnsureFooterEditDialog(),
                        &form.EnsureEditFrameForm(), &form.EnsureAboutBox()};
    };
    auto globals = [] {
        return std::array<QDialog *, 5>{OptionsForm.data(), SaveImagesDialog.data(), FooterEditDialog.data(),
                                        EditFrameForm.data(), AboutBox.data()};
    };
    auto ownedBy = [](const TDialogs &dialogs, TMainForm *form) {
        for (const QPointer<QDialog> &dialog : dialogs)
            if (dialog.isNull() || dialog->parent() != form)
                return false;
        return true;
    };
    auto globalsAre = [&globals](const TDialogs &dialogs) {
        const auto now = globals();
        for (size_t i = 0; i < dialogs.size(); ++i)
            if (now[i] != dialogs[i].data())
                return false;
        return true;
    };
    const TDialogs none{};

    // A second window made while the first still lives gets dialogs of its
    // own; the globals follow the window that used them last.
    auto first = std::make_unique<TWindow>();
    const TDialogs firstDialogs = use(*first->Form);
    QVERIFY(ownedBy(firstDialogs, first->Form.get()));
    QVERIFY(globalsAre(firstDialogs));
    auto second = std::make_unique<TWindow>();
    QCOMPARE(MainForm.data(), second->Form.get());
    const TDialogs secondDialogs = use(*second->Form);
    QVERIFY(ownedBy(secondDialogs, second->Form.get()));
    for (size_t i = 0; i < firstDialogs.size(); ++i)
        QVERIFY(firstDialogs[i] != secondDialogs[i]);
    QVERIFY(globalsAre(secondDialogs));

    // The first window frees its dialogs; the globals keep the live ones.
    first.reset();
    for (const QPointer<QDialog> &dialog : firstDialogs)
        QVERIFY(dialog.isNull());
    QVERIFY(globalsAre(secondDialogs));
    QCOMPARE(MainForm.data(), second->Form.get());

    // Once the last window is gone every global is empty, and a window made
    // after it makes new dialogs instead of reaching freed ones.
    second.reset();
    QVERIFY(globalsAre(none));
    QCOMPARE(MainForm.data(), nullptr);
    TWindow third;
    QVERIFY(globalsAre(none));
    const TDialogs thirdDialogs = use(*third.Form);
    QVERIFY(ownedBy(thirdDialogs, third.Form.get()));
    QVERIFY(globalsAre(thirdDialogs));
    QCOMPARE(MainForm.data(), third.Form.get());
}

void TestMainWindow::aboutLongTextsWrapInsideThePanel()
{
    // A legal notice too long for one line of the fixed-size box wraps
    // inside the panel, and the comments move below it without leaving the
    // panel; the box keeps its size.
    const QFont saved = QApplication::font();
    QFont font = saved;
    // A fixed point size makes the text widths less dependent on the desktop's default font. It is
    // set before the box is built, so the labels are laid out with it.
    font.setPointSizeF(8);
    QApplication::setFont(font);
    SetVersionInfoReader([] {
        TVersionInfo info;
        info.LegalCopyright = "Copyright (C) 2026 the Kavrin developers and the contributors named in AUTHORS";
        info.Comments = "Viewer and editor for CTP and CTP2 sprite files";
        return info;
    });
    {
        // The box lives in an inner block, so it is gone before the reader and the font are put
        // back.
        TAboutBox box;
        QCOMPARE(box.size(), QSize(298, 213));
        const QRect inner = box.Panel1->contentsRect();
        // Proves that the notice needs more than one line at the label's width; without this the
        // checks below could pass with text that never wrapped.
        QVERIFY(box.Copyright->heightForWidth(box.Copyright->width()) > box.Copyright->fontMetrics().height());
        QVERIFY(box.Copyright->height() >= box.Copyright->heightForWidth(box.Copyright->width()));
        QVERIFY(inner.contains(box.Copyright->geometry()));
        QVERIFY(inner.contains(box.Comments->geometry()));
        QVERIFY(box.Comments->y() > box.Copyright->geometry().bottom());
        QVERIFY(box.Comments->height() >= box.Comments->heightForWidth(box.Comments->width()));
    }
    SetVersionInfoReader(nullptr);
    QApplication::setFont(saved);
}

void TestMainWindow::aboutTexts()
{
    // The program's own version data, generated at build time.
    TAboutBox box;
    // Reads the same data as the box does, so the comparisons follow the build and need no edit
    // when the version changes.
    const TVersionInfo info = ProgramVersionInfo();
    QCOMPARE(box.windowTitle(), QString("About"));
    QCOMPARE(box.ProductName->text(), QString("Kavrin"));
    QCOMPARE(box.Version->text(), TAboutBox::VersionText(info));
    // The last part of the number is left open; only the first three are fixed here.
    QVERIFY(box.Version->text().startsWith("Version :1.0.0."));
    QCOMPARE(box.Copyright->text(), "Copyright:  " + info.LegalCopyright);
    // Without this, an empty notice would satisfy the comparison above.
    QVERIFY(!info.LegalCopyright.isEmpty());
    QCOMPARE(box.Comments->text(), info.Comments);
    QCOMPARE(box.OKButton->text(), QString("OK"));
    QVERIFY(box.OKButton->isDefault());
}

void TestMainWindow::exitClosesTheWindow()
{
    TWindow w;
    // The window must really be on screen first, or the final check would hold without the exit
    // command doing anything.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    w->aFileExit->trigger();
    QVERIFY(!w->isVisible());
}

// The program's own application object, whose notify() is the last net
// under every event handler.
int main(int argc, char *argv[])
{
    // QTEST_MAIN would create a plain QApplication, so main is written out to use the program's
    // own class.
    TApplication application(argc, argv);
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
