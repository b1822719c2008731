// A directory row of the options and export dialogs (also the options
// dialog's picture row): its caption, and a sunken panel holding a
// borderless edit and, at the panel's right end, a small button bound to the
// row's select action. The panel is as high as the edit and the button need.
// The dialog lays out the caption and the panel; the caption is the edit's
// buddy.
#pragma once

#include <QFrame>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

class TDirectoryRow : public QFrame {
public:
    // Parent: the page the row stands on (also the caption's parent). The
    // button shows "..." for Action.
    TDirectoryRow(const QString &CaptionText, QAction *Action, QWidget *Parent);

    QLabel *Caption = nullptr;
    QLineEdit *Edit = nullptr;
    QToolButton *Button = nullptr;
};
