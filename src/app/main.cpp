// The program entry: the application, its title, the five forms in their
// order, the message loop, and the shut-down of the main window.
#include "AppErrors.h"
#include "AppPaths.h"
#include "EditFrameUnit.h"
#include "FooterEditUnit.h"
#include "MainUnit.h"
#include "OptionsDialogUnit.h"
#include "SaveImagesDialogUnit.h"

#include <QFont>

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
        // The main window first: it reads the settings and opens the file
        // named on the command line while it is created, before the dialogs
        // exist.
        auto *mainForm = new TMainForm(TAppPaths::Resolve(), TApplication::arguments());
        OptionsForm = new TOptionsForm(mainForm);
        SaveImagesDialog = new TSaveImagesDialog(mainForm);
        FooterEditDialog = new TFooterEditDialog(mainForm);
        EditFrameForm = new TEditFrameForm(mainForm);
        mainForm->show();
        result = TApplication::exec();
        mainForm->FormDestroy();
        delete mainForm;
    });
    return result;
}
