// The main window: reading and writing the settings file.
#include "MainUnit.h"

void TMainForm::LoadDirectorySettings() {}
void TMainForm::SaveDirectorySettings() {}
void TMainForm::LoadSettings() {}
void TMainForm::SaveSettings() {}
