// The one place where a failure that a command does not catch ends: an error
// box captioned "Error" with the failure's message. The program goes on.
//
// Qt does not let an exception leave a slot, an event handler or a timer
// callback, so every place where Qt calls our code catches its failures right
// there and hands them to the error box; nothing is rethrown into Qt:
//  - the main window's commands and the other connections and event hooks of
//    its controls (TMainForm::ConnectAction, ConnectGuarded,
//    InstallEventHook, and the playback timer through RunGuarded);
//  - the dialogs' connections (GuardedSlot below), the file list and the
//    splitter bars (Guarded);
//  - the controls of src/controls, through the error handler that the
//    application object installs for them (ControlErrors.h).
// TApplication::notify is only a last net: a failure that reaches it has
// already unwound through Qt, which is a defect; it is still shown, and a
// warning names it.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <utility>

// The text that the error box shows for a failure: the message of one of
// our exceptions, what() of another standard exception, "Out of memory" for
// a failed allocation, "Unknown error" for anything else.
QString ExceptionMessage(std::exception_ptr failure);

// Shows an error box ("Error", one OK button) with Message, through the
// prompter.
void ShowErrorBox(const QString &Message);

// Shows the error box for Failure; never throws.
void ShowFailure(std::exception_ptr Failure) noexcept;

// Shows the error box for the failure being handled. Call only inside a
// catch block.
void ShowCurrentException() noexcept;

// Runs Action; a failure that leaves it is shown in an error box and goes no
// further. Answers true when Action ended normally.
template <class F> bool Guarded(F &&Action) noexcept
{
    try {
        std::forward<F>(Action)();
        return true;
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

// A slot for connect() that runs Method of Object inside Guarded(). It takes
// the method's own arguments (Qt drops what else the signal carries).
template <class T, class... Args> auto GuardedSlot(T *Object, void (T::*Method)(Args...))
{
    return [Object, Method](Args... Arguments) { Guarded([&] { (Object->*Method)(Arguments...); }); };
}

// The application object: installs the controls' error handler, and is the
// last net under every event handler.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;
    bool notify(QObject *receiver, QEvent *event) override;
};
