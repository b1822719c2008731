// The main window: the options command.
#include "MainUnit.h"

void TMainForm::WireOptionsEvents() {}

void TMainForm::aFileOptionsExecute(QObject *) {}
