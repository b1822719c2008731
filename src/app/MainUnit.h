// TMainForm: the one main window of the program.
//
// The class is one, its code is split by concern into files:
//   MainUnit.cpp        shell: layout, command table, start-up and shut-down,
//                       pane toggles, splitters, hint line, about command
//   MainSettings.cpp    the settings file
//   MainOpenSave.cpp    opening and saving sprite files, the file list
//   MainView.cpp        frame view, zoom, colour menus, layer toggles
//   MainPlayback.cpp    playback
//   MainFrameSaves.cpp  single-frame saves
//   MainAnimPanel.cpp   animation panel (block list, heading grid, edits)
//   MainSteps.cpp       step grid editing and the step commands
//   MainFooter.cpp      footer list
//   MainExport.cpp      export of all frames
//   MainOptions.cpp     the options command
// Each concern has a marked section below for its own private members.
//
// Conventions every concern follows:
//  - Handlers keep the names of the window's events and commands and take
//    the sender as QObject *Sender (the QAction of a command).
//  - Every command is wired by the shell: its triggered signal runs its
//    handler inside Guarded() (Guarded.h), so a failure that the handler
//    does not catch ends in an error box captioned "Error" and goes no
//    further. Wire the events of your own controls in your concern's
//    Wire...Events() (called once by the constructor, after the layout is
//    built) with connect() and GuardedSlot(), or with InstallEventHook(),
//    never with a bare connect() whose slot may throw.
//  - Message boxes and file dialogs only through Prompter() (Prompter.h).
//  - Colours are the platform's 32-bit colour values (red in the low byte),
//    quint32; a system colour has the top bit set ($8000000F button face).
//  - "Tag" of a menu item is QAction::data().
//  - The two string grids keep the cell indices of the window's layout:
//    sgAnimSequence's row 0 and column 0 are real cells that serve as the
//    fixed title row and step-number column (not selectable, not editable);
//    row r shows step r - 1. sgHeadings has no fixed cells.
//  - The render commands and aViewFileList are checkable QActions: Qt has
//    already reversed the check state when triggered runs the handler, so the
//    handler does not reverse it again.
#pragma once

#include "AppPaths.h"
#include "BackgroundStrip.h"
#include "Prompter.h"
#include "SettingsModel.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class QStatusBar;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;

class TCTPSpriteFile;
class TCTPAnimBlock;
class TExtSpinEdit;
class TFileListBox;
class TSplitterBar;
class TAboutBox;
class TOptionsForm;
class TSaveImagesDialog;
class TFooterEditDialog;
class TEditFrameForm;
class TSpriteView;
class TStepGridLogic;

class TMainForm;

// The program's forms. MainForm refers to the main window already while its
// FormCreate runs. Each dialog belongs to the main window that made it (on
// its first use, see TMainForm::EnsureOptionsForm and the others), and its
// global refers to the dialog of the window that used it last; AboutBox is
// empty until the first about command. Guarded pointers: a global turns
// empty when its form is destroyed, so it never refers to a freed form.
extern QPointer<TMainForm> MainForm;
extern QPointer<TOptionsForm> OptionsForm;
extern QPointer<TSaveImagesDialog> SaveImagesDialog;
extern QPointer<TFooterEditDialog> FooterEditDialog;
extern QPointer<TEditFrameForm> EditFrameForm;
extern QPointer<TAboutBox> AboutBox;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window and runs FormCreate with the program's arguments
    // (Args[0] is the program, Args[1] the optional sprite file).
    TMainForm(const TAppPaths &Paths, const QStringList &Args, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Shut-down: writes the settings and frees the sprite file and the about
    // box. The program calls it once after the event loop ended; the
    // destructor does not write anything.
    void FormDestroy();

    const TAppPaths &Paths() const { return FPaths; }

    // An event handler: a member taking the sender.
    using TNotifyEvent = void (TMainForm::*)(QObject *Sender);

    // ---- Components of the window layout (shell: MainUnit.cpp) ----
    // Menus. Items of commands are the commands' QActions themselves.
    QMenu *miFile = nullptr;
    QMenu *miFileSaveImages = nullptr;   // "&Save ..."
    QMenu *miEdit = nullptr;
    QMenu *miColors = nullptr;
    QMenu *miColorBackground = nullptr;  // "&Background"
    QMenu *miColorShadow = nullptr;      // "&Shadow"
    QMenu *miView = nullptr;
    QMenu *miViewZoom = nullptr;         // "&Zoom"
    QMenu *miHelp = nullptr;
    QAction *miViewFileList = nullptr;   // the item of aViewFileList (the same QAction)
    QAction *miExportImages = nullptr;   // the item of aFileExportImages (the same QAction)
    QAction *miViewScriptImportLog = nullptr; // "Script Import &Log": disabled, no command
    std::array<QAction *, 8> miZoom{};   // miZoom[0] is "Zoom &1x" (Tag 1) ... miZoom[7] "Zoom &8x"
    QActionGroup *ZoomGroup = nullptr;

    // Colour items (Tags set by InitColorMenus). Each submenu is one
    // exclusive group, Invert included in the shadow one.
    QAction *miColorBgBlack = nullptr, *miColorBgMaroon = nullptr, *miColorBgGreen = nullptr,
            *miColorBgOlive = nullptr, *miColorBgNavy = nullptr, *miColorBgPurple = nullptr,
            *miColorBgTeal = nullptr, *miColorBgGray = nullptr, *miColorBgSilver = nullptr,
            *miColorBgRed = nullptr, *miColorBgLime = nullptr, *miColorBgYellow = nullptr,
            *miColorBgBlue = nullptr, *miColorBgFuchsia = nullptr, *miColorBgAqua = nullptr,
            *miColorBgWhite = nullptr, *miColorBgCustom = nullptr, *miColorBgSystem = nullptr;
    QAction *miColorShInvert = nullptr;
    QAction *miColorShBlack = nullptr, *miColorShMaroon = nullptr, *miColorShGreen = nullptr,
            *miColorShOlive = nullptr, *miColorShNavy = nullptr, *miColorShPurple = nullptr,
            *miColorshTeal = nullptr, *miColorShGray = nullptr, *miColorShSilver = nullptr,
            *miColorShRed = nullptr, *miColorShLime = nullptr, *miColorShYellow = nullptr,
            *miColorShBlue = nullptr, *miColorShFuchsia = nullptr, *miColorShAqua = nullptr,
            *miColorShWhite = nullptr, *miColorShCustom = nullptr, *miColorShSystem = nullptr;
    // The sixteen colour items of each submenu in table order (Black .. White).
    std::array<QAction *, 16> BgColorItems{};
    std::array<QAction *, 16> ShColorItems{};
    QActionGroup *BgColorGroup = nullptr;
    QActionGroup *ShColorGroup = nullptr;

    // Commands.
    QAction *aFileOpen = nullptr, *aFileNew = nullptr, *aFileSave = nullptr,
            *aFileSaveCombined = nullptr, *aFileSaveMaskedImage = nullptr, *aFileSaveImage = nullptr,
            *aFileSaveMask = nullptr, *aFileSaveShadow = nullptr, *aFileSaveDisplayImage = nullptr,
            *aFileOpenDir = nullptr, *aFileExportImages = nullptr, *aFileImportScript = nullptr,
            *aFileExportScript = nullptr, *aFileOptions = nullptr, *aFileExit = nullptr;
    QAction *aEditAddFrame = nullptr, *aEditInsertFrame = nullptr, *aEditRemoveFrame = nullptr,
            *aEditEditFrame = nullptr, *aEditReplaceFrame = nullptr;
    QAction *aViewFileList = nullptr, *aViewZoomIn = nullptr, *aViewZoomOut = nullptr;
    QAction *aHelpIndex = nullptr, *aHelpAbout = nullptr;
    QAction *aPlayPlay = nullptr, *aPlayStop = nullptr, *aPlayPause = nullptr;
    QAction *aRenderImage = nullptr, *aRenderTranspMask = nullptr, *aRenderShadow = nullptr;
    QAction *aAnimAdd = nullptr, *aAnimInsert = nullptr, *aAnimDelete = nullptr, *aAnimUp = nullptr,
            *aAnimDown = nullptr, *aAnimFirst = nullptr, *aAnimLast = nullptr;
    // Every command, in the order of the command table.
    QList<QAction *> Commands;

    // Tool bars and their buttons.
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tbViewFileList = nullptr;  // aViewFileList's button, down while the list is shown
    QToolButton *tbPlayStop = nullptr;
    QToolButton *tbPlayPause = nullptr;     // bound to aPlayPlay at start (setDefaultAction)
    QToolBar *ToolBar2 = nullptr;
    QToolButton *tbAnimFrameAdd = nullptr, *ToolButton1 = nullptr, *tbAnimFrameDelete = nullptr,
                *tbAnimFrameUp = nullptr, *tbAnimFrameDown = nullptr, *tbAnimFrameFirst = nullptr,
                *tbAnimFrameLast = nullptr;
    QMenu *pmAnimFrames = nullptr;          // the step grid's pop-up menu
    QAction *pmiAdd = nullptr, *pmiInsert = nullptr, *pmiDelete = nullptr, *pmiUp = nullptr,
            *pmiDown = nullptr, *pmiFirst = nullptr, *pmiLast = nullptr; // = the aAnim* commands

    // Status bar: four panels, left to right ("FileName", "Version",
    // "Frame", "Hint" at start).
    QStatusBar *StatusBar = nullptr;
    std::array<QLabel *, 4> StatusPanels{};
    QString StatusPanelText(int Index) const;
    void SetStatusPanelText(int Index, const QString &Text);

    // Panes, left to right, and their splitters.
    QWidget *pFileList = nullptr;
    TFileListBox *FileListBox = nullptr;
    TSplitterBar *Splitter1 = nullptr;
    QWidget *pOptions = nullptr;
    QLabel *lAnimations = nullptr;          // "&Animations"
    QListWidget *lbAnim = nullptr;
    QLabel *lHeadings = nullptr;            // "&Headdings"
    QTableWidget *sgHeadings = nullptr;
    QCheckBox *cbPlayAllHeadings = nullptr;
    QGroupBox *gbRender = nullptr;          // "Render: "
    QCheckBox *cbRenderImage = nullptr, *cbRenderTranspMask = nullptr, *cbRenderShadow = nullptr;
    QLabel *lBGImgNum = nullptr;            // "&Backg. image index"
    TExtSpinEdit *seBGImgNum = nullptr;
    QListWidget *lbFooter = nullptr;
    TSplitterBar *Splitter2 = nullptr;
    QWidget *pActionList = nullptr;
    QWidget *pSpriteInfo = nullptr;
    QLineEdit *eSpriteNumFrames = nullptr, *eSpriteFirstFrame = nullptr;
    QWidget *pAnimationInfo = nullptr;
    QComboBox *cbAnimType = nullptr;
    QLineEdit *eAnimNumFrames = nullptr, *eAnimPlaybackTime = nullptr, *eAnimDelay = nullptr;
    QWidget *pShowAnimInfo = nullptr;
    QToolButton *tbShowHideAnimDetail = nullptr;
    QListWidget *lbSpriteFrames = nullptr;
    QWidget *pShowHideSpriteFramesList = nullptr;
    QToolButton *tbShowHideSpriteFramesList = nullptr;
    QTableWidget *sgAnimSequence = nullptr;
    QWidget *pAnimToolBar = nullptr;        // the 22-pixel strip holding ToolBar2
    TSplitterBar *Splitter3 = nullptr;
    QScrollArea *sbImage = nullptr;
    TSpriteView *iSprite = nullptr;         // the view control; it holds the view's drawing surface

    // Non-visual parts.
    QTimer *PlayTimer = nullptr;            // 100 ms, off at start; each tick runs PlayTimerTimer
    TFileDialogRequest OpenDialog;          // hide read-only, path and file must exist
    TFileDialogRequest SaveDialog;          // OverwritePrompt set by SetOverwritePrompt
    bool SaveDialogNoChangeDir = false;     // set by SetNoChangeDir (Qt dialogs never change the cwd)
    QColor SelectColorDialog = Qt::black;   // the colour dialog starts with the colour last accepted
    QList<QPixmap> ilColorMenu;             // 18 x 16 glyphs of menus, ToolBar1 and the commands
    QList<QPixmap> ilAnimListActive;        // glyphs of the step commands
    QList<QPixmap> ImageList2;              // the pane toggles: 1 while shown, 0 while hidden
    TBackgroundStrip ilBackGround;          // the background tiles
    // Puts Glyph at Index of ilColorMenu and on every command and menu item
    // that shows glyph Index.
    void SetColorMenuGlyph(int Index, const QPixmap &Glyph);
    // The glyph index of the pane toggle buttons (0 or 1).
    int ToggleGlyphIndex(const QToolButton *Button) const;

    // ---- Private fields of the window ----
    // The settings of the file's sections other than the window's own
    // (SettingsModel.h; read and written in MainSettings.cpp).
    TSettings FSettings;
    int FVictoryDeathIndex = -1;
    std::unique_ptr<TCTPSpriteFile> FSpriteFile;  // owned: created in FormCreate, freed in FormDestroy
    int FZoom = 1;
    TCTPAnimBlock *FCurAnim = nullptr;            // not owned: a block of FSpriteFile
    bool FShowFileList = true;
    QString FFileName;
    // The current cells of the two grids and whether their typed values
    // were stored are the grids' own: TStepGridLogic holds FAnimEditRow,
    // FAnimEditCol and FAnimCellChecked, THeadingGridLogic FHeadEditRow,
    // FHeadEditCol and FHeadCellChecked (StepEditLogic.h).

    // ---- Shell operations (MainUnit.cpp) ----
    void FormCreate(const QStringList &Args);
    // The window's dialogs. Each is made when first used, not at start
    // (where it would only delay the window), and then lives as long as the
    // window, which owns it; the about box is freed earlier, by FormDestroy.
    // Each accessor answers this window's dialog, making it when there is
    // none yet, and points the dialog's form global at it.
    TOptionsForm &EnsureOptionsForm();
    TSaveImagesDialog &EnsureSaveImagesDialog();
    TFooterEditDialog &EnsureFooterEditDialog();
    TEditFrameForm &EnsureEditFrameForm();
    TAboutBox &EnsureAboutBox();
    void AppHint(QObject *Sender);
    // The application's hint: the hint of the control under the mouse or of
    // the highlighted menu item, empty over anything without one.
    QString Hint() const { return FHint; }
    void SetHint(const QString &Hint);
    // The long form of a hint: the text after the first "|", or all of it.
    static QString GetLongHint(const QString &Hint);
    void SetShowFileList(bool Value);
    void SetShowAnimDetails(bool Value);
    void SetShowSpriteFrames(bool Value);
    void SetOverwritePrompt(bool Value);
    void SetNoChangeDir(bool Value);
    void SetClickLoadsSprite(bool Value);
    void Splitter1CanResize(QObject *Sender, int &NewSize, bool &Accept);
    void Splitter2CanResize(QObject *Sender, int &NewSize, bool &Accept);
    void Splitter3CanResize(QObject *Sender, int &NewSize, bool &Accept);
    void Splitter1Moved(QObject *Sender);
    void Splitter2Moved(QObject *Sender);
    void Splitter3Moved(QObject *Sender);
    void aViewFileListExecute(QObject *Sender);
    void tbShowHideAnimDetailClick(QObject *Sender);
    void tbShowHideSpriteFramesListClick(QObject *Sender);
    void aFileExitExecute(QObject *Sender);
    void aHelpAboutExecute(QObject *Sender);
    void aFileNewExecute(QObject *Sender);
    void aFileImportScriptExecute(QObject *Sender);
    void aFileExportScriptExecute(QObject *Sender);
    void aEditInsertFrameExecute(QObject *Sender);
    void aEditRemoveFrameExecute(QObject *Sender);
    void aEditReplaceFrameExecute(QObject *Sender);
    void aEditAddFrameExecute(QObject *Sender);
    void aEditEditFrameExecute(QObject *Sender);
    void aHelpIndexExecute(QObject *Sender);
    // The pane widths the window keeps, also while a pane is hidden.
    int FileListWidth() const;
    int SettingPaneWidth() const;
    int AnimListWidth() const;
    void SetPaneWidths(int FileList, int Settings, int AnimList);
    // The minimum widths that no drag goes below.
    static constexpr int MinFileListWidth = 140;
    static constexpr int MinSettingPaneWidth = 157;
    static constexpr int MinAnimListWidth = 166;

    // ---- Settings file (MainSettings.cpp) ----
    void LoadDirectorySettings();
    void SaveDirectorySettings();
    void LoadSettings();
    void SaveSettings();

    // ---- Opening and saving (MainOpenSave.cpp) ----
    void OpenSpriteFile(const QString &FileName);
    void aFileOpenExecute(QObject *Sender);
    void aFileSaveExecute(QObject *Sender);
    void aFileOpenDirExecute(QObject *Sender);
    void FileListBoxDblClick(QObject *Sender);
    void FileListBoxKeyPress(QObject *Sender, QChar &Key);
    void WireOpenSaveEvents();

    // ---- Frame view (MainView.cpp) ----
    void RenderFrame(quint16 Frame, quint16 Heading);
    void ShowFrame(quint16 Frame);
    void SetZoom(int Factor);
    void LoadBackgroundImages(const QString &FileName, int TileWidth, int TileHeight);
    void InitColorMenus();
    void DrawColorGlyph(int Index, quint32 Color);
    void seBGImgNumChange(QObject *Sender);
    void aViewZoomExecute(QObject *Sender);
    void aViewZoomInExecute(QObject *Sender);
    void aViewZoomOutExecute(QObject *Sender);
    void aRenderImageExecute(QObject *Sender);
    void aRenderTranspMaskExecute(QObject *Sender);
    void aRenderShadowExecute(QObject *Sender);
    void miColorBgClick(QObject *Sender);
    void miColorBgCustomClick(QObject *Sender);
    void miColorShClick(QObject *Sender);
    void miColorShCustomClick(QObject *Sender);
    void miColorShInvertClick(QObject *Sender);
    void WireViewEvents();

    // ---- Playback (MainPlayback.cpp) ----
    void aPlayPlayExecute(QObject *Sender);
    void aPlayPauseExecute(QObject *Sender);
    void aPlayStopExecute(QObject *Sender);
    // The two tick handlers draw alike (PlaybackTick): the timer runs
    // PlayTimerTimer whatever layers are chosen.
    void PlayTimerTimer(QObject *Sender);
    void PlayTimerAltExecute(QObject *Sender);
    void WirePlaybackEvents();

    // ---- Single-frame saves (MainFrameSaves.cpp) ----
    void aSaveCombinedImageExecute(QObject *Sender);
    void aFileSaveMaskedImageExecute(QObject *Sender);
    void aFileSaveImageExecute(QObject *Sender);
    void aFileSaveMaskExecute(QObject *Sender);
    void aFileSaveShadowExecute(QObject *Sender);
    void aFileSaveDisplayImageExecute(QObject *Sender);
    QString GetImageDir() const;
    QString GetPixImageDir() const;
    QString GetMaskImageDir() const;
    QString GetShadowImageDir() const;
    void WireFrameSavesEvents();

    // ---- Animation panel (MainAnimPanel.cpp) ----
    void ShowAnim(TCTPAnimBlock *Block);
    void FillAnimSequenceGrid();
    void SetVictoryDeath(bool Value);
    bool ValidateHeadingCell(int ACol, int ARow);
    void lbAnimClick(QObject *Sender);
    void lbAnimDblClick(QObject *Sender);
    void sgHeadingsSelectCell(QObject *Sender, int ACol, int ARow, bool &CanSelect);
    void sgHeadingsGetEditText(QObject *Sender, int ACol, int ARow, QString &Value);
    void sgHeadingsKeyPress(QObject *Sender, QChar &Key);
    void eKeyCheckNumOnKeyPress(QObject *Sender, QChar &Key);
    void eSpriteNumFramesExit(QObject *Sender);
    void eSpriteFirstFrameExit(QObject *Sender);
    void eAnimNumFramesExit(QObject *Sender);
    void eAnimPlaybackTimeExit(QObject *Sender);
    void eAnimDelayExit(QObject *Sender);
    void cbAnimTypeChange(QObject *Sender);
    void WireAnimPanelEvents();

    // ---- Step editing (MainSteps.cpp) ----
    // The step grid's logic, which owns its current cell (FAnimEditRow,
    // FAnimEditCol, FAnimCellChecked).
    const TStepGridLogic &StepGridLogic() const { return *FStepLogic; }
    bool ValidateAnimSequenceCell(int ACol, int ARow);
    void sgAnimSequenceGetEditText(QObject *Sender, int ACol, int ARow, QString &Value);
    void sgAnimSequenceKeyPress(QObject *Sender, QChar &Key);
    void sgAnimSequenceSelectCell(QObject *Sender, int ACol, int ARow, bool &CanSelect);
    void sgAnimSequenceExit(QObject *Sender);
    void aAnimAddExecute(QObject *Sender);
    void aAnimInsertExecute(QObject *Sender);
    void aAnimDeleteExecute(QObject *Sender);
    void aAnimUpExecute(QObject *Sender);
    void aAnimDownExecute(QObject *Sender);
    void aAnimFirstExecute(QObject *Sender);
    void aAnimLastExecute(QObject *Sender);
    void WireStepsEvents();

    // ---- Footer (MainFooter.cpp) ----
    void FillFooterList();
    void lbFooterDblClick(QObject *Sender);
    void WireFooterEvents();

    // ---- Export (MainExport.cpp) ----
    void aFileExportImagesExecute(QObject *Sender);
    void WireExportEvents();

    // ---- Options (MainOptions.cpp) ----
    void aFileOptionsExecute(QObject *Sender);
    void WireOptionsEvents();

    // Swallows tool-tip events of the window's widgets, and keeps Ctrl with
    // the main keyboard's slash from running Zoom Out.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The window's normal rectangle: its frame position and its size while
    // it is neither minimised nor maximised.
    QRect NormalBounds() const { return FNormalBounds; }
    void SetNormalBounds(const QRect &Bounds);

protected:
    bool event(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // ---- Shell internals (MainUnit.cpp) ----
    void CreateCommands();
    void CreateMenus();
    void CreateToolBars();
    void CreatePanes();
    void CreateStatusBar();
    void LoadGlyphs();
    QAction *NewCommand(QAction *&Action, const QString &Caption, const QKeySequence &Key, int Glyph,
                        const QString &Hint, TNotifyEvent Handler, bool UseAnimGlyphs = false);
    void ConnectAction(QAction *Action, TNotifyEvent Handler);
    void RestoreSplitterPane(QWidget *Pane, int Minimum);

    TAppPaths FPaths;
    // This window's dialogs, empty until first used; children of the window.
    QPointer<TOptionsForm> FOptionsForm;
    QPointer<TSaveImagesDialog> FSaveImagesDialog;
    QPointer<TFooterEditDialog> FFooterEditDialog;
    QPointer<TEditFrameForm> FEditFrameForm;
    QPointer<TAboutBox> FAboutBox;
    QList<QPair<QAction *, int>> FColorMenuGlyphUsers;
    QString FHint;                       // the application's current hint
    QList<QObject *> FEventHooks;
    bool FShutDown = false;
    QRect FNormalBounds;
    void TrackNormalBounds();
    // Asks for the window's least size when the windowing system made it
    // smaller (FTooSmallSize: the size it was asked to leave last).
    void KeepLeastSize();
    QSize FTooSmallSize;

    // ---- Settings internals (MainSettings.cpp) ----
    // The program folder and the screen size, which the defaults depend on.
    TSettingsContext SettingsContext() const;
    // The window's section: what the window shows now, and showing it.
    TWindowSettings WindowSettings() const;
    void ApplyWindowSettings(const TWindowSettings &Window);

    // ---- Opening and saving internals (MainOpenSave.cpp) ----
    // Copies Source into the window's sprite; when the copy fails the sprite
    // is put back as it was and the failure goes on to the caller.
    void CopyIntoSprite(const TCTPSpriteFile &Source);
    // The name, without path, of the last sprite file opened successfully
    // (FFileName keeps the name of the last one chosen, also when it failed).
    QString FLoadedFileName;

    // ---- Frame view internals (MainView.cpp) ----
    // Which of the three drawings the layer toggles select: the combined
    // image (none or all three set), the masked pixels (image and mask), or
    // single layers (any other choice).
    enum class TViewLayers { Combined, Masked, Single };
    TViewLayers ViewLayers() const;
    // Keeps the view's surface at the frame size of the block on show and
    // the control at that size times the zoom. A size that cannot be had is
    // reported once ("Out of memory") and leaves the view without a surface.
    void UpdateViewSurfaceSize();
    // Sets the surface's brush as the toggles, the tile number and the
    // background colour ask, and fills the block's frame rectangle with it.
    void FillViewFrame();
    // Draws image ImageIndex of the block on show in the layers the toggles
    // select; a missing image fails as a list index out of bounds.
    void DrawViewLayers(quint16 ImageIndex);
    // Gives Item the check mark of its submenu and clears every other mark
    // there (no mark at all for a null Item).
    void MarkColorItem(QActionGroup *Group, QAction *&Mark, QAction *Item);
    QAction *FBgColorMark = nullptr;     // the marked item of the background submenu
    QAction *FShColorMark = nullptr;     // the marked item of the shadow submenu (Invert included)
    int FFillTileIndex = -1;             // the tile and background colour of the tile brush in use
    quint32 FFillTileColor = 0;
    int FFailedSurfaceWidth = -1;        // the surface size that could not be had, reported once
    int FFailedSurfaceHeight = -1;

    // ---- Playback internals (MainPlayback.cpp) ----
    // One tick of either handler: the next step, its frame in the current
    // heading, drawn as the view draws it; any failure stops playback.
    void PlaybackTick();
    bool FStopRedrawing = false;         // Stop is drawing frame 0: a failure then stops nothing

    // ---- Single-frame saves internals (MainFrameSaves.cpp) ----
    struct TFrameSaveKind;
    // The five frame saves: dialog, file type by extension, writer, directory.
    void SaveFrameImage(const TFrameSaveKind &Kind);

    // ---- Animation panel internals (MainAnimPanel.cpp) ----
    class TTableGridCells *FHeadGridCells = nullptr;  // owned by sgHeadings
    std::unique_ptr<class THeadingGridLogic> FHeadLogic;
    // The heading grid's logic, working on the block on show.
    THeadingGridLogic &HeadingLogic();
    // Empties the heading grid, the number edits and the type list.
    void ClearAnimPanel();
    // Stores a changed number edit that has not been left yet, as leaving it
    // does.
    void CommitPendingNumberEdits();
    // True while ShowAnim fills the panel: the grids' selection handling then
    // draws nothing, as every caller draws the block right afterwards, and a
    // drawing failure (a frame too large to show) is reported there instead of
    // cutting the filling short.
    bool FFillingAnimPanel = false;

    // ---- Step editing internals (MainSteps.cpp) ----
    class TTableGridCells *FStepGridCells = nullptr;  // owned by sgAnimSequence
    std::unique_ptr<TStepGridLogic> FStepLogic;
    // The step grid's logic, working on the block on show.
    TStepGridLogic &StepLogic();
    // Stores the values typed into either grid and not yet stored, as
    // leaving the grids does.
    void CommitPendingStepCells();

    // ---- Footer internals (MainFooter.cpp) ----

    // ---- Export internals (MainExport.cpp) ----

    // ---- Options internals (MainOptions.cpp) ----
    // The reset of the options dialog: erases the five settings sections,
    // reads the settings other than the directories again and hands the
    // dialog the settings it then shows.
    TSettings ResetOptionsSettings();
};
