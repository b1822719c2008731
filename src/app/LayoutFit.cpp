#include "LayoutFit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

namespace {

// The application's style with no cell text margin (the glyphs' own side
// bearing keeps the text off the grid line) and a 1-pixel header caption
// margin; owned by the widget it is set on.
class TCompactGridStyle final : public QProxyStyle {
public:
    TCompactGridStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    int pixelMetric(PixelMetric Metric, const QStyleOption *Option, const QWidget *Widget) const override
    {
        switch (Metric) {
        case PM_FocusFrameHMargin:
            return -1;  // the item text margin is this plus 1
        case PM_HeaderMargin:
            return 1;
        default:
            return QProxyStyle::pixelMetric(Metric, Option, Widget);
        }
    }
};

void SetOwnedStyle(QWidget *Widget)
{
    auto *style = new TCompactGridStyle;
    style->setParent(Widget);
    Widget->setStyle(style);
}

} // namespace

void UseCompactCellMargins(QAbstractItemView *View)
{
    if (View != nullptr)
        SetOwnedStyle(View);
}

void UseCompactHeaderMargins(QHeaderView *Header)
{
    if (Header != nullptr)
        SetOwnedStyle(Header);
}

void FitBoldEntries(QComboBox *Box)
{
    if (Box == nullptr)
        return;
    QFont bold = Box->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int text = 0;
    for (int i = 0; i < Box->count(); ++i)
        text = qMax(text, metrics.horizontalAdvance(Box->itemText(i)));
    // The entry is drawn 2 pixels inside the field and its text 2 further in.
    text += 8;
    QStyleOptionComboBox option;
    option.initFrom(Box);
    const QSize size = Box->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                      QSize(text, metrics.height()), Box);
    Box->setMinimumWidth(qMax(Box->minimumWidth(), size.width()));
}
