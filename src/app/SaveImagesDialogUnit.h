// The export ("Save Images") dialog. (Still a shell: its controls come with its own work.)
#pragma once

#include <QDialog>

class TSaveImagesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSaveImagesDialog(QWidget *parent = nullptr);
};
