// The main window: the footer list.
#include "MainUnit.h"

void TMainForm::WireFooterEvents() {}

void TMainForm::FillFooterList() {}
void TMainForm::lbFooterDblClick(QObject *) {}
