// Failures inside the controls never unwind into Qt.
//
// Where Qt calls into a control (a slot, an event handler, a timer tick) and
// the control runs code that may fail (its own steps, or the handlers
// connected to its signals), the control catches the failure right there and
// hands it to one error handler. The controls know nothing of the program
// around them: the program installs the handler (it shows the failure in its
// error box). Until one is installed, a failure is written to the log.
#pragma once

#include <exception>
#include <utility>

// Called with the failure; must not throw.
using TControlErrorHandler = void (*)(std::exception_ptr Failure);

// Installs Handler (nullptr: the log) and answers the one it replaces.
TControlErrorHandler SetControlErrorHandler(TControlErrorHandler Handler);

// Hands Failure to the installed handler. Never throws.
void HandleControlError(std::exception_ptr Failure) noexcept;

// Runs Action. A failure that leaves it runs OnFailure (which must not throw)
// and then goes to the error handler, and no further. Answers true when
// Action ended normally.
template <class F, class G> bool ControlGuarded(F &&Action, G &&OnFailure) noexcept
{
    try {
        std::forward<F>(Action)();
        return true;
    } catch (...) {
        std::forward<G>(OnFailure)();
        HandleControlError(std::current_exception());
        return false;
    }
}

template <class F> bool ControlGuarded(F &&Action) noexcept
{
    return ControlGuarded(std::forward<F>(Action), [] {});
}
