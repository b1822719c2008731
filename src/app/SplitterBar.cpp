#include "SplitterBar.h"

#include "AppErrors.h"

#include <QMouseEvent>
#include <QPainter>

TSplitterBar::TSplitterBar(QWidget *Control, QWidget *parent) : QWidget(parent), FControl(Control)
{
    setFixedWidth(3);
    setCursor(Qt::SplitHCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void TSplitterBar::StartDrag()
{
    FStartWidth = FControl ? FControl->minimumWidth() : 0;
    // The pane may take the width that the controls on its right can give
    // up, no more: a wider pane would push them out of the window and make
    // the window itself grow.
    const QWidget *top = window();
    FStartRoom = qMax(0, top->width() - top->minimumSizeHint().width());
}

void TSplitterBar::MoveTo(int Dx)
{
    int newSize = qBound(0, FStartWidth + Dx, FStartWidth + FStartRoom);
    bool accept = true;
    if (OnCanResize)
        Guarded([&] { OnCanResize(newSize, accept); });
    if (accept && FControl)
        FControl->setFixedWidth(qMax(0, newSize));
}

void TSplitterBar::DragBy(int Dx)
{
    StartDrag();
    MoveTo(Dx);
    if (OnMoved)
        Guarded(OnMoved);
}

void TSplitterBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FDragging = true;
    FStartX = int(event->globalPosition().x());
    StartDrag();
}

void TSplitterBar::mouseMoveEvent(QMouseEvent *event)
{
    if (FDragging)
        MoveTo(int(event->globalPosition().x()) - FStartX);
}

void TSplitterBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!FDragging || event->button() != Qt::LeftButton)
        return;
    FDragging = false;
    MoveTo(int(event->globalPosition().x()) - FStartX);
    if (OnMoved)
        Guarded(OnMoved);
}

void TSplitterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}
