#include "SaveImagesDialogUnit.h"

TSaveImagesDialog::TSaveImagesDialog(QWidget *parent) : QDialog(parent) {}
