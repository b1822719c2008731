// The desktop's database tools run in the background: one run at a time,
// a run asked for twice while it waits made once, a missing or hung tool
// passed over, and the work left done when the runner goes. The tools here
// are small scripts that write to a log and wait for a release file, so
// that a runner that waited for them would be seen waiting.
#include "DesktopTools.h"
#include "Guarded.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <exception>
#include <memory>

class TestDesktopTools : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;
    // Failures that reached the error handler; there should be none.
    static inline int FFailures = 0;

    QString Log() const { return FDir->filePath("log"); }
    QString Release() const { return FDir->filePath("release"); }
    // The log's lines, such as "start a", "end a".
    QStringList Logged() const
    {
        QFile file(Log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void ReleaseTheTools() const
    {
        QFile file(Release());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A tool named by its first argument, with Body between its start and
    // its end in the log.
    QString Script(const QString &name, const QString &body)
    {
        const QString path = FDir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QStringLiteral("#!/bin/sh\necho \"start $1\" >> '%1'\n%2\necho \"end $1\" >> '%1'\n")
                       .arg(Log(), body)
                       .toUtf8());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // Works until the release file is there.
    QString WaitingTool()
    {
        return Script("waiting-tool", QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done").arg(Release()));
    }
    // Never ends by itself.
    QString HungTool() { return Script("hung-tool", QStringLiteral("exec sleep 30")); }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FFailures = 0;
        SetErrorHandler([](std::exception_ptr) { ++FFailures; });
    }
    void cleanup()
    {
        SetErrorHandler(nullptr);
        QCOMPARE(FFailures, 0);
        FDir.reset();
    }

    void runsOneAtATimeWhileTheEventLoopTurns()
    {
        TDesktopTools tools;
        QSignalSpy idle(&tools, &TDesktopTools::Idle);
        const QString tool = WaitingTool();
        // Both calls return while the first tool waits for its release: had
        // either waited for it, the tool would have been killed at its time
        // bound and never logged its end.
        tools.Run(tool, {"a"});
        tools.Run(tool, {"b"});
        QVERIFY(tools.Busy());

        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(10);
        QTRY_COMPARE(Logged(), QStringList{"start a"});
        QTRY_VERIFY(ticks >= 5);
        QCOMPARE(Logged(), QStringList{"start a"}); // b waits for a

        ReleaseTheTools();
        QTRY_COMPARE(idle.count(), 1);
        QCOMPARE(Logged(), (QStringList{"start a", "end a", "start b", "end b"}));
        QVERIFY(!tools.Busy());
    }

    // A run asked for while the same run waits is made once; asked for while
    // it works, it is made again after it.
    void aRunAskedForAgainIsMadeOnceMore()
    {
        TDesktopTools tools;
        const QString tool = WaitingTool();
        tools.Run(tool, {"a"});
        QTRY_COMPARE(Logged(), QStringList{"start a"});
        for (const char *name : {"b", "a", "b", "a"})
            tools.Run(tool, {name});
        ReleaseTheTools();
        QTRY_VERIFY(!tools.Busy());
        QCOMPARE(Logged(), (QStringList{"start a", "end a", "start b", "end b", "start a", "end a"}));
    }

    void aMissingOrHungToolIsPassedOver()
    {
        TDesktopTools tools;
        tools.SetRunTimeout(1000);
        ReleaseTheTools();
        tools.Run(FDir->filePath("no-such-tool"), {"missing"});
        tools.Run(HungTool(), {"hung"});
        tools.Run(WaitingTool(), {"next"});
        QTRY_VERIFY(!tools.Busy());
        QCOMPARE(Logged(), (QStringList{"start hung", "start next", "end next"}));
    }

    // When the runner goes (at program exit), the working run ends as it
    // would have, and the waiting runs are made, before it is gone; a hung
    // tool is cut off at its time bound.
    void goingDoesTheWorkLeft()
    {
        auto tools = std::make_unique<TDesktopTools>();
        const QString slow = Script("slow-tool", QStringLiteral("sleep 0.3"));
        tools->Run(slow, {"a"});
        tools->Run(slow, {"b"});
        QTRY_COMPARE(Logged(), QStringList{"start a"});
        tools.reset();
        QCOMPARE(Logged(), (QStringList{"start a", "end a", "start b", "end b"}));

        QFile::remove(Log());
        tools = std::make_unique<TDesktopTools>();
        tools->SetRunTimeout(1000);
        tools->Run(HungTool(), {"hung"});
        tools->Run(slow, {"c"});
        QTRY_COMPARE(Logged(), QStringList{"start hung"});
        tools.reset();
        QCOMPARE(Logged(), (QStringList{"start hung", "start c", "end c"}));
    }
};

QTEST_GUILESS_MAIN(TestDesktopTools)
#include "tst_desktoptools.moc"
