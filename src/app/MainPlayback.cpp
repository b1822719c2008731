// The main window: playback.
#include "MainUnit.h"

void TMainForm::WirePlaybackEvents() {}

void TMainForm::aPlayPlayExecute(QObject *) {}
void TMainForm::aPlayPauseExecute(QObject *) {}
void TMainForm::aPlayStopExecute(QObject *) {}
void TMainForm::PlayTimerTimer(QObject *) {}
void TMainForm::PlayTimerAltExecute(QObject *) {}
