// The options dialog. (Still a shell: its controls come with its own work.)
#pragma once

#include <QDialog>

class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget *parent = nullptr);
};
