#include "FooterEditUnit.h"

TFooterEditDialog::TFooterEditDialog(QWidget *parent) : QDialog(parent) {}
