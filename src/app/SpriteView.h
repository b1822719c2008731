// The frame view control: holds the view's drawing surface and shows the
// whole of it stretched to the control's own size, every surface pixel as a
// block of whole screen pixels (no smoothing). Painting reads the surface's
// picture in place: nothing is copied or scaled ahead when the surface
// changes, and a paint only touches the exposed part of the control.
#pragma once

#include "QImageSurface.h"

#include <QWidget>

class TSpriteView : public QWidget {
    Q_OBJECT
public:
    explicit TSpriteView(QWidget *parent = nullptr);

    TQImageSurface &Surface() { return FSurface; }
    const TQImageSurface &Surface() const { return FSurface; }

    // Sizes the control to Width x Height surface pixels shown Zoom times
    // enlarged; products beyond what a widget can be are cut to the largest
    // widget size.
    void SetScaledSize(int Width, int Height, int Zoom);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TQImageSurface FSurface;
};
