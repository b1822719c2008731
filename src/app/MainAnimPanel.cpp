// The main window: the animation panel (block list, heading grid, number edits).
#include "MainUnit.h"

void TMainForm::WireAnimPanelEvents() {}

void TMainForm::ShowAnim(TCTPAnimBlock *Block) { FCurAnim = Block; }
void TMainForm::FillAnimSequenceGrid() {}
void TMainForm::SetVictoryDeath(bool) {}
bool TMainForm::ValidateHeadingCell(int, int) { return true; }
void TMainForm::lbAnimClick(QObject *) {}
void TMainForm::lbAnimDblClick(QObject *) {}
void TMainForm::sgHeadingsSelectCell(QObject *, int, int, bool &) {}
void TMainForm::sgHeadingsGetEditText(QObject *, int, int, QString &) {}
void TMainForm::sgHeadingsKeyPress(QObject *, QChar &) {}
void TMainForm::eKeyCheckNumOnKeyPress(QObject *, QChar &) {}
void TMainForm::eSpriteNumFramesExit(QObject *) {}
void TMainForm::eSpriteFirstFrameExit(QObject *) {}
void TMainForm::eAnimNumFramesExit(QObject *) {}
void TMainForm::eAnimPlaybackTimeExit(QObject *) {}
void TMainForm::eAnimDelayExit(QObject *) {}
void TMainForm::cbAnimTypeChange(QObject *) {}
