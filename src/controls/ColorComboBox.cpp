#include "ColorComboBox.h"

#include "Guarded.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

// The order must match NamedColors, followed by CustomIndex and SystemIndex, because a name and
// its colour are tied by position alone.
const char TColorComboBox::ColorNames[] =
    "Black,Maroon,Green,Olive,Navy,Purple,Teal,Gray,Silver,Red,Lime,Yellow,Blue,Fuchsia,Aqua,White,Custom,System";

namespace {

// Both values have red in the low byte: Maroon is 0x000080, Navy 0x800000.
struct TColorEntry {
    std::uint32_t Color;
    std::uint32_t TextColor;
};

// Entries 0 to 15; Custom and System follow.
constexpr TColorEntry NamedColors[16] = {
    {0x000000, 0xFFFFFF}, {0x000080, 0xFFFFFF}, {0x008000, 0xFFFFFF}, {0x008080, 0xFFFFFF},
    {0x800000, 0xFFFFFF}, {0x800080, 0xFFFFFF}, {0x808000, 0xFFFFFF}, {0x808080, 0xFFFFFF},
    {0xC0C0C0, 0x000000}, {0x0000FF, 0xFFFFFF}, {0x00FF00, 0x000000}, {0x00FFFF, 0x000000},
    {0xFF0000, 0xFFFFFF}, {0xFF00FF, 0x000000}, {0xFFFF00, 0x000000}, {0xFFFFFF, 0x000000},
};

// The list's entries are drawn by the combo box itself.
class TColorItemDelegate : public QStyledItemDelegate {
public:
    explicit TColorItemDelegate(TColorComboBox *Combo) : QStyledItemDelegate(Combo), FCombo(Combo) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        FCombo->PaintEntry(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The style's width is kept, while the height is the same for each row whatever the font.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), FCombo->ItemHeight());
    }

private:
    TColorComboBox *FCombo;
};

} // namespace

TColorComboBox::TColorComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setItemDelegate(new TColorItemDelegate(this));
    addItems(QString::fromLatin1(ColorNames).split(u','));
    setCurrentIndex(BlueIndex);
    // activated() comes only from the user's choice, never from
    // setCurrentIndex().
    // A handler of Changed() that fails goes to the error handler here,
    // never back into the combo box's own code.
    connect(this, &QComboBox::activated, this, GuardedSlot([this] { emit Changed(); }));
}

std::uint32_t TColorComboBox::EntryColor(int Index, std::uint32_t Custom)
{
    if (Index >= 0 && Index < 16)
        return NamedColors[Index].Color;
    if (Index == SystemIndex)
        return clBtnFace;
    // Reached for CustomIndex itself as well as for -1 or a position past the table.
    return Custom;
}

std::uint32_t TColorComboBox::EntryTextColor(int Index, std::uint32_t Custom)
{
    if (Index >= 0 && Index < 16)
        return NamedColors[Index].TextColor;
    if (Index == SystemIndex)
        return clBtnText;
    // Inverts the three colour bytes and leaves the top one: 0x00FF00 gives 0xFF00FF.
    return Custom ^ 0xFFFFFFu;
}

// Compares values, not the colours they show: 0x80000005 gives CustomIndex even where the window
// colour is white. Since EntryColor undoes this lookup, SelColor returns just what SetSelColor was
// given.
int TColorComboBox::IndexOfColor(std::uint32_t Color)
{
    for (int i = 0; i < 16; ++i)
        if (NamedColors[i].Color == Color)
            return i;
    if (Color == clBtnFace)
        return SystemIndex;
    return CustomIndex;
}

QColor TColorComboBox::ResolveColor(std::uint32_t Color, const QPalette &Palette)
{
    if (!(Color & 0x80000000u))
        return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    // Only the low byte picks the system colour; the bits between it and the top bit are ignored.
    switch (Color & 0xFF) {
    case 0x04: return Palette.color(QPalette::Window);          // menu
    case 0x05: return Palette.color(QPalette::Base);            // window
    case 0x07: return Palette.color(QPalette::WindowText);      // menu text
    case 0x08: return Palette.color(QPalette::Text);            // window text
    case 0x0D: return Palette.color(QPalette::Highlight);       // highlight
    case 0x0E: return Palette.color(QPalette::HighlightedText); // highlight text
    case 0x0F: return Palette.color(QPalette::Button);          // button face
    case 0x10: return Palette.color(QPalette::Dark);            // button shadow
    case 0x12: return Palette.color(QPalette::ButtonText);      // button text
    case 0x14: return Palette.color(QPalette::Light);           // button highlight
    default: return QColor(0, 0, 0); // an index the platform does not know
    }
}

std::uint32_t TColorComboBox::SelColor() const
{
    const int i = currentIndex();
    if (i < 0 || i >= EntryCount)
        return FCustomColor;
    return EntryColor(i, FCustomColor);
}

void TColorComboBox::SetSelColor(std::uint32_t Color)
{
    const int i = IndexOfColor(Color);
    // The custom colour changes only here, so choosing a named colour keeps it for later.
    if (i == CustomIndex)
        FCustomColor = Color;
    setCurrentIndex(i);
    // Needed when "Custom" was already selected: the index then stays the same and setCurrentIndex
    // repaints nothing, though the colour is new.
    update();
}

void TColorComboBox::SetItemHeight(int Height)
{
    FItemHeight = Height;
    // The list has to ask the delegate for its row heights again.
    if (view())
        view()->doItemsLayout();
}

void TColorComboBox::PaintEntry(QPainter &Painter, const QRect &Rect, int Index, bool Selected) const
{
    // Font, pen, brush and clip are all changed below; the caller's painter gets them back at the
    // end.
    Painter.save();
    const QPalette &pal = palette();
    // The plain entry first: its background stays as a one-pixel ring.
    const QColor background = pal.color(Selected ? QPalette::Highlight : QPalette::Base);
    Painter.fillRect(Rect, background);

    const QRect textRect = Rect.adjusted(2, 2, -2, -2);
    QColor brush = background;
    QColor fontColor = pal.color(Selected ? QPalette::HighlightedText : QPalette::Text);
    // A disabled box shows fixed grays instead of the entry's colours. An index outside the table
    // keeps the plain list colours set above.
    if (isEnabled()) {
        if (Index >= 0 && Index < EntryCount) {
            brush = ResolveColor(EntryColor(Index, FCustomColor), pal);
            fontColor = ResolveColor(EntryTextColor(Index, FCustomColor), pal);
        }
    } else {
        brush = QColor(0xC0, 0xC0, 0xC0);
        fontColor = QColor(0x80, 0x80, 0x80);
    }
    QFont boldFont = font();
    boldFont.setBold(true);
    Painter.setFont(boldFont);

    // A one-pixel black outline from (left + 1, top + 1) to (right - 2,
    // bottom - 2), filled with the brush.
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(QPen(Qt::black, 0));
    Painter.setBrush(brush);
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's size, hence the
    // 3. For a 100 by 16 entry at (0, 0) it runs from (1, 1) to (98, 14), leaving the ring in
    // columns 0 and 99 and rows 0 and 15.
    Painter.drawRect(QRect(Rect.x() + 1, Rect.y() + 1, Rect.width() - 3, Rect.height() - 3));

    Painter.fillRect(textRect, brush);
    // Keeps a long name or a tall font from painting over the outline.
    Painter.setClipRect(textRect);
    Painter.setPen(fontColor);
    Painter.drawText(QRect(textRect.x() + 2, textRect.y(), textRect.width() - 2, textRect.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, itemText(Index));
    Painter.restore();
}

void TColorComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws only the frame and the arrow; the text belongs to PaintEntry, so it is taken
    // out of the option.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int i = currentIndex();
    // While the list is open the highlight belongs to its rows, so the closed box shows it only
    // with the focus and the list shut. Without a selection the field stays blank.
    if (i >= 0)
        PaintEntry(painter, field, i, hasFocus() && !view()->isVisible());
    else
        painter.fillRect(field, palette().color(QPalette::Base));
}
