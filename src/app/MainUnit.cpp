// The shell of the main window: layout, command table, start-up and
// shut-down, pane toggles, splitters, hint line and the about command.
#include "MainUnit.h"

#include "About.h"
#include "AnimGridLogic.h"
#include "AppErrors.h"
#include "ColorMenuStyle.h"
#include "LayoutFit.h"
#include "CTPSpriteUnit.h"
#include "EditFrameUnit.h"
#include "ExtSpinEdit.h"
#include "FileListBox.h"
#include "FooterEditUnit.h"
#include "OptionsDialogUnit.h"
#include "SaveImagesDialogUnit.h"
#include "SplitterBar.h"
#include "SpriteView.h"
#include "StepEditLogic.h"
#include "StringsUnit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The glyphs, the icon and the about picture live in this static library's
// resources, which a program linking it must register.
static void InitKavrinResources()
{
    // The initialiser of a function-level static runs once, on the first call, so building a
    // second window does not register the resources again. The function stands outside the unnamed
    // namespace below because Q_INIT_RESOURCE declares a global function and does not work inside
    // a namespace.
    static const bool done = [] {
        Q_INIT_RESOURCE(kavrin);
        return true;
    }();
    (void)done;
}

// These globals are guarded pointers and own nothing: each turns null by itself when its object is
// destroyed. The window's constructor sets MainForm, and EnsureDialog sets the five dialog
// pointers, so a dialog pointer here stays null until its dialog is first asked for.
QPointer<TMainForm> MainForm;
QPointer<TOptionsForm> OptionsForm;
QPointer<TSaveImagesDialog> SaveImagesDialog;
QPointer<TFooterEditDialog> FooterEditDialog;
QPointer<TEditFrameForm> EditFrameForm;
QPointer<TAboutBox> AboutBox;

namespace {

// A command glyph: the picture in the resources, or an empty 18 x 16 one.
QPixmap LoadGlyph(const QString &path, QSize size)
{
    QPixmap glyph(path);
    if (glyph.isNull()) {
        glyph = QPixmap(size);
        glyph.fill(Qt::transparent);
    }
    return glyph;
}

// A colour swatch as the colour items show it until the view draws its own.
QPixmap ColorSwatch(QColor color)
{
    QPixmap glyph(18, 16);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(Qt::black);
    painter.setBrush(color);
    // With a one-pixel pen the outline reaches one pixel past the given width and height: columns
    // 0 to 17 and rows 3 to 12. That fills the full 18 pixels of width and leaves three clear rows
    // above and three below.
    painter.drawRect(0, 3, 17, 9);
    return glyph;
}

// A status panel of a given least width that grows with its text, so that
// the text is never cut off in the font in use.
class TStatusPanel final : public QLabel {
public:
    TStatusPanel(const QString &text, int minWidth, QWidget *parent) : QLabel(text, parent), FMinWidth(minWidth)
    {
        // With a fixed horizontal policy the layout gives the panel exactly its size hint, so the
        // width follows the text both when it grows and when it shrinks again.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override
    {
        QSize size = QLabel::sizeHint();
        // With a least width of 100, a text that needs 60 pixels gets 100 and one that needs 140
        // gets 140.
        size.setWidth(qMax(FMinWidth, size.width()));
        return size;
    }
    // The least size equals the hint, so the status bar cannot squeeze the panel below its text
    // when the window gets narrow.
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int FMinWidth;
};

QLabel *PanelLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    // The letter after & in the text works as an Alt key only when the label has a buddy to pass
    // the focus to. The buddy must therefore exist before the label, or be set later, as is done
    // for lBGImgNum.
    auto *label = new QLabel(text, parent);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// The sixteen colours of the colour menus, platform colour values (red in
// the low byte).
constexpr quint32 MenuColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                    0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                    0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Ctrl and the numeric keypad's divide key.
const QKeySequence KeypadDivideKey(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Slash));

QColor PlatformColor(quint32 value)
{
    // For example 0x000080 gives red 128, green 0 and blue 0, which is maroon, and 0xFF0000 gives
    // pure blue. Bits above the low 24 are dropped.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace

TMainForm::TMainForm(const TAppPaths &Paths, const QStringList &Args, QWidget *parent)
    : QMainWindow(parent), FPaths(Paths)
{
    // Must come before the first use of a ":/kavrin/" path. Until the resources are registered
    // those paths find nothing, and the window icon and the glyphs would come out empty.
    InitKavrinResources();
    MainForm = this;
    setWindowTitle(QStringLiteral("Kavrin"));
    setWindowIcon(QIcon(QStringLiteral(":/kavrin/kavrin.png")));
    resize(800, 600);

    // The order of these calls matters. Commands take their icons from the glyph lists, menus and
    // tool bars hold the command actions, and the panes use both actions and toggle glyphs. The
    // events are wired further down, once the widgets they connect exist.
    LoadGlyphs();
    CreateCommands();
    CreateMenus();
    CreateToolBars();
    CreatePanes();
    CreateStatusBar();

    // The timer is only set up here, with a tick of 100 milliseconds, and not started. As a child
    // of the window it is destroyed with it.
    PlayTimer = new QTimer(this);
    PlayTimer->setInterval(100);
    connect(PlayTimer, &QTimer::timeout, this, GuardedSlot([this] { PlayTimerTimer(PlayTimer); }));

    OpenDialog.Kind = TFileDialogRequest::fdOpen;
    SaveDialog.Kind = TFileDialogRequest::fdSave;

    // No tool tips anywhere in the window: hints only feed the status bar.
    qApp->installEventFilter(this);

    WireOpenSaveEvents();
    WireViewEvents();
    WirePlaybackEvents();
    WireFrameSavesEvents();
    WireAnimPanelEvents();
    WireStepsEvents();
    WireFooterEvents();
    WireExportEvents();
    WireOptionsEvents();

    // Last, because it loads the settings and may open a sprite file, which needs the widgets and
    // wiring made above.
    FormCreate(Args);
}

TMainForm::~TMainForm()
{
    // qApp is null when the application object is already gone, and then there is no filter left
    // to remove. MainForm is cleared only if it still refers to this window, so a window built
    // later keeps its place in the global.
    if (qApp)
        qApp->removeEventFilter(this);
    // Cleared here, not only when QObject's destructor empties the guarded
    // pointer: the widgets destroyed after this body must not reach a window
    // that is half gone.
    if (MainForm == this)
        MainForm = nullptr;
}

// ---------------------------------------------------------------------------
// Wiring helpers

void TMainForm::ConnectAction(QAction *Action, TNotifyEvent Handler)
{
    // A null handler is allowed: the action then exists without doing anything when triggered.
    if (!Handler)
        return;
    // The action is passed to the handler as its sender, so one handler can serve many items and
    // read from the action which of them was chosen, as the eight zoom items do with
    // aViewZoomExecute. Having the window as context ends the connection when the window goes.
    connect(Action, &QAction::triggered, this, GuardedSlot([this, Action, Handler] { (this->*Handler)(Action); }));
}

// ---------------------------------------------------------------------------
// Glyphs

void TMainForm::LoadGlyphs()
{
    ilColorMenu.clear();
    // The position in this list is the glyph number used in the command table and the menus.
    // Entries 0 to 15 are the swatches of MenuColors, 16 to 18 are the custom and system swatches,
    // where 17 starts in the button colour, and 19 to 54 come from picture files named after their
    // number.
    for (int i = 0; i < 55; ++i) {
        if (i < 16)
            ilColorMenu << ColorSwatch(PlatformColor(MenuColors[i]));
        else if (i <= 18)
            ilColorMenu << ColorSwatch(i == 17 ? palette().color(QPalette::Button) : QColor(Qt::black));
        else
            ilColorMenu << LoadGlyph(QStringLiteral(":/kavrin/glyphs/%1.png").arg(i), QSize(18, 16));
    }
    // A separate numbering, 0 to 6, for the step commands: glyph 1 here is the delete picture,
    // while glyph 1 in ilColorMenu is the maroon swatch.
    ilAnimListActive.clear();
    for (int i = 0; i < 7; ++i)
        ilAnimListActive << LoadGlyph(QStringLiteral(":/kavrin/anim/%1.png").arg(i), QSize(16, 16));
    // Two pictures for the toggle strips: 1 goes with a part that is shown and 0 with one that is
    // hidden.
    ImageList2.clear();
    for (int i = 0; i < 2; ++i)
        ImageList2 << LoadGlyph(QStringLiteral(":/kavrin/toggle/%1.png").arg(i), QSize(10, 3));
}

void TMainForm::SetColorMenuGlyph(int Index, const QPixmap &Glyph)
{
    // An index outside the list is ignored, so the list never grows here and no action changes.
    if (Index < 0 || Index >= ilColorMenu.size())
        return;
    ilColorMenu[Index] = Glyph;
    // An action keeps its own icon, so changing the list alone would not show. Each action
    // registered for the index gets the new picture; index 17, for instance, belongs to the system
    // item of both the background and the shadow menu.
    for (const auto &[action, glyph] : FColorMenuGlyphUsers)
        if (glyph == Index)
            action->setIcon(QIcon(Glyph));
}

int TMainForm::ToggleGlyphIndex(const QToolButton *Button) const
{
    // A null button or one without the property reads as 0, the same as a hidden part. The click
    // handlers use this number as the state of the toggle, so it has to change whenever the part
    // is shown or hidden.
    return Button ? Button->property("GlyphIndex").toInt() : 0;
}

// ---------------------------------------------------------------------------
// Command table

QAction *TMainForm::NewCommand(QAction *&Action, const QString &Caption, const QKeySequence &Key, int Glyph,
                               const QString &Hint, TNotifyEvent Handler, bool UseAnimGlyphs)
{
    // Action is a reference to the window's member, so the member is set here and the result is
    // the same pointer. The window owns the action. The member must be filled before a menu or
    // tool bar is built from it.
    Action = new QAction(Caption, this);
    if (!Key.isEmpty())
        Action->setShortcut(Key);
    // A glyph of -1 means a command without a picture. An index past the end of a list gives an
    // empty icon, since value() answers a null pixmap there.
    if (Glyph >= 0) {
        if (UseAnimGlyphs) {
            Action->setIcon(QIcon(ilAnimListActive.value(Glyph)));
        } else {
            Action->setIcon(QIcon(ilColorMenu.value(Glyph)));
            // Only glyphs from ilColorMenu are registered for later replacement. A step command
            // must stay out of this list, or changing swatch 6 would also change the picture of
            // aAnimInsert.
            FColorMenuGlyphUsers.append({Action, Glyph});
        }
    }
    // The status tip keeps the whole "short|long" text, and the part before the bar is cut off
    // only when the hint is shown.
    Action->setStatusTip(Hint);
    // An empty tool tip does not keep a tool button silent, because Qt then falls back to the
    // action's caption. That is why eventFilter swallows the tool tip events as well.
    Action->setToolTip(QString());
    Action->setData(Glyph);
    ConnectAction(Action, Handler);
    // Adding the action to the window itself makes its short cut work without a menu entry, as for
    // aViewZoomIn, which is on the tool bar but in no menu.
    addAction(Action);
    Commands.append(Action);
    return Action;
}

void TMainForm::CreateCommands()
{
    using K = QKeySequence;
    const K none;
    // Each row gives the member, caption, short cut, glyph number and hint. A hint with no bar,
    // such as that of aViewFileList, is shown whole. The optional last argument takes the glyph
    // from ilAnimListActive instead of ilColorMenu.
    NewCommand(aFileOpen, "&Open...", K(Qt::CTRL | Qt::Key_O), 19, "Open|Open a CTP Sprite File",
               &TMainForm::aFileOpenExecute);
    NewCommand(aFileNew, "&New", K(Qt::CTRL | Qt::Key_N), 20, "New Sprite File|Create a new Sprite File",
               &TMainForm::aFileNewExecute);
    NewCommand(aFileSave, "&Save Sprite File...", K(Qt::CTRL | Qt::Key_S), 21, "Save|Save the Sprite File",
               &TMainForm::aFileSaveExecute);
    NewCommand(aFileSaveCombined, "Save Com&bined Image", K(Qt::CTRL | Qt::Key_B), 53, QString(),
               &TMainForm::aSaveCombinedImageExecute);
    NewCommand(aFileSaveMaskedImage, "Save Mas&ked Image", K(Qt::CTRL | Qt::Key_K), 52,
               "Save image with mask|Save the colored pixels and the transparancy mask.",
               &TMainForm::aFileSaveMaskedImageExecute);
    NewCommand(aFileSaveImage, "Save &Pixels", K(Qt::CTRL | Qt::Key_P), 25,
               "Save frame image|Save image part of current frame", &TMainForm::aFileSaveImageExecute);
    NewCommand(aFileSaveMask, "Save &Mask", K(Qt::CTRL | Qt::Key_M), 27,
               "Save mask image|Save mask part of current frame", &TMainForm::aFileSaveMaskExecute);
    NewCommand(aFileSaveShadow, "Save S&hadow", K(Qt::CTRL | Qt::Key_H), 26,
               "Save shadow image|Save shadow part of current frame", &TMainForm::aFileSaveShadowExecute);
    NewCommand(aFileSaveDisplayImage, "Save &Display Image", K(Qt::CTRL | Qt::SHIFT | Qt::Key_S), 25, QString(),
               &TMainForm::aFileSaveDisplayImageExecute);
    NewCommand(aFileOpenDir, "Open &Directory...", K(Qt::CTRL | Qt::Key_D), 23,
               "Open a Directory|List all .sp-files in a directory in the file-list",
               &TMainForm::aFileOpenDirExecute);
    NewCommand(aFileExportImages, "Ex&port Images...", K(Qt::CTRL | Qt::Key_E), 54, QString(),
               &TMainForm::aFileExportImagesExecute);
    NewCommand(aFileImportScript, "&Import Script...", K(Qt::CTRL | Qt::Key_I), 36,
               "Import a script into a new Sprite File", &TMainForm::aFileImportScriptExecute);
    NewCommand(aFileExportScript, "Ex&port Script...", none, 35, "Export current SpriteFile as a script.",
               &TMainForm::aFileExportScriptExecute);
    NewCommand(aFileOptions, "&Options", K(Qt::SHIFT | Qt::Key_F2), 24, "Options|Set program options.",
               &TMainForm::aFileOptionsExecute);
    NewCommand(aFileExit, "E&xit", K(Qt::CTRL | Qt::Key_X), 22, "Exit program|Exit Kavrin.",
               &TMainForm::aFileExitExecute);
    NewCommand(aEditAddFrame, "&Add Frame...", none, -1, QString(), &TMainForm::aEditAddFrameExecute);
    NewCommand(aEditInsertFrame, "&Insert Frame...", none, 33,
               "Insert a frame|Insert a new frame graphics into the curent headding",
               &TMainForm::aEditInsertFrameExecute);
    NewCommand(aEditRemoveFrame, "&Remove Frame", none, 34,
               "Remove a Frme|Remove the currently selected frame graphics", &TMainForm::aEditRemoveFrameExecute);
    NewCommand(aEditEditFrame, "&Edit Frame...", none, -1, QString(), &TMainForm::aEditEditFrameExecute);
    NewCommand(aEditReplaceFrame, "Replace &Frame", none, -1, QString(), &TMainForm::aEditReplaceFrameExecute);
    NewCommand(aViewFileList, "View File List", none, 31, "Hide or Show the file list",
               &TMainForm::aViewFileListExecute);
    // The action starts out checked because the file pane starts out visible. setChecked() emits
    // toggled but not triggered, so aViewFileListExecute does not run here and the pane is not
    // switched.
    aViewFileList->setCheckable(true);
    aViewFileList->setChecked(true);
    // Ctrl and the main keyboard's plus key (also typed without Shift, "="),
    // and Ctrl and the numeric keypad's divide key.
    NewCommand(aViewZoomIn, "Zoom In", K(Qt::CTRL | Qt::Key_Plus), 38, QString(), &TMainForm::aViewZoomInExecute);
    // This call replaces the single key set by NewCommand with the whole list, so the first key
    // has to be named again. The first one is also the key that menus and texts show.
    aViewZoomIn->setShortcuts({K(Qt::CTRL | Qt::Key_Plus), K(Qt::CTRL | Qt::Key_Equal)});
    NewCommand(aViewZoomOut, "Zoom Out", KeypadDivideKey, 37, QString(), &TMainForm::aViewZoomOutExecute);
    // On X11 Qt matches short cuts without the keypad modifier, so the
    // keypad's divide key arrives as Ctrl+/ there; eventFilter keeps the main
    // keyboard's slash from using that second binding.
    aViewZoomOut->setShortcuts({KeypadDivideKey, K(Qt::CTRL | Qt::Key_Slash)});
    NewCommand(aHelpIndex, "&Index...", K(Qt::Key_F1), 39, "Display Help File|Open the Kavrin help file",
               &TMainForm::aHelpIndexExecute);
    NewCommand(aHelpAbout, "&About...", K(Qt::SHIFT | Qt::Key_F1), 40, "Show About box|Show the Kavrin About Box",
               &TMainForm::aHelpAboutExecute);
    NewCommand(aPlayPlay, "Play", none, 32, QString(), &TMainForm::aPlayPlayExecute);
    NewCommand(aPlayStop, "Stop", none, 41, QString(), &TMainForm::aPlayStopExecute);
    NewCommand(aPlayPause, "Pause", none, 43, QString(), &TMainForm::aPlayPauseExecute);
    NewCommand(aRenderImage, "Frame &Image", none, -1, "Render frame image|Render the frame image on screen",
               &TMainForm::aRenderImageExecute);
    NewCommand(aRenderTranspMask, "Transparency &Mask", none, -1,
               "Render transparency mask|Render the transperency mask on screen",
               &TMainForm::aRenderTranspMaskExecute);
    NewCommand(aRenderShadow, "&Shadow", none, -1, QString(), &TMainForm::aRenderShadowExecute);
    for (QAction *render : {aRenderImage, aRenderTranspMask, aRenderShadow})
        render->setCheckable(true);
    // From here on the glyph numbers refer to ilAnimListActive, as the last argument says. They
    // follow that list's own numbering and not the order of the rows: Insert comes second but uses
    // picture 6.
    NewCommand(aAnimAdd, "&Add", none, 0, QString(), &TMainForm::aAnimAddExecute, true);
    NewCommand(aAnimInsert, "&Insert", none, 6, QString(), &TMainForm::aAnimInsertExecute, true);
    NewCommand(aAnimDelete, "&Delete", none, 1, QString(), &TMainForm::aAnimDeleteExecute, true);
    NewCommand(aAnimUp, "&Up", none, 2, QString(), &TMainForm::aAnimUpExecute, true);
    NewCommand(aAnimDown, "Dow&n", none, 3, QString(), &TMainForm::aAnimDownExecute, true);
    NewCommand(aAnimFirst, "&First", none, 4, QString(), &TMainForm::aAnimFirstExecute, true);
    NewCommand(aAnimLast, "&Last", none, 5, QString(), &TMainForm::aAnimLastExecute, true);

    // Disabled for the whole run.
    for (QAction *disabled : {aFileNew, aFileImportScript, aFileExportScript, aEditAddFrame, aEditInsertFrame,
                              aEditRemoveFrame, aEditEditFrame, aEditReplaceFrame, aHelpIndex})
        disabled->setEnabled(false);
}

void TMainForm::CreateMenus()
{
    QMenuBar *bar = menuBar();
    // Keeps the bar inside the window on platforms that would otherwise move it to the desktop's
    // own menu bar.
    bar->setNativeMenuBar(false);
    // Hovering a menu title feeds the hint line too.
    connect(bar, &QMenuBar::hovered, this, GuardedSlot([this](QAction *action) { SetHint(action->statusTip()); }));

    miFile = bar->addMenu(QStringLiteral("&File"));
    miFile->menuAction()->setStatusTip(QStringLiteral("Open, save, import, export, etc."));
    miFile->addAction(aFileOpen);
    miFile->addAction(aFileNew);
    miFile->addAction(aFileSave);
    miFileSaveImages = miFile->addMenu(QStringLiteral("&Save ..."));
    miFileSaveImages->menuAction()->setStatusTip(QStringLiteral("Save Image of..."));
    miFileSaveImages->addAction(aFileSaveCombined);
    miFileSaveImages->addAction(aFileSaveMaskedImage);
    miFileSaveImages->addAction(aFileSaveImage);
    miFileSaveImages->addAction(aFileSaveMask);
    miFileSaveImages->addAction(aFileSaveShadow);
    miFile->addAction(aFileSaveDisplayImage);
    miFile->addAction(aFileOpenDir);
    miFile->addSeparator();
    miFile->addAction(aFileExportImages);
    // A second name for the same action, not a new one. Enabling, disabling or renaming through
    // either name affects both, and neither may be deleted on its own.
    miExportImages = aFileExportImages;
    miFile->addAction(aFileImportScript);
    miFile->addAction(aFileExportScript);
    miFile->addSeparator();
    miFile->addAction(aFileOptions);
    miFile->addSeparator();
    miFile->addAction(aFileExit);

    miEdit = bar->addMenu(QStringLiteral("&Edit"));
    miEdit->addAction(aEditAddFrame);
    miEdit->addAction(aEditInsertFrame);
    miEdit->addAction(aEditRemoveFrame);
    miEdit->addAction(aEditEditFrame);

    miColors = bar->addMenu(QStringLiteral("&Colors"));
    miColorBackground = miColors->addMenu(QStringLiteral("&Background"));
    miColorBackground->menuAction()->setStatusTip(QStringLiteral("Set background color"));
    miColorShadow = miColors->addMenu(QStringLiteral("&Shadow"));
    // The mark of the chosen colour stands beside its swatch.
    auto *colorMenuStyle = new TColorMenuStyle(this);
    // setStyle() does not take ownership, so the window is the style's parent and keeps it alive
    // for the menus. A style set on a menu does not pass on to its submenus, so each menu that
    // needs it gets its own call.
    miColorBackground->setStyle(colorMenuStyle);
    miColorShadow->setStyle(colorMenuStyle);
    // Action groups are exclusive by default, so one background item and one shadow item are
    // marked at a time. Two separate groups keep the two choices independent of each other.
    BgColorGroup = new QActionGroup(this);
    ShColorGroup = new QActionGroup(this);
    // The order must match MenuColors and the two member tables below, because one index serves
    // all of them: index 9 is "&Red", colour 0x0000FF and miColorBgRed.
    const QStringList captions = {"&Black", "&Maroon", "Gr&een", "&Olive",  "&Navy", "&Purple",
                                  "&Teal",  "&Gray",   "&Silver", "&Red",   "&Lime", "&Yellow",
                                  "Bl&ue",  "&Fuchsia", "&Aqua",  "&White"};
    auto colorItem = [this](QMenu *menu, QActionGroup *group, const QString &caption, int glyph,
                            TNotifyEvent handler) {
        QAction *item = menu->addAction(caption);
        item->setCheckable(true);
        group->addAction(item);
        // The invert item passes -1 and gets no picture. The others are registered with their
        // glyph number so that SetColorMenuGlyph can repaint them later.
        if (glyph >= 0) {
            item->setIcon(QIcon(ilColorMenu.value(glyph)));
            FColorMenuGlyphUsers.append({item, glyph});
        }
        ConnectAction(item, handler);
        return item;
    };
    for (int i = 0; i < 16; ++i) {
        BgColorItems[i] = colorItem(miColorBackground, BgColorGroup, captions[i], i, &TMainForm::miColorBgClick);
        // The data is the index into the sixteen colours. The custom, system and invert items
        // carry none, and an empty value read as a number gives 0, the index of black. A handler
        // shared with the system item must therefore tell it apart by the action itself.
        BgColorItems[i]->setData(i);
    }
    miColorBackground->addSeparator();
    // The custom items have glyphs of their own, 16 here and 18 in the shadow menu, so each can
    // show a different chosen colour. Both system items share glyph 17.
    miColorBgCustom = colorItem(miColorBackground, BgColorGroup, "&Custom", 16, &TMainForm::miColorBgCustomClick);
    miColorBgSystem = colorItem(miColorBackground, BgColorGroup, "S&ystem", 17, &TMainForm::miColorBgClick);
    miColorShInvert = colorItem(miColorShadow, ShColorGroup, "&Invert", -1, &TMainForm::miColorShInvertClick);
    for (int i = 0; i < 16; ++i) {
        ShColorItems[i] = colorItem(miColorShadow, ShColorGroup, captions[i], i, &TMainForm::miColorShClick);
        ShColorItems[i]->setData(i);
    }
    miColorShadow->addSeparator();
    miColorShCustom = colorItem(miColorShadow, ShColorGroup, "&Custom", 18, &TMainForm::miColorShCustomClick);
    miColorShSystem = colorItem(miColorShadow, ShColorGroup, "S&ystem", 17, &TMainForm::miColorShClick);
    // These tables hold the addresses of the named members, so the loop below can make each name
    // an alias of the item at the same index. Both tables must keep the order of the captions, or
    // a name would refer to the wrong colour.
    QAction **bg[16] = {&miColorBgBlack, &miColorBgMaroon, &miColorBgGreen, &miColorBgOlive,
                        &miColorBgNavy,  &miColorBgPurple, &miColorBgTeal,  &miColorBgGray,
                        &miColorBgSilver, &miColorBgRed,   &miColorBgLime,  &miColorBgYellow,
                        &miColorBgBlue,  &miColorBgFuchsia, &miColorBgAqua, &miColorBgWhite};
    QAction **sh[16] = {&miColorShBlack, &miColorShMaroon, &miColorShGreen, &miColorShOlive,
                        &miColorShNavy,  &miColorShPurple, &miColorshTeal,  &miColorShGray,
                        &miColorShSilver, &miColorShRed,   &miColorShLime,  &miColorShYellow,
                        &miColorShBlue,  &miColorShFuchsia, &miColorShAqua, &miColorShWhite};
    for (int i = 0; i < 16; ++i) {
        *bg[i] = BgColorItems[i];
        *sh[i] = ShColorItems[i];
    }
    // These calls only set the marks. The click handlers hang on triggered, which setChecked()
    // does not emit, so no colour is changed here.
    miColorBgBlack->setChecked(true);
    miColorShGray->setChecked(true);

    miView = bar->addMenu(QStringLiteral("&View"));
    miViewZoom = miView->addMenu(QStringLiteral("&Zoom"));
    ZoomGroup = new QActionGroup(this);
    // For i = 3 this makes "Zoom 4x" with the short cut Ctrl+4 and the data 4. The data is the
    // zoom factor itself, whereas the position in miZoom is one less.
    for (int i = 0; i < 8; ++i) {
        QAction *item = miViewZoom->addAction(QStringLiteral("Zoom &%1x").arg(i + 1));
        item->setCheckable(true);
        item->setData(i + 1);
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        ZoomGroup->addAction(item);
        ConnectAction(item, &TMainForm::aViewZoomExecute);
        // Adds the item to the window too, so that its short cut does not depend on the menu.
        addAction(item);
        miZoom[i] = item;
    }
    // A zoom factor outside 1 to 8 leaves no item marked.
    ZoomGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    miZoom[0]->setChecked(true);
    miViewScriptImportLog = miView->addAction(QStringLiteral("Script Import &Log"));
    miViewScriptImportLog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    miViewScriptImportLog->setEnabled(false);
    miView->addAction(aViewFileList);
    miView->setStyle(colorMenuStyle);
    miViewFileList = aViewFileList;

    miHelp = bar->addMenu(QStringLiteral("&Help"));
    miHelp->addAction(aHelpIndex);
    miHelp->addAction(aHelpAbout);

    for (QMenu *menu : {miFile, miFileSaveImages, miEdit, miColors, miColorBackground, miColorShadow, miView,
                        miViewZoom, miHelp})
        menu->setToolTipsVisible(false);
}

void TMainForm::CreateToolBars()
{
    ToolBar1 = new QToolBar(QStringLiteral("ToolBar1"), this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(18, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Without this, a right click on the bar would reach the main window's own menu, from which
    // the user can hide the tool bar. PreventContextMenu also stops the event from passing on to
    // the parent.
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    for (QAction *action : {aFileNew, aFileOpen, aFileOpenDir, aFileSave, aFileExit})
        ToolBar1->addAction(action);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aViewFileList);
    // The bar creates the button while adding the action, so it can be looked up only afterwards;
    // before that the result would be null.
    tbViewFileList = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(aViewFileList));
    ToolBar1->addSeparator();
    ToolBar1->addAction(aViewZoomIn);
    ToolBar1->addAction(aViewZoomOut);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aPlayStop);
    tbPlayStop = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(aPlayStop));
    // This button is made by hand rather than by adding an action to the bar. Its default action
    // can then be exchanged, for example from aPlayPlay to aPlayPause, while the button keeps its
    // place.
    tbPlayPause = new QToolButton(ToolBar1);
    tbPlayPause->setObjectName(QStringLiteral("tbPlayPause"));
    tbPlayPause->setDefaultAction(aPlayPlay);
    tbPlayPause->setAutoRaise(true);
    tbPlayPause->setIconSize(QSize(18, 16));
    ToolBar1->addWidget(tbPlayPause);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aHelpAbout);
    ToolBar1->addAction(aHelpIndex);
    // Has to follow the last button, because it reaches only those that exist by now, both the
    // ones made by the bar and tbPlayPause.
    for (QToolButton *button : ToolBar1->findChildren<QToolButton *>())
        button->setMinimumWidth(25);

    // The menu shares its actions with ToolBar2, so a step command that is disabled is greyed in
    // both places. It opens from the context menu request of sgAnimSequence, which CreatePanes
    // connects.
    pmAnimFrames = new QMenu(this);
    pmAnimFrames->addAction(aAnimAdd);
    pmAnimFrames->addAction(aAnimInsert);
    pmAnimFrames->addAction(aAnimDelete);
    pmAnimFrames->addSeparator();
    pmAnimFrames->addAction(aAnimUp);
    pmAnimFrames->addAction(aAnimDown);
    pmAnimFrames->addAction(aAnimFirst);
    pmAnimFrames->addAction(aAnimLast);
    pmiAdd = aAnimAdd;
    pmiInsert = aAnimInsert;
    pmiDelete = aAnimDelete;
    pmiUp = aAnimUp;
    pmiDown = aAnimDown;
    pmiFirst = aAnimFirst;
    pmiLast = aAnimLast;
}

void TMainForm::CreatePanes()
{
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setCentralWidget(central);

    // File list pane.
    pFileList = new QWidget(central);
    pFileList->setObjectName(QStringLiteral("pFileList"));
    // A fixed width sets the least and the greatest width together. The pane width functions
    // further down rely on that: they read the width back through minimumWidth().
    pFileList->setFixedWidth(145);
    auto *fileLayout = new QVBoxLayout(pFileList);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    FileListBox = new TFileListBox(pFileList);
    fileLayout->addWidget(FileListBox);
    Splitter1 = new TSplitterBar(pFileList, central);

    // Settings pane.
    pOptions = new QWidget(central);
    pOptions->setObjectName(QStringLiteral("pOptions"));
    pOptions->setFixedWidth(157);
    auto *options = new QVBoxLayout(pOptions);
    options->setContentsMargins(2, 2, 2, 0);
    options->setSpacing(2);
    lbAnim = new QListWidget(pOptions);
    lbAnim->setFixedHeight(97);
    lAnimations = PanelLabel(QStringLiteral("&Animations"), lbAnim, pOptions);
    options->addWidget(lAnimations);
    options->addWidget(lbAnim);
    sgHeadings = new QTableWidget(5, 3, pOptions);
    sgHeadings->setFixedHeight(88);
    sgHeadings->horizontalHeader()->hide();
    sgHeadings->verticalHeader()->hide();
    // The three columns take 91 + 30 + 30 = 151 pixels, which fits into the 153 left of the pane's
    // 157 after the two side margins of 2.
    sgHeadings->setColumnWidth(0, 91);
    sgHeadings->setColumnWidth(1, 30);
    sgHeadings->setColumnWidth(2, 30);
    // Five rows of 16 take 80 of the 88 pixels of height, so every row is visible although both
    // scroll bars are off. The least section size is set too, because the style's own minimum can
    // be larger than 16.
    sgHeadings->verticalHeader()->setDefaultSectionSize(16);
    sgHeadings->verticalHeader()->setMinimumSectionSize(16);
    sgHeadings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgHeadings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgHeadings->setSelectionMode(QAbstractItemView::SingleSelection);
    UseCompactCellMargins(sgHeadings);
    lHeadings = PanelLabel(QStringLiteral("&Headdings"), sgHeadings, pOptions);
    options->addWidget(lHeadings);
    options->addWidget(sgHeadings);
    cbPlayAllHeadings = new QCheckBox(QStringLiteral("&Play All Headings"), pOptions);
    options->addWidget(cbPlayAllHeadings);
    gbRender = new QGroupBox(QStringLiteral("Render: "), pOptions);
    auto *render = new QVBoxLayout(gbRender);
    // Narrow margins: "Transparency Mask" fills the pane's width.
    render->setContentsMargins(3, 2, 2, 2);
    render->setSpacing(0);
    // Ties a check box to a command in both directions. A click triggers the action, which flips
    // its own mark and runs the handler, and the toggled signal then sets the box to the action's
    // state. If code changes the action instead, the box follows in the same way, so the action is
    // the one that counts.
    auto boundCheckBox = [this, render](QAction *action) {
        auto *box = new QCheckBox(action->text(), gbRender);
        box->setStatusTip(action->statusTip());
        connect(box, &QCheckBox::clicked, action, &QAction::trigger);
        connect(action, &QAction::toggled, box, GuardedSlot([box](bool on) {
                    // Keeps the box from sending signals of its own while it merely copies the
                    // action's state.
                    const QSignalBlocker blocker(box);
                    box->setChecked(on);
                }));
        // A QAction has no check box to grey by itself, so the enabled state is copied here on
        // each change of the action.
        connect(action, &QAction::changed, box, GuardedSlot([box, action] { box->setEnabled(action->isEnabled()); }));
        render->addWidget(box);
        return box;
    };
    cbRenderImage = boundCheckBox(aRenderImage);
    cbRenderTranspMask = boundCheckBox(aRenderTranspMask);
    cbRenderShadow = boundCheckBox(aRenderShadow);
    options->addWidget(gbRender);
    lBGImgNum = PanelLabel(QStringLiteral("&Backg. image index"), nullptr, pOptions);
    seBGImgNum = new TExtSpinEdit(pOptions);
    seBGImgNum->SetSmallArrows(true);
    seBGImgNum->SetLoop(false);
    // With both limits at 0 the only possible value is 0. The upper limit has to be raised before
    // another index can be chosen.
    seBGImgNum->SetMinValue(0);
    seBGImgNum->SetMaxValue(0);
    seBGImgNum->SetValue(0);
    lBGImgNum->setBuddy(seBGImgNum);
    options->addWidget(lBGImgNum);
    options->addWidget(seBGImgNum);
    // The stretch takes up the spare height, which keeps the footer list at the bottom of the pane
    // and the other controls at the top.
    options->addStretch(1);
    lbFooter = new QListWidget(pOptions);
    lbFooter->setFixedHeight(105);
    options->addWidget(lbFooter);
    Splitter2 = new TSplitterBar(pOptions, central);

    // Animation pane.
    pActionList = new QWidget(central);
    pActionList->setObjectName(QStringLiteral("pActionList"));
    pActionList->setFixedWidth(166);
    auto *anim = new QVBoxLayout(pActionList);
    anim->setContentsMargins(0, 0, 0, 0);
    anim->setSpacing(0);
    pSpriteInfo = new QWidget(pActionList);
    auto *spriteInfo = new QFormLayout(pSpriteInfo);
    spriteInfo->setContentsMargins(2, 2, 2, 2);
    spriteInfo->setVerticalSpacing(2);
    eSpriteNumFrames = new QLineEdit(pSpriteInfo);
    eSpriteFirstFrame = new QLineEdit(pSpriteInfo);
    spriteInfo->addRow(PanelLabel(QStringLiteral("Sprite Num Frames"), nullptr, pSpriteInfo), eSpriteNumFrames);
    spriteInfo->addRow(PanelLabel(QStringLiteral("Sprite First Frame"), nullptr, pSpriteInfo), eSpriteFirstFrame);
    anim->addWidget(pSpriteInfo);
    pAnimationInfo = new QWidget(pActionList);
    auto *animInfo = new QFormLayout(pAnimationInfo);
    animInfo->setContentsMargins(2, 2, 2, 2);
    animInfo->setVerticalSpacing(2);
    animInfo->setRowWrapPolicy(QFormLayout::DontWrapRows);
    cbAnimType = new QComboBox(pAnimationInfo);
    // The position in the list is the index the combo box reports: 0 for sequential, 1 for loop
    // and 2 for back and forth. Inserting or reordering entries changes those numbers for the code
    // that reads them.
    cbAnimType->addItems({QStringLiteral("Sequential"), QStringLiteral("Loop"), QStringLiteral("Back-n-Forth")});
    eAnimNumFrames = new QLineEdit(pAnimationInfo);
    eAnimPlaybackTime = new QLineEdit(pAnimationInfo);
    eAnimDelay = new QLineEdit(pAnimationInfo);
    // The type list is wider than the number edits: it takes a row of its
    // own under its label.
    animInfo->addRow(PanelLabel(QStringLiteral("Anim Type"), cbAnimType, pAnimationInfo));
    animInfo->addRow(cbAnimType);
    animInfo->addRow(PanelLabel(QStringLiteral("Anim &Num Frames:"), eAnimNumFrames, pAnimationInfo), eAnimNumFrames);
    animInfo->addRow(PanelLabel(QStringLiteral("Anim Playback &Time:"), eAnimPlaybackTime, pAnimationInfo),
                     eAnimPlaybackTime);
    animInfo->addRow(PanelLabel(QStringLiteral("Anim &Delay"), eAnimDelay, pAnimationInfo), eAnimDelay);
    anim->addWidget(pAnimationInfo);

    // Makes a narrow strip with one wide button and stores that button in the member passed by
    // reference. The button must be created before the connection, because the lambda copies the
    // pointer's value at that moment and would otherwise keep an unset one.
    auto toggleStrip = [this](QWidget *parent, QToolButton *&button, int glyph, TNotifyEvent handler) {
        auto *strip = new QWidget(parent);
        strip->setFixedHeight(9);
        auto *layout = new QHBoxLayout(strip);
        layout->setContentsMargins(0, 0, 0, 0);
        button = new QToolButton(strip);
        button->setAutoRaise(true);
        button->setFixedHeight(9);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setIconSize(QSize(10, 3));
        // The starting number has to match what is visible at first: 1 for the details, which are
        // shown, and 0 for the sprite frame list, which is hidden below. Otherwise the first click
        // would do nothing visible.
        button->setProperty("GlyphIndex", glyph);
        button->setIcon(QIcon(ImageList2.value(glyph)));
        connect(button, &QToolButton::clicked, this, GuardedSlot([this, button, handler] { (this->*handler)(button); }));
        layout->addWidget(button);
        return strip;
    };
    pShowAnimInfo = toggleStrip(pActionList, tbShowHideAnimDetail, 1, &TMainForm::tbShowHideAnimDetailClick);
    anim->addWidget(pShowAnimInfo);
    lbSpriteFrames = new QListWidget(pActionList);
    lbSpriteFrames->setMinimumHeight(0);
    pShowHideSpriteFramesList =
        toggleStrip(pActionList, tbShowHideSpriteFramesList, 0, &TMainForm::tbShowHideSpriteFramesListClick);
    sgAnimSequence = new QTableWidget(50, 5, pActionList);
    sgAnimSequence->horizontalHeader()->hide();
    sgAnimSequence->verticalHeader()->hide();
    sgAnimSequence->horizontalHeader()->setDefaultSectionSize(28);
    sgAnimSequence->horizontalHeader()->setMinimumSectionSize(10);
    sgAnimSequence->verticalHeader()->setDefaultSectionSize(16);
    sgAnimSequence->verticalHeader()->setMinimumSectionSize(16);
    sgAnimSequence->setSelectionMode(QAbstractItemView::SingleSelection);
    sgAnimSequence->setTabKeyNavigation(true);
    UseCompactCellMargins(sgAnimSequence);
    sgAnimSequence->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling widget such as a table, the requested position is in viewport coordinates.
    // It is therefore mapped from the viewport and not from the table, so that the menu opens at
    // the mouse.
    connect(sgAnimSequence, &QWidget::customContextMenuRequested, this, GuardedSlot([this](const QPoint &pos) {
                pmAnimFrames->popup(sgAnimSequence->viewport()->mapToGlobal(pos));
            }));
    // Row 0 and column 0 are the fixed title row and step-number column.
    for (int c = 0; c < sgAnimSequence->columnCount(); ++c) {
        for (int r = 0; r < sgAnimSequence->rowCount(); ++r) {
            // Only the title row and the number column get items, 5 + 49 = 54 in all. The other
            // cells have none at this point, so item() answers null for them until something is
            // put there.
            if (r != 0 && c != 0)
                continue;
            auto *item = new QTableWidgetItem;
            // Enabled but neither selectable nor editable, so a title cell looks normal but can't
            // be chosen or typed into.
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(palette().button());
            sgAnimSequence->setItem(r, c, item);
        }
    }
    lbSpriteFrames->hide();
    anim->addWidget(pShowHideSpriteFramesList);
    // The list and the grid have the same stretch, and a hidden widget takes no room in a layout,
    // so whichever of the two is visible fills the space.
    anim->addWidget(lbSpriteFrames, 1);
    anim->addWidget(sgAnimSequence, 1);
    pAnimToolBar = new QWidget(pActionList);
    pAnimToolBar->setFixedHeight(22);
    auto *stepBar = new QHBoxLayout(pAnimToolBar);
    stepBar->setContentsMargins(0, 0, 0, 0);
    ToolBar2 = new QToolBar(QStringLiteral("ToolBar2"), pAnimToolBar);
    ToolBar2->setIconSize(QSize(16, 16));
    // Seven buttons in the pane's width.
    ToolBar2->setStyleSheet(QStringLiteral("QToolBar { padding: 0px; spacing: 0px; border: 0px; }"
                                           "QToolButton { padding: 0px; margin: 0px; }"));
    ToolBar2->setContentsMargins(0, 0, 0, 0);
    ToolBar2->setContextMenuPolicy(Qt::PreventContextMenu);
    for (QAction *action : {aAnimAdd, aAnimInsert, aAnimDelete, aAnimUp, aAnimDown, aAnimFirst, aAnimLast})
        ToolBar2->addAction(action);
    auto button = [this](QAction *action) { return qobject_cast<QToolButton *>(ToolBar2->widgetForAction(action)); };
    tbAnimFrameAdd = button(aAnimAdd);
    ToolButton1 = button(aAnimInsert);
    tbAnimFrameDelete = button(aAnimDelete);
    tbAnimFrameUp = button(aAnimUp);
    tbAnimFrameDown = button(aAnimDown);
    tbAnimFrameFirst = button(aAnimFirst);
    tbAnimFrameLast = button(aAnimLast);
    stepBar->addWidget(ToolBar2);
    anim->addWidget(pAnimToolBar);
    Splitter3 = new TSplitterBar(pActionList, central);

    // The view.
    sbImage = new QScrollArea(central);
    // The view keeps its own size instead of being stretched to the scroll area, so scroll bars
    // appear when the image is larger than the space for it.
    sbImage->setWidgetResizable(false);
    sbImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    iSprite = new TSpriteView;
    // The scroll area takes ownership of the view, which is why it is created without a parent.
    sbImage->setWidget(iSprite);

    row->addWidget(pFileList);
    row->addWidget(Splitter1);
    row->addWidget(pOptions);
    row->addWidget(Splitter2);
    row->addWidget(pActionList);
    row->addWidget(Splitter3);
    row->addWidget(sbImage, 1);

    // The size is passed by reference, so the handler corrects it in place before the splitter
    // uses it. The callbacks capture the window, which holds the splitters as descendants.
    Splitter1->OnCanResize = [this](int &size, bool &accept) { Splitter1CanResize(Splitter1, size, accept); };
    Splitter2->OnCanResize = [this](int &size, bool &accept) { Splitter2CanResize(Splitter2, size, accept); };
    Splitter3->OnCanResize = [this](int &size, bool &accept) { Splitter3CanResize(Splitter3, size, accept); };
    Splitter1->OnMoved = [this] { Splitter1Moved(Splitter1); };
    Splitter2->OnMoved = [this] { Splitter2Moved(Splitter2); };
    Splitter3->OnMoved = [this] { Splitter3Moved(Splitter3); };
}

void TMainForm::CreateStatusBar()
{
    StatusBar = statusBar();
    StatusBar->setSizeGripEnabled(true);
    const char *texts[4] = {"FileName", "Version", "Frame", "Hint"};
    // The least widths of the first three panels; the hint takes the rest.
    const int widths[3] = {100, 50, 50};
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::fromLatin1(texts[i]);
        // The widths array has three entries and is read only for i below 3; the fourth label is a
        // plain one.
        QLabel *panel = i < 3 ? new TStatusPanel(text, widths[i], StatusBar) : new QLabel(text, StatusBar);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        // Shows a file name or hint as it is, even when it contains characters that the label
        // would otherwise take for markup.
        panel->setTextFormat(Qt::PlainText);
        if (i < 3) {
            StatusBar->addWidget(panel);
        } else {
            panel->setMinimumWidth(1);
            // Ignoring the size hint lets a long hint be cut off at the edge. With the usual
            // policy the label would demand room for its whole text and force the window wider.
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            StatusBar->addWidget(panel, 1);
        }
        StatusPanels[i] = panel;
    }
}

QString TMainForm::StatusPanelText(int Index) const
{
    // An index outside 0 to 3 gives an empty text here, and SetStatusPanelText ignores it.
    return (Index >= 0 && Index < 4) ? StatusPanels[Index]->text() : QString();
}

void TMainForm::SetStatusPanelText(int Index, const QString &Text)
{
    if (Index >= 0 && Index < 4)
        StatusPanels[Index]->setText(Text);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

void TMainForm::FormCreate(const QStringList &Args)
{
    // Each step runs by itself: a failing step is shown in an error box and
    // the following steps still run.
    Guarded([&] { FStepLogic->FAnimEditRow = 0; });
    Guarded([&] { FHint.clear(); });  // the hint line: event() below feeds AppHint
    // Comes before ShowAnim, which is given an animation inside this file. If making the file
    // fails, the pointer stays null and the next step passes null instead of reaching into a
    // missing object.
    Guarded([&] { FSpriteFile = std::make_unique<TCTPSpriteFile>(); });
    Guarded([&] { ShowAnim(FSpriteFile ? &FSpriteFile->MoveAnim() : nullptr); });
    Guarded([&] { LoadDirectorySettings(); });
    Guarded([&] { LoadSettings(); });
    Guarded([&] { InitColorMenus(); });
    // Entry 0 is the program's own name, so a file is opened only when there are at least two
    // entries. Further arguments are ignored.
    if (Args.size() > 1)
        Guarded([&] { OpenSpriteFile(Args.at(1)); });
}

void TMainForm::FormDestroy()
{
    // A second call returns at once, so the settings are not written twice and the objects below
    // are not released again.
    if (FShutDown)
        return;
    FShutDown = true;
    // The first failing write ends the saving: the same file would refuse
    // every later key too.
    bool written = true;
    // Guarded answers whether the step went through. When FPersistentDirs is set, the directories
    // are not written, and written stays true so that the other settings are still saved.
    if (!FSettings.Directories.FPersistentDirs)
        written = Guarded([&] { SaveDirectorySettings(); });
    if (written)
        Guarded([&] { SaveSettings(); });
    // The current animation can lie inside the sprite file, so FCurAnim is cleared together with
    // it and does not go on pointing into freed memory.
    FSpriteFile.reset();
    FCurAnim = nullptr;
    delete FAboutBox;  // empties AboutBox too when it refers to this box
}

// ---------------------------------------------------------------------------
// Hint line

QString TMainForm::GetLongHint(const QString &Hint)
{
    // "Open|Open a CTP Sprite File" has its bar at position 4, so the text from position 5 on is
    // returned. Only the first bar counts; a later one stays in the text.
    const int bar = Hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? Hint : Hint.mid(bar + 1);
}

void TMainForm::SetHint(const QString &Hint)
{
    // Avoids setting the same text again while the mouse moves within one item. FHint starts out
    // empty, so an empty hint at the very beginning also ends here and leaves the panel's starting
    // text in place.
    if (Hint == FHint)
        return;
    FHint = Hint;
    AppHint(qApp);
}

void TMainForm::AppHint(QObject *)
{
    // Panel 3 is the wide one at the end of the status bar. The parameter is not used; the text
    // comes from FHint, which must be set first.
    SetStatusPanelText(3, GetLongHint(FHint));
}

bool TMainForm::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // Qt's own handling would show a temporary message over the panels.
        SetHint(static_cast<QStatusTipEvent *>(event)->tip());
        // Answering true ends the handling here. Qt sends an empty tip when the mouse leaves an
        // item, and that clears the panel by the same path.
        return true;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed on the application, so it sees the events of every object, dialogs
    // included. It has to stay quick, and it lets through whatever it does not name.
    bool swallow = false;
    Guarded([&] {
        // Qt sends this event before it looks for a matching short cut. Accepting it says that the
        // widget wants the key itself, so the key then arrives as an ordinary key press and starts
        // no command.
        if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
            // Ctrl with the main keyboard's slash is no short cut of the
            // window: Zoom Out is bound to the keypad's divide key alone.
            const auto *key = static_cast<QKeyEvent *>(event);
            // The modifiers must be exactly Ctrl. The keypad's key also carries the keypad
            // modifier, fails this comparison and goes on to Zoom Out. Keys pressed in another
            // window of the program are left alone.
            if (key->key() == Qt::Key_Slash && key->modifiers() == Qt::ControlModifier &&
                static_cast<QWidget *>(watched)->window() == this) {
                event->accept();
                // Accepting alone is not enough: if the event went on, the widget could still
                // reset its accepted flag.
                swallow = true;
            }
        }
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            const QWidget *widget = static_cast<QWidget *>(watched);
            // A menu is a window of its own, so window() does not answer this form for it and it
            // needs the second test. Tool tips in the dialogs are not affected.
            if (widget->window() == this || qobject_cast<const QMenu *>(widget))
                swallow = true;
        }
    });
    return swallow || QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Window placement

void TMainForm::SetNormalBounds(const QRect &Bounds)
{
    // The maximised or minimised state has to end first, so that the move and the resize apply to
    // the normal window.
    setWindowState(Qt::WindowNoState);
    move(Bounds.topLeft());
    resize(Bounds.size());
    // Stored directly as well, because the move and resize events that call TrackNormalBounds may
    // come later, for instance when the window is not yet shown.
    FNormalBounds = Bounds;
}

void TMainForm::TrackNormalBounds()
{
    // While the window is minimised, maximised or full screen, the last normal bounds are kept.
    // pos() and size() are used because they are the counterparts of move() and resize(), so
    // SetNormalBounds can restore the stored rectangle without a shift by the window frame.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        FNormalBounds = QRect(pos(), size());
}

void TMainForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    TrackNormalBounds();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    TrackNormalBounds();
    KeepLeastSize();
}

void TMainForm::KeepLeastSize()
{
    // The layouts give the window its least size, at which no control of the
    // panes overlaps another and both tool bars show every button. A window
    // manager keeps the window at that size or larger; without one (or with
    // one that ignores it) the window may still be made smaller: it then
    // asks for its least size once for each such size, so that a manager
    // that insists on a size is not fought over it.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QSize least = minimumSize();
    // Once the window is large enough again the remembered size is forgotten, so the same too
    // small size will be answered anew if it comes back later.
    if (width() >= least.width() && height() >= least.height()) {
        FTooSmallSize = QSize();
        return;
    }
    if (size() == FTooSmallSize)
        return;
    // Suppose the least size is 700 x 500 and the window becomes 600 x 900. That size is
    // remembered and 700 x 900 is asked for, since only the short side grows. If 600 x 900 comes
    // back, nothing more is asked; a new size such as 610 x 900 gets one request of its own.
    FTooSmallSize = size();
    // The request waits until the current resize event is finished. The size is compared again
    // because it may have changed in the meantime, and then the request would be out of date.
    QTimer::singleShot(0, this, GuardedSlot([this] {
                           if (size() == FTooSmallSize)
                               resize(size().expandedTo(minimumSize()));
                       }));
}

// ---------------------------------------------------------------------------
// Pane toggles and setters

void TMainForm::SetShowFileList(bool Value)
{
    FShowFileList = Value;
    if (Value) {
        Splitter1->show();
        pFileList->show();
    } else {
        pFileList->hide();
        Splitter1->hide();
    }
    aViewFileList->setChecked(Value);  // presses tbViewFileList and marks miViewFileList
}

void TMainForm::SetShowAnimDetails(bool Value)
{
    // Only the animation fields are switched. The two sprite fields above them stay visible, and
    // so does the strip with the button, which is needed to bring the details back.
    pAnimationInfo->setVisible(Value);
    tbShowHideAnimDetail->setProperty("GlyphIndex", Value ? 1 : 0);
    tbShowHideAnimDetail->setIcon(QIcon(ImageList2.value(Value ? 1 : 0)));
}

void TMainForm::SetShowSpriteFrames(bool Value)
{
    // The cast is unchecked and relies on CreatePanes giving this pane a vertical box layout; the
    // two places must be changed together.
    auto *anim = static_cast<QVBoxLayout *>(pActionList->layout());
    // Taking a widget out of a layout neither deletes nor hides it; it remains a child of the
    // pane. Both are taken out first, so that each state starts from the same arrangement and
    // nothing is inserted twice.
    anim->removeWidget(pShowHideSpriteFramesList);
    anim->removeWidget(lbSpriteFrames);
    // Hidden widgets count in the layout's numbering too. The details strip is at 2, so this gives
    // 3, with the step grid at 3 and its tool bar at 4 at this point.
    const int at = anim->indexOf(pShowAnimInfo) + 1;
    if (Value) {
        // The list fills the space between the details strip and the step
        // tool bar, with its toggle strip at the bottom of that space; the
        // list is drawn in front of the step grid, which gets the same space.
        anim->insertWidget(at, lbSpriteFrames, 1);
        // The tool bar's position is looked up again because inserting the list has moved it from
        // 4 to 5. The strip goes in at 5, directly above the tool bar.
        anim->insertWidget(anim->indexOf(pAnimToolBar), pShowHideSpriteFramesList);
        lbSpriteFrames->show();
        sgAnimSequence->hide();
    } else {
        // The strip returns to its place above the grid. The list is not put back into the layout
        // while it is hidden.
        anim->insertWidget(at, pShowHideSpriteFramesList);
        lbSpriteFrames->hide();
        sgAnimSequence->show();
    }
    tbShowHideSpriteFramesList->setProperty("GlyphIndex", Value ? 1 : 0);
    tbShowHideSpriteFramesList->setIcon(QIcon(ImageList2.value(Value ? 1 : 0)));
}

void TMainForm::SetOverwritePrompt(bool Value)
{
    SaveDialog.OverwritePrompt = Value;
}

void TMainForm::SetNoChangeDir(bool Value)
{
    SaveDialogNoChangeDir = Value;
}

void TMainForm::SetClickLoadsSprite(bool Value)
{
    // With this on, a change in the list runs the same code as a double click. An empty callback
    // turns it off again.
    if (Value)
        FileListBox->OnChange = [this] { FileListBoxDblClick(FileListBox); };
    else
        FileListBox->OnChange = nullptr;
}

void TMainForm::aViewFileListExecute(QObject *)
{
    // The new state is taken from FShowFileList and not from the action's mark, because Qt has
    // already flipped the mark of a checkable action by the time this runs. SetShowFileList then
    // brings the mark into line.
    SetShowFileList(!FShowFileList);
}

void TMainForm::tbShowHideAnimDetailClick(QObject *)
{
    // Picture 1 means shown, so a click on it gives false and hides the details, and a click on
    // picture 0 shows them.
    SetShowAnimDetails(ToggleGlyphIndex(tbShowHideAnimDetail) == 0);
}

void TMainForm::tbShowHideSpriteFramesListClick(QObject *)
{
    SetShowSpriteFrames(ToggleGlyphIndex(tbShowHideSpriteFramesList) == 0);
}

// ---------------------------------------------------------------------------
// Splitters: no drag leaves a pane narrower than its minimum.

int TMainForm::FileListWidth() const { return pFileList->minimumWidth(); }
// The width that was set is read, not the width on screen, so the answer also holds for a pane
// that is hidden or not yet laid out.
int TMainForm::SettingPaneWidth() const { return pOptions->minimumWidth(); }
int TMainForm::AnimListWidth() const { return pActionList->minimumWidth(); }

void TMainForm::SetPaneWidths(int FileList, int Settings, int AnimList)
{
    // A negative width becomes 0. The minimum widths of the panes are not applied here, so a
    // narrower value is taken as given; RestoreSplitterPane raises it to the minimum after the
    // next move of that pane's splitter.
    pFileList->setFixedWidth(qMax(0, FileList));
    pOptions->setFixedWidth(qMax(0, Settings));
    pActionList->setFixedWidth(qMax(0, AnimList));
}

void TMainForm::Splitter1CanResize(QObject *, int &NewSize, bool &)
{
    // A size that is too small is raised to the minimum instead of being refused: the accept flag
    // is left alone, so the drag simply stops at the limit. The other two handlers work in the
    // same way with their own minimums.
    if (NewSize < MinFileListWidth)
        NewSize = MinFileListWidth;
}

void TMainForm::Splitter2CanResize(QObject *, int &NewSize, bool &)
{
    if (NewSize < MinSettingPaneWidth)
        NewSize = MinSettingPaneWidth;
}

void TMainForm::Splitter3CanResize(QObject *, int &NewSize, bool &)
{
    if (NewSize < MinAnimListWidth)
        NewSize = MinAnimListWidth;
}

void TMainForm::RestoreSplitterPane(QWidget *Pane, int Minimum)
{
    // A second check after the move, for a pane that is still too narrow, such as one given a
    // small width by SetPaneWidths. All three splitters are then set back to a width of 3,
    // whichever of them was moved.
    if (Pane->minimumWidth() < Minimum)
        Pane->setFixedWidth(Minimum);
    for (TSplitterBar *splitter : {Splitter1, Splitter2, Splitter3})
        splitter->setFixedWidth(3);
}

void TMainForm::Splitter1Moved(QObject *) { RestoreSplitterPane(pFileList, MinFileListWidth); }
void TMainForm::Splitter2Moved(QObject *) { RestoreSplitterPane(pOptions, MinSettingPaneWidth); }
void TMainForm::Splitter3Moved(QObject *) { RestoreSplitterPane(pActionList, MinAnimListWidth); }

// ---------------------------------------------------------------------------
// The dialogs, made on first use

namespace {

// Answers Owner's dialog Own, making it as a child of Owner when there is
// none, and points the form global at it.
template <class TForm> TForm &EnsureDialog(QWidget *Owner, QPointer<TForm> &Own, QPointer<TForm> &Global)
{
    // The guarded pointer is null both before the first use and after the dialog has been
    // destroyed, so in either case a new one is made. Otherwise the same dialog is reused and
    // keeps its state between uses.
    if (Own.isNull())
        Own = new TForm(Owner);
    // Set on every call and not only when the dialog is made, so the global refers to the dialog
    // of the window that asked last.
    Global = Own;
    return *Own;
}

} // namespace

TOptionsForm &TMainForm::EnsureOptionsForm()
{
    return EnsureDialog(this, FOptionsForm, OptionsForm);
}

TSaveImagesDialog &TMainForm::EnsureSaveImagesDialog()
{
    return EnsureDialog(this, FSaveImagesDialog, SaveImagesDialog);
}

TFooterEditDialog &TMainForm::EnsureFooterEditDialog()
{
    return EnsureDialog(this, FFooterEditDialog, FooterEditDialog);
}

TEditFrameForm &TMainForm::EnsureEditFrameForm()
{
    return EnsureDialog(this, FEditFrameForm, EditFrameForm);
}

TAboutBox &TMainForm::EnsureAboutBox()
{
    return EnsureDialog(this, FAboutBox, AboutBox);
}

// ---------------------------------------------------------------------------
// Exit, about and the commands that stay disabled

void TMainForm::aFileExitExecute(QObject *)
{
    // Takes the same way as the window's close button, including any handling of the close event,
    // instead of ending the application directly.
    close();
}

void TMainForm::aHelpAboutExecute(QObject *)
{
    // The first run makes the box, which reads the version texts then.
    EnsureAboutBox().exec();
}

void TMainForm::aFileNewExecute(QObject *) {}
void TMainForm::aFileImportScriptExecute(QObject *) {}
void TMainForm::aFileExportScriptExecute(QObject *) {}
void TMainForm::aEditInsertFrameExecute(QObject *) {}
void TMainForm::aEditRemoveFrameExecute(QObject *) {}
void TMainForm::aEditReplaceFrameExecute(QObject *) {}
void TMainForm::aEditAddFrameExecute(QObject *) {}
// The command stays disabled for the whole run; were it started, it would
// show the frame on show in the preview dialog, and nothing when there is no
// such frame.
void TMainForm::aEditEditFrameExecute(QObject *)
{
    // The dialog has to exist first because it decides by itself, in PrepareForBlock, whether
    // there is a frame to show. The form is therefore created even when it is not opened
    // afterwards.
    TEditFrameForm &form = EnsureEditFrameForm();
    if (form.PrepareForBlock(FCurAnim))
        form.exec();
}
void TMainForm::aHelpIndexExecute(QObject *) {}
