#include "Guarded.h"

#include "SysUtils.h"

#include <QtGlobal>

#include <new>

namespace {

TErrorHandler gHandler = nullptr;

void LogFailure(std::exception_ptr Failure) noexcept
{
    try {
        qWarning("Failure in a handler: %s", qUtf8Printable(ExceptionMessage(Failure)));
    } catch (...) {
        // Not even the log line could be made (no memory left): there is
        // nothing more we can report.
    }
}

// Runs the hook of one event filter.
class TEventHook final : public QObject {
public:
    TEventHook(QObject *Parent, TEventHookFn Hook) : QObject(Parent), FHook(std::move(Hook)) {}

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        bool swallow = false;
        Guarded([&] { swallow = FHook(Watched, Event); });
        return swallow;
    }

private:
    TEventHookFn FHook;
};

} // namespace

QString ExceptionMessage(std::exception_ptr Failure)
{
    try {
        if (Failure)
            std::rethrow_exception(Failure);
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

TErrorHandler SetErrorHandler(TErrorHandler Handler)
{
    const TErrorHandler old = gHandler;
    gHandler = Handler;
    return old;
}

void HandleFailure(std::exception_ptr Failure) noexcept
{
    try {
        if (gHandler)
            gHandler(Failure);
        else
            LogFailure(Failure);
    } catch (...) {
        // The handler broke its promise not to throw; there is nobody left
        // to tell.
    }
}

void InstallEventHook(QObject *Target, TEventHookFn Hook)
{
    auto *hook = new TEventHook(Target, std::move(Hook));
    Target->installEventFilter(hook);
}
