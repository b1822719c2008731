// The frame preview dialog. (Still a shell: its controls come with its own work.)
#pragma once

#include <QDialog>

class TEditFrameForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditFrameForm(QWidget *parent = nullptr);
};
