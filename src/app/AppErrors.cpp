#include "AppErrors.h"

#include "Prompter.h"

void ShowErrorBox(const QString &Message)
{
    ShowMessageBox(Message, TMsgDlgType::mtError, mbOK);
}

void ShowFailure(std::exception_ptr Failure) noexcept
{
    try {
        ShowErrorBox(ExceptionMessage(Failure));
    } catch (...) {
        // Showing the box failed as well (no memory left for it): there is
        // nothing more we can report.
    }
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    SetErrorHandler(&ShowFailure);
}

TApplication::~TApplication()
{
    SetErrorHandler(nullptr);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        qWarning("A failure escaped an event handler of %s", receiver ? receiver->metaObject()->className() : "?");
        HandleFailure(std::current_exception());
        return true;
    }
}
