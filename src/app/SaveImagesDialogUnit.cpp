/*
 * Builds the three-page dialog that edits the settings of an image export. SetSettings spreads a
 * TSettings over the widgets, the user edits it there, and GetSettings collects it again, so the
 * widgets hold the edited state, with FExportMode kept beside the radio buttons. Two refreshers
 * keep the pages consistent: ApplyEnablingRules derives from the radio buttons and check boxes
 * which controls are usable, and UpdateExample rebuilds the sample file name. Setters and signal
 * handlers call them after a change. OK closes the dialog once CheckMaskDirectories agrees, and
 * the directory buttons ask through Prompter().
 */
#include "SaveImagesDialogUnit.h"

#include "AppErrors.h"
#include "ColorComboBox.h"
#include "DirectoryRow.h"
#include "LayoutFit.h"
#include "ExportPlan.h"
#include "Prompter.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Commits every keystroke of a letter cell's in-place editor, so that the
// example name follows the typing and a pressed OK sees what was typed.
class TLetterDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class chooses the editor. If it is a line edit, each edit emits commitData, which
    // makes the view write the text into the cell while the editor stays open; the cell then
    // raises cellChanged, and that refreshes the example. Other kinds of editor are returned as
    // they are.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            // createEditor is const, but emitting a signal of this object needs a non-const
            // pointer, hence the cast.
            auto *self = const_cast<TLetterDelegate *>(this);
            // textEdited reports typing and not text set by code, so filling the editor with the
            // cell's present value commits nothing. The connection ends with the editor or the
            // delegate, whichever goes first, so neither captured pointer is used after its object
            // is gone.
            connect(edit, &QLineEdit::textEdited, self, GuardedSlot([self, edit] { emit self->commitData(edit); }));
        }
        return editor;
    }
};

// Makes a grid of one row with one column for each header, sized so that it shows all its cells
// without scrolling. The column order matters to ReadLetters and WriteLetters, which know a letter
// by its position alone.
QTableWidget *MakeLetterGrid(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *grid = new QTableWidget(1, int(headers.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setDefaultSectionSize(46);
    grid->horizontalHeader()->setHighlightSections(false);
    // Changes to the header belong before its size hint is taken further down, since the fixed
    // height of the grid is computed from that hint.
    UseCompactHeaderMargins(grid->horizontalHeader());
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row grows with the font but stays at least 16 pixels high: a font height of 15 gives 19,
    // one of 10 gives 16.
    grid->verticalHeader()->setDefaultSectionSize(qMax(16, grid->fontMetrics().height() + 4));
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // setItemDelegate does not take ownership, so the grid is made the delegate's parent and
    // deletes it.
    grid->setItemDelegate(new TLetterDelegate(grid));
    // A new table has no items in its cells. WriteLetters sets the text of each item without
    // testing for null, so each column must get one here.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setItem(0, c, new QTableWidgetItem);
    // With the scroll bars off, the grid must be exactly as large as its content. Seven columns
    // need 7 * 46 = 322 pixels plus the frame on both sides. The 46 has to match the section size
    // set above.
    const int width = 46 * grid->columnCount() + 2 * grid->frameWidth();
    const int height = grid->horizontalHeader()->sizeHint().height() + grid->verticalHeader()->defaultSectionSize() +
                       2 * grid->frameWidth();
    grid->setFixedSize(width, height);
    return grid;
}

QString CellText(const QTableWidget *grid, int column)
{
    // A cell without an item reads as empty text.
    const QTableWidgetItem *item = grid->item(0, column);
    return item ? item->text() : QString();
}

QString ReadLetters(const QTableWidget *grid)
{
    // Each column adds an entry, even when its cell is empty, because the position tells which
    // letter is meant. Skipping empty cells would move the later letters to the wrong columns on
    // the next WriteLetters.
    std::vector<std::string> items;
    for (int c = 0; c < grid->columnCount(); ++c)
        items.push_back(CellText(grid, c).toStdString());
    return QString::fromStdString(JoinCommaText(items));
}

void WriteLetters(QTableWidget *grid, const QString &value)
{
    // The list may be shorter or longer than the grid. Three entries in a grid of five columns
    // fill the first three cells and clear the last two; entries beyond the last column are
    // ignored.
    const std::vector<std::string> items = SplitCommaText(value.toStdString());
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString text = std::size_t(c) < items.size() ? QString::fromStdString(items[std::size_t(c)]) : QString();
        // Once the constructor has connected cellChanged, each changed cell also refreshes the
        // example, so while this loop runs the example can be built from a mix of old and new
        // letters. The setters call UpdateExample after the loop.
        grid->item(0, c)->setText(text);
    }
}

// A directory row on its own line: the caption at a common width, then the
// panel.
void AddDirRow(QBoxLayout *Layout, TDirectoryRow *Row, const char *PanelName, const char *EditName,
               const char *ButtonName, QLabel *&Label, QFrame *&Panel, QLineEdit *&Edit, QToolButton *&Button)
{
    Row->setObjectName(PanelName);
    Row->Edit->setObjectName(EditName);
    Row->Button->setObjectName(ButtonName);
    // The shared minimum width makes the directory fields of all rows start at the same place, as
    // long as no caption needs more.
    Row->Caption->setMinimumWidth(110);
    auto *line = new QHBoxLayout;
    // The caption is placed beside the row's panel and not inside it. Disabling the panel
    // therefore does not grey the caption, and ApplyEnablingRules has to treat the two separately.
    line->addWidget(Row->Caption);
    line->addWidget(Row, 1);
    Layout->addLayout(line);
    // The parts are handed back through reference parameters, so that the dialog's members point
    // at widgets that the row has created.
    Label = Row->Caption;
    Panel = Row;
    Edit = Row->Edit;
    Button = Row->Button;
}

TColorComboBox *ColorRow(QGridLayout *grid, int row, QWidget *parent, const char *labelText, const char *name)
{
    auto *label = new QLabel(QString::fromLatin1(labelText), parent);
    auto *box = new TColorComboBox(parent);
    box->setObjectName(name);
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    // The colour's name is drawn inside the box: never squeeze it below the
    // height that holds the name.
    box->setMinimumHeight(box->sizeHint().height());
    FitBoldEntries(box);
    return box;
}

} // namespace

TSaveImagesDialog::TSaveImagesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName("SaveImagesDialog");
    setWindowTitle("Save Images");
    // Drops the question mark button from the title bar and keeps the other window flags.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The actions have to exist before the directory rows are built, because each row is given its
    // action. ApplyEnablingRules later enables or disables three of them together with their rows.
    aSelectImgDir = new QAction("...", this);
    aSelectPixImageDir = new QAction("...", this);
    aSelectShadowImageDir = new QAction("...", this);
    aSelectMaskImageDir = new QAction("...", this);
    aSelectImgDir->setObjectName("aSelectImgDir");
    aSelectPixImageDir->setObjectName("aSelectPixImageDir");
    aSelectShadowImageDir->setObjectName("aSelectShadowImageDir");
    aSelectMaskImageDir->setObjectName("aSelectMaskImageDir");

    pcPages = new QTabWidget(this);
    pcPages->setObjectName("pcPages");

    // ---- Page "&Directories" ----
    tsDirectories = new QWidget;
    tsDirectories->setObjectName("tsDirectories");
    // The page holds more rows than a default-spaced layout fits into the
    // dialog's fixed height; tighter margins and spacing leave the describing
    // labels of the export modes their two lines.
    auto *dirLayout = new QVBoxLayout(tsDirectories);
    dirLayout->setContentsMargins(6, 6, 6, 6);
    dirLayout->setSpacing(4);

    gbExportMode = new QGroupBox(" &Export Mode ", tsDirectories);
    gbExportMode->setObjectName("gbExportMode");
    auto *modeLayout = new QGridLayout(gbExportMode);
    modeLayout->setContentsMargins(6, 4, 6, 4);
    modeLayout->setVerticalSpacing(2);
    rbSingleFile = new QRadioButton("&Single File", gbExportMode);
    rbTwoFiles = new QRadioButton("&Two Files", gbExportMode);
    rbThreeFiles = new QRadioButton("Three &Files", gbExportMode);
    rbSingleFile->setObjectName("rbSingleFile");
    rbTwoFiles->setObjectName("rbTwoFiles");
    rbThreeFiles->setObjectName("rbThreeFiles");
    lSingleFile = new QLabel("Each frame is saved to one file. Transparancy mask is stored in alpha chanel.", gbExportMode);
    lTwoFiles = new QLabel("Same as Single file except shadow is stored in a seperate file.", gbExportMode);
    lThreeFiles = new QLabel("Image, Shadow, and Transparancy mask is saved in seperate images.", gbExportMode);
    QRadioButton *radios[] = {rbSingleFile, rbTwoFiles, rbThreeFiles};
    QLabel *radioLabels[] = {lSingleFile, lTwoFiles, lThreeFiles};
    ExportModeGroup = new QButtonGroup(this);
    ExportModeGroup->setExclusive(true);
    for (int i = 0; i < 3; ++i) {
        radioLabels[i]->setWordWrap(true);
        radioLabels[i]->setTextFormat(Qt::PlainText);
        // The button ids are the mode numbers 1 to 3, the same values that FExportMode and
        // SetExportMode use.
        ExportModeGroup->addButton(radios[i], i + 1);
        modeLayout->addWidget(radios[i], i, 0, Qt::AlignTop);
        modeLayout->addWidget(radioLabels[i], i, 1);
        // Room for two lines of the description, the radio button at its top.
        // The first line level with the button's caption.
        const int captionOffset = qMax(0, (radios[i]->sizeHint().height() - radioLabels[i]->fontMetrics().height()) / 2);
        radioLabels[i]->setContentsMargins(0, captionOffset, 0, 0);
        // With a radio button 20 pixels high and a font height of 16, the offset is (20 - 16) / 2
        // = 2 and the label gets at least 2 * 16 + 2 = 34 pixels. If the font is the taller one,
        // the offset stays 0.
        radioLabels[i]->setMinimumHeight(2 * radioLabels[i]->fontMetrics().height() + captionOffset);
        radioLabels[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    modeLayout->setColumnStretch(1, 1);
    dirLayout->addWidget(gbExportMode);

    // AddDirRow needs somewhere to store the panel, but the image directory row is not touched by
    // ApplyEnablingRules, so a local variable is enough.
    QFrame *imageDirPanel = nullptr;
    AddDirRow(dirLayout, new TDirectoryRow("&Image Directory:", aSelectImgDir, tsDirectories), "pImageDir",
              "eImageDir", "sbImageDir", lImageDir, imageDirPanel, eImageDir, sbImageDir);
    auto *toggles = new QHBoxLayout;
    cbUseDiversImageDirs = new QCheckBox("Div&erse Image Directories", tsDirectories);
    cbUseDiversImageDirs->setObjectName("cbUseDiversImageDirs");
    cbRelativePaths = new QCheckBox("&Relative Paths", tsDirectories);
    cbRelativePaths->setObjectName("cbRelativePaths");
    toggles->addWidget(cbUseDiversImageDirs);
    toggles->addWidget(cbRelativePaths);
    toggles->addStretch(1);
    dirLayout->addLayout(toggles);
    AddDirRow(dirLayout, new TDirectoryRow("Pi&xel Image Dir.:", aSelectPixImageDir, tsDirectories), "pPixImageDir",
              "ePixImageDir", "sbSelectPixImageDir", lPixImageDir, pPixImageDir, ePixImageDir, sbSelectPixImageDir);
    AddDirRow(dirLayout, new TDirectoryRow("S&hadow Image Dir.:", aSelectShadowImageDir, tsDirectories),
              "pShadowImageDir", "eShadowImageDir", "sbShadowImageDir", lShadowImageDir, pShadowImageDir,
              eShadowImageDir, sbShadowImageDir);
    AddDirRow(dirLayout, new TDirectoryRow("&Mask Image Dir.:", aSelectMaskImageDir, tsDirectories), "pMaskImageDir",
              "eMaskImageDir", "sbMaskImageDir", lMaskImageDir, pMaskImageDir, eMaskImageDir, sbMaskImageDir);
    cbOverWritePrompt = new QCheckBox("P&rompt when over-writing files", tsDirectories);
    cbOverWritePrompt->setObjectName("cbOverWritePrompt");
    dirLayout->addWidget(cbOverWritePrompt);
    dirLayout->addStretch(1);
    // The page was created without a parent; addTab puts it into the tab widget, which owns it
    // from then on.
    pcPages->addTab(tsDirectories, "&Directories");

    // ---- Page "File &Name Masks" ----
    tsFileNameMasks = new QWidget;
    tsFileNameMasks->setObjectName("tsFileNameMasks");
    auto *maskLayout = new QGridLayout(tsFileNameMasks);
    maskLayout->setContentsMargins(6, 6, 6, 6);
    maskLayout->setVerticalSpacing(4);
    cbUseDefaultMask = new QCheckBox("&Use Default File Name Mask", tsFileNameMasks);
    cbUseDefaultMask->setObjectName("cbUseDefaultMask");
    lImageFormat = new QLabel("Image &Format:", tsFileNameMasks);
    cbImageFormat = new QComboBox(tsFileNameMasks);
    cbImageFormat->setObjectName("cbImageFormat");
    // The order is part of the settings: FImageFileType stores the index, 0 for .tga and 1 for
    // .bmp, and GetExampleFileName tests for index 1. New formats belong at the end.
    cbImageFormat->addItems({".tga", ".bmp"});
    // Adding entries to an empty combo box selects the first one. This takes the selection back,
    // so no format is chosen until SetImageFileType or the user picks one.
    cbImageFormat->setCurrentIndex(-1);
    lImageFormat->setBuddy(cbImageFormat);
    lExString = new QLabel("Example:", tsFileNameMasks);
    lExample = new QLabel(tsFileNameMasks);
    lExample->setObjectName("lExample");
    lExample->setTextFormat(Qt::PlainText);
    lMask = new QLabel("&Mask", tsFileNameMasks);
    eMask = new QLineEdit(DefaultExportMask, tsFileNameMasks);
    eMask->setObjectName("eMask");
    lMask->setBuddy(eMask);
    lSpriteType = new QLabel("&Sprite Type", tsFileNameMasks);
    eSpriteType = new QLineEdit(tsFileNameMasks);
    eSpriteType->setObjectName("eSpriteType");
    lSpriteType->setBuddy(eSpriteType);
    lSpriteNumber = new QLabel("Sprite &Number", tsFileNameMasks);
    eSpriteNumber = new QLineEdit(tsFileNameMasks);
    eSpriteNumber->setObjectName("eSpriteNumber");
    lSpriteNumber->setBuddy(eSpriteNumber);
    lAnimTypes = new QLabel("Anim &Types", tsFileNameMasks);
    // The headers name the positions of the stored comma list, so the third entry is the Idle
    // letter. Changing their order would give letters already stored to other animations. The same
    // holds for the two grids below.
    sgAnimTypes = MakeLetterGrid(tsFileNameMasks, "sgAnimTypes",
                                 {"Move", "Attack", "Idle", "V/D", "Work", "Effect", "Flash"});
    lAnimTypes->setBuddy(sgAnimTypes);
    lElementTypes = new QLabel("&Element Types", tsFileNameMasks);
    sgElementTypes = MakeLetterGrid(tsFileNameMasks, "sgElementTypes", {"Combin.", "Masked", "Pixel", "Mask", "Shadow"});
    lElementTypes->setBuddy(sgElementTypes);
    lHeadings = new QLabel("&Headings", tsFileNameMasks);
    sgHeadings = MakeLetterGrid(tsFileNameMasks, "sgHeadings", {"North", "N-E", "East", "S-E", "South"});
    lHeadings->setBuddy(sgHeadings);
    cbCreateDirs = new QCheckBox("Automatically create Directories as needed", tsFileNameMasks);
    cbCreateDirs->setObjectName("cbCreateDirs");
    cbCreateDirs->setChecked(true);
    btnReset = new QPushButton("Reset Mask", tsFileNameMasks);
    btnReset->setObjectName("btnReset");
    // Push buttons in a dialog are auto-default, which would let Enter press this one while it has
    // the focus.
    btnReset->setAutoDefault(false);

    // r is the current grid row. The last widget of each row advances it with r++, so a widget
    // added to a row must come before that one and use plain r.
    int r = 0;
    maskLayout->addWidget(cbUseDefaultMask, r, 0, 1, 2);
    maskLayout->addWidget(lImageFormat, r, 2);
    maskLayout->addWidget(cbImageFormat, r++, 3);
    maskLayout->addWidget(lExString, r, 0);
    maskLayout->addWidget(lExample, r++, 1, 1, 3);
    maskLayout->addWidget(lMask, r, 0);
    maskLayout->addWidget(eMask, r++, 1, 1, 3);
    maskLayout->addWidget(lSpriteType, r, 0);
    maskLayout->addWidget(eSpriteType, r, 1);
    maskLayout->addWidget(lSpriteNumber, r, 2);
    maskLayout->addWidget(eSpriteNumber, r++, 3);
    // Each letter grid beside its label: two grids of five 46-pixel columns
    // do not fit side by side into the page's width.
    for (auto [label, grid] : {std::pair<QLabel *, QTableWidget *>{lAnimTypes, sgAnimTypes},
                               {lElementTypes, sgElementTypes},
                               {lHeadings, sgHeadings}}) {
        // Five columns of 46 pixels take 230, so two such grids would need 460, more than the 449
        // of the whole dialog.
        maskLayout->addWidget(label, r, 0, Qt::AlignLeft | Qt::AlignTop);
        maskLayout->addWidget(grid, r++, 1, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    }
    maskLayout->addWidget(cbCreateDirs, r, 0, 1, 3);
    maskLayout->addWidget(btnReset, r++, 3);
    // By now r is 8, one past the last used row. Stretching that empty row takes up the spare
    // height and keeps the real rows together at the top.
    maskLayout->setRowStretch(r, 1);
    pcPages->addTab(tsFileNameMasks, "File &Name Masks");

    // ---- Page "&Colors" ----
    tsColors = new QWidget;
    tsColors->setObjectName("tsColors");
    auto *colorLayout = new QVBoxLayout(tsColors);
    colorLayout->setContentsMargins(6, 6, 6, 6);
    colorLayout->setSpacing(4);
    // Adds a titled group to the page, stores it in the given member and returns its grid layout
    // for the colour rows. Groups appear on the page in the order of the calls.
    auto makeGroup = [&](QGroupBox *&group, const char *caption, const char *name) {
        group = new QGroupBox(QString::fromLatin1(caption), tsColors);
        group->setObjectName(name);
        colorLayout->addWidget(group);
        auto *layout = new QGridLayout(group);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setVerticalSpacing(2);
        return layout;
    };
    // g is reused for each group, so both ColorRow calls of a group must come before the next
    // makeGroup.
    QGridLayout *g = makeGroup(gbPixImg, "Pixel/Combined Image ", "gbPixImg");
    ccbPixImgBGColor = ColorRow(g, 0, gbPixImg, "Background Color", "ccbPixImgBGColor");
    ccbPixImgSHColor = ColorRow(g, 1, gbPixImg, "Shadow Color", "ccbPixImgSHColor");
    g = makeGroup(gbShadowImg, "Shadow Image ", "gbShadowImg");
    ccbShImgBGColor = ColorRow(g, 0, gbShadowImg, "Background Color", "ccbShImgBGColor");
    ccbShImgSHColor = ColorRow(g, 1, gbShadowImg, "Shadow Color", "ccbShImgSHColor");
    g = makeGroup(gbMaskImg, "Mask Image ", "gbMaskImg");
    ccbMaskImgBGColor = ColorRow(g, 0, gbMaskImg, "Background Color", "ccbMaskImgBGColor");
    ccbMaskImgMskColor = ColorRow(g, 1, gbMaskImg, "Mask Color", "ccbMaskImgMskColor");
    cbDiverseColors = new QCheckBox("Use &Diverse Colors", tsColors);
    cbDiverseColors->setObjectName("cbDiverseColors");
    colorLayout->addWidget(cbDiverseColors);
    colorLayout->addStretch(1);
    pcPages->addTab(tsColors, "&Colors");

    // ---- Buttons ----
    OKBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("Cancel", this);
    HelpBtn = new QPushButton("&Help", this);
    OKBtn->setObjectName("OKBtn");
    CancelBtn->setObjectName("CancelBtn");
    HelpBtn->setObjectName("HelpBtn");
    // Enter presses OK unless another auto-default button has the focus; the other two buttons of
    // this row are therefore taken out of that role.
    OKBtn->setDefault(true);
    CancelBtn->setAutoDefault(false);
    HelpBtn->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->addWidget(pcPages, 1);
    main->addLayout(buttons);
    // The size does not follow the content, so any row added to a page has to fit into this space.
    setFixedSize(449, 367);

    // ---- Wiring (a failure in any handler ends in the error box) ----
    connect(OKBtn, &QPushButton::clicked, this, GuardedSlot(this, &TSaveImagesDialog::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Choosing another mode raises toggled twice, once for the button that goes off and once for
    // the one that goes on. The test for on lets just the newly selected button run its action.
    // toggled also fires when SetExportMode checks a button from code.
    auto mode = [this](QRadioButton *radio, void (TSaveImagesDialog::*select)()) {
        connect(radio, &QRadioButton::toggled, this, GuardedSlot([this, select](bool on) {
                    if (on)
                        (this->*select)();
                }));
    };
    mode(rbSingleFile, &TSaveImagesDialog::aSetSingleFileExecute);
    mode(rbTwoFiles, &TSaveImagesDialog::aSetTwoFilesExecute);
    mode(rbThreeFiles, &TSaveImagesDialog::aSetThreeFilesExecute);
    // clicked is raised by the user and not by setChecked. The setters can therefore change these
    // boxes without running the handlers, and the handlers that call a setter do not start a loop.
    // In return, a setter must apply the enabling rules itself.
    connect(cbUseDiversImageDirs, &QCheckBox::clicked, this, GuardedSlot(this, &TSaveImagesDialog::aSetDiversImgDirsExecute));
    connect(cbDiverseColors, &QCheckBox::clicked, this, GuardedSlot(this, &TSaveImagesDialog::aSetDiverseColorsExecute));
    connect(cbRelativePaths, &QCheckBox::clicked, this, GuardedSlot(this, &TSaveImagesDialog::cbRelativePathsClick));
    connect(cbUseDefaultMask, &QCheckBox::clicked, this, GuardedSlot(this, &TSaveImagesDialog::aSetDefultMaskExecute));
    connect(btnReset, &QPushButton::clicked, this, GuardedSlot(this, &TSaveImagesDialog::aResetMaskExecute));
    connect(aSelectImgDir, &QAction::triggered, this, GuardedSlot(this, &TSaveImagesDialog::aSelectImgDirExecute));
    connect(aSelectPixImageDir, &QAction::triggered, this,
            GuardedSlot(this, &TSaveImagesDialog::aSelectPixImageDirExecute));
    connect(aSelectShadowImageDir, &QAction::triggered, this,
            GuardedSlot(this, &TSaveImagesDialog::aSelectShadowImageDirExecute));
    connect(aSelectMaskImageDir, &QAction::triggered, this,
            GuardedSlot(this, &TSaveImagesDialog::aSelectMaskImageDirExecute));
    // textChanged fires for typing as well as for setText, so the example follows both.
    for (QLineEdit *edit : {eMask, eSpriteType, eSpriteNumber})
        connect(edit, &QLineEdit::textChanged, this, GuardedSlot(this, &TSaveImagesDialog::MaskChange));
    // This is where the keystrokes committed by TLetterDelegate arrive. The connections are made
    // after the grids have been filled with their empty items, when the example label already
    // exists.
    for (QTableWidget *grid : {sgAnimTypes, sgElementTypes, sgHeadings})
        connect(grid, &QTableWidget::cellChanged, this, GuardedSlot(this, &TSaveImagesDialog::UpdateExample));
    connect(cbImageFormat, &QComboBox::currentIndexChanged, this,
            GuardedSlot(this, &TSaveImagesDialog::cbImageFormatChange));

    // Nothing has raised a signal so far, so the first state is set by hand. No radio button is
    // checked yet and both diverse boxes are off, which leaves the layer directory rows and the
    // shadow and mask colour groups disabled.
    ApplyEnablingRules();
    UpdateExample();
}

void TSaveImagesDialog::showEvent(QShowEvent *event)
{
    // Centres the dialog on the part of its screen that task bars leave free, at each show event.
    // With a free area of 1920 by 1040 at the origin, the centres are (959, 519) and (224, 183),
    // so the dialog goes to (735, 336).
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

// ---- Exchange with the export command ----

void TSaveImagesDialog::SetSettings(const TSettings &Settings)
{
    // The values go in through the setters and not straight into the widgets, so each change also
    // brings the example or the enabling up to date. The example may pass through mixed states on
    // the way; the last refresh sees all the values.
    const TFileNameMaskSettings &names = Settings.FileNameMask;
    const TDirectorySettings &dirs = Settings.Directories;
    const TPreferenceSettings &prefs = Settings.Preferences;
    const TColorSettings &colors = Settings.Colors;
    // The sprite's type and number are derived from FSpriteFileName, so that name has to be set
    // before the settings are loaded.
    const TDerivedSpriteName derived = DeriveSpriteName(FSpriteFileName.toStdString());
    SetAnimTypes(names.FAnimTypes);
    SetElementTypes(names.FElementTypes);
    SetHeadings(names.FHeadings);
    SetMask(names.FMask);
    // An empty stored type or number means that the value follows the sprite's file name, and the
    // derived one is shown. GetSettings does the reverse and stores an empty string when the field
    // equals the derived value.
    SetSpriteType(names.FSpriteType.isEmpty() ? QString::fromStdString(derived.SpriteType) : names.FSpriteType);
    SetSpriteNumber(names.FSpriteNumber.isEmpty() ? QString::fromStdString(derived.SpriteNumber)
                                                  : names.FSpriteNumber);
    // A stored mode outside 1 to 3 is ignored by SetExportMode, and the dialog keeps the mode it
    // had.
    SetExportMode(prefs.FExportMode);
    SetDiverseImageDirs(dirs.FDiverseImageDirs);
    SetOverwritePrompt(dirs.FOverwritePrompt);
    SetImageDir(dirs.FImageDir);
    SetPixImageDir(dirs.FPixImageDir);
    SetMaskImageDir(dirs.FMaskImageDir);
    SetShadowImageDir(dirs.FShadowImageDir);
    SetRelativePaths(prefs.FRelativePaths);
    SetAutoCreateDirs(prefs.FAutoCreateDirs);
    SetUseDefaultMask(prefs.FUseDefaultMask);
    SetPixImgBGColor(colors.FBGColor);
    SetPixImgSHColor(colors.FSHColor);
    SetShImgBGColor(colors.FShImgBGColor);
    SetShImgSHColor(colors.FShImgSHColor);
    SetMaskImgBGColor(colors.FMaskImgBGColor);
    SetMaskImgMskColor(colors.FMaskImgMskColor);
    SetDiverseColors(colors.FDiverseColors);
    SetImageFileType(names.FImageFileType);
}

void TSaveImagesDialog::GetSettings(TSettings &Settings) const
{
    // Just the fields assigned here are overwritten; anything else in Settings keeps the caller's
    // value.
    TFileNameMaskSettings &names = Settings.FileNameMask;
    TDirectorySettings &dirs = Settings.Directories;
    TPreferenceSettings &prefs = Settings.Preferences;
    TColorSettings &colors = Settings.Colors;
    const TDerivedSpriteName derived = DeriveSpriteName(FSpriteFileName.toStdString());
    names.FAnimTypes = AnimTypes();
    names.FElementTypes = ElementTypes();
    names.FHeadings = Headings();
    names.FMask = Mask();
    const QString spriteType = SpriteType();
    const QString spriteNumber = SpriteNumber();
    // A value that equals the derived one is stored as empty, so that the next sprite gets its own
    // type and number. If the file name yields the number 12, then 12 in the field is stored as
    // empty, while 13 is stored as 13 and shown for other sprites too.
    names.FSpriteType = spriteType == QString::fromStdString(derived.SpriteType) ? QString() : spriteType;
    names.FSpriteNumber = spriteNumber == QString::fromStdString(derived.SpriteNumber) ? QString() : spriteNumber;
    prefs.FExportMode = ExportMode();
    dirs.FDiverseImageDirs = DiverseImageDirs();
    dirs.FOverwritePrompt = OverwritePrompt();
    dirs.FImageDir = ImageDir();
    // The layer directories in full, joined to the image directory.
    dirs.FPixImageDir = PixImageDir();
    dirs.FMaskImageDir = MaskImageDir();
    dirs.FShadowImageDir = ShadowImageDir();
    prefs.FRelativePaths = RelativePaths();
    prefs.FAutoCreateDirs = AutoCreateDirs();
    prefs.FUseDefaultMask = UseDefaultMask();
    colors.FBGColor = PixImgBGColor();
    colors.FSHColor = PixImgSHColor();
    colors.FShImgBGColor = ShImgBGColor();
    colors.FShImgSHColor = ShImgSHColor();
    colors.FMaskImgBGColor = MaskImgBGColor();
    colors.FMaskImgMskColor = MaskImgMskColor();
    colors.FDiverseColors = DiverseColors();
    names.FImageFileType = ImageFileType();
}

// ---- Properties ----

QString TSaveImagesDialog::Mask() const { return eMask->text(); }
// setText raises textChanged, and with it a refresh, just when the text differs. The explicit
// UpdateExample makes the setter refresh the example in either case.
void TSaveImagesDialog::SetMask(const QString &Value) { eMask->setText(Value); UpdateExample(); }
QString TSaveImagesDialog::SpriteType() const { return eSpriteType->text(); }
void TSaveImagesDialog::SetSpriteType(const QString &Value) { eSpriteType->setText(Value); UpdateExample(); }
QString TSaveImagesDialog::SpriteNumber() const { return eSpriteNumber->text(); }
void TSaveImagesDialog::SetSpriteNumber(const QString &Value) { eSpriteNumber->setText(Value); UpdateExample(); }

// The letters travel as one comma-separated string with an entry for each column, here seven.
QString TSaveImagesDialog::AnimTypes() const { return ReadLetters(sgAnimTypes); }
void TSaveImagesDialog::SetAnimTypes(const QString &Value) { WriteLetters(sgAnimTypes, Value); UpdateExample(); }
QString TSaveImagesDialog::ElementTypes() const { return ReadLetters(sgElementTypes); }
void TSaveImagesDialog::SetElementTypes(const QString &Value) { WriteLetters(sgElementTypes, Value); UpdateExample(); }
QString TSaveImagesDialog::Headings() const { return ReadLetters(sgHeadings); }
void TSaveImagesDialog::SetHeadings(const QString &Value) { WriteLetters(sgHeadings, Value); UpdateExample(); }

void TSaveImagesDialog::SetExportMode(std::uint8_t Value)
{
    // Maps the number to its button. Any value other than 1, 2 or 3 gives no button, and the call
    // then changes nothing.
    QRadioButton *radio = Value == 1 ? rbSingleFile : Value == 2 ? rbTwoFiles : Value == 3 ? rbThreeFiles : nullptr;
    if (!radio)
        return;
    FExportMode = Value;
    radio->setChecked(true);  // runs the mode action when it was not selected
    // A button that was already checked raises no toggled signal, so its action does not run. The
    // rules are therefore applied here as well.
    ApplyEnablingRules();
}

bool TSaveImagesDialog::DiverseImageDirs() const { return cbUseDiversImageDirs->isChecked(); }
// setChecked does not raise clicked, so the handler that would apply the rules is not run and the
// setter has to do it.
void TSaveImagesDialog::SetDiverseImageDirs(bool Value) { cbUseDiversImageDirs->setChecked(Value); ApplyEnablingRules(); }
bool TSaveImagesDialog::OverwritePrompt() const { return cbOverWritePrompt->isChecked(); }
void TSaveImagesDialog::SetOverwritePrompt(bool Value) { cbOverWritePrompt->setChecked(Value); }
bool TSaveImagesDialog::AutoCreateDirs() const { return cbCreateDirs->isChecked(); }
void TSaveImagesDialog::SetAutoCreateDirs(bool Value) { cbCreateDirs->setChecked(Value); }
bool TSaveImagesDialog::UseDefaultMask() const { return cbUseDefaultMask->isChecked(); }
void TSaveImagesDialog::SetUseDefaultMask(bool Value)
{
    cbUseDefaultMask->setChecked(Value);
    ApplyEnablingRules();
}

// The colour boxes are the one place where the chosen colours are kept here; these accessors read
// and write the boxes directly and hold no copy.
std::uint32_t TSaveImagesDialog::PixImgBGColor() const { return ccbPixImgBGColor->SelColor(); }
void TSaveImagesDialog::SetPixImgBGColor(std::uint32_t Value) { ccbPixImgBGColor->SetSelColor(Value); }
std::uint32_t TSaveImagesDialog::PixImgSHColor() const { return ccbPixImgSHColor->SelColor(); }
void TSaveImagesDialog::SetPixImgSHColor(std::uint32_t Value) { ccbPixImgSHColor->SetSelColor(Value); }
std::uint32_t TSaveImagesDialog::ShImgBGColor() const { return ccbShImgBGColor->SelColor(); }
void TSaveImagesDialog::SetShImgBGColor(std::uint32_t Value) { ccbShImgBGColor->SetSelColor(Value); }
std::uint32_t TSaveImagesDialog::ShImgSHColor() const { return ccbShImgSHColor->SelColor(); }
void TSaveImagesDialog::SetShImgSHColor(std::uint32_t Value) { ccbShImgSHColor->SetSelColor(Value); }
std::uint32_t TSaveImagesDialog::MaskImgBGColor() const { return ccbMaskImgBGColor->SelColor(); }
void TSaveImagesDialog::SetMaskImgBGColor(std::uint32_t Value) { ccbMaskImgBGColor->SetSelColor(Value); }
std::uint32_t TSaveImagesDialog::MaskImgMskColor() const { return ccbMaskImgMskColor->SelColor(); }
void TSaveImagesDialog::SetMaskImgMskColor(std::uint32_t Value) { ccbMaskImgMskColor->SetSelColor(Value); }

bool TSaveImagesDialog::DiverseColors() const { return cbDiverseColors->isChecked(); }
void TSaveImagesDialog::SetDiverseColors(bool Value) { cbDiverseColors->setChecked(Value); ApplyEnablingRules(); }

// 0 stands for .tga, 1 for .bmp and -1 for no choice.
int TSaveImagesDialog::ImageFileType() const { return cbImageFormat->currentIndex(); }
void TSaveImagesDialog::SetImageFileType(int Value)
{
    // An index outside the list clears the selection: with the two formats, 2 and -5 both become
    // -1.
    cbImageFormat->setCurrentIndex(Value >= 0 && Value < cbImageFormat->count() ? Value : -1);
    UpdateExample();
}

void TSaveImagesDialog::SelectDirectoriesPage() { pcPages->setCurrentWidget(tsDirectories); }

// ---- Example name and OK check ----

QString TSaveImagesDialog::GetExampleFileName() const
{
    // The sample uses the first column of each grid, so it shows the Move, Combin. and North
    // letters. Edits in other columns refresh the example without changing it.
    const std::string name =
        ExpandFileNameMask(eMask->text().toStdString(), eSpriteType->text().toStdString(),
                           eSpriteNumber->text().toStdString(), CellText(sgAnimTypes, 0).toStdString(),
                           CellText(sgElementTypes, 0).toStdString(), CellText(sgHeadings, 0).toStdString());
    // A fixed 1 stands in the frame's place. Just index 1 gives bmp, so the name ends in tga also
    // while no format is selected: a mask that expands to "abc" then shows as "abc.1.tga".
    return QString::fromStdString(name) + ".1." + (cbImageFormat->currentIndex() == 1 ? "bmp" : "tga");
}

void TSaveImagesDialog::UpdateExample() { lExample->setText(GetExampleFileName()); }

void TSaveImagesDialog::MaskChange() { UpdateExample(); }
void TSaveImagesDialog::cbImageFormatChange() { UpdateExample(); }

// Decides whether OK may close the dialog. The answer is yes if the file names stay in one
// directory, if creating directories is already ticked, or if the user agrees to it now.
bool TSaveImagesDialog::CheckMaskDirectories()
{
    // The test looks at the expanded name and not at the mask, so a separator that comes from the
    // sprite type, the number or one of the sample letters counts too. Refreshing first makes sure
    // that the label matches the fields.
    UpdateExample();
    const QString example = lExample->text();
    if (!example.contains('\\') && !example.contains('/'))
        return true;
    if (cbCreateDirs->isChecked())
        return true;
    if (ShowMessageBox("The file name mask contains directories.\r\nDo you want to create them as needed?",
                       TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes) {
        // Agreeing also ticks the box, so GetSettings passes the permission on as FAutoCreateDirs
        // and the question does not come up again while the box stays ticked.
        cbCreateDirs->setChecked(true);
        return true;
    }
    // Anything but Yes ends here, and the dialog stays open so that the mask can be changed.
    return false;
}

void TSaveImagesDialog::OKBtnClick()
{
    // Accepting just closes the dialog with a positive result. Nothing is stored here; the values
    // are read from the widgets through GetSettings.
    if (CheckMaskDirectories())
        accept();
}

// ---- Mode, toggles and enabling ----

void TSaveImagesDialog::aSetSingleFileExecute() { FExportMode = 1; ApplyEnablingRules(); }
// The mode actions run from the toggled signal, when their radio button is already checked. That
// matters because ApplyEnablingRules reads the buttons and not FExportMode: called on its own, an
// action would change the number but not the enabled rows.
void TSaveImagesDialog::aSetTwoFilesExecute() { FExportMode = 2; ApplyEnablingRules(); }
void TSaveImagesDialog::aSetThreeFilesExecute() { FExportMode = 3; ApplyEnablingRules(); }
void TSaveImagesDialog::aSetDiversImgDirsExecute() { ApplyEnablingRules(); }
void TSaveImagesDialog::aSetDiverseColorsExecute() { ApplyEnablingRules(); }
// The box has already changed when clicked arrives, so its new state is handed to the setter, and
// a click takes the same path as a value set from code.
void TSaveImagesDialog::cbRelativePathsClick() { SetRelativePaths(cbRelativePaths->isChecked()); }
void TSaveImagesDialog::aSetDefultMaskExecute() { SetUseDefaultMask(cbUseDefaultMask->isChecked()); }

// Recomputes the enabled state of the dependent controls from the buttons and boxes alone. It
// keeps no memory of earlier calls, so it may be called at any time and as often as needed.
// Disabled controls keep their values, and GetSettings still reads the ones behind them.
void TSaveImagesDialog::ApplyEnablingRules()
{
    const bool single = rbSingleFile->isChecked();
    const bool three = rbThreeFiles->isChecked();
    const bool dirs = cbUseDiversImageDirs->isChecked();
    const bool colors = cbDiverseColors->isChecked();
    // The caption lies outside the panel and the action is a separate object, so all three are
    // switched. Disabling the action also keeps it from being triggered.
    auto row = [](QLabel *label, QFrame *panel, QAction *action, bool on) {
        label->setEnabled(on);
        panel->setEnabled(on);
        action->setEnabled(on);
    };
    // With diverse directories on, mode 1 enables the pixel row, mode 2 the pixel and shadow rows,
    // and mode 3 all three. With the box off, all three are disabled.
    row(lPixImageDir, pPixImageDir, aSelectPixImageDir, dirs);
    row(lShadowImageDir, pShadowImageDir, aSelectShadowImageDir, dirs && !single);
    row(lMaskImageDir, pMaskImageDir, aSelectMaskImageDir, dirs && three);
    // The colour groups follow the same pattern under their own check box. The pixel image group
    // is not switched, so its two colours can be set in each mode.
    gbShadowImg->setEnabled(colors && !single);
    gbMaskImg->setEnabled(colors && three);
    // Using the default mask disables the fields that make up the name. The image format, the
    // example and the reset button are not in the list and stay as they are.
    const bool mask = !cbUseDefaultMask->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lMask, eMask, lSpriteType, eSpriteType, lSpriteNumber,
                                                        eSpriteNumber, lAnimTypes, sgAnimTypes, lElementTypes,
                                                        sgElementTypes, lHeadings, sgHeadings, cbCreateDirs})
        w->setEnabled(mask);
}

// ---- Reset Mask ----

void TSaveImagesDialog::aResetMaskExecute()
{
    // Brings back the type and number derived from the current sprite file together with the
    // default letters and mask. The image format and the check boxes are left alone. Each setter
    // refreshes the example, so after the last call it shows the complete reset state.
    const TDerivedSpriteName derived = DeriveSpriteName(FSpriteFileName.toStdString());
    SetSpriteType(QString::fromStdString(derived.SpriteType));
    SetSpriteNumber(QString::fromStdString(derived.SpriteNumber));
    SetAnimTypes(DefaultAnimTypes);
    SetElementTypes(DefaultElementTypes);
    SetHeadings(DefaultHeadingLetters);
    SetMask(DefaultExportMask);
}

// ---- Directory choice ----

void TSaveImagesDialog::aSelectImgDirExecute()
{
    // The chooser starts at the directory now in the field. Its caption is the row's label without
    // the shortcut mark, so "&Image Directory:" becomes "Image Directory:". The field is written
    // just when a directory was chosen.
    QString dir = eImageDir->text();
    if (Prompter().SelectDirectory(lImageDir->text().remove('&'), dir))
        eImageDir->setText(dir);
}

// The three layer actions share one routine and differ just in the field they pass to it. The
// image directory has its own handler above.
void TSaveImagesDialog::aSelectPixImageDirExecute() { BrowseLayerDir(ePixImageDir); }
void TSaveImagesDialog::aSelectShadowImageDirExecute() { BrowseLayerDir(eShadowImageDir); }
void TSaveImagesDialog::aSelectMaskImageDirExecute() { BrowseLayerDir(eMaskImageDir); }
