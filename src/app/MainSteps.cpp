// The main window: editing the animation steps in the step grid.
#include "MainUnit.h"

void TMainForm::WireStepsEvents() {}

bool TMainForm::ValidateAnimSequenceCell(int, int) { return true; }
void TMainForm::sgAnimSequenceGetEditText(QObject *, int, int, QString &) {}
void TMainForm::sgAnimSequenceKeyPress(QObject *, QChar &) {}
void TMainForm::sgAnimSequenceSelectCell(QObject *, int, int, bool &) {}
void TMainForm::sgAnimSequenceExit(QObject *) {}
void TMainForm::aAnimAddExecute(QObject *) {}
void TMainForm::aAnimInsertExecute(QObject *) {}
void TMainForm::aAnimDeleteExecute(QObject *) {}
void TMainForm::aAnimUpExecute(QObject *) {}
void TMainForm::aAnimDownExecute(QObject *) {}
void TMainForm::aAnimFirstExecute(QObject *) {}
void TMainForm::aAnimLastExecute(QObject *) {}
