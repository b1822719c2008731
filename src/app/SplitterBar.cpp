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

void TSplitterBar::MoveTo(int Dx)
{
    int newSize = qMax(0, FStartWidth + Dx);
    bool accept = true;
    if (OnCanResize)
        Guarded([&] { OnCanResize(newSize, accept); });
    if (accept && FControl)
        FControl->setFixedWidth(qMax(0, newSize));
}

void TSplitterBar::DragBy(int Dx)
{
    FStartWidth = FControl ? FControl->minimumWidth() : 0;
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
    FStartWidth = FControl ? FControl->minimumWidth() : 0;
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
