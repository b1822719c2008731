// The program entry: the application, its title, the main window, the
// message loop, and the shut-down of the main window.
#include "AppErrors.h"
#include "AppPaths.h"
#include "MainUnit.h"
#include "SpriteView.h"

#include <QEvent>
#include <QFont>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The start-up benchmark (bench/startup) sets KAVRIN_EXIT_AFTER_FIRST_FRAME=1
// to measure the program from its start to the first frame on screen: the
// event loop then ends once the frame view has painted a frame.
class TExitAfterFirstFrame final : public QObject {
public:
    explicit TExitAfterFirstFrame(TSpriteView *View) : QObject(View), FView(View) {}

    static void InstallIfAsked(TSpriteView *View)
    {
        const char *value = std::getenv("KAVRIN_EXIT_AFTER_FIRST_FRAME");
        if (View && value && std::strcmp(value, "1") == 0)
            View->installEventFilter(new TExitAfterFirstFrame(View));
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == FView && Event->type() == QEvent::Paint && !FView->Surface().Image().isNull()) {
            // Queued: the loop ends after this paint has reached the screen.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            FView->removeEventFilter(this);
        }
        return false;
    }

private:
    TSpriteView *FView;
};

} // namespace

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Kavrin"));
    // The windows are laid out in fixed pixel sizes (pane, column and row
    // widths) made for a compact 8-point interface font; a larger desktop
    // default would cut numbers and captions off, so use 8 points at most.
    QFont font = TApplication::font();
    if (font.pointSizeF() > 8) {
        font.setPointSizeF(8);
        TApplication::setFont(font);
    }
    int result = 0;
    Guarded([&] {
        // The main window reads the settings and opens the file named on the
        // command line while it is created. The dialogs are made by the
        // window when first used (TMainForm::Ensure...): nothing they hold
        // is needed before, and making them here would delay the window.
        auto mainForm = std::make_unique<TMainForm>(TAppPaths::Resolve(), TApplication::arguments());
        TExitAfterFirstFrame::InstallIfAsked(mainForm->iSprite);
        mainForm->show();
        result = TApplication::exec();
        mainForm->FormDestroy();
    });
    return result;
}
