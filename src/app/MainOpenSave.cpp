// The main window: opening and saving sprite files, and the file list.
#include "MainUnit.h"

void TMainForm::WireOpenSaveEvents() {}

void TMainForm::OpenSpriteFile(const QString &) {}
void TMainForm::aFileOpenExecute(QObject *) {}
void TMainForm::aFileSaveExecute(QObject *) {}
void TMainForm::aFileOpenDirExecute(QObject *) {}
void TMainForm::FileListBoxDblClick(QObject *) {}
void TMainForm::FileListBoxKeyPress(QObject *, QChar &) {}
