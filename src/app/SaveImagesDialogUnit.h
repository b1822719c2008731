// The export dialog "Save Images": export mode, image and layer directories,
// file-name mask with sprite type, number and letter lists, image format and
// the colours of the exported files. The export command fills it through its
// properties, shows it modally and reads the properties back on OK; the
// dialog itself writes nothing and keeps no setting of its own.
#pragma once

#include "LayerDirRows.h"
#include "SettingsModel.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;
class TColorComboBox;

class TSaveImagesDialog : public QDialog, public TLayerDirRows {
    Q_OBJECT
public:
    explicit TSaveImagesDialog(QWidget *parent = nullptr);

    // Fills the dialog with the export settings, in the order the export
    // command has always filled it (the layer directories after the image
    // directory, the relative-paths switch after them). A sprite type or
    // number that is not set shows the one derived from SpriteFileName
    // (set that first).
    void SetSettings(const TSettings &Settings);
    // Hands back what the dialog shows into the export settings; the others
    // stay as they are. The derived sprite type or number is handed back as
    // not set, so that a type or number stored before does not come back.
    void GetSettings(TSettings &Settings) const;

    // ---- Properties ----
    QString Mask() const;
    void SetMask(const QString &Value);
    QString SpriteType() const;
    void SetSpriteType(const QString &Value);
    QString SpriteNumber() const;
    void SetSpriteNumber(const QString &Value);
    // Letter lists as comma text. Reading quotes a cell that is empty or
    // holds a comma, a quote or a blank, so that the text splits back into
    // exactly the cells; writing puts item i into column i and leaves the
    // columns without an item empty.
    QString AnimTypes() const;
    void SetAnimTypes(const QString &Value);
    QString ElementTypes() const;
    void SetElementTypes(const QString &Value);
    QString Headings() const;
    void SetHeadings(const QString &Value);
    // 1 single file, 2 two files, 3 three files; 0 until a mode was chosen.
    // Writing any other value changes nothing.
    std::uint8_t ExportMode() const { return FExportMode; }
    void SetExportMode(std::uint8_t Value);
    bool DiverseImageDirs() const;
    void SetDiverseImageDirs(bool Value);
    bool OverwritePrompt() const;
    void SetOverwritePrompt(bool Value);
    // The image and layer directories and RelativePaths: TLayerDirRows.
    bool AutoCreateDirs() const;
    void SetAutoCreateDirs(bool Value);
    bool UseDefaultMask() const;
    void SetUseDefaultMask(bool Value);
    // Platform colour values (red in the low byte).
    std::uint32_t PixImgBGColor() const;
    void SetPixImgBGColor(std::uint32_t Value);
    std::uint32_t PixImgSHColor() const;
    void SetPixImgSHColor(std::uint32_t Value);
    std::uint32_t ShImgBGColor() const;
    void SetShImgBGColor(std::uint32_t Value);
    std::uint32_t ShImgSHColor() const;
    void SetShImgSHColor(std::uint32_t Value);
    std::uint32_t MaskImgBGColor() const;
    void SetMaskImgBGColor(std::uint32_t Value);
    std::uint32_t MaskImgMskColor() const;
    void SetMaskImgMskColor(std::uint32_t Value);
    bool DiverseColors() const;
    void SetDiverseColors(bool Value);
    // 0 ".tga", 1 ".bmp"; -1 when no entry is selected. Writing an index out
    // of range selects no entry.
    int ImageFileType() const;
    void SetImageFileType(int Value);
    // The sprite file name that Reset Mask derives the type and number from
    // (the caller hands it over before showing the dialog).
    QString SpriteFileName() const { return FSpriteFileName; }
    void SetSpriteFileName(const QString &Value) { FSpriteFileName = Value; }

    // Shows the page "&Directories" (the export command does before every
    // showing).
    void SelectDirectoriesPage();

    // The example name: the mask with the type, number and first letters
    // put in, then ".1." and the format's extension.
    QString GetExampleFileName() const;
    // The OK check: true when the example has no directory part, when
    // directories are created anyway, or when the user agrees to create them.
    bool CheckMaskDirectories();

public slots:
    void MaskChange();
    void cbImageFormatChange();
    void OKBtnClick();
    void aSetSingleFileExecute();
    void aSetTwoFilesExecute();
    void aSetThreeFilesExecute();
    void aSetDiversImgDirsExecute();
    void aSetDiverseColorsExecute();
    void cbRelativePathsClick();
    void aSetDefultMaskExecute();
    void aResetMaskExecute();
    void aSelectImgDirExecute();
    void aSelectPixImageDirExecute();
    void aSelectShadowImageDirExecute();
    void aSelectMaskImageDirExecute();

public:
    // Controls (named as in the form).
    QTabWidget *pcPages;
    QWidget *tsDirectories, *tsFileNameMasks, *tsColors;
    QGroupBox *gbExportMode;
    QRadioButton *rbSingleFile, *rbTwoFiles, *rbThreeFiles;
    QButtonGroup *ExportModeGroup;
    QLabel *lSingleFile, *lTwoFiles, *lThreeFiles;
    QLabel *lImageDir;
    QToolButton *sbImageDir;
    QCheckBox *cbUseDiversImageDirs, *cbOverWritePrompt;
    QLabel *lPixImageDir, *lShadowImageDir, *lMaskImageDir;
    QFrame *pPixImageDir, *pShadowImageDir, *pMaskImageDir;
    QToolButton *sbSelectPixImageDir, *sbShadowImageDir, *sbMaskImageDir;
    QCheckBox *cbUseDefaultMask;
    QLabel *lImageFormat;
    QComboBox *cbImageFormat;
    QLabel *lExString, *lExample;
    QLabel *lMask, *lSpriteType, *lSpriteNumber;
    QLineEdit *eMask, *eSpriteType, *eSpriteNumber;
    QLabel *lAnimTypes, *lElementTypes, *lHeadings;
    QTableWidget *sgAnimTypes, *sgElementTypes, *sgHeadings;
    QCheckBox *cbCreateDirs;
    QPushButton *btnReset;
    QGroupBox *gbPixImg, *gbShadowImg, *gbMaskImg;
    TColorComboBox *ccbPixImgBGColor, *ccbPixImgSHColor;
    TColorComboBox *ccbShImgBGColor, *ccbShImgSHColor;
    TColorComboBox *ccbMaskImgBGColor, *ccbMaskImgMskColor;
    QCheckBox *cbDiverseColors;
    QPushButton *OKBtn, *CancelBtn, *HelpBtn;
    QAction *aSelectImgDir, *aSelectPixImageDir, *aSelectShadowImageDir, *aSelectMaskImageDir;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyEnablingRules();
    void UpdateExample();

    std::uint8_t FExportMode = 0;
    QString FSpriteFileName;
};
