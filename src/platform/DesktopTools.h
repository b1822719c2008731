// The desktop's database tools (update-mime-database and the like) run one
// after another in the background, so that the window that asked for them
// keeps answering while they work (a tool may take many seconds).
//
// A run is a program with a fixed argument list, started without a shell,
// its input and output sent nowhere. Runs go one at a time, in the order
// asked for, since two runs of one tool on one folder would write the same
// database files at once. A run asked for again while the same run is still
// waiting is not queued twice: the one waiting will see the latest files. A
// run asked for while the same run is working is queued once more, because
// the working one may have read its folder before the change.
//
// A run that has not ended DefaultRunTimeout (or the time set) after its
// start is killed. What a
// tool answers is not looked at: the tools only bring caches up to date and
// a desktop may lack one of them, so a tool that is missing, fails or is
// killed is passed over without a word and the next run starts.
//
// Finish, which the destructor calls, ends the work before the owner goes
// (at program exit): it waits for the working run to end, within its time
// bound, and then makes each waiting run, one after another, under the same
// bound. No tool is cut off halfway through its work unless it overran its
// bound, and no change asked for is left without its run. The owner's window
// is closed by then, so the wait freezes nothing.
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>

class QProcess;

class TDesktopTools : public QObject {
    Q_OBJECT
public:
    // The time a run may take from its start, in milliseconds.
    static constexpr int DefaultRunTimeout = 35000;

    // A failure of this object's own work where Qt calls it (a run's end,
    // its time bound) goes to the error handler of Guarded.h.
    explicit TDesktopTools(QObject *Parent = nullptr);
    ~TDesktopTools() override;
    TDesktopTools(const TDesktopTools &) = delete;
    TDesktopTools &operator=(const TDesktopTools &) = delete;

    // Asks for a run of Program with Arguments; returns at once.
    void Run(const QString &Program, const QStringList &Arguments);
    // Does the work that is left and returns when no run is working or
    // waiting (see above); the event loop is not needed for it.
    void Finish();
    // True while a run is working or waiting.
    bool Busy() const { return FWorking != nullptr || !FWaiting.empty(); }
    // The time bound of the runs started from now on.
    void SetRunTimeout(int Milliseconds) { FRunTimeout = Milliseconds; }

signals:
    // A run has ended and none is working or waiting.
    void Idle();

private:
    struct TRun {
        QString Program;
        QStringList Arguments;
        bool operator==(const TRun &Other) const = default;
    };

    void StartNext();
    void Ended(QProcess *Process);

    std::deque<TRun> FWaiting;
    QProcess *FWorking = nullptr;
    TRun FWorkingRun;
    QDeadlineTimer FDeadline;
    QTimer FBound;
    int FRunTimeout = DefaultRunTimeout;
    bool FFinishing = false;
};
