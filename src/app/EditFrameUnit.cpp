#include "EditFrameUnit.h"

TEditFrameForm::TEditFrameForm(QWidget *parent) : QDialog(parent) {}
