/*
 * Builds the options dialog in code, moves settings between a TSettings and the widgets, and runs
 * the commands behind the dialog's buttons. SetSettings fills the widgets through the single
 * setters, and GetSettings reads them back through the matching getters, so between the two calls
 * the widgets hold nearly all the state. The background picture is kept apart: its path, the
 * decoded image in FPicture and the tiles cut from it in FStrip. A change of picture or tile size
 * recuts that strip and hands the tiles to TTilePreview. The register commands reach a file type
 * registry through WithRegistry, and the reset command refills the dialog through LoadDefaults and
 * SetSettings.
 */
#include "OptionsDialogUnit.h"

#include "AppErrors.h"
#include "ColorComboBox.h"
#include "DesktopTools.h"
#include "DirectoryRow.h"
#include "LayoutFit.h"
#include "ExtSpinEdit.h"
#include "MiscFunc.h"
#include "Prompter.h"
#include "XdgRegistry.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

// Caption and pattern alternate, separated by a bar, with the patterns inside one entry separated
// by semicolons. The first entry is the union of the others, so a new picture type has to go into
// its own pair and into both halves of the first one.
const QString TOptionsForm::PictureFilter = QStringLiteral(
    "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
    "Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");

namespace {

// Cell size of the preview grid before the dialog is first filled.
const QSize InitialCellSize(98, 76);
// Cells are shown at most this large; tile sizes come from the settings file.
const int MaxCellSide = 2048;

// The colour that PreviewTile hands to TileOver for each tile, so the preview does not follow the
// colour picked in cbBgColors.
const QRgb PreviewWhite = qRgb(255, 255, 255);

// Reads the bytes as UTF-8, the encoding that toStdString produces for the paths in
// aRegisterExecute.
QString Std(const std::string &Text)
{
    return QString::fromStdString(Text);
}

} // namespace

// The preview grid's contents: one row of cells of the tile size, tile c
// drawn at the top-left corner of cell c; at least one (empty) cell.
class TTilePreview : public QWidget {
public:
    // Going through SetTiles gives FCell a valid size before the first paint: one empty cell of 98
    // by 76.
    explicit TTilePreview(QWidget *parent) : QWidget(parent) { SetTiles({}, InitialCellSize); }

    // Replaces the whole contents. The widget fixes its own size to the row of cells, which is
    // what the surrounding scroll area scrolls over: three tiles of 98 by 76 make it 294 by 76.
    void SetTiles(QList<QImage> Tiles, QSize CellSize)
    {
        FTiles = std::move(Tiles);
        // Each side is held within 1 to 2048, so a width of 0 becomes 1 and 5000 becomes 2048.
        // Only the cell is limited: the images are painted unscaled, so a tile wider than its cell
        // runs on under the next one.
        FCell = QSize(qBound(1, CellSize.width(), MaxCellSide), qBound(1, CellSize.height(), MaxCellSide));
        const int columns = qMax<int>(1, FTiles.size());
        // The product is formed in 64 bits, because many wide cells overflow an int, and is then
        // capped at the largest size Qt accepts for a widget. With cells of 2048 the cap of
        // 16777215 takes effect from 8192 columns, which would need 16777216.
        setFixedSize(qMin<qint64>(qint64(columns) * FCell.width(), QWIDGETSIZE_MAX), FCell.height());
        // setFixedSize does nothing visible when the size stays the same, so new tiles of the old
        // size and number would not appear without this.
        update();
    }
    // Counts cells, not tiles: with no tiles it is still 1, matching the width that SetTiles gives
    // the widget.
    int ColumnCount() const { return qMax<int>(1, FTiles.size()); }
    QSize CellSize() const { return FCell; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // With an empty list nothing is painted, and the one remaining cell shows the plain widget
        // background.
        QPainter painter(this);
        for (int c = 0; c < FTiles.size(); ++c)
            painter.drawImage(QPoint(c * FCell.width(), 0), FTiles[c]);
    }

private:
    QList<QImage> FTiles;
    // The size after limiting, so both sides are at least 1; it can differ from the size given to
    // SetTiles.
    QSize FCell;
};

// Both paths come from QCoreApplication, so the application object has to exist before the dialog
// does. FProgramDir is the base for relative picture names and default directories, and FExePath
// is what gets registered.
TOptionsForm::TOptionsForm(QWidget *parent)
    : QDialog(parent),
      FProgramDir(QCoreApplication::applicationDirPath()),
      FExePath(QCoreApplication::applicationFilePath())
{
    // Has to come first: it creates the widgets that the rest of the constructor uses through
    // plain pointers.
    BuildLayout();

    // FormCreate
    pcOptions->setCurrentIndex(0);
    lReset->setText(QStringLiteral(
        "Clear the ini-file and load default values.\nThis has the same affect as deleting the .ini-file"));
    lRegisterSpriteFile->setText(
        QStringLiteral("Register Civ:CTP/CTP2 sprite-file in the Windows registry.\n"
                       "This will enable double-clicking a sprite-file to open it in Kavrin."));
    // BuildLayout ticks cbUseSameDir before the toggled signals are connected, so no slot has run
    // yet. This call brings the dependent rows into line with the boxes, for instance the file
    // list row, which starts disabled.
    ApplyEnablingRules();
}

TOptionsForm::~TOptionsForm() = default;

// ---- Layout ----

void TOptionsForm::BuildLayout()
{
    setWindowTitle(QStringLiteral("Options"));
    setObjectName(QStringLiteral("OptionsForm"));

    // The dialog's fixed client area holds twelve rows on the first page:
    // the pages and the rows are spaced tightly, and every directory row is
    // an edit's height.
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->setSpacing(6);
    pcOptions = new QTabWidget(this);
    pcOptions->setObjectName(QStringLiteral("pcOptions"));
    main->addWidget(pcOptions);

    // A directory row and its select action, placed in a grid row.
    auto makeRow = [this](QGridLayout *grid, int row, const QString &caption, const char *editName,
                          const char *actionName, QLabel **label, QFrame **panel, QAction **action) {
        // The dialog owns the action, so it stays valid for the connections made at the end of
        // BuildLayout and for enabling and disabling later on.
        auto *act = new QAction(QStringLiteral("..."), this);
        act->setObjectName(QString::fromLatin1(actionName));
        // The parent is taken from the grid, so the grid must already be installed on its page
        // when makeRow is called; before that parentWidget() is null.
        auto *r = new TDirectoryRow(caption, act, grid->parentWidget());
        r->Edit->setObjectName(QString::fromLatin1(editName));
        grid->addWidget(r->Caption, row, 0);
        grid->addWidget(r, row, 1);
        // A null label or panel means the row is not kept for later; the rows that
        // ApplyEnablingRules switches pass both. The action pointer is written without a test and
        // must be given.
        if (label) *label = r->Caption;
        if (panel) *panel = r;
        *action = act;
        return r->Edit;
    };
    auto makeCheck = [](const QString &caption, const char *name, QWidget *parent) {
        auto *box = new QCheckBox(caption, parent);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };

    // "&Directories"
    auto *tsDirectories = new QWidget;
    tsDirectories->setObjectName(QStringLiteral("tsDirectories"));
    auto *dirs = new QGridLayout(tsDirectories);
    dirs->setContentsMargins(6, 4, 6, 4);
    dirs->setVerticalSpacing(2);
    cbPersistantDirs = makeCheck(QStringLiteral("&Persistent Directories"), "cbPersistantDirs", tsDirectories);
    cbAlwayUseDef = makeCheck(QStringLiteral("&Always use Default Directories"), "cbAlwayUseDef", tsDirectories);
    cbAlwayUseDef->setEnabled(false);
    dirs->addWidget(cbPersistantDirs, 0, 0);
    dirs->addWidget(cbAlwayUseDef, 0, 1);
    eSpriteDir = makeRow(dirs, 1, QStringLiteral("&Sprite Directory:"), "eSpriteDir", "aSelectSpriteDir", nullptr,
                         nullptr, &aSelectSpriteDir);
    eScriptDir = makeRow(dirs, 2, QStringLiteral("S&cript Directory:"), "eScriptDir", "aSelectSrcDir", nullptr,
                         nullptr, &aSelectSrcDir);
    eImageDir = makeRow(dirs, 3, QStringLiteral("&Image Directory:"), "eImageDir", "aSelectImgDir", nullptr,
                        nullptr, &aSelectImgDir);
    cbUseSameDir = makeCheck(QStringLiteral("&Use Sprite Directory for File List"), "cbUseSameDir", tsDirectories);
    cbUseSameDir->setChecked(true);
    dirs->addWidget(cbUseSameDir, 4, 0, 1, 2);
    eFileListDir = makeRow(dirs, 5, QStringLiteral("&File List Directory:"), "eFileListDir", "aSelectFileListDir",
                           &lFileListDir, &pFileListDir, &aSelectFileListDir);
    cbUseDiversImageDirs =
        makeCheck(QStringLiteral("&Diverse Image Directories"), "cbUseDiversImageDirs", tsDirectories);
    cbRelativePaths = makeCheck(QStringLiteral("&Relative Paths"), "cbRelativePaths", tsDirectories);
    dirs->addWidget(cbUseDiversImageDirs, 6, 0);
    dirs->addWidget(cbRelativePaths, 6, 1);
    ePixImageDir = makeRow(dirs, 7, QStringLiteral("Pi&xel Image Dir.:"), "ePixImageDir", "aSelectPixImageDir",
                           &lPixImageDir, &pPixImageDir, &aSelectPixImageDir);
    eMaskImageDir = makeRow(dirs, 8, QStringLiteral("&Mask Image Dir.:"), "eMaskImageDir", "aSelectMaskImageDir",
                            &lMaskImageDir, &pMaskImageDir, &aSelectMaskImageDir);
    eShadowImageDir = makeRow(dirs, 9, QStringLiteral("S&hadow Image Dir.:"), "eShadowImageDir",
                              "aSelectShadowImageDir", &lShadowImageDir, &pShadowImageDir, &aSelectShadowImageDir);
    cbOverWritePrompt =
        makeCheck(QStringLiteral("P&rompt when over-writing files"), "cbOverWritePrompt", tsDirectories);
    cbClickLoadsSprite =
        makeCheck(QStringLiteral("Single-click files in list will &load sprite"), "cbClickLoadsSprite", tsDirectories);
    dirs->addWidget(cbOverWritePrompt, 10, 0, 1, 2);
    dirs->addWidget(cbClickLoadsSprite, 11, 0, 1, 2);
    dirs->setColumnStretch(1, 1);
    // The empty row 12 takes up the spare height, which keeps rows 0 to 11 packed at the top. A
    // further row of widgets moves this index along with it.
    dirs->setRowStretch(12, 1);
    pcOptions->addTab(tsDirectories, QStringLiteral("&Directories"));

    // "&Background"
    auto *tsBackground = new QWidget;
    tsBackground->setObjectName(QStringLiteral("tsBackground"));
    auto *bg = new QGridLayout(tsBackground);
    bg->setContentsMargins(6, 6, 6, 6);
    bg->setVerticalSpacing(4);
    bg->addWidget(new QLabel(QStringLiteral("Background Image:"), tsBackground), 0, 0);
    auto *sizeRow = new QHBoxLayout;
    seBGWidth = new TExtSpinEdit(tsBackground);
    seBGWidth->setObjectName(QStringLiteral("seBGWidth"));
    seBGHeight = new TExtSpinEdit(tsBackground);
    seBGHeight->setObjectName(QStringLiteral("seBGHeight"));
    // The spin edits show the preview's tile size of the layout.
    seBGWidth->SetValue(TBackgroundStrip::DefaultTileWidth);
    seBGHeight->SetValue(TBackgroundStrip::DefaultTileHeight);
    auto *lWidth = new QLabel(QStringLiteral("&Width"), tsBackground);
    lWidth->setBuddy(seBGWidth);
    auto *lHeight = new QLabel(QStringLiteral("&Height"), tsBackground);
    lHeight->setBuddy(seBGHeight);
    // Each label a little apart from its spin edit, and the height's label
    // clearly apart from the width's spin edit.
    sizeRow->setSpacing(4);
    sizeRow->addWidget(lWidth);
    sizeRow->addWidget(seBGWidth);
    sizeRow->addSpacing(8);
    sizeRow->addWidget(lHeight);
    sizeRow->addWidget(seBGHeight);
    sizeRow->addStretch(1);
    bg->addLayout(sizeRow, 0, 1);
    eBGImage = makeRow(bg, 1, QStringLiteral("Image &File Name:"), "eBGImage", "aSelectBGImage", nullptr, nullptr,
                       &aSelectBGImage);
    // Only the picture chooser sets the name.
    eBGImage->setReadOnly(true);
    cbBgColors = new TColorComboBox(tsBackground);
    cbBgColors->setObjectName(QStringLiteral("cbBgColors"));
    cbSHColors = new TColorComboBox(tsBackground);
    cbSHColors->setObjectName(QStringLiteral("cbSHColors"));
    for (TColorComboBox *box : {cbBgColors, cbSHColors}) {
        box->setMaxVisibleItems(16);
        FitBoldEntries(box);
    }
    cbShadowMode = new QComboBox(tsBackground);
    cbShadowMode->setObjectName(QStringLiteral("cbShadowMode"));
    // The position in the list is the stored mode: SetShadowMode uses the value as an index and
    // ShadowMode returns the index, so Darken is 1 and Invert is 2. Reordering the entries would
    // change the meaning of saved settings.
    cbShadowMode->addItems({QStringLiteral("Solid Color"), QStringLiteral("Darken Background"),
                            QStringLiteral("Invert Background")});
    // Adding items to an empty combo box selects the first one. This takes the selection back
    // until SetShadowMode makes one; ShadowMode reports 0 in the meantime.
    cbShadowMode->setCurrentIndex(-1);
    auto addLabelled = [&](int row, const QString &caption, QWidget *control) {
        auto *l = new QLabel(caption, tsBackground);
        l->setBuddy(control);
        bg->addWidget(l, row, 0);
        bg->addWidget(control, row, 1, Qt::AlignLeft);
    };
    addLabelled(2, QStringLiteral("Background &Color"), cbBgColors);
    addLabelled(3, QStringLiteral("&Shadow Color"), cbSHColors);
    addLabelled(4, QStringLiteral("Shadow &Mode"), cbShadowMode);
    dgBGImages = new QScrollArea(tsBackground);
    dgBGImages->setObjectName(QStringLiteral("dgBGImages"));
    // The tiles form a single row, so scrolling is horizontal only. The area does not resize the
    // preview, whose size is set by SetTiles.
    dgBGImages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgBGImages->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dgBGImages->setWidgetResizable(false);
    FTilePreview = new TTilePreview(dgBGImages);
    // The scroll area owns the preview from here on; FTilePreview is only a way to reach it.
    dgBGImages->setWidget(FTilePreview);
    dgBGImages->setMinimumHeight(InitialCellSize.height() + 24);
    bg->addWidget(dgBGImages, 5, 0, 1, 2);
    bg->setRowStretch(5, 1);
    pcOptions->addTab(tsBackground, QStringLiteral("&Background"));

    // "&Export Options"
    auto *tsExportOptions = new QWidget;
    tsExportOptions->setObjectName(QStringLiteral("tsExportOptions"));
    auto *ex = new QVBoxLayout(tsExportOptions);
    ex->setContentsMargins(6, 6, 6, 6);
    auto *group = new QGroupBox(QStringLiteral(" &Default Export Mode "), tsExportOptions);
    auto *gv = new QVBoxLayout(group);
    FExportModeGroup = new QButtonGroup(this);
    auto addMode = [&](const QString &caption, const char *name, const QString &explanation) {
        auto *radio = new QRadioButton(caption, group);
        radio->setObjectName(QString::fromLatin1(name));
        auto *text = new QLabel(explanation, group);
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        text->setContentsMargins(20, 0, 0, 4);
        gv->addWidget(radio);
        gv->addWidget(text);
        // A button group is exclusive by default, so checking one mode clears the other two. None
        // is checked at this point; ExportMode answers 1 until one is.
        FExportModeGroup->addButton(radio);
        return radio;
    };
    rbSingleFile = addMode(QStringLiteral("&Single File"), "rbSingleFile",
                           QStringLiteral("Each frame is saved to one file. Transparancy mask is stored in alpha chanel."));
    rbTwoFiles = addMode(QStringLiteral("&Two Files"), "rbTwoFiles",
                         QStringLiteral("Same as Single file except shadow is stored in a seperate file."));
    rbThreeFiles = addMode(QStringLiteral("Three &Files"), "rbThreeFiles",
                           QStringLiteral("Image, Shadow, and Transparancy mask is saved in seperate images."));
    ex->addWidget(group);
    ex->addStretch(1);
    pcOptions->addTab(tsExportOptions, QStringLiteral("&Export Options"));

    // "&Advanced"
    auto *tsAdvanced = new QWidget;
    tsAdvanced->setObjectName(QStringLiteral("tsAdvanced"));
    auto *adv = new QGridLayout(tsAdvanced);
    adv->setContentsMargins(6, 6, 6, 6);
    lRegisterSpriteFile = new QLabel(tsAdvanced);
    lRegisterSpriteFile->setObjectName(QStringLiteral("lRegisterSpriteFile"));
    lRegisterSpriteFile->setWordWrap(true);
    lRegisterSpriteFile->setTextFormat(Qt::PlainText);
    aRegister = new QAction(QStringLiteral("&Register      "), this);
    aRegister->setObjectName(QStringLiteral("aRegister"));
    aUnRegister = new QAction(QStringLiteral("&Un Register"), this);
    aUnRegister->setObjectName(QStringLiteral("aUnRegister"));
    aReset = new QAction(QStringLiteral("&Reset Ini     "), this);
    aReset->setObjectName(QStringLiteral("aReset"));
    auto actionButton = [tsAdvanced](QAction *action, const char *name) {
        auto *button = new QPushButton(action->text(), tsAdvanced);
        button->setObjectName(QString::fromLatin1(name));
        // The click goes through the action, so the slots are connected to the action alone, and a
        // disabled action ignores the trigger.
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
        // Only the enabled state follows the action. The caption was copied once when the button
        // was made, so a new text on the action would not reach the button.
        QObject::connect(action, &QAction::changed, button,
                         GuardedSlot([button, action] { button->setEnabled(action->isEnabled()); }));
        return button;
    };
    btnRegisterSPR = actionButton(aRegister, "btnRegisterSPR");
    btnUnregister = actionButton(aUnRegister, "btnUnregister");
    lReset = new QLabel(tsAdvanced);
    lReset->setObjectName(QStringLiteral("lReset"));
    lReset->setWordWrap(true);
    lReset->setTextFormat(Qt::PlainText);
    btnReset = actionButton(aReset, "btnReset");
    adv->addWidget(lRegisterSpriteFile, 0, 0, 1, 3);
    adv->addWidget(btnRegisterSPR, 1, 0);
    adv->addWidget(btnUnregister, 1, 1);
    adv->addWidget(lReset, 2, 0, 1, 3);
    adv->addWidget(btnReset, 3, 0);
    adv->setRowStretch(4, 1);
    adv->setColumnStretch(2, 1);
    pcOptions->addTab(tsAdvanced, QStringLiteral("&Advanced"));

    // Buttons.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    main->addLayout(buttons);
    setFixedSize(441, 363);
    // Both buttons only close the dialog with a result. No settings are written here; GetSettings
    // has to be called to collect the values.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Commands and events; a failure in any of them ends in the error box.
    for (QCheckBox *box : {cbPersistantDirs, cbUseSameDir, cbUseDiversImageDirs})
        connect(box, &QCheckBox::toggled, this, GuardedSlot(this, &TOptionsForm::ApplyEnablingRules));
    // clicked is sent for the user's clicks but not for setChecked, so ticking the box from code
    // does not call back into SetRelativePaths. The cast is there because the method belongs to
    // the base TLayerDirRows.
    connect(cbRelativePaths, &QCheckBox::clicked, this,
            GuardedSlot(static_cast<TLayerDirRows *>(this), &TLayerDirRows::SetRelativePaths));
    // The three layer rows browse through BrowseLayerDir, the other directories through
    // SelectDirectory. Actions and edits are taken as plain pointer values, so these calls have to
    // follow the makeRow calls that set them.
    auto chooser = [this](QAction *action, QLineEdit *edit, bool layer) {
        connect(action, &QAction::triggered, this, GuardedSlot([this, edit, layer] {
                    if (layer)
                        BrowseLayerDir(edit);
                    else
                        SelectDirectory(edit);
                }));
    };
    chooser(aSelectSpriteDir, eSpriteDir, false);
    chooser(aSelectSrcDir, eScriptDir, false);
    chooser(aSelectImgDir, eImageDir, false);
    chooser(aSelectFileListDir, eFileListDir, false);
    chooser(aSelectPixImageDir, ePixImageDir, true);
    chooser(aSelectMaskImageDir, eMaskImageDir, true);
    chooser(aSelectShadowImageDir, eShadowImageDir, true);
    connect(aSelectBGImage, &QAction::triggered, this, GuardedSlot(this, &TOptionsForm::aSelectBGImageExecute));
    connect(aRegister, &QAction::triggered, this, GuardedSlot(this, &TOptionsForm::aRegisterExecute));
    connect(aUnRegister, &QAction::triggered, this, GuardedSlot(this, &TOptionsForm::aUnRegisterExecute));
    connect(aReset, &QAction::triggered, this, GuardedSlot(this, &TOptionsForm::aResetExecute));
    // Width and height share one slot, which reads both values itself, so it does not matter which
    // of the two has changed.
    connect(seBGWidth, &TExtSpinEdit::Changed, this, GuardedSlot(this, &TOptionsForm::TileSizeChanged));
    connect(seBGHeight, &TExtSpinEdit::Changed, this, GuardedSlot(this, &TOptionsForm::TileSizeChanged));
}

// Every rule follows only the current state of its toggle, so one pass that
// sets all of them is right after any change.
void TOptionsForm::ApplyEnablingRules()
{
    // Disabling the box leaves its tick in place, which is why AlwaysUseDefaultDirs asks for both
    // boxes.
    cbAlwayUseDef->setEnabled(cbPersistantDirs->isChecked());
    // Using the sprite directory disables the file list row but does not clear it: the text stays
    // and GetSettings still returns it.
    const bool fileList = !cbUseSameDir->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lFileListDir, pFileListDir, eFileListDir})
        w->setEnabled(fileList);
    // The action is no widget, so it cannot go into the loop and needs its own call; otherwise it
    // could still be triggered.
    aSelectFileListDir->setEnabled(fileList);
    const bool diverse = cbUseDiversImageDirs->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lPixImageDir, pPixImageDir, ePixImageDir, lMaskImageDir,
                                                       pMaskImageDir, eMaskImageDir, lShadowImageDir,
                                                       pShadowImageDir, eShadowImageDir})
        w->setEnabled(diverse);
    for (QAction *a : {aSelectPixImageDir, aSelectMaskImageDir, aSelectShadowImageDir})
        a->setEnabled(diverse);
}

// ---- Directories ----

QString TOptionsForm::SpriteDir() const { return eSpriteDir->text(); }
void TOptionsForm::SetSpriteDir(const QString &Value) { eSpriteDir->setText(Value); }
QString TOptionsForm::ScriptDir() const { return eScriptDir->text(); }
void TOptionsForm::SetScriptDir(const QString &Value) { eScriptDir->setText(Value); }
QString TOptionsForm::FileListDir() const { return eFileListDir->text(); }
void TOptionsForm::SetFileListDir(const QString &Value) { eFileListDir->setText(Value); }

// The directory variable carries the present text in and the choice out. When the prompt returns
// false the edit is left untouched.
void TOptionsForm::SelectDirectory(QLineEdit *Edit)
{
    QString directory = Edit->text();
    if (Prompter().SelectDirectory(QString(), directory))
        Edit->setText(directory);
}

bool TOptionsForm::PersistentDirs() const { return cbPersistantDirs->isChecked(); }
void TOptionsForm::SetPersistentDirs(bool Value)
{
    cbPersistantDirs->setChecked(Value);
    // setChecked sends toggled only when the state really changes, so the rules are applied here
    // in any case. When the signal did fire they run twice with the same result, since they depend
    // only on the boxes.
    ApplyEnablingRules();
}
bool TOptionsForm::UseSameDir() const { return cbUseSameDir->isChecked(); }
void TOptionsForm::SetUseSameDir(bool Value)
{
    cbUseSameDir->setChecked(Value);
    ApplyEnablingRules();
}
bool TOptionsForm::DiverseImageDirs() const { return cbUseDiversImageDirs->isChecked(); }
void TOptionsForm::SetDiverseImageDirs(bool Value)
{
    cbUseDiversImageDirs->setChecked(Value);
    ApplyEnablingRules();
}
// The second box may keep its tick while it is disabled. With persistent directories off and that
// tick set, this returns false, and false is what GetSettings stores.
bool TOptionsForm::AlwaysUseDefaultDirs() const { return PersistentDirs() && cbAlwayUseDef->isChecked(); }
void TOptionsForm::SetAlwaysUseDefaultDirs(bool Value) { cbAlwayUseDef->setChecked(Value); }
bool TOptionsForm::OverwritePrompt() const { return cbOverWritePrompt->isChecked(); }
void TOptionsForm::SetOverwritePrompt(bool Value) { cbOverWritePrompt->setChecked(Value); }
bool TOptionsForm::ClickLoadsSprite() const { return cbClickLoadsSprite->isChecked(); }
void TOptionsForm::SetClickLoadsSprite(bool Value) { cbClickLoadsSprite->setChecked(Value); }
// ---- Colours and modes ----

quint32 TOptionsForm::CustomBGColor() const { return cbBgColors->CustomColor(); }
// The custom colour and the selected colour are two separate values of the combo box. The setters
// and getters pass the settings' numbers through without converting them.
void TOptionsForm::SetCustomBGColor(quint32 Value) { cbBgColors->SetCustomColor(Value); }
quint32 TOptionsForm::CustomSHColor() const { return cbSHColors->CustomColor(); }
void TOptionsForm::SetCustomSHColor(quint32 Value) { cbSHColors->SetCustomColor(Value); }
quint32 TOptionsForm::BGColor() const { return cbBgColors->SelColor(); }
void TOptionsForm::SetBGColor(quint32 Value) { cbBgColors->SetSelColor(Value); }
quint32 TOptionsForm::SHColor() const { return cbSHColors->SelColor(); }
void TOptionsForm::SetSHColor(quint32 Value) { cbSHColors->SetSelColor(Value); }

// With nothing selected the index is -1, which would turn into 255 as a quint8; it is reported as
// 0, the first entry.
quint8 TOptionsForm::ShadowMode() const
{
    const int index = cbShadowMode->currentIndex();
    return index < 0 ? 0 : quint8(index);
}

// A value above 2 has no entry and is ignored, so the earlier selection stays: a 7 after a 1 still
// reads back as 1.
void TOptionsForm::SetShadowMode(quint8 Value)
{
    if (Value <= 2)
        cbShadowMode->setCurrentIndex(Value);
}

quint8 TOptionsForm::ExportMode() const
{
    // The last return also covers the state in which no button is checked yet, so the result is 1,
    // 2 or 3 in every case.
    if (rbThreeFiles->isChecked())
        return 3;
    if (rbTwoFiles->isChecked())
        return 2;
    return 1;
}

// Every value other than 2 and 3 selects the single file mode, so a 0 or a 9 comes back from
// ExportMode as 1.
void TOptionsForm::SetExportMode(quint8 Value)
{
    (Value == 2 ? rbTwoFiles : Value == 3 ? rbThreeFiles : rbSingleFile)->setChecked(true);
}

// ---- Background picture and tile preview ----

void TOptionsForm::SetBGImageFileName(const QString &Name)
{
    // The edit shows the name as it was given, while FBGImageFileName gets the resolved path; for
    // a relative name the two differ.
    eBGImage->setText(Name);
    // No name is no picture, not the program folder.
    const QString path = Name.isEmpty() ? QString() : TBackgroundStrip::ResolvePath(Name, FProgramDir);
    // The name is taken even when no file is there (say a picture on a drive
    // that is not mounted now), so OK does not lose the setting.
    FBGImageFileName = path;
    if (!TBackgroundStrip::FileExists(path)) {
        // The tiles shown stay, but they are no longer the named picture's:
        // a later tile size has nothing to cut.
        FPicture = QImage();
        return;
    }
    // A picture that cannot be read is reported, and ends this step only.
    if (!Guarded([&] { FPicture = TBackgroundStrip::LoadBitmap(path); }, [&] { FPicture = QImage(); }))
        return;
    // Reached only when the picture has just been loaded, so FPicture and the name belong together
    // when the tiles are cut.
    RecutPreview();
}

int TOptionsForm::BGImageWidth() const { return seBGWidth->Value(); }
void TOptionsForm::SetBGImageWidth(int Value)
{
    seBGWidth->SetValue(Value);
    // Called directly so that the new size takes effect whether or not SetValue has sent Changed.
    // If the slot has already run, the size comparison ends the second call.
    TileSizeChanged();
}
int TOptionsForm::BGImageHeight() const { return seBGHeight->Value(); }
void TOptionsForm::SetBGImageHeight(int Value)
{
    seBGHeight->SetValue(Value);
    TileSizeChanged();
}

// The spin edits set the tile size: a new size empties the preview and cuts
// the current picture again.
void TOptionsForm::TileSizeChanged()
{
    const QSize size(seBGWidth->Value(), seBGHeight->Value());
    // The strip remembers the last size taken over, which makes it the test for a real change.
    // Without it a repeated notification would cut the same picture again.
    if (size == FStrip.TileSize())
        return;
    // With no picture loaded there is nothing to cut and only the grid is redrawn, with its cells
    // in the new size.
    FStrip.SetTileSize(size.width(), size.height());
    if (FPicture.isNull())
        UpdatePreviewGrid();
    else
        RecutPreview();
}

void TOptionsForm::RecutPreview()
{
    // SetBGImageFileName comes here without passing through TileSizeChanged, so the strip is given
    // the size from the spin edits again before the cut.
    FStrip.SetTileSize(seBGWidth->Value(), seBGHeight->Value());
    // The grid shows what could be cut before a failure is reported.
    std::exception_ptr failure;
    try {
        FStrip.Cut(FPicture);
    } catch (...) {
        // The exception is held over the grid update. If it left the method at once, the grid
        // would go on showing tiles that no longer match FStrip.
        failure = std::current_exception();
    }
    UpdatePreviewGrid();
    if (failure)
        HandleFailure(failure);
}

// Index counts from 0 and is passed on without a range check; UpdatePreviewGrid keeps it below
// FStrip.Count().
QImage TOptionsForm::PreviewTile(int Index) const
{
    return FStrip.TileOver(Index, PreviewWhite);
}

void TOptionsForm::UpdatePreviewGrid()
{
    // The list is built anew from the strip each time. Four tiles of 100 by 75 give a row of 400
    // by 75, and an empty strip gives one blank cell.
    QList<QImage> tiles;
    for (int i = 0; i < FStrip.Count(); ++i)
        tiles.append(PreviewTile(i));
    FTilePreview->SetTiles(tiles, FStrip.TileSize());
}

void TOptionsForm::aSelectBGImageExecute()
{
    // The request works in both directions: FileName starts as the name on show and holds the
    // choice once the dialog returns true. A cancelled dialog changes neither the name nor the
    // preview.
    TFileDialogRequest request;
    request.Kind = TFileDialogRequest::fdOpenPicture;
    request.FileName = eBGImage->text();
    request.Filter = PictureFilter;
    if (Prompter().ExecutePictureDialog(request))
        SetBGImageFileName(request.FileName);
}

// ---- Advanced ----

namespace {

// The message callback given to RegisterFileType and UnregisterFileType, which hand over their
// text as std::string, hence the conversion.
void TellUser(const std::string &Text)
{
    ShowMessageBox(Std(Text), TMsgDlgType::mtInformation);
}

} // namespace

TDesktopTools &TOptionsForm::DesktopTools()
{
    // Made on first use and then kept by the dialog, because a tool started in the background can
    // still be running after the registry object of the command is gone.
    if (!FDesktopTools)
        FDesktopTools = std::make_unique<TDesktopTools>();
    return *FDesktopTools;
}

// The registry set for the dialog, or else the desktop's, made for the one
// command, whose database tools the dialog's TDesktopTools runs in the
// background. The desktop shows the program with its own icon, in the sizes
// the program holds. The routines keep the registry's failures to
// themselves; any other failure goes on to the command's error box.
template <class F> static void WithRegistry(TClassesRegistry *Set, TDesktopTools &Tools, F &&Action)
{
    // A registry that was set is used as it is; the icons and the tool runner below concern only
    // the desktop's own.
    if (Set) {
        Action(*Set);
        return;
    }
    TXdgRegistry::TOptions options;
    options.ProgramIcons = {QStringLiteral(":/kavrin/icons/kavrin-16.png"),
                            QStringLiteral(":/kavrin/icons/kavrin-32.png"), QStringLiteral(":/kavrin/kavrin.png")};
    // Tools is captured by reference. It belongs to the dialog and so outlives the local registry
    // that holds this function.
    options.RunTool = [&Tools](const QString &Program, const QStringList &Arguments) { Tools.Run(Program, Arguments); };
    // Lives only until this function returns, so an Action must finish its work during the call
    // and keep no reference to the registry.
    TXdgRegistry desktop(options);
    Action(desktop);
}

void TOptionsForm::aRegisterExecute()
{
    // The icon is expected beside the executable: a program at /opt/app/prog gives
    // /opt/app/Sprite.ico, whatever the current directory is.
    const QString iconSpec = QFileInfo(FExePath).absolutePath() + QStringLiteral("/Sprite.ico");
    WithRegistry(FRegistry, DesktopTools(), [&](TClassesRegistry &registry) {
        // The extension and the type name must be the same two strings that aUnRegisterExecute
        // passes, or unregistering would look for a different entry.
        RegisterFileType(registry, TellUser, "spr", "CTP.SpriteFile", "CivCTP/CTP2 Sprite-File",
                         FExePath.toStdString(), iconSpec.toStdString());
    });
}

void TOptionsForm::aUnRegisterExecute()
{
    WithRegistry(FRegistry, DesktopTools(), [](TClassesRegistry &registry) {
        UnregisterFileType(registry, TellUser, "spr", "CTP.SpriteFile");
    });
}

void TOptionsForm::aResetExecute()
{
    // The reset itself is done by the handler; without one the command does nothing.
    if (!FResetHandler)
        return;
    // Filled inside Guarded, so a handler that fails ends the command before LoadDefaults and the
    // dialog keeps what it shows.
    TSettings window;
    if (!Guarded([&] { window = FResetHandler(); }))
        return;
    LoadDefaults(window);
}

void TOptionsForm::LoadDefaults(const TSettings &Window)
{
    TSettings shown = Window;
    // Only the directories come from the defaults; colours and preferences are shown as the
    // handler returned them. The whole group is replaced, which is why the prompt has to be put
    // back afterwards.
    shown.Directories = DefaultSettings<TDirectorySettings>({FProgramDir, {}});
    // The overwrite prompt is a directory setting that the reset does not
    // read again: the window's stays.
    shown.Directories.FOverwritePrompt = Window.Directories.FOverwritePrompt;
    // Going through SetSettings also renews the enabled rows and the tile preview.
    SetSettings(shown);
}

// ---- Exchange with the main window ----

void TOptionsForm::SetSettings(const TSettings &Settings)
{
    const TDirectorySettings &dirs = Settings.Directories;
    const TPreferenceSettings &prefs = Settings.Preferences;
    const TColorSettings &colors = Settings.Colors;
    SetSpriteDir(dirs.FSpriteDir);
    SetScriptDir(dirs.FScriptDir);
    SetImageDir(dirs.FImageDir);
    // These three are read through accessors of the directory settings, while GetSettings writes
    // the fields FPixImageDir, FMaskImageDir and FShadowImageDir directly.
    SetPixImageDir(dirs.PixDir());
    SetMaskImageDir(dirs.MaskDir());
    SetShadowImageDir(dirs.ShadowDir());
    SetDiverseImageDirs(dirs.FDiverseImageDirs);
    SetFileListDir(dirs.FFileListDir);
    SetPersistentDirs(dirs.FPersistentDirs);
    SetAlwaysUseDefaultDirs(dirs.FAlwaysUseDefaultDirs);
    SetUseSameDir(dirs.FUseSameDir);
    SetOverwritePrompt(dirs.FOverwritePrompt);
    SetClickLoadsSprite(prefs.FClickLoadsSprite);
    SetCustomBGColor(colors.FCustomBGColor);
    SetCustomSHColor(colors.FCustomSHColor);
    SetBGColor(colors.FBGColor);
    SetSHColor(colors.FSHColor);
    // The tile size comes before the picture name, so the new picture is cut once, at its final
    // size. In the other order it would be cut at the old size first and again after each changed
    // side.
    SetBGImageWidth(prefs.FBGImageWidth);
    SetBGImageHeight(prefs.FBGImageHeight);
    SetBGImageFileName(prefs.FBGImageFileName);
    SetShadowMode(prefs.FShadowMode);
    SetExportMode(prefs.FExportMode);
    // Comes after the setters of the image directories, so the rows already hold their paths when
    // the mode is set.
    SetRelativePaths(prefs.FRelativePaths);
}

// Writes only the fields named here and leaves the rest of Settings alone, so the caller should
// pass its current settings rather than an empty object.
void TOptionsForm::GetSettings(TSettings &Settings) const
{
    TDirectorySettings &dirs = Settings.Directories;
    TPreferenceSettings &prefs = Settings.Preferences;
    TColorSettings &colors = Settings.Colors;
    dirs.FSpriteDir = SpriteDir();
    dirs.FScriptDir = ScriptDir();
    dirs.FImageDir = ImageDir();
    dirs.FFileListDir = FileListDir();
    // The layer directories in full, also while they are not diverse.
    dirs.FPixImageDir = PixImageDir();
    dirs.FMaskImageDir = MaskImageDir();
    dirs.FShadowImageDir = ShadowImageDir();
    dirs.FDiverseImageDirs = DiverseImageDirs();
    dirs.FPersistentDirs = PersistentDirs();
    dirs.FUseSameDir = UseSameDir();
    dirs.FAlwaysUseDefaultDirs = AlwaysUseDefaultDirs();
    dirs.FOverwritePrompt = OverwritePrompt();
    prefs.FClickLoadsSprite = ClickLoadsSprite();
    colors.FCustomBGColor = CustomBGColor();
    colors.FCustomSHColor = CustomSHColor();
    colors.FBGColor = BGColor();
    colors.FSHColor = SHColor();
    // The result is 0 to 2 even if SetSettings was given something else: a 9 loaded into a new
    // dialog selects nothing and comes back as 0.
    prefs.FShadowMode = ShadowMode();
    prefs.FBGImageFileName = BGImageFileName();
    prefs.FBGImageWidth = BGImageWidth();
    prefs.FBGImageHeight = BGImageHeight();
    prefs.FExportMode = ExportMode();
    prefs.FRelativePaths = RelativePaths();
}
