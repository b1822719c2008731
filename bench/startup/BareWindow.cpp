// The start-up benchmark's floor: the smallest Qt Widgets program that shows
// a window, here of the main window's size at its first start (800 x 600),
// and ends as soon as that window has painted for the first time.
#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QWidget>

namespace {

class TBareWindow final : public QWidget {
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter(this).fillRect(event->rect(), palette().window());
        // Queued, so that the painted window reaches the display first.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TBareWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
