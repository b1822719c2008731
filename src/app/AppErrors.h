// The error box: where a failure that a command does not catch ends. It is
// captioned "Error", shows the failure's message, and the program goes on.
//
// The wrappers that catch failures where Qt calls our code (Guarded,
// GuardedSlot, InstallEventHook) and the rule they serve are in Guarded.h;
// the application object installs the error box as their error handler.
// TApplication::notify is only a last net: a failure that reaches it has
// already unwound through Qt, which is a defect; it is still shown, and a
// warning names it.
#pragma once

#include "Guarded.h"

#include <QApplication>
#include <QString>

#include <exception>

// Shows an error box ("Error", one OK button) with Message, through the
// prompter.
void ShowErrorBox(const QString &Message);

// Shows the error box for Failure; never throws. The error handler that the
// application object installs.
void ShowFailure(std::exception_ptr Failure) noexcept;

// The application object: installs the error box as the handler of every
// failure caught where Qt calls our code, and is the last net under every
// event handler.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;
    bool notify(QObject *receiver, QEvent *event) override;
};
