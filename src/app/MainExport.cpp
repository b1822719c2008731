// The main window: exporting every frame as images.
#include "MainUnit.h"

void TMainForm::WireExportEvents() {}

void TMainForm::aFileExportImagesExecute(QObject *) {}
QString TMainForm::ExpandFileNameMask(const QString &, const QString &, const QString &, const QString &,
                                      const QString &, const QString &)
{
    return QString();
}
void TMainForm::ExportCombinedImages(const QString &, const QString &, const QString &, const QString &,
                                     const QString &, const QString &, int)
{
}
void TMainForm::ExportMaskedAndShadowImages(const QString &, const QString &, const QString &, const QString &,
                                            const QString &, const QString &, int)
{
}
void TMainForm::ExportPixelMaskShadowImages(const QString &, const QString &, const QString &, const QString &,
                                            const QString &, const QString &, int)
{
}
