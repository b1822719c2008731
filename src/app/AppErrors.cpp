/*
 * Turns a caught failure into a message and shows it, as the last stop for exceptions that would
 * otherwise leave an event handler.
 */
#include "AppErrors.h"

#include "Prompter.h"
#include "SysUtils.h"

#include <new>

QString ExceptionMessage(std::exception_ptr failure)
{
    try {
        // Rethrowing a null pointer is undefined, so a null failure skips this and ends as
        // "Unknown error".
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Exception &e) {
        return QString::fromStdString(e.Message());
    } catch (const std::bad_alloc &) {
        // Must precede the std::exception handler, which would also catch it and show the
        // library's own wording.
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

void ShowCurrentException() noexcept
{
    try {
        ShowErrorBox(ExceptionMessage(std::current_exception()));
    } catch (...) {
        // Showing the box failed as well (no memory left for it): there is
        // nothing more we can report.
    }
}

// QApplication keeps the reference to argc, so argc and argv must outlive this object.
TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        // Reports the event as handled.
        return true;
    }
}
