// The main window: exporting every frame as images.
//
// The command fills the export dialog from the window's settings, takes
// everything back on OK and hands the export to TExportPlan, which works out
// every directory and file name and checks them before anything is written.
#include "MainUnit.h"

#include "CTPSpriteUnit.h"
#include "ExportPlan.h"
#include "Prompter.h"
#include "SaveImagesDialogUnit.h"

#include <QFile>

namespace {

std::string Native(const QString &Text) { return QFile::encodeName(Text).toStdString(); }

} // namespace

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
    const QString spriteName = FLoadedFileName;
    const TDerivedSpriteName derived = DeriveSpriteName(spriteName.toStdString());
    const QString derivedType = QString::fromStdString(derived.SpriteType);
    const QString derivedNumber = QString::fromStdString(derived.SpriteNumber);

    TSaveImagesDialog &d = EnsureSaveImagesDialog();
    d.SetSpriteFileName(spriteName);
    d.SetAnimTypes(FAnimTypes);
    d.SetElementTypes(FElementTypes);
    d.SetHeadings(FHeadings);
    d.SetMask(FMask);
    d.SetSpriteType(FSpriteType.isEmpty() ? derivedType : FSpriteType);
    d.SetSpriteNumber(FSpriteNumber.isEmpty() ? derivedNumber : FSpriteNumber);
    d.SetExportMode(FExportMode);
    d.SetDiverseImageDirs(FDiverseImageDirs);
    d.SetOverwritePrompt(FOverwritePrompt);
    d.SetImageDir(FImageDir);
    d.SetPixImageDir(FPixImageDir);
    d.SetMaskImageDir(FMaskImageDir);
    d.SetShadowImageDir(FShadowImageDir);
    d.SelectDirectoriesPage();
    d.SetRelativePaths(FRelativePaths);
    d.SetAutoCreateDirs(FAutoCreateDirs);
    d.SetUseDefaultMask(FUseDefaultMask);
    d.SetPixImgBGColor(FBGColor);
    d.SetPixImgSHColor(FSHColor);
    d.SetShImgBGColor(FShImgBGColor);
    d.SetShImgSHColor(FShImgSHColor);
    d.SetMaskImgBGColor(FMaskImgBGColor);
    d.SetMaskImgMskColor(FMaskImgMskColor);
    d.SetDiverseColors(FDiverseColors);
    d.SetImageFileType(FImageFileType);

    if (d.exec() != QDialog::Accepted)
        return;

    FAnimTypes = d.AnimTypes();
    FElementTypes = d.ElementTypes();
    FHeadings = d.Headings();
    FMask = d.Mask();
    // The derived value typed back means "derived": it is stored as empty,
    // so a type or number stored earlier does not come back.
    const QString spriteType = d.SpriteType();
    const QString spriteNumber = d.SpriteNumber();
    FSpriteType = spriteType == derivedType ? QString() : spriteType;
    FSpriteNumber = spriteNumber == derivedNumber ? QString() : spriteNumber;
    FExportMode = d.ExportMode();
    FDiverseImageDirs = d.DiverseImageDirs();
    FOverwritePrompt = d.OverwritePrompt();
    FImageDir = d.ImageDir();
    FPixImageDir = d.PixImageDir();
    FMaskImageDir = d.MaskImageDir();
    FShadowImageDir = d.ShadowImageDir();
    FRelativePaths = d.RelativePaths();
    FAutoCreateDirs = d.AutoCreateDirs();
    FUseDefaultMask = d.UseDefaultMask();
    FBGColor = d.PixImgBGColor();
    FSHColor = d.PixImgSHColor();
    FShImgBGColor = d.ShImgBGColor();
    FShImgSHColor = d.ShImgSHColor();
    FMaskImgBGColor = d.MaskImgBGColor();
    FMaskImgMskColor = d.MaskImgMskColor();
    FDiverseColors = d.DiverseColors();
    FImageFileType = d.ImageFileType();

    QString mask = FMask, number = spriteNumber, type = spriteType;
    QString anims = FAnimTypes, elements = FElementTypes, headings = FHeadings;
    if (FUseDefaultMask) {
        mask = DefaultExportMask;
        number = derivedNumber;
        type = derivedType;
        anims = DefaultAnimTypes;
        elements = DefaultElementTypes;
        headings = DefaultHeadingLetters;
    }
    try {
        switch (FExportMode) {
        case 1: ExportCombinedImages(mask, number, type, anims, elements, headings, FImageFileType); break;
        case 2: ExportMaskedAndShadowImages(mask, number, type, anims, elements, headings, FImageFileType); break;
        case 3: ExportPixelMaskShadowImages(mask, number, type, anims, elements, headings, FImageFileType); break;
        default: throw ENothingToExport("No export mode selected");
        }
    } catch (const ENothingToExport &e) {
        ShowMessageBox(QString::fromStdString(e.Message()), TMsgDlgType::mtInformation, mbOK);
    }
}

void TMainForm::RunExport(int Mode, const QString &Mask, const QString &SpriteNumber, const QString &SpriteType,
                          const QString &AnimTypes, const QString &ElementTypes, const QString &Headings,
                          int ImageFileType)
{
    TExportRequest r;
    r.ExportMode = Mode;
    r.ImageFileType = ImageFileType;
    r.Mask = Native(Mask);
    r.SpriteType = Native(SpriteType);
    r.SpriteNumber = Native(SpriteNumber);
    r.AnimTypes = Native(AnimTypes);
    r.ElementTypes = Native(ElementTypes);
    r.Headings = Native(Headings);
    r.AutoCreateDirs = FAutoCreateDirs;
    r.PixImageDir = Native(FDiverseImageDirs ? FPixImageDir : FImageDir);
    r.MaskImageDir = Native(FDiverseImageDirs ? FMaskImageDir : FImageDir);
    r.ShadowImageDir = Native(FDiverseImageDirs ? FShadowImageDir : FImageDir);
    r.BGColor = FBGColor;
    r.SHColor = FSHColor;
    r.ShImgBGColor = FShImgBGColor;
    r.ShImgSHColor = FShImgSHColor;
    r.MaskImgBGColor = FMaskImgBGColor;
    r.MaskImgMskColor = FMaskImgMskColor;
    r.DiverseColors = FDiverseColors;
    const TExportPlan plan = TExportPlan::Build(r, ExportShapesOf(*FSpriteFile));
    plan.Execute(*FSpriteFile);
}

void TMainForm::ExportCombinedImages(const QString &Mask, const QString &SpriteNumber, const QString &SpriteType,
                                     const QString &AnimTypes, const QString &ElementTypes, const QString &Headings,
                                     int ImageFileType)
{
    RunExport(1, Mask, SpriteNumber, SpriteType, AnimTypes, ElementTypes, Headings, ImageFileType);
}

void TMainForm::ExportMaskedAndShadowImages(const QString &Mask, const QString &SpriteNumber,
                                            const QString &SpriteType, const QString &AnimTypes,
                                            const QString &ElementTypes, const QString &Headings, int ImageFileType)
{
    RunExport(2, Mask, SpriteNumber, SpriteType, AnimTypes, ElementTypes, Headings, ImageFileType);
}

void TMainForm::ExportPixelMaskShadowImages(const QString &Mask, const QString &SpriteNumber,
                                            const QString &SpriteType, const QString &AnimTypes,
                                            const QString &ElementTypes, const QString &Headings, int ImageFileType)
{
    RunExport(3, Mask, SpriteNumber, SpriteType, AnimTypes, ElementTypes, Headings, ImageFileType);
}
