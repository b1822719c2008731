// The main window: exporting every frame as images.
//
// The command fills the export dialog from the window's settings, takes
// everything back on OK and hands the export those settings ask for to
// TExportPlan, which works out every directory and file name and checks them
// before anything is written.
#include "MainUnit.h"

#include "CTPSpriteUnit.h"
#include "ExportPlan.h"
#include "Prompter.h"
#include "SaveImagesDialogUnit.h"

void TMainForm::WireExportEvents() {}

void TMainForm::aFileExportImagesExecute(QObject *)
{
    if (!FCurAnim || FCurAnim->NumFrames() == 0) {
        ShowMessageBox(QStringLiteral("No frames to export\r\nLoad a sprite before exporting"),
                       TMsgDlgType::mtWarning, mbOK);
        return;
    }
    // Names derive from the sprite on show, never from a file that failed to
    // open after it.
    TSaveImagesDialog &d = EnsureSaveImagesDialog();
    d.SetSpriteFileName(FLoadedFileName);
    d.SetSettings(FSettings);
    d.SelectDirectoriesPage();

    if (d.exec() != QDialog::Accepted)
        return;
    d.GetSettings(FSettings);

    // The plan refuses a mode or a format that writes nothing before it
    // writes anything: the user is told so.
    const TExportRequest request =
        ExportRequestOf(FSettings, d.SpriteType(), d.SpriteNumber(), DeriveSpriteName(FLoadedFileName.toStdString()));
    try {
        const TExportPlan plan = TExportPlan::Build(request, ExportShapesOf(*FSpriteFile));
        plan.Execute(*FSpriteFile);
    } catch (const ENothingToExport &e) {
        ShowMessageBox(QString::fromStdString(e.Message()), TMsgDlgType::mtInformation, mbOK);
    }
}

