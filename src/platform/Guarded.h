// Failures never unwind through Qt: one rule, one set of wrappers.
//
// Wherever Qt calls our code, the call runs inside Guarded():
//  - a connection's slot through GuardedSlot() (a method, or a lambda);
//  - an event filter through InstallEventHook(), or an override of
//    eventFilter() whose body runs inside Guarded();
//  - the event handlers of our own widgets that run a handler of their
//    owner (a click, a key, a drag, a repeat tick) through Guarded() itself.
// A failure that leaves the guarded code goes to the one error handler and
// no further: the program installs its error box there (TApplication,
// AppErrors.h); until a handler is installed the failure is written to the
// log. A connection straight to a Qt slot or signal (a button's clicked to
// QDialog::accept or QAction::trigger) runs no code of ours and is made
// plainly; the guard sits where the triggered action runs its handler.
//
// A failure is silent only where the program says so: such a catch carries
// a comment that names what stays silent and why.
#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QEvent;

// The text that the error box shows for a failure: the message of one of
// our exceptions, what() of another standard exception, "Out of memory" for
// a failed allocation, "Unknown error" for anything else.
QString ExceptionMessage(std::exception_ptr Failure);

// Called with a failure that no handler caught; must not throw.
using TErrorHandler = void (*)(std::exception_ptr Failure);

// Installs Handler (nullptr: the log) and answers the one it replaces.
TErrorHandler SetErrorHandler(TErrorHandler Handler);

// Hands Failure to the installed handler. Never throws.
void HandleFailure(std::exception_ptr Failure) noexcept;

// Runs Action. A failure that leaves it runs OnFailure (which must not
// throw) and then goes to the error handler, and no further. Answers true
// when Action ended normally.
template <class F, class G> bool Guarded(F &&Action, G &&OnFailure) noexcept
{
    try {
        std::forward<F>(Action)();
        return true;
    } catch (...) {
        std::forward<G>(OnFailure)();
        HandleFailure(std::current_exception());
        return false;
    }
}

template <class F> bool Guarded(F &&Action) noexcept
{
    return Guarded(std::forward<F>(Action), [] {});
}

namespace GuardedDetail {

template <class F, class C, class R, class... Args> auto SlotOf(F &&Action, R (C::*)(Args...) const)
{
    return [Action = std::forward<F>(Action)](Args... Arguments) {
        Guarded([&] { Action(std::forward<Args>(Arguments)...); });
    };
}

} // namespace GuardedDetail

// A slot for connect() that runs Method of Object inside Guarded(). It takes
// the method's own arguments (Qt drops what else the signal carries).
template <class T, class... Args> auto GuardedSlot(T *Object, void (T::*Method)(Args...))
{
    return [Object, Method](Args... Arguments) {
        Guarded([&] { (Object->*Method)(std::forward<Args>(Arguments)...); });
    };
}

// A slot for connect() that runs Action (a lambda) inside Guarded(), with
// the arguments that Action takes.
template <class F> auto GuardedSlot(F &&Action)
{
    return GuardedDetail::SlotOf(std::forward<F>(Action), &std::decay_t<F>::operator());
}

// An event filter's hook: runs for every event of the object it filters,
// before the object sees it; true swallows the event.
using TEventHookFn = std::function<bool(QObject *Watched, QEvent *Event)>;

// Runs Hook for every event of Target inside Guarded() (a failing hook
// swallows nothing), for as long as Target lives.
void InstallEventHook(QObject *Target, TEventHookFn Hook);
