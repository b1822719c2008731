/*
 * Drives a queue of external programs through one QProcess at a time. Run queues an entry,
 * StartNext takes the front one and starts it, and Ended releases the process and moves on. An end
 * can be reported by a signal or by Finish itself, so FWorking marks the one process whose end
 * still counts.
 */
#include "DesktopTools.h"

#include "Guarded.h"

#include <QProcess>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

TDesktopTools::TDesktopTools(QObject *Parent) : QObject(Parent)
{
    FBound.setSingleShot(true);
    connect(&FBound, &QTimer::timeout, this, GuardedSlot([this] {
                if (FWorking)
                    FWorking->kill(); // its end comes as for any other run
            }));
}

TDesktopTools::~TDesktopTools()
{
    Guarded([&] { Finish(); });
}

void TDesktopTools::Run(const QString &Program, const QStringList &Arguments)
{
    const TRun run{Program, Arguments};
    if (std::find(FWaiting.begin(), FWaiting.end(), run) == FWaiting.end())
        FWaiting.push_back(run);
    // During Finish the entry is only queued; the loop there picks it up.
    if (FWorking == nullptr && !FFinishing)
        StartNext();
}

void TDesktopTools::StartNext()
{
    if (FWorking != nullptr || FWaiting.empty())
        return;
    FWorkingRun = FWaiting.front();
    FWaiting.pop_front();
    auto *process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, GuardedSlot([this, process] { Ended(process); }));
    connect(process, &QProcess::errorOccurred, this, GuardedSlot([this, process](QProcess::ProcessError Error) {
                if (Error == QProcess::FailedToStart) // a tool that is not installed, say: no end will come
                    Ended(process);
            }));
    // Working before it starts: a start that fails at once ends it at once.
    FWorking = process;
    // FBound needs the event loop to fire; Finish blocks without it and reads this deadline
    // instead.
    FDeadline = QDeadlineTimer(FRunTimeout);
    FBound.start(FRunTimeout);
    process->start(FWorkingRun.Program, FWorkingRun.Arguments);
}

void TDesktopTools::Ended(QProcess *Process)
{
    // Finish calls this even if a signal already did during its wait; the second call stops here.
    if (Process != FWorking)
        return;
    FWorking = nullptr;
    FBound.stop();
    // Deferred because the process may still be emitting the signal that led here.
    Process->deleteLater();
    if (FFinishing)
        return;
    StartNext();
    if (!Busy())
        emit Idle();
}

void TDesktopTools::Finish()
{
    FFinishing = true;
    const auto finishing = qScopeGuard([&] { FFinishing = false; });
    while (Busy()) {
        StartNext();
        QProcess *process = FWorking;
        if (process == nullptr)
            continue; // it could not start
        // With a bound of 35000, a run started 10000 ms ago gets 25000 more; an overdue one gets
        // 0.
        const int left = int(std::clamp<qint64>(FDeadline.remainingTime(), 0, FRunTimeout));
        if (!process->waitForFinished(left) && FWorking == process) {
            process->kill();
            process->waitForFinished(1000);
        }
        Ended(process); // when its end has not been handled yet
    }
}
