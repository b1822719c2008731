#include "ColorMenuStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {
// Where the styles begin an item's icon column: the item's margin and frame.
constexpr int ColumnLeft = 4;
} // namespace

TColorMenuStyle::TColorMenuStyle(QObject *parent) : QProxyStyle()
{
    setParent(parent);
}

QRect TColorMenuStyle::MarkRect(const QRect &item, Qt::LayoutDirection direction)
{
    const QRect mark(item.x() + ColumnLeft, item.y(), MarkWidth, item.height());
    return QStyle::visualRect(direction, item, mark);
}

QRect TColorMenuStyle::SwatchRect(const QRect &item, Qt::LayoutDirection direction)
{
    const QRect swatch(item.x() + ColumnLeft + MarkWidth, item.y() + (item.height() - SwatchHeight) / 2, SwatchWidth,
                       SwatchHeight);
    return QStyle::visualRect(direction, item, swatch);
}

int TColorMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // The menu makes its icon column this wide (and a little more).
    if (metric == PM_SmallIconSize)
        return MarkWidth + SwatchWidth;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void TColorMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuItem || item == nullptr || item->menuItemType != QStyleOptionMenuItem::Normal ||
        item->checkType == QStyleOptionMenuItem::NotCheckable) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The style draws the item's background, highlight and text; the mark
    // and the swatch are drawn here, side by side.
    QStyleOptionMenuItem plain(*item);
    plain.icon = QIcon();
    plain.checkType = QStyleOptionMenuItem::NotCheckable;
    plain.checked = false;
    QProxyStyle::drawControl(element, &plain, painter, widget);

    const bool selected = item->state & State_Selected;
    const bool enabled = item->state & State_Enabled;
    const Qt::LayoutDirection direction = item->direction;
    if (!item->icon.isNull()) {
        const QRect swatch = SwatchRect(item->rect, direction);
        const QPixmap pixmap = item->icon.pixmap(swatch.size(), painter->device()->devicePixelRatio(),
                                                 enabled ? QIcon::Normal : QIcon::Disabled);
        painter->drawPixmap(swatch.topLeft(), pixmap);
    }
    if (item->checked) {
        const QRect column = MarkRect(item->rect, direction);
        const QColor colour = item->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                                  selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (item->checkType == QStyleOptionMenuItem::NonExclusive) {
            // An item that is on or off by itself: a tick through the
            // column's centre.
            const QPointF c = QPointF(column.center()) + QPointF(0.5, 0.5);
            const QPointF tick[] = {c + QPointF(-4.5, -0.5), c + QPointF(-1.5, 2.5), c + QPointF(3.5, -3.5)};
            painter->setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPolyline(tick, 3);
        } else {
            // One item of a group: a round mark.
            const int diameter = 8;
            const QRectF dot(column.center().x() - diameter / 2.0 + 0.5, column.center().y() - diameter / 2.0 + 0.5,
                             diameter, diameter);
            painter->setPen(Qt::NoPen);
            painter->setBrush(colour);
            painter->drawEllipse(dot);
        }
        painter->restore();
    }
}
