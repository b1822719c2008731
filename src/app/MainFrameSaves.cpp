// The main window: saving the frame on show and the displayed view.
//
// A frame save writes the image of the current frame in the current heading
// in one rendition, as a Targa or a bitmap file chosen by the extension of
// the name the user gives (in any letter case); a name without extension
// gets ".tga". Any other extension writes nothing and says so. The display
// save writes the view's surface (frame size, unzoomed, background
// included) as a bitmap file.
#include "MainUnit.h"

#include "BMPFileUnit.h"
#include "CTPSpriteUnit.h"
#include "SpriteView.h"

#include <QFileInfo>

namespace {

const QString FrameFilter =
    QStringLiteral("TrueVission Targa (*.tga)|*.tga|Windows bitmap (*.bmp)|*.bmp|All files (*.*)|*.*");
const QString DisplayFilter = QStringLiteral("Windows bitmap (*.bmp)|*.bmp|All files (*.*)|*.*");

// The extension of a path's file name with its full stop, or empty.
QString ExtensionOf(const QString &Path)
{
    const QString name = QFileInfo(Path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// The chosen file's folder, with or without a trailing separator.
QString FolderOf(const QString &Path, bool TrailingSeparator)
{
    QString folder = QFileInfo(Path).absolutePath();
    if (TrailingSeparator && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

struct TMainForm::TFrameSaveKind {
    QString Title;
    QString Code;                            // the rendition's letters in the proposed name
    QString (TMainForm::*InitialDir)() const;
    QString TDirectorySettings::*RememberedDir; // FImageDir or a layer's own directory
    bool LayerDir;                           // the layer's own directory while FDiverseImageDirs
    void (*WriteTGA)(const TColorSettings &, const TCTPGraphic &, const std::string &);
    void (*WriteBMP)(const TColorSettings &, const TCTPGraphic &, const std::string &);
};

void TMainForm::WireFrameSavesEvents() {}

QString TMainForm::GetImageDir() const { return FSettings.Directories.FImageDir; }
QString TMainForm::GetPixImageDir() const { return FSettings.Directories.PixDir(); }
QString TMainForm::GetMaskImageDir() const { return FSettings.Directories.MaskDir(); }
QString TMainForm::GetShadowImageDir() const { return FSettings.Directories.ShadowDir(); }

void TMainForm::SaveFrameImage(const TFrameSaveKind &Kind)
{
    // Nothing to save: no dialog.
    if (!FCurAnim || FCurAnim->NumFrames() == 0)
        return;
    const auto index = static_cast<quint16>(2u * FCurAnim->CurHeading() * FCurAnim->NumFrames() +
                                            FCurAnim->CurFrame());
    const TCTPSpriteFrame *image = FCurAnim->GetFrame(index);
    if (!image)
        throw EListError(index);
    if (!image->HasImage())
        return;

    SaveDialog.Kind = TFileDialogRequest::fdSave;
    SaveDialog.Title = Kind.Title;
    SaveDialog.InitialDir = (this->*Kind.InitialDir)();
    SaveDialog.FileName = QStringLiteral("%1.%2.%3.%4.tga")
                              .arg(QFileInfo(FFileName).completeBaseName(), Kind.Code)
                              .arg(FCurAnim->CurFrame())
                              .arg(FCurAnim->CurHeading());
    SaveDialog.DefaultExt = QStringLiteral("tga");
    SaveDialog.Filter = FrameFilter;
    SaveDialog.FilterIndex = 1;
    if (!Prompter().ExecuteFileDialog(SaveDialog))
        return;

    QString fileName = SaveDialog.FileName;
    QString extension = ExtensionOf(fileName);
    if (extension.isEmpty()) {
        fileName += QStringLiteral(".tga");
        extension = QStringLiteral(".tga");
    }
    if (extension.compare(QLatin1String(".bmp"), Qt::CaseInsensitive) == 0)
        Kind.WriteBMP(FSettings.Colors, *image, fileName.toStdString());
    else if (extension.compare(QLatin1String(".tga"), Qt::CaseInsensitive) == 0)
        Kind.WriteTGA(FSettings.Colors, *image, fileName.toStdString());
    else
        ShowMessageBox(QStringLiteral("Unknown image file type \"%1\"\r\nNothing was written; images are saved "
                                      "as .tga or .bmp")
                           .arg(extension),
                       TMsgDlgType::mtWarning, mbOK);

    TDirectorySettings &dirs = FSettings.Directories;
    if (!dirs.FAlwaysUseDefaultDirs) {
        QString TDirectorySettings::*dir =
            (Kind.LayerDir && dirs.FDiverseImageDirs) ? Kind.RememberedDir : &TDirectorySettings::FImageDir;
        dirs.*dir = FolderOf(fileName, true);
    }
}

void TMainForm::aFileSaveImageExecute(QObject *)
{
    SaveFrameImage({QStringLiteral("Save Pixels as Image"), QStringLiteral("PI"), &TMainForm::GetPixImageDir,
                    &TDirectorySettings::FPixImageDir, true,
                    [](const TColorSettings &C, const TCTPGraphic &I, const std::string &N) {
                        I.SavePixelsToTGA(N, C.FBGColor);
                    },
                    [](const TColorSettings &C, const TCTPGraphic &I, const std::string &N) {
                        I.SavePixelsToBMP(N, C.FBGColor);
                    }});
}

void TMainForm::aFileSaveShadowExecute(QObject *)
{
    SaveFrameImage({QStringLiteral("Save Shadow as Image"), QStringLiteral("SI"), &TMainForm::GetShadowImageDir,
                    &TDirectorySettings::FShadowImageDir, true,
                    [](const TColorSettings &C, const TCTPGraphic &I, const std::string &N) {
                        I.SaveShadowToTGA(N, C.FBGColor, C.FSHColor);
                    },
                    [](const TColorSettings &C, const TCTPGraphic &I, const std::string &N) {
                        I.SaveShadowToBMP(N, C.FBGColor, C.FSHColor);
                    }});
}

void TMainForm::aFileSaveMaskExecute(QObject *)
{
    // The shadow colour serves as the mask colour.
    SaveFrameImage({QStringLiteral("Save Mask as Image"), QStringLiteral("IM"), &TMainForm::GetMaskImageDir,
                    &TDirectorySettings::FMaskImageDir, true,
                    [](const TColorSettings &C, const TCTPGraphic &I, const std::string &N) {
                        I.SaveMaskToTGA(N, C.FBGColor, C.FSHColor);
                    },
                    [](const TColorSettings &C, const TCTPGraphic &I, const std::string &N) {
                        I.SaveMaskToBMP(N, C.FBGColor, C.FSHColor);
                    }});
}

void TMainForm::aFileSaveMaskedImageExecute(QObject *)
{
    SaveFrameImage({QStringLiteral("Save Masked Pixels as Image"), QStringLiteral("MI"), &TMainForm::GetImageDir,
                    &TDirectorySettings::FImageDir, false,
                    [](const TColorSettings &C, const TCTPGraphic &I, const std::string &N) {
                        I.SaveMaskedPixelsToTGA(N, C.FBGColor);
                    },
                    [](const TColorSettings &C, const TCTPGraphic &I, const std::string &N) {
                        I.SaveMaskedPixelsToBMP(N, C.FBGColor);
                    }});
}

void TMainForm::aSaveCombinedImageExecute(QObject *)
{
    // The combined image is written with the solid shadow colour (shadow
    // mode 0); the view's own shadow mode stays as the user set it.
    SaveFrameImage({QStringLiteral("Save Combined Image"), QStringLiteral("CI"), &TMainForm::GetImageDir,
                    &TDirectorySettings::FImageDir, false,
                    [](const TColorSettings &C, const TCTPGraphic &I, const std::string &N) {
                        I.SaveCombinedToTGA(N, C.FBGColor, C.FSHColor, 0);
                    },
                    [](const TColorSettings &C, const TCTPGraphic &I, const std::string &N) {
                        I.SaveCombinedToBMP(N, C.FBGColor, C.FSHColor, 0);
                    }});
}

void TMainForm::aFileSaveDisplayImageExecute(QObject *)
{
    const QImage &picture = iSprite->Surface().Image();
    if (picture.isNull())
        return;  // nothing on show yet

    SaveDialog.Kind = TFileDialogRequest::fdSave;
    SaveDialog.Title = QStringLiteral("Save Displayed Image");
    SaveDialog.InitialDir = GetImageDir();
    const quint16 frame = FCurAnim ? FCurAnim->CurFrame() : 0;
    const quint16 heading = FCurAnim ? FCurAnim->CurHeading() : 0;
    SaveDialog.FileName =
        QStringLiteral("%1.%2.%3.bmp").arg(QFileInfo(FFileName).completeBaseName()).arg(frame).arg(heading);
    SaveDialog.DefaultExt = QStringLiteral("bmp");
    SaveDialog.Filter = DisplayFilter;
    SaveDialog.FilterIndex = 1;
    if (!Prompter().ExecuteFileDialog(SaveDialog))
        return;

    QString fileName = SaveDialog.FileName;
    if (ExtensionOf(fileName).isEmpty())
        fileName += QStringLiteral(".bmp");
    // A bitmap whatever the extension; a failure is reported and no
    // directory is remembered.
    SaveAsBMP(fileName.toStdString(), picture.constBits(), picture.width(), picture.height(),
              std::size_t(picture.bytesPerLine()));
    if (!FSettings.Directories.FAlwaysUseDefaultDirs)
        FSettings.Directories.FImageDir = FolderOf(fileName, false);
}
