#include "ControlErrors.h"

#include <QtGlobal>

namespace {

TControlErrorHandler gHandler = nullptr;

void LogFailure(std::exception_ptr Failure) noexcept
{
    try {
        std::rethrow_exception(Failure);
    } catch (const std::exception &e) {
        qWarning("Failure in a control's handler: %s", e.what());
    } catch (...) {
        qWarning("Failure in a control's handler");
    }
}

} // namespace

TControlErrorHandler SetControlErrorHandler(TControlErrorHandler Handler)
{
    const TControlErrorHandler old = gHandler;
    gHandler = Handler;
    return old;
}

void HandleControlError(std::exception_ptr Failure) noexcept
{
    try {
        if (gHandler)
            gHandler(Failure);
        else
            LogFailure(Failure);
    } catch (...) {
        // The handler broke its promise; there is nobody left to tell.
    }
}
