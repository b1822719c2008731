#include "OptionsDialogUnit.h"

TOptionsForm::TOptionsForm(QWidget *parent) : QDialog(parent) {}
