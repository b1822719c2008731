/*
 * Sizes the control to picture size times zoom and paints by stretching the surface's picture over
 * it.
 */
#include "SpriteView.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

TSpriteView::TSpriteView(QWidget *parent) : QWidget(parent)
{
    // Every paint covers the whole exposed area with the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(0, 0);
}

void TSpriteView::SetScaledSize(int Width, int Height, int Zoom)
{
    auto scaled = [Zoom](int length) {
        // Multiplied in 64 bits, so the product cannot overflow before the cut; negative values
        // count as 0.
        const qint64 product = qint64(std::max(length, 0)) * qint64(std::max(Zoom, 0));
        return int(std::min<qint64>(product, QWIDGETSIZE_MAX));
    };
    resize(scaled(Width), scaled(Height));
}

void TSpriteView::paintEvent(QPaintEvent *event)
{
    const QImage &picture = FSurface.Image();
    QPainter painter(this);
    if (picture.isNull() || width() <= 0 || height() <= 0) {
        // The opaque attribute keeps Qt from clearing the background, so the exposed area must be
        // filled here.
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setClipRegion(event->region());
    painter.drawImage(QRectF(rect()), picture, QRectF(picture.rect()));
}
