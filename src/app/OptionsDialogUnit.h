// The options dialog: directories and the rules that bind them, the
// background picture strip with its tile preview, colours, shadow mode,
// default export mode, file-type registration and the reset of the settings
// file. It keeps no settings of its own: the main window fills it through its
// properties before showing it and reads them back after OK.
#pragma once

#include "BackgroundStrip.h"
#include "LayerDirRows.h"
#include "SettingsModel.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QWidget;
class TClassesRegistry;
class TColorComboBox;
class TDesktopTools;
class TExtSpinEdit;
class TTilePreview;

class TOptionsForm : public QDialog, public TLayerDirRows {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget *parent = nullptr);
    ~TOptionsForm() override;

    // The reset's reach into the main window: erase the settings sections,
    // make the window read its settings (all but the directories) again, and
    // return the window's settings then. A failure (an exception) is shown in
    // an error box and ends the reset.
    using TResetHandler = std::function<TSettings()>;
    void SetResetHandler(TResetHandler Handler) { FResetHandler = std::move(Handler); }

    // The program's folder (no trailing separator): the base of picture names
    // without a folder, and what the reset puts into every directory.
    QString ProgramDir() const { return FProgramDir; }
    void SetProgramDir(const QString &Dir) { FProgramDir = Dir; }
    // The program file that the file-type registration opens sprites with.
    QString ExePath() const { return FExePath; }
    void SetExePath(const QString &Path) { FExePath = Path; }

    // The registry the Register and Un Register commands write to (not
    // owned); while none is set, each command writes through a registry of
    // the desktop's own (the XDG folders of the moment).
    void SetRegistry(TClassesRegistry *Registry) { FRegistry = Registry; }
    // Runs the desktop's database tools after Register and Un Register, in
    // the background; what is left of their work is done when the dialog
    // goes.
    TDesktopTools &DesktopTools();

    // Fills the dialog with the settings it carries: the directories, the
    // single-click option, the window's colours, the background picture, the
    // shadow mode, the default export mode and the relative-paths switch (in
    // that order: the layer directories are formed against the image
    // directory, the custom colours come before the colours, the tile size
    // before the picture, and the relative-paths switch re-forms the layer
    // directories last). Each layer directory shown is the one its files go
    // to: its own while the directories are diverse, else the image
    // directory.
    void SetSettings(const TSettings &Settings);
    // Hands back what the dialog shows into the settings it carries; the
    // others stay as they are.
    void GetSettings(TSettings &Settings) const;

    // Directories.
    QString SpriteDir() const;
    void SetSpriteDir(const QString &Value);
    QString ScriptDir() const;
    void SetScriptDir(const QString &Value);
    QString FileListDir() const;
    void SetFileListDir(const QString &Value);
    // The image and layer directories and RelativePaths: TLayerDirRows.

    bool PersistentDirs() const;
    void SetPersistentDirs(bool Value);
    bool UseSameDir() const;
    void SetUseSameDir(bool Value);
    bool DiverseImageDirs() const;
    void SetDiverseImageDirs(bool Value);
    // False whenever the directories are not persistent, whatever the box shows.
    bool AlwaysUseDefaultDirs() const;
    void SetAlwaysUseDefaultDirs(bool Value);
    bool OverwritePrompt() const;
    void SetOverwritePrompt(bool Value);
    bool ClickLoadsSprite() const;
    void SetClickLoadsSprite(bool Value);

    // Colours (platform colour values). The custom colours are the colours
    // the "Custom" entries stand for; set them before BGColor and SHColor.
    quint32 CustomBGColor() const;
    void SetCustomBGColor(quint32 Value);
    quint32 CustomSHColor() const;
    void SetCustomSHColor(quint32 Value);
    quint32 BGColor() const;
    void SetBGColor(quint32 Value);
    quint32 SHColor() const;
    void SetSHColor(quint32 Value);
    quint8 ShadowMode() const;
    void SetShadowMode(quint8 Value);
    quint8 ExportMode() const;
    void SetExportMode(quint8 Value);

    // The background picture: the full path of the name last given (also
    // when no file is there), and the tile size the spin edits show.
    QString BGImageFileName() const { return FBGImageFileName; }
    void SetBGImageFileName(const QString &Name);
    int BGImageWidth() const;
    void SetBGImageWidth(int Value);
    int BGImageHeight() const;
    void SetBGImageHeight(int Value);
    // The preview's tiles (transparent pixels in white).
    const TBackgroundStrip &PreviewStrip() const { return FStrip; }
    QImage PreviewTile(int Index) const;

    // Fills the dialog after a reset: the default directory settings (every
    // directory the program folder) with the window's overwrite prompt, and
    // the window's other settings.
    void LoadDefaults(const TSettings &Window);

    // Controls, for the main window and for tests.
    QTabWidget *pcOptions = nullptr;
    QCheckBox *cbPersistantDirs = nullptr, *cbAlwayUseDef = nullptr, *cbUseSameDir = nullptr,
              *cbUseDiversImageDirs = nullptr, *cbOverWritePrompt = nullptr,
              *cbClickLoadsSprite = nullptr;
    QLineEdit *eSpriteDir = nullptr, *eScriptDir = nullptr, *eFileListDir = nullptr, *eBGImage = nullptr;
    QLabel *lFileListDir = nullptr, *lPixImageDir = nullptr, *lMaskImageDir = nullptr, *lShadowImageDir = nullptr,
           *lRegisterSpriteFile = nullptr, *lReset = nullptr;
    QFrame *pFileListDir = nullptr, *pPixImageDir = nullptr, *pMaskImageDir = nullptr, *pShadowImageDir = nullptr;
    QAction *aSelectSpriteDir = nullptr, *aSelectSrcDir = nullptr, *aSelectImgDir = nullptr,
            *aSelectFileListDir = nullptr, *aSelectPixImageDir = nullptr, *aSelectMaskImageDir = nullptr,
            *aSelectShadowImageDir = nullptr, *aSelectBGImage = nullptr, *aRegister = nullptr,
            *aUnRegister = nullptr, *aReset = nullptr;
    TExtSpinEdit *seBGWidth = nullptr, *seBGHeight = nullptr;
    TColorComboBox *cbBgColors = nullptr, *cbSHColors = nullptr;
    QComboBox *cbShadowMode = nullptr;
    QRadioButton *rbSingleFile = nullptr, *rbTwoFiles = nullptr, *rbThreeFiles = nullptr;
    QScrollArea *dgBGImages = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr, *btnRegisterSPR = nullptr,
                *btnUnregister = nullptr, *btnReset = nullptr;

    // The picture chooser's filter.
    static const QString PictureFilter;

private:
    void BuildLayout();
    void ApplyEnablingRules();
    void SelectDirectory(QLineEdit *Edit);
    void TileSizeChanged();
    void RecutPreview();
    void UpdatePreviewGrid();

    void aSelectBGImageExecute();
    void aRegisterExecute();
    void aUnRegisterExecute();
    void aResetExecute();

    TResetHandler FResetHandler;
    TClassesRegistry *FRegistry = nullptr;
    std::unique_ptr<TDesktopTools> FDesktopTools;
    QString FProgramDir;
    QString FExePath;
    QString FBGImageFileName;
    // The picture last read for the preview; the tiles are cut from it again
    // when the tile size changes. Null when the last name could not be read.
    QImage FPicture;
    TBackgroundStrip FStrip;
    TTilePreview *FTilePreview = nullptr;
    QButtonGroup *FExportModeGroup = nullptr;
};
