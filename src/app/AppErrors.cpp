#include "AppErrors.h"

#include "ControlErrors.h"
#include "Prompter.h"
#include "SysUtils.h"

#include <new>

QString ExceptionMessage(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Exception &e) {
        return QString::fromStdString(e.Message());
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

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

void ShowCurrentException() noexcept
{
    ShowFailure(std::current_exception());
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    SetControlErrorHandler(&ShowFailure);
}

TApplication::~TApplication()
{
    SetControlErrorHandler(nullptr);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        qWarning("A failure escaped an event handler of %s", receiver ? receiver->metaObject()->className() : "?");
        ShowCurrentException();
        return true;
    }
}
