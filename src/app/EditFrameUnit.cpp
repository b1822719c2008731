/*
 * Builds a fixed-size dialog that previews one sprite frame with selectable layers, colours and
 * zoom. PrepareForBlock and PrepareForFrame check their input and lead to SetFrame, which fits
 * FPicture to the frame and calls RenderFrame to paint the ticked layers and hand the result to
 * the pixel view. Layer and colour choices run RenderFrame again. A zoom change only resizes the
 * view through SizeView, because FPicture stays unzoomed and is stretched when the view paints.
 */
#include "EditFrameUnit.h"

#include "AppErrors.h"
#include "CTPSpriteUnit.h"
#include "ColorComboBox.h"
#include "ExtSpinEdit.h"
#include "StringsUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Zoom factors run from 1 to ZoomCount, and list entry i stands for factor i + 1; the handlers
// below convert between the two.
const int ZoomCount = int(ZoomNames.size());

} // namespace

TPixelView::TPixelView(QWidget *parent) : QWidget(parent) {}

void TPixelView::SetPicture(const QImage &Picture)
{
    FPicture = Picture;
    update();
}

void TPixelView::paintEvent(QPaintEvent *)
{
    if (FPicture.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    // Without smoothing, an enlarged picture keeps hard-edged pixels. The picture is stretched
    // over the whole widget, so the widget's size, set by SizeView, is what makes the zoom.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), FPicture);
}

TEditFrameForm::TEditFrameForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditFrameForm"));
    setWindowTitle(QStringLiteral("Edit Sprite Frame"));
    setFixedSize(639, 469);

    auto *main = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    main->addLayout(body, 1);

    auto *left = new QWidget(this);
    left->setMinimumWidth(157);
    left->setMaximumWidth(200);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    // The texts given to the labels, boxes and buttons here are placeholders that InitCaptions
    // replaces before the constructor ends.
    lSpriteNumber = new QLabel(QStringLiteral("lSpriteNumber"), left);
    seSpriteNumber = new TExtSpinEdit(left);
    seSpriteNumber->setObjectName(QStringLiteral("seSpriteNumber"));
    lSpriteNumber->setBuddy(seSpriteNumber);
    column->addWidget(lSpriteNumber);
    column->addWidget(seSpriteNumber);

    bgRender = new QGroupBox(QStringLiteral("Render: "), left);
    bgRender->setObjectName(QStringLiteral("bgRender"));
    auto *render = new QVBoxLayout(bgRender);
    cbRenderImage = new QCheckBox(QStringLiteral("cbRenderImage"), bgRender);
    cbRenderImage->setObjectName(QStringLiteral("cbRenderImage"));
    cbRenderTranspMask = new QCheckBox(QStringLiteral("cbRenderTranspMask"), bgRender);
    cbRenderTranspMask->setObjectName(QStringLiteral("cbRenderTranspMask"));
    cbRenderShadow = new QCheckBox(QStringLiteral("cbRenderShadow"), bgRender);
    cbRenderShadow->setObjectName(QStringLiteral("cbRenderShadow"));
    render->addWidget(cbRenderImage);
    render->addWidget(cbRenderTranspMask);
    render->addWidget(cbRenderShadow);
    column->addWidget(bgRender);

    lBGColor = new QLabel(QStringLiteral("lBGColor"), left);
    cbBGColor = new TColorComboBox(left);
    cbBGColor->setObjectName(QStringLiteral("cbBGColor"));
    lBGColor->setBuddy(cbBGColor);
    lShColor = new QLabel(QStringLiteral("lShColor"), left);
    cbShColor = new TColorComboBox(left);
    cbShColor->setObjectName(QStringLiteral("cbShColor"));
    lShColor->setBuddy(cbShColor);
    lZoom = new QLabel(QStringLiteral("lZoom"), left);
    cbZoom = new QComboBox(left);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setEditable(true);
    // Typed text must not become a new entry, since an entry's position in the list determines its
    // zoom factor.
    cbZoom->setInsertPolicy(QComboBox::NoInsert);
    lZoom->setBuddy(cbZoom);
    for (QWidget *w : std::initializer_list<QWidget *>{lBGColor, cbBGColor, lShColor, cbShColor, lZoom, cbZoom})
        column->addWidget(w);
    column->addStretch(1);
    body->addWidget(left);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The scroll area must not fit the view to its viewport, as that would override the size
    // SizeView computes.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Created without a parent: setWidget makes the scroll area its owner.
    iSprite = new TPixelView;
    iSprite->setObjectName(QStringLiteral("iSprite"));
    ScrollBox1->setWidget(iSprite);
    body->addWidget(ScrollBox1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("btnOK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("btnCancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("btnHelp"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    main->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A failure in any handler ends in the error box.
    for (QCheckBox *box : {cbRenderImage, cbRenderTranspMask, cbRenderShadow})
        connect(box, &QCheckBox::clicked, this, GuardedSlot(this, &TEditFrameForm::RenderFrame));
    // Only the user's choice of a colour draws again.
    connect(cbBGColor, &TColorComboBox::Changed, this, GuardedSlot(this, &TEditFrameForm::RenderFrame));
    connect(cbShColor, &TColorComboBox::Changed, this, GuardedSlot(this, &TEditFrameForm::RenderFrame));
    // activated comes only from a user's choice, so setting the index in code does not return
    // here. Entry 0 gives zoom 1.
    connect(cbZoom, &QComboBox::activated, this, GuardedSlot([this](int index) {
                if (index >= 0)
                    SetZoom(quint16(index + 1));
            }));
    connect(cbZoom, &QComboBox::editTextChanged, this, GuardedSlot(this, &TEditFrameForm::cbZoomEditTextChanged));
    // lineEdit() exists only because the box was made editable above; on a box that is not
    // editable it would be null.
    connect(cbZoom->lineEdit(), &QLineEdit::editingFinished, this, GuardedSlot([this] {
                // Text that names no zoom is put back to the zoom in use.
                if (FZoom >= 1 && FZoom <= ZoomCount) {
                    // Blocked so that restoring the text does not run cbZoomEditTextChanged.
                    const QSignalBlocker blocker(cbZoom);
                    cbZoom->setCurrentIndex(FZoom - 1);
                    cbZoom->setEditText(cbZoom->itemText(FZoom - 1));
                }
            }));

    // FormCreate
    InitCaptions();
    // RenderFrame uses FFrame without a null check, so the frame must exist before the dialog can
    // draw, even if SetFrame has not been called.
    FFrame = new TCTPSpriteFrame(0);
    SetSHColor(0x000000);
    SetBGColor(0xFF00FF);
    // InitCaptions has already selected entry 0, so this call only sets FZoom and sizes the view.
    SetZoom(1);
}

TEditFrameForm::~TEditFrameForm()
{
    // FFrame is no child object of the dialog, so Qt does not delete it.
    delete FFrame;
}

void TEditFrameForm::InitCaptions()
{
    btnOK->setText(QStringLiteral("&OK"));
    btnCancel->setText(QStringLiteral("&Cancel"));
    btnHelp->setText(QStringLiteral("&Help"));
    lSpriteNumber->setText(QStringLiteral("Insert at possition:"));
    cbRenderImage->setText(QStringLiteral("Frame &Image"));
    cbRenderTranspMask->setText(QStringLiteral("Transparency &Mask"));
    cbRenderShadow->setText(QStringLiteral("&Shadow"));
    lBGColor->setText(QStringLiteral("&Background Color"));
    lShColor->setText(QStringLiteral("S&hadow Color"));
    lZoom->setText(QStringLiteral("&Zoom Factor"));
    // The zoom handlers are already connected when the constructor gets here; blocking keeps the
    // refilling of the list from reaching them.
    const QSignalBlocker blocker(cbZoom);
    cbZoom->clear();
    for (int i = 0; i < ZoomCount; ++i)
        cbZoom->addItem(ZoomNames[i]);
    cbZoom->setCurrentIndex(0);
}

// The combo boxes are the only store of the two colours. The form keeps no copy, so RenderFrame
// reads the current selection each time.
TColor TEditFrameForm::BGColor() const { return cbBGColor->SelColor(); }
void TEditFrameForm::SetBGColor(TColor Value) { cbBGColor->SetSelColor(Value); }
TColor TEditFrameForm::SHColor() const { return cbShColor->SelColor(); }
void TEditFrameForm::SetSHColor(TColor Value) { cbShColor->SetSelColor(Value); }

void TEditFrameForm::SetZoom(quint16 Value)
{
    // The factor is stored even when the list has no entry for it; the list's selection then stays
    // as it was. A factor of 0 gives a view of no size, for which paintEvent draws nothing.
    FZoom = Value;
    if (Value >= 1 && Value <= ZoomCount && cbZoom->currentIndex() != Value - 1) {
        const QSignalBlocker blocker(cbZoom);
        cbZoom->setCurrentIndex(Value - 1);
    }
    SizeView();
}

// The view keeps its top-left corner and shows the picture at the zoom.
void TEditFrameForm::SizeView()
{
    // The product is computed in 64 bits and then capped at the largest size Qt allows a widget. A
    // picture 60 pixels wide at zoom 4 makes a view 240 wide.
    const qint64 width = qint64(FPicture.Width()) * FZoom;
    const qint64 height = qint64(FPicture.Height()) * FZoom;
    iSprite->resize(int(qMin<qint64>(width, QWIDGETSIZE_MAX)), int(qMin<qint64>(height, QWIDGETSIZE_MAX)));
}

// Typed text changes the zoom only when it is one of the entries (letter case
// aside); anything else leaves the zoom as it is.
void TEditFrameForm::cbZoomEditTextChanged(const QString &Text)
{
    // A match at index 2 sets zoom 3. Half-typed text usually matches nothing, so the zoom holds
    // until an entry is complete; the editingFinished handler restores the text otherwise.
    for (int i = 0; i < cbZoom->count(); ++i)
        if (cbZoom->itemText(i).compare(Text.trimmed(), Qt::CaseInsensitive) == 0) {
            if (FZoom != i + 1)
                SetZoom(quint16(i + 1));
            return;
        }
}

// The order matters: FPicture gets its size first, SizeView multiplies that size by the zoom, and
// RenderFrame fills exactly that area.
void TEditFrameForm::SetFrame(const TCTPGraphic &F)
{
    FFrame->Assign(F);
    // An image without image has no size; so has one whose size cannot be
    // drawn (the surface refuses it).
    int width = 0;
    int height = 0;
    if (FFrame->HasImage() && FFrame->Width() != 0xFFFF) {
        width = int(FFrame->Width());
        height = int(FFrame->Height());
    }
    try {
        FPicture.SetSize(width, height);
    } catch (const Exception &) {
        // Silent: such an image is shown as one without image is, as an
        // empty picture; the dialog only previews the frame.
        FPicture.SetSize(0, 0);
    }
    SizeView();
    RenderFrame();
}

// A null Image returns false before the title or the shown frame changes.
bool TEditFrameForm::PrepareForFrame(const TCTPGraphic *Image, int FrameNumber)
{
    if (!Image)
        return false;
    setWindowTitle(QStringLiteral("Replace Sprite Frame number %1").arg(FrameNumber));
    SetFrame(*Image);
    return true;
}

bool TEditFrameForm::PrepareForBlock(const TCTPAnimBlock *Block)
{
    // The null test must come first because the others dereference Block. The last test bounds the
    // index for GetFrame: with a TotNumFrames of 8, CurFrame may be 0 to 7.
    if (!Block || Block->NumFrames() == 0 || Block->CurFrame() >= Block->TotNumFrames())
        return false;
    const std::uint16_t f = Block->CurFrame();
    return PrepareForFrame(Block->GetFrame(f), f);
}

// Redraws the whole picture from the three boxes. The first case covers all boxes ticked and none
// ticked, which therefore look the same; the second is image and mask without shadow. The last
// takes the other five combinations and draws layer by layer, so a later layer lies over an
// earlier one.
void TEditFrameForm::RenderFrame()
{
    const bool I = cbRenderImage->isChecked();
    const bool M = cbRenderTranspMask->isChecked();
    const bool S = cbRenderShadow->isChecked();
    const TCTPSpriteFrame &frame = *FFrame;
    TQImageSurface &canvas = FPicture;
    TColor brush = BGColor();
    const int width = canvas.Width();
    const int height = canvas.Height();

    // Each case runs as one unit whose failure is ignored.
    try {
        if (I == M && M == S) {
            canvas.FillRect(0, 0, width, height, brush);
            frame.DrawCombined(0, 0, canvas, SHColor(), 0);
        } else if (I && M) {
            canvas.FillRect(0, 0, width, height, brush);
            frame.DrawMaskedPixels(0, 0, canvas);
        } else {
            TColor shadow = SHColor();
            // The mask without the image is drawn on black whatever background is selected. A
            // black shadow would vanish there, so it is replaced by 0x0000FF; only the local
            // values change, not the selection in the boxes.
            if (M && !I) {
                brush = 0x000000;
                if (shadow == 0)
                    shadow = 0x0000FF;
            }
            canvas.FillRect(0, 0, width, height, brush);
            if (I)
                frame.DrawPixels(0, 0, canvas);
            if (M)
                frame.DrawTransparencyMask(0, 0, canvas);
            if (S)
                frame.DrawShadow(0, 0, canvas, shadow, 0);
        }
    } catch (const std::exception &) {
        // Silent, as every drawing of the preview: the case ends at the
        // layer that failed and the picture shows what was drawn.
    }
    // Placed after the try block so that the view is updated even when a layer failed.
    iSprite->SetPicture(canvas.Image());
}
