/*
 * Lets the user edit a sprite's shield points, fire points and move offsets as numbers in three
 * grids on tabs. Execute copies the sprite into the controls, runs the dialog, and copies the
 * controls back only when it was accepted. In between, the cell texts and the two check boxes are
 * the only store of the values. WritePoints and ReadPoints convert between a five-heading array
 * and two neighbouring grid columns, and each property names its block by the first of those
 * columns. Key presses in the grids and their cell editors are filtered, and CellValue turns any
 * text that is still not a number into 0.
 */
#include "FooterEditUnit.h"

#include "Guarded.h"
#include "LayoutFit.h"
#include "StringsUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// One title row plus one row for each of the five headings. WritePoints and ReadPoints count to 5
// on their own, so the numbers must change together.
constexpr int GridRows = 6;
constexpr int TitleColumnWidth = 96;
// Also used by PlaceBlockTitles to find the blocks, so the value columns must keep this width for
// the titles to line up.
constexpr int ColumnWidth = 32;
constexpr int RowHeight = 16;

// A cell's text as a signed 32-bit decimal integer: an optional "-" and
// digits, nothing else; 0 for any other text and for a number out of range.
std::int32_t CellValue(const QString &text)
{
    qsizetype i = 0;
    const bool negative = text.startsWith('-');
    if (negative)
        i = 1;
    // Empty text and a lone "-" have no digits and read as 0.
    if (i >= text.size())
        return 0;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c.unicode() - '0');
        // One more than the largest 32-bit number is let through here because the sign is not
        // applied yet: "-2147483648" needs the digits 2147483648. Without the minus sign the same
        // digits fail the range check below. Stopping inside the loop also keeps a long row of
        // digits from overflowing the 64-bit value.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(value);
}

// Makes every editor of the grid pass its key presses through the dialog's
// filter first.
class TPointDelegate final : public QStyledItemDelegate {
public:
    TPointDelegate(QObject *filter, QObject *parent) : QStyledItemDelegate(parent), FFilter(filter) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A double click, an edit key or a typed character can each start an edit, and the editor
        // made for it is a separate widget that the filter on the grid does not see.
        if (editor)
            editor->installEventFilter(FFilter);
        return editor;
    }

private:
    QObject *FFilter;
};

// Builds a grid of GridRows rows whose row 0 and column 0 are titles. Each cell gets an item here,
// which is why the rest of the code can use item(r, c) without a null check. The column widths and
// the outer size are not final until FormCreate has run.
QTableWidget *MakePointGrid(QWidget *parent, const char *name, int columns)
{
    auto *grid = new QTableWidget(GridRows, columns, parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum section size may be larger than these small cells and would then win
    // over the sizes set below.
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->horizontalHeader()->setDefaultSectionSize(ColumnWidth);
    // RowHeight is only a lower limit, so that large fonts are not cut off: a font 12 pixels high
    // gives rows of 16, one 17 pixels high gives rows of 19.
    grid->verticalHeader()->setDefaultSectionSize(qMax(RowHeight, grid->fontMetrics().height() + 2));
    // No scroll bars are needed because FixGridSize makes the grid exactly as large as its cells.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid->setShowGrid(true);
    UseCompactCellMargins(grid);
    const QBrush title = grid->palette().button();
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto *item = new QTableWidgetItem;
            if (r == 0 || c == 0) {
                // Title cells: shown, never selected or edited.
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(title);
            }
            // The table takes ownership of the item.
            grid->setItem(r, c, item);
        }
    return grid;
}

// Sizes the grid to its cells plus the frame on both sides; the headers are hidden and add
// nothing. Call it after the last change to a column width or row height. The shield grid, for
// example, gets 96 + 10 * 32 = 416 pixels plus twice the frame width.
void FixGridSize(QTableWidget *grid)
{
    int width = 2 * grid->frameWidth();
    for (int c = 0; c < grid->columnCount(); ++c)
        width += grid->columnWidth(c);
    int height = 2 * grid->frameWidth();
    for (int r = 0; r < grid->rowCount(); ++r)
        height += grid->rowHeight(r);
    grid->setFixedSize(width, height);
}

// Puts heading h in row h + 1, below the title row, with X in firstColumn and Y in the column
// after it. Heading 2 of a block that starts at column 3 thus lands in row 3, columns 3 and 4. The
// grid must have both columns.
void WritePoints(QTableWidget *grid, int firstColumn, const THeadingPoints &points)
{
    for (int h = 0; h < 5; ++h) {
        grid->item(h + 1, firstColumn)->setText(QString::number(points[std::size_t(h)].X));
        grid->item(h + 1, firstColumn + 1)->setText(QString::number(points[std::size_t(h)].Y));
    }
}

// The reverse of WritePoints, with the same cell layout. It cannot fail: text that is no valid
// number gives 0 for that coordinate.
THeadingPoints ReadPoints(const QTableWidget *grid, int firstColumn)
{
    THeadingPoints points{};
    for (int h = 0; h < 5; ++h) {
        points[std::size_t(h)].X = CellValue(grid->item(h + 1, firstColumn)->text());
        points[std::size_t(h)].Y = CellValue(grid->item(h + 1, firstColumn + 1)->text());
    }
    return points;
}

QLabel *CentredLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Creates the widgets first, then the key filters, and calls FormCreate last because that fills in
// texts and sizes on widgets that must already exist. Child widgets are owned through their Qt
// parents; the three pages get theirs when addTab takes them.
TFooterEditDialog::TFooterEditDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName("FooterEditDialog");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    pcFooter = new QTabWidget(this);
    pcFooter->setObjectName("pcFooter");
    pcFooter->setUsesScrollButtons(false);

    // Shield points: five labels, each centred over its block's two columns.
    tsShieldPoints = new QWidget;
    tsShieldPoints->setObjectName("tsShieldPoints");
    auto *shieldLayout = new QVBoxLayout(tsShieldPoints);
    // The labels are placed by PlaceBlockTitles once their texts are set.
    auto *titles = new QWidget(tsShieldPoints);
    lIdle = CentredLabel(titles, "lIdle");
    lAttack = CentredLabel(titles, "lAttack");
    lMove = CentredLabel(titles, "lMove");
    lWork = CentredLabel(titles, "lWork");
    lVictoryDeath = CentredLabel(titles, "lVictoryDeath");
    // The labels are in no layout, so this container has no size hint from them and needs a height
    // of its own. PlaceBlockTitles gives each label this same height.
    titles->setFixedHeight(lIdle->sizeHint().height());
    // One title column and five blocks of two columns (X and Y). The fire grid below has two such
    // blocks, the move grid one.
    sgShieldPoints = MakePointGrid(tsShieldPoints, "sgShieldPoints", 11);
    shieldLayout->addWidget(titles);
    shieldLayout->addWidget(sgShieldPoints);
    shieldLayout->addStretch(1);

    tsFirePoints = new QWidget;
    tsFirePoints->setObjectName("tsFirePoints");
    auto *fireLayout = new QVBoxLayout(tsFirePoints);
    cbHasAttackFirepoints = new QCheckBox(tsFirePoints);
    cbHasAttackFirepoints->setObjectName("cbHasAttackFirepoints");
    cbHasWorkFirePoints = new QCheckBox(tsFirePoints);
    cbHasWorkFirePoints->setObjectName("cbHasWorkFirePoints");
    auto *flags = new QHBoxLayout;
    flags->addWidget(cbHasAttackFirepoints);
    flags->addWidget(cbHasWorkFirePoints);
    flags->addStretch(1);
    sgFirePoints = MakePointGrid(tsFirePoints, "sgFirePoints", 5);
    lNoteFirePonts = new QLabel(tsFirePoints);
    lNoteFirePonts->setObjectName("lNoteFirePonts");
    fireLayout->addLayout(flags);
    fireLayout->addWidget(sgFirePoints);
    fireLayout->addWidget(lNoteFirePonts);
    fireLayout->addStretch(1);

    tsMoveOffset = new QWidget;
    tsMoveOffset->setObjectName("tsMoveOffset");
    auto *moveLayout = new QVBoxLayout(tsMoveOffset);
    sgMoveOffset = MakePointGrid(tsMoveOffset, "sgMoveOffset", 3);
    lNoteMoveOffset = new QLabel(tsMoveOffset);
    lNoteMoveOffset->setObjectName("lNoteMoveOffset");
    moveLayout->addWidget(sgMoveOffset);
    moveLayout->addWidget(lNoteMoveOffset);
    moveLayout->addStretch(1);

    pcFooter->addTab(tsShieldPoints, "&Shield Points");
    pcFooter->addTab(tsFirePoints, "&Fire Points");
    pcFooter->addTab(tsMoveOffset, "&Move Offset");

    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnHelp = new QPushButton(this);
    btnOK->setObjectName("btnOK");
    btnCancel->setObjectName("btnCancel");
    btnHelp->setObjectName("btnHelp");
    // No default button: Enter ends a cell edit and never closes the dialog
    // behind the user's back.
    for (QPushButton *b : {btnOK, btnCancel, btnHelp}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttonBar = new QWidget(this);
    buttonBar->setFixedHeight(34);
    auto *buttons = new QHBoxLayout(buttonBar);
    buttons->setContentsMargins(5, 0, 5, 0);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(5, 5, 5, 0);
    main->setSpacing(0);
    main->addWidget(pcFooter, 1);
    main->addWidget(buttonBar);

    for (QTableWidget *grid : {sgShieldPoints, sgFirePoints, sgMoveOffset})
        InstallKeyFilter(grid);

    FormCreate();
    // The size does not follow the contents. The shield grid alone takes 416 pixels plus its frame
    // out of the 464, so wider columns need a wider dialog.
    setFixedSize(464, 300);
}

// Sets the texts and the final grid sizes. The order matters: the title column gets its width
// before FixGridSize adds up the columns, and PlaceBlockTitles comes last because it reads the
// width of the finished shield grid and the size hints of the labels' texts.
void TFooterEditDialog::FormCreate()
{
    setWindowTitle("Edit Shield Points, Fire Points, and Move Offsets");
    lNoteMoveOffset->setText("Note! This is not used in the game.");
    lNoteFirePonts->setText("Note! This is not used in the game.");
    cbHasWorkFirePoints->setText("Has &Work Fire Points");
    cbHasAttackFirepoints->setText("Has &Attack Fire Points");
    lIdle->setText("Idle");
    lAttack->setText("Attack");
    lMove->setText("Move");
    lWork->setText("Work");
    lVictoryDeath->setText("Victory/Death");
    btnOK->setText("&OK");
    btnCancel->setText("&Cancel");
    btnHelp->setText("&Help");
    pcFooter->setCurrentWidget(tsShieldPoints);
    for (QTableWidget *grid : {sgShieldPoints, sgFirePoints, sgMoveOffset}) {
        grid->setColumnWidth(0, TitleColumnWidth);
        grid->item(0, 0)->setText("Heading \\ Point");
        for (int r = 1; r < GridRows; ++r)
            grid->item(r, 0)->setText(HeadingNames[r - 1]);
        FixGridSize(grid);
    }
    // Column 0 holds the heading names, so title c - 1 belongs to column c. The loop ends at the
    // shorter of grid and title list, so a difference in length leaves cells blank and never reads
    // past either.
    for (int c = 1; c < sgShieldPoints->columnCount() && c <= int(ShieldPointTitles.size()); ++c)
        sgShieldPoints->item(0, c)->setText(ShieldPointTitles[c - 1]);
    for (int c = 1; c < sgFirePoints->columnCount() && c <= int(FirePointTitles.size()); ++c)
        sgFirePoints->item(0, c)->setText(FirePointTitles[c - 1]);
    for (int c = 1; c < sgMoveOffset->columnCount() && c <= int(MoveOffsetTitles.size()); ++c)
        sgMoveOffset->item(0, c)->setText(MoveOffsetTitles[c - 1]);
    PlaceBlockTitles();
}

// Works in the coordinates of the labels' container, which starts at the same left edge as the
// grid because both fill one vertical layout.
void TFooterEditDialog::PlaceBlockTitles()
{
    // Each title is centred over its block's two columns of the grid below.
    // A title wider than its two columns (such as "Victory/Death") keeps its
    // whole width and reaches over the free space beside the neighbouring,
    // shorter titles; the last one is kept within the grid's right edge.
    const int left = sgShieldPoints->frameWidth() + TitleColumnWidth;
    const int right = sgShieldPoints->width();
    int block = 0;
    for (QLabel *label : {lIdle, lAttack, lMove, lWork, lVictoryDeath}) {
        const int width = qMax(2 * ColumnWidth, label->sizeHint().width());
        // The middle of the block, which is the border between its two columns. For "Attack"
        // (block 1) and a frame of 1 this is 97 + 64 + 32 = 193, so a title 64 wide starts at 161,
        // where column 3 begins.
        const int centre = left + block * 2 * ColumnWidth + ColumnWidth;
        // The right limit matters for the last title: with a frame of 1 and a title 90 wide,
        // centring would give 385 - 45 = 340, but 418 - 90 = 328 is the furthest it may start.
        const int x = qMax(0, qMin(centre - width / 2, right - width));
        label->setGeometry(x, 0, width, label->parentWidget()->height());
        ++block;
    }
}

// Two places need the filter: the grid, which receives the key that starts an edit, and each
// editor, which receives the keys after it. The view does not take ownership of a delegate, so the
// grid is made its parent to have it deleted.
void TFooterEditDialog::InstallKeyFilter(QTableWidget *Grid)
{
    Grid->installEventFilter(this);
    Grid->setItemDelegate(new TPointDelegate(this, Grid));
}

// Judges a single character, not the cell it goes into. Letters, the decimal point and the space
// are refused, but "1-2" can still be typed and is read as 0 by CellValue.
bool TFooterEditDialog::IsGridKeyAllowed(const QString &Text)
{
    if (Text.size() != 1)
        return true;  // not a character: navigation and shortcuts go on
    const QChar c = Text[0];
    if (c == '\b' || c == '\r' || c == '\n' || c == '-' || (c >= '0' && c <= '9'))
        return true;
    return !c.isPrint();  // Tab, Escape and the like keep their work
}

bool TFooterEditDialog::eventFilter(QObject *Watched, QEvent *Event)
{
    // Stays false for everything but a refused key press, so other events take their normal way.
    bool drop = false;
    if (Event->type() == QEvent::KeyPress) {
        Guarded([&] {
            auto *key = static_cast<QKeyEvent *>(Event);
            // With Ctrl, Alt or Meta held, the key is taken as a command rather than as text for
            // the cell, and its character is not checked.
            drop = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                   !IsGridKeyAllowed(key->text());
        });
    }
    // Returning true ends the event here, so neither the grid nor the editor sees the refused key.
    return drop || QDialog::eventFilter(Watched, Event);
}

void TFooterEditDialog::showEvent(QShowEvent *Event)
{
    // Centres on the part of the screen that panels leave free. rect() starts at 0,0, so its
    // centre is half the dialog's size: on a free area of 1920 x 1040 at 0,0 the dialog moves to
    // 959 - 231 = 728 and 519 - 149 = 370.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(Event);
}

// ---- Properties ----

bool TFooterEditDialog::HasAttackFirePoints() const { return cbHasAttackFirepoints->isChecked(); }
// The flag is independent of the points: clearing it neither empties nor locks the cells.
void TFooterEditDialog::SetHasAttackFirePoints(bool Value) { cbHasAttackFirepoints->setChecked(Value); }
// The number is the block's first column, 1 for attack and 3 for work. Each getter must use the
// same one as its setter, or values would move between blocks on a load and save.
THeadingPoints TFooterEditDialog::AttackFirePoints() const { return ReadPoints(sgFirePoints, 1); }
void TFooterEditDialog::SetAttackFirePoints(const THeadingPoints &Value) { WritePoints(sgFirePoints, 1, Value); }
bool TFooterEditDialog::HasWorkFirePoints() const { return cbHasWorkFirePoints->isChecked(); }
void TFooterEditDialog::SetHasWorkFirePoints(bool Value) { cbHasWorkFirePoints->setChecked(Value); }
THeadingPoints TFooterEditDialog::WorkFirePoints() const { return ReadPoints(sgFirePoints, 3); }
void TFooterEditDialog::SetWorkFirePoints(const THeadingPoints &Value) { WritePoints(sgFirePoints, 3, Value); }
THeadingPoints TFooterEditDialog::MoveOffsets() const { return ReadPoints(sgMoveOffset, 1); }
void TFooterEditDialog::SetMoveOffsets(const THeadingPoints &Value) { WritePoints(sgMoveOffset, 1, Value); }
// The shield blocks start at columns 1, 3, 5, 7 and 9, in the order in which PlaceBlockTitles sets
// their labels.
THeadingPoints TFooterEditDialog::IdleShieldPoints() const { return ReadPoints(sgShieldPoints, 1); }
void TFooterEditDialog::SetIdleShieldPoints(const THeadingPoints &Value) { WritePoints(sgShieldPoints, 1, Value); }
THeadingPoints TFooterEditDialog::AttackShieldPoints() const { return ReadPoints(sgShieldPoints, 3); }
void TFooterEditDialog::SetAttackShieldPoints(const THeadingPoints &Value) { WritePoints(sgShieldPoints, 3, Value); }
THeadingPoints TFooterEditDialog::MoveShieldPoints() const { return ReadPoints(sgShieldPoints, 5); }
void TFooterEditDialog::SetMoveShieldPoints(const THeadingPoints &Value) { WritePoints(sgShieldPoints, 5, Value); }
THeadingPoints TFooterEditDialog::WorkShieldPoints() const { return ReadPoints(sgShieldPoints, 7); }
void TFooterEditDialog::SetWorkShieldPoints(const THeadingPoints &Value) { WritePoints(sgShieldPoints, 7, Value); }
THeadingPoints TFooterEditDialog::VictoryDeathShieldPoints() const { return ReadPoints(sgShieldPoints, 9); }
void TFooterEditDialog::SetVictoryDeathShieldPoints(const THeadingPoints &Value)
{
    WritePoints(sgShieldPoints, 9, Value);
}

// Overwrites every value control, so nothing from an earlier, cancelled run of the same dialog
// object remains.
void TFooterEditDialog::LoadFromSprite(const TCTPSpriteFile &Sprite)
{
    // Any value but 0 counts as set; SaveToSprite writes it back as 1, so a stored 2 becomes 1
    // after OK.
    SetHasAttackFirePoints(Sprite.HasAttackFirePoints != 0);
    SetAttackFirePoints(Sprite.AttackFirePoints);
    SetHasWorkFirePoints(Sprite.HasWorkFirePoints != 0);
    SetWorkFirePoints(Sprite.WorkFirePoints);
    SetMoveOffsets(Sprite.MoveOffsets);
    SetIdleShieldPoints(Sprite.IdleShieldPoints);
    SetAttackShieldPoints(Sprite.AttackShieldPoints);
    SetMoveShieldPoints(Sprite.MoveShieldPoints);
    SetWorkShieldPoints(Sprite.WorkShieldPoints);
    SetVictoryDeathShieldPoints(Sprite.VictoryDeathShieldPoints);
}

// Stores the points even when their flag is off, so switching a flag off does not lose them. Only
// the fields named here change; the rest of the sprite is left alone.
void TFooterEditDialog::SaveToSprite(TCTPSpriteFile &Sprite) const
{
    Sprite.HasAttackFirePoints = HasAttackFirePoints() ? 1 : 0;
    Sprite.AttackFirePoints = AttackFirePoints();
    Sprite.HasWorkFirePoints = HasWorkFirePoints() ? 1 : 0;
    Sprite.WorkFirePoints = WorkFirePoints();
    Sprite.MoveOffsets = MoveOffsets();
    Sprite.IdleShieldPoints = IdleShieldPoints();
    Sprite.AttackShieldPoints = AttackShieldPoints();
    Sprite.MoveShieldPoints = MoveShieldPoints();
    Sprite.WorkShieldPoints = WorkShieldPoints();
    Sprite.VictoryDeathShieldPoints = VictoryDeathShieldPoints();
}

// Runs the dialog modally. On Cancel it returns false with Sprite untouched; true means that OK
// was pressed, not that a value differs.
bool TFooterEditDialog::Execute(TCTPSpriteFile &Sprite)
{
    LoadFromSprite(Sprite);
    if (exec() != QDialog::Accepted)
        return false;
    SaveToSprite(Sprite);
    return true;
}
