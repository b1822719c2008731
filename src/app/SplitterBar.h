// A splitter bar between two panes of a row: dragging it resizes only the
// pane on its left (its Control, which has a fixed width); the panes to its
// right move along and the last pane takes the rest of the row.
#pragma once

#include <QWidget>

#include <functional>

class TSplitterBar : public QWidget {
    Q_OBJECT
public:
    explicit TSplitterBar(QWidget *Control, QWidget *parent = nullptr);

    QWidget *Control() const { return FControl; }

    // While dragging: the proposed width of the control, which the handler
    // may change; Accept false leaves the control as it is.
    std::function<void(int &NewSize, bool &Accept)> OnCanResize;
    // After a drag.
    std::function<void()> OnMoved;

    // Drags the bar by Dx pixels as a mouse drag does (press, move, release).
    void DragBy(int Dx);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void StartDrag();
    void MoveTo(int Dx);

    QWidget *FControl;
    bool FDragging = false;
    int FStartX = 0;
    int FStartWidth = 0;
    int FStartRoom = 0; // how much wider the pane may grow in this drag
};
