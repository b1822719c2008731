// The main window: the frame view, zoom, colour menus and layer toggles.
//
// The view's surface lives in iSprite (TSpriteView) and is drawn at one
// surface pixel per frame pixel; the control shows it stretched by the zoom.
// RenderFrame and the playback ticks share FillViewFrame and DrawViewLayers,
// so a tick draws exactly what the still view would draw for its frame.
#include "MainUnit.h"

#include "CTPSpriteUnit.h"
#include "ExtSpinEdit.h"
#include "Guarded.h"
#include "SpriteView.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>

namespace {

// This value is kept as it stands in the colour fields and in the menu items' data. DrawColorGlyph
// and the tile branch of FillViewFrame pass it through ColorToRGB before they use it as a colour.
constexpr quint32 SystemButtonFace = 0x8000000F;

// The sixteen colours of both colour submenus, in menu order.
constexpr quint32 MenuColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                    0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                    0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// A sender that is not an action, or one whose data holds no number, gives 0, which is black.
quint32 ItemColor(const QObject *Item)
{
    const auto *action = qobject_cast<const QAction *>(Item);
    return action ? action->data().toUInt() : 0;
}

// Red goes into the lowest byte, the reverse of QRgb's order: red 255, green 128, blue 0 gives
// 0x0080FF.
quint32 PlatformColorOf(const QColor &Color)
{
    return quint32(Color.red()) | quint32(Color.green()) << 8 | quint32(Color.blue()) << 16;
}

} // namespace

void TMainForm::WireViewEvents()
{
    InstallPaletteColorResolver();
    connect(seBGImgNum, &TExtSpinEdit::Changed, this, GuardedSlot([this] { seBGImgNumChange(seBGImgNum); }));
    FBgColorMark = BgColorGroup ? BgColorGroup->checkedAction() : nullptr;
    FShColorMark = ShColorGroup ? ShColorGroup->checkedAction() : nullptr;
}

// ---------------------------------------------------------------------------
// Drawing

TMainForm::TViewLayers TMainForm::ViewLayers() const
{
    const bool i = aRenderImage->isChecked();
    const bool m = aRenderTranspMask->isChecked();
    const bool s = aRenderShadow->isChecked();
    // All three on and all three off both count as Combined, so clearing the last toggle shows the
    // whole sprite and not an empty view.
    if (i == m && m == s)
        return TViewLayers::Combined;
    // The shadow is off here, since all three on was taken above.
    if (i && m)
        return TViewLayers::Masked;
    // Five states are left: image, mask or shadow alone, and shadow together with either image or
    // mask.
    return TViewLayers::Single;
}

void TMainForm::UpdateViewSurfaceSize()
{
    TQImageSurface &surface = iSprite->Surface();
    const int width = FCurAnim->Width();
    const int height = FCurAnim->Height();
    if (surface.Width() == width && surface.Height() == height)
        return;
    if (surface.Image().isNull() && width == FFailedSurfaceWidth && height == FFailedSurfaceHeight)
        return;  // already reported
    try {
        surface.SetSize(width, height, FSettings.Colors.FBGColor);
        FFailedSurfaceWidth = FFailedSurfaceHeight = -1;
    } catch (...) {
        FFailedSurfaceWidth = width;
        FFailedSurfaceHeight = height;
        SetZoom(FZoom);
        throw;
    }
    SetZoom(FZoom);
}

void TMainForm::FillViewFrame()
{
    const quint32 background = FSettings.Colors.FBGColor;
    TQImageSurface &surface = iSprite->Surface();
    const int v = seBGImgNum->Value();
    if (v >= 0 && v < ilBackGround.Count()) {
        if (!surface.BrushIsTile() || v != FFillTileIndex || background != FFillTileColor) {
            surface.SetBrushTile(ilBackGround.TileOver(v, TQImageSurface::ToQRgb(ColorToRGB(background))));
            FFillTileIndex = v;
            FFillTileColor = background;
        }
    } else {
        // The mask alone shows on black; a tile in use stays the background.
        const bool maskOnly = ViewLayers() == TViewLayers::Single && aRenderTranspMask->isChecked() &&
                              !aRenderImage->isChecked();
        surface.SetBrushColor(maskOnly ? 0x000000 : background);
    }
    surface.FillBrushRect(0, 0, FCurAnim->Width(), FCurAnim->Height());
}

void TMainForm::DrawViewLayers(quint16 ImageIndex)
{
    const TCTPSpriteFrame *image = FCurAnim->GetFrame(ImageIndex);
    if (!image)
        throw EListError(ImageIndex);
    TQImageSurface &surface = iSprite->Surface();
    switch (ViewLayers()) {
    case TViewLayers::Combined:
        image->DrawCombined(0, 0, surface, FSettings.Colors.FSHColor, FSettings.Preferences.FShadowMode);
        break;
    case TViewLayers::Masked:
        image->DrawMaskedPixels(0, 0, surface);
        break;
    case TViewLayers::Single: {
        const bool i = aRenderImage->isChecked();
        const bool m = aRenderTranspMask->isChecked();
        // A black shadow over the black of the mask view shows in red.
        const quint32 color = FSettings.Colors.FSHColor;
        const quint32 shadow = (m && !i && color == 0) ? 0x0000FF : color;
        if (i)
            image->DrawPixels(0, 0, surface);
        if (m)
            image->DrawTransparencyMask(0, 0, surface);
        if (aRenderShadow->isChecked())
            image->DrawShadow(0, 0, surface, shadow, FSettings.Preferences.FShadowMode);
        break;
    }
    }
}

void TMainForm::RenderFrame(quint16 Frame, quint16 Heading)
{
    if (!FCurAnim)
        return;
    // This stands outside the try below, so a failure to make the surface reaches the caller and
    // does not count as a drawing failure.
    UpdateViewSurfaceSize();
    // Each heading takes up 2 * NumFrames entries. With 10 frames, frame 4 of heading 3 is entry 2
    // * 10 * 3 + 4 = 64. The result is cut to 16 bits.
    const auto index = static_cast<quint16>(2u * FCurAnim->NumFrames() * Heading + Frame);
    FillViewFrame();
    const TViewLayers layers = ViewLayers();
    try {
        // An animation without frames shows the bare background.
        if (FCurAnim->NumFrames() > 0)
            DrawViewLayers(index);
    } catch (...) {
        // The combined and the masked drawing ignore their failures; single
        // layers stop playback, unless this is Stop's own redraw.
        if (layers == TViewLayers::Single && !FStopRedrawing) {
            // What was drawn so far is shown before playback stops. The return leaves the status
            // text as it was.
            iSprite->update();
            aPlayStopExecute(aPlayStop);
            return;
        }
    }
    iSprite->update();

    // The size of the image of the current frame number, counted in heading
    // 0; the text stays when there is no such image.
    if (FCurAnim->NumFrames() > 0 && FCurAnim->CurFrame() < FCurAnim->TotNumFrames()) {
        if (const TCTPSpriteFrame *image = FCurAnim->GetFrame(FCurAnim->CurFrame()))
            SetStatusPanelText(2, QStringLiteral("%1x%2").arg(image->Width()).arg(image->GetHeight()));
    }
}

void TMainForm::ShowFrame(quint16 Frame)
{
    if (FCurAnim)
        RenderFrame(Frame, FCurAnim->CurHeading());
}

void TMainForm::seBGImgNumChange(QObject *)
{
    // A surface without width means that nothing has been shown yet, so there is nothing to
    // redraw.
    if (FCurAnim && iSprite->Surface().Width() > 0)
        RenderFrame(FCurAnim->CurFrame(), FCurAnim->CurHeading());
}

// ---------------------------------------------------------------------------
// Background strip

void TMainForm::LoadBackgroundImages(const QString &FileName, int TileWidth, int TileHeight)
{
    // The number field is enabled again after a successful cut. A missing file or an exception on
    // the way leaves it disabled.
    seBGImgNum->SetEnabled(false);
    QString path = TBackgroundStrip::ResolvePath(FileName, FPaths.ProgramDir);
    // An installed program keeps its own strip beside the executable, while
    // its "program folder" for settings is the home folder.
    if (!TBackgroundStrip::FileExists(path) && QFileInfo(FileName).isRelative() && !FileName.isEmpty() &&
        !FPaths.ExecutableDir.isEmpty())
        path = TBackgroundStrip::ResolvePath(FileName, FPaths.ExecutableDir);
    if (!TBackgroundStrip::FileExists(path))
        return;
    // Cut is given no size of its own, so the tile size has to be set first.
    ilBackGround.SetTileSize(TileWidth, TileHeight);
    // Forgetting the index makes FillViewFrame build its brush again, even when the same number
    // now stands for a tile of another strip.
    FFillTileIndex = -1;
    const QImage strip = TBackgroundStrip::LoadBitmap(path);
    ilBackGround.Cut(strip);
    // Numbers start at 0, so 12 tiles allow 0 to 11.
    seBGImgNum->SetMaxValue(ilBackGround.Count() - 1);
    seBGImgNum->SetEnabled(true);
}

// ---------------------------------------------------------------------------
// Zoom

void TMainForm::SetZoom(int Factor)
{
    if (Factor < 1)
        Factor = 1;
    // Without an animation the factor is just remembered. UpdateViewSurfaceSize applies it when it
    // gives the surface a new size.
    if (FCurAnim)
        iSprite->SetScaledSize(FCurAnim->Width(), FCurAnim->Height(), Factor);
    FZoom = Factor;
    // Item i stands for factor i + 1. A factor above 8 is accepted but leaves all eight items
    // unchecked.
    for (int i = 0; i < 8; ++i)
        if (miZoom[std::size_t(i)])
            miZoom[std::size_t(i)]->setChecked(i + 1 == Factor);
}

void TMainForm::aViewZoomExecute(QObject *Sender)
{
    // Data that is not a number reads as 0, which SetZoom raises to 1.
    if (const auto *item = qobject_cast<const QAction *>(Sender))
        SetZoom(item->data().toInt());
}

void TMainForm::aViewZoomInExecute(QObject *)
{
    SetZoom(FZoom >= 8 ? 8 : FZoom + 1);
}

void TMainForm::aViewZoomOutExecute(QObject *)
{
    SetZoom(FZoom <= 1 ? 1 : FZoom - 1);
}

// ---------------------------------------------------------------------------
// Layer toggles (Qt has already reversed the command's check state). The
// ticks read the toggles themselves, so a toggle only redraws the still view.

static void ToggleRendered(TMainForm &Form)
{
    if (!Form.PlayTimer->isActive() && Form.FCurAnim && Form.FCurAnim->NumFrames() > 0)
        Form.ShowFrame(Form.FCurAnim->CurFrame());
}

void TMainForm::aRenderImageExecute(QObject *) { ToggleRendered(*this); }
void TMainForm::aRenderTranspMaskExecute(QObject *) { ToggleRendered(*this); }
void TMainForm::aRenderShadowExecute(QObject *) { ToggleRendered(*this); }

// ---------------------------------------------------------------------------
// Colour menus

void TMainForm::MarkColorItem(QActionGroup *Group, QAction *&Mark, QAction *Item)
{
    // The mark is kept even without a group. A null item unchecks the whole group.
    Mark = Item;
    if (!Group)
        return;
    for (QAction *action : Group->actions())
        action->setChecked(action == Item);
}

void TMainForm::DrawColorGlyph(int Index, quint32 Color)
{
    // A swatch with a one-pixel black border on columns 0-17, rows 3-12;
    // everything else of the glyph is transparent.
    QImage glyph(18, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the rows above and below the swatch must be cleared.
    glyph.fill(Qt::transparent);
    const TColor plain = ColorToRGB(Color);
    QPainter painter(&glyph);
    painter.fillRect(0, 3, 18, 10, Qt::black);
    painter.fillRect(1, 4, 16, 8, QColor::fromRgb(TQImageSurface::ToQRgb(plain)));
    painter.end();
    SetColorMenuGlyph(Index, QPixmap::fromImage(glyph));
}

void TMainForm::InitColorMenus()
{
    const TColorSettings &colors = FSettings.Colors;
    // Background submenu: the last item whose colour matches is marked.
    QAction *mark = nullptr;
    for (std::size_t i = 0; i < BgColorItems.size(); ++i) {
        BgColorItems[i]->setData(MenuColors[i]);
        if (BgColorItems[i] == miColorBgFuchsia)
            DrawColorGlyph(13, 0xFF00FF);
        if (MenuColors[i] == colors.FBGColor)
            mark = BgColorItems[i];
    }
    miColorBgCustom->setData(colors.FCustomBGColor);
    DrawColorGlyph(16, colors.FCustomBGColor);
    if (colors.FCustomBGColor == colors.FBGColor)
        mark = miColorBgCustom;
    miColorBgSystem->setData(SystemButtonFace);
    DrawColorGlyph(17, SystemButtonFace);
    if (SystemButtonFace == colors.FBGColor)
        mark = miColorBgSystem;
    MarkColorItem(BgColorGroup, FBgColorMark, mark);

    // Shadow submenu, then Invert after all colours.
    mark = nullptr;
    for (std::size_t i = 0; i < ShColorItems.size(); ++i) {
        ShColorItems[i]->setData(MenuColors[i]);
        if (MenuColors[i] == colors.FSHColor)
            mark = ShColorItems[i];
    }
    miColorShCustom->setData(colors.FCustomSHColor);
    DrawColorGlyph(18, colors.FCustomSHColor);
    if (colors.FCustomSHColor == colors.FSHColor)
        mark = miColorShCustom;
    miColorShSystem->setData(SystemButtonFace);
    if (SystemButtonFace == colors.FSHColor)
        mark = miColorShSystem;
    if (FSettings.Preferences.FShadowMode == 2)
        mark = miColorShInvert;
    MarkColorItem(ShColorGroup, FShColorMark, mark);
}

void TMainForm::miColorBgClick(QObject *Sender)
{
    FSettings.Colors.FBGColor = ItemColor(Sender);
    MarkColorItem(BgColorGroup, FBgColorMark, qobject_cast<QAction *>(Sender));
    if (FCurAnim)
        ShowFrame(FCurAnim->CurFrame());
}

void TMainForm::miColorShClick(QObject *Sender)
{
    FSettings.Colors.FSHColor = ItemColor(Sender);
    MarkColorItem(ShColorGroup, FShColorMark, qobject_cast<QAction *>(Sender));
    if (FSettings.Preferences.FShadowMode == 2)
        FSettings.Preferences.FShadowMode = 1;
    if (FCurAnim)
        ShowFrame(FCurAnim->CurFrame());
}

void TMainForm::miColorBgCustomClick(QObject *)
{
    QColor chosen = SelectColorDialog;
    if (!Prompter().SelectColor(chosen)) {
        MarkColorItem(BgColorGroup, FBgColorMark, FBgColorMark);  // undo Qt's own toggle of the item
        return;
    }
    SelectColorDialog = chosen;
    const quint32 color = PlatformColorOf(chosen);
    miColorBgCustom->setData(color);
    DrawColorGlyph(16, color);
    FSettings.Colors.FCustomBGColor = color;
    miColorBgClick(miColorBgCustom);
}

void TMainForm::miColorShCustomClick(QObject *)
{
    QColor chosen = SelectColorDialog;
    if (!Prompter().SelectColor(chosen)) {
        MarkColorItem(ShColorGroup, FShColorMark, FShColorMark);
        return;
    }
    SelectColorDialog = chosen;
    const quint32 color = PlatformColorOf(chosen);
    miColorShCustom->setData(color);
    DrawColorGlyph(18, color);
    FSettings.Colors.FCustomSHColor = color;
    miColorShClick(miColorShCustom);
}

void TMainForm::miColorShInvertClick(QObject *)
{
    const bool inverted = FShColorMark != miColorShInvert;
    MarkColorItem(ShColorGroup, FShColorMark, inverted ? miColorShInvert : nullptr);
    FSettings.Preferences.FShadowMode = inverted ? 2 : 1;
    if (!PlayTimer->isActive() && FCurAnim && FCurAnim->NumFrames() > 0)
        ShowFrame(FCurAnim->CurFrame());
}
