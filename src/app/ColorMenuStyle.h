// The look of the menus whose checkable items carry icons: the two colour
// submenus (colour swatches) and the View menu (the file list's glyph). A
// style draws the mark of a checked item with an icon as a faint frame
// around the icon, which is hard to see. This style gives every checkable
// item of such a menu a column wide enough for a mark and the icon side by
// side, and draws the mark of the checked item plainly in the text colour,
// left of its icon: a round mark for an item of a group, a tick for an item
// that is on or off by itself.
#pragma once

#include <QProxyStyle>

class TColorMenuStyle final : public QProxyStyle {
public:
    // Uses the application's style for everything else.
    explicit TColorMenuStyle(QObject *parent);

    // The room left of the swatch that holds the mark, and the swatch.
    static constexpr int MarkWidth = 14;
    static constexpr int SwatchWidth = 18;
    static constexpr int SwatchHeight = 16;

    // The place of an item's mark inside its rectangle (the item's full
    // rectangle, as the menu gives it).
    static QRect MarkRect(const QRect &item, Qt::LayoutDirection direction);
    static QRect SwatchRect(const QRect &item, Qt::LayoutDirection direction);

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};
