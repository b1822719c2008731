// The footer points dialog. (Still a shell: its controls come with its own work.)
#pragma once

#include <QDialog>

class TFooterEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFooterEditDialog(QWidget *parent = nullptr);
};
