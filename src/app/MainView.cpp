// The main window: the frame view, zoom, colour menus and layer toggles.
#include "MainUnit.h"

void TMainForm::WireViewEvents() {}

void TMainForm::RenderFrame(quint16, quint16) {}
void TMainForm::ShowFrame(quint16) {}
void TMainForm::SetZoom(int Factor) { FZoom = Factor; }
void TMainForm::LoadBackgroundImages(const QString &, int, int) {}
void TMainForm::InitColorMenus() {}
void TMainForm::DrawColorGlyph(int, quint32) {}
void TMainForm::seBGImgNumChange(QObject *) {}
void TMainForm::aViewZoomExecute(QObject *) {}
void TMainForm::aViewZoomInExecute(QObject *) {}
void TMainForm::aViewZoomOutExecute(QObject *) {}
void TMainForm::aRenderImageExecute(QObject *) {}
void TMainForm::aRenderTranspMaskExecute(QObject *) {}
void TMainForm::aRenderShadowExecute(QObject *) {}
void TMainForm::miColorBgClick(QObject *) {}
void TMainForm::miColorBgCustomClick(QObject *) {}
void TMainForm::miColorShClick(QObject *) {}
void TMainForm::miColorShCustomClick(QObject *) {}
void TMainForm::miColorShInvertClick(QObject *) {}
