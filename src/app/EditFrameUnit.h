// The frame preview dialog: one frame image of the current block, enlarged by
// a zoom of 1 to 8, in the layers chosen with three check boxes, over a
// background colour and with a shadow colour. It works on its own copy of
// the frame image and hands nothing back.
#pragma once

#include "CTPGraphUnit.h"
#include "QImageSurface.h"

#include <QDialog>
#include <QImage>

class TCTPAnimBlock;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TColorComboBox;
class TExtSpinEdit;

// Shows a picture stretched to the widget's size, each picture pixel as a
// block of screen pixels (no smoothing).
class TPixelView : public QWidget {
    Q_OBJECT
public:
    explicit TPixelView(QWidget *parent = nullptr);
    void SetPicture(const QImage &Picture);
    const QImage &Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FPicture;
};

class TEditFrameForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditFrameForm(QWidget *parent = nullptr);
    ~TEditFrameForm() override;

    // The dialog's copy of the frame image shown.
    const TCTPSpriteFrame &Frame() const { return *FFrame; }
    // Copies F, sizes the picture (F's width x row count) and the view (times
    // the zoom) and draws. An image without image, or one too large to draw,
    // gives a picture and a view of no size.
    void SetFrame(const TCTPGraphic &F);

    TColor BGColor() const;
    void SetBGColor(TColor Value);
    TColor SHColor() const;
    void SetSHColor(TColor Value);
    // 1 to 8: the view gets the picture's size times the zoom, keeping its
    // top-left corner; nothing is drawn again.
    quint16 Zoom() const { return FZoom; }
    void SetZoom(quint16 Value);

    // Prepares the dialog for showing frame number FrameNumber of a block:
    // the caption "Replace Sprite Frame number <n>" and a copy of Image.
    // False, and nothing changes, when there is no image to show.
    bool PrepareForFrame(const TCTPGraphic *Image, int FrameNumber);
    // The same for the current frame f (CurFrame) of Block: its image number
    // f, which is frame f of the first heading whatever heading is on show.
    // False, and nothing changes, for no block, a block without frames or an
    // f beyond its images.
    bool PrepareForBlock(const TCTPAnimBlock *Block);

    // Draws the frame onto the picture in the layers the boxes select.
    void RenderFrame();

    // The picture drawn (frame size, unzoomed).
    QImage Picture() const { return FPicture.Image(); }

    TExtSpinEdit *seSpriteNumber = nullptr;
    QLabel *lSpriteNumber = nullptr, *lBGColor = nullptr, *lShColor = nullptr, *lZoom = nullptr;
    QGroupBox *bgRender = nullptr;
    QCheckBox *cbRenderImage = nullptr, *cbRenderTranspMask = nullptr, *cbRenderShadow = nullptr;
    TColorComboBox *cbBGColor = nullptr, *cbShColor = nullptr;
    QComboBox *cbZoom = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    TPixelView *iSprite = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

private:
    void InitCaptions();
    void SizeView();
    void cbZoomEditTextChanged(const QString &Text);

    TCTPSpriteFrame *FFrame = nullptr;
    quint16 FZoom = 0;
    TQImageSurface FPicture;
};
