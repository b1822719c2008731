// The one place where a failure that a command does not catch ends: an error
// box captioned "Error" with the failure's message. The program goes on.
//
// Qt must never see an exception leave a slot or an event handler, so every
// entry point from the event loop into our code runs inside Guarded():
//  - action slots and the other signal connections of the main window
//    (TMainForm::ConnectAction, TMainForm::ConnectGuarded);
//  - TApplication::notify, the last net under every event handler (paint,
//    key, mouse, timer events of widgets that we override).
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

// The application object: the platform's default handler for failures that
// escape an event handler.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
