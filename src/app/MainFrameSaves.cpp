// The main window: saving the frame on show and the displayed view.
#include "MainUnit.h"

void TMainForm::WireFrameSavesEvents() {}

void TMainForm::aSaveCombinedImageExecute(QObject *) {}
void TMainForm::aFileSaveMaskedImageExecute(QObject *) {}
void TMainForm::aFileSaveImageExecute(QObject *) {}
void TMainForm::aFileSaveMaskExecute(QObject *) {}
void TMainForm::aFileSaveShadowExecute(QObject *) {}
void TMainForm::aFileSaveDisplayImageExecute(QObject *) {}
QString TMainForm::GetImageDir() const { return FImageDir; }
QString TMainForm::GetPixImageDir() const { return FDiverseImageDirs ? FPixImageDir : FImageDir; }
QString TMainForm::GetMaskImageDir() const { return FDiverseImageDirs ? FMaskImageDir : FImageDir; }
QString TMainForm::GetShadowImageDir() const { return FDiverseImageDirs ? FShadowImageDir : FImageDir; }
