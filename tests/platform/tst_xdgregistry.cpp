// Registering the sprite file type on the desktop: the MIME package, the
// desktop entry and the default-application line written and removed in
// temporary XDG folders, with the update tools recorded instead of run.
#include "MiscFunc.h"
#include "SpecialFiles.h"
#include "XdgRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

const char *const Package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                            "    <mime-type type=\"application/x-ctp-spritefile\">\n"
                            "        <comment>CivCTP/CTP2 Sprite-File</comment>\n"
                            "        <glob pattern=\"*.spr\"/>\n"
                            "    </mime-type>\n"
                            "</mime-info>\n";

} // namespace

class TestXdgRegistry : public QObject {
    Q_OBJECT

private:
    QTemporaryDir *FDir = nullptr;
    QStringList FToolCalls;
    QStringList FTold;

    QString Data() const { return FDir->path() + "/data"; }
    QString Config() const { return FDir->path() + "/config"; }
    QString PackagePath() const { return Data() + "/mime/packages/kavrin-spr.xml"; }
    QString EntryPath() const { return Data() + "/applications/kavrin-ctp-spritefile.desktop"; }
    QString MimeApps() const { return Config() + "/mimeapps.list"; }

    TXdgRegistry::TOptions Options()
    {
        TXdgRegistry::TOptions options;
        options.RunTool = [this](const QString &program, const QStringList &arguments) {
            FToolCalls << program + ' ' + arguments.join(' ');
        };
        return options;
    }
    TInformationSink Tell()
    {
        return [this](const std::string &text) { FTold << QString::fromStdString(text); };
    }
    void Register(const std::string &exePath = "/opt/My Tools/kavrin")
    {
        TXdgRegistry registry(Options());
        RegisterFileType(registry, Tell(), "spr", "CTP.SpriteFile", "CivCTP/CTP2 Sprite-File", exePath,
                         "/opt/My Tools/Sprite.ico,0");
    }
    void Unregister()
    {
        TXdgRegistry registry(Options());
        UnregisterFileType(registry, Tell(), "spr", "CTP.SpriteFile");
    }

private slots:
    void init()
    {
        FDir = new QTemporaryDir;
        QVERIFY(FDir->isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(Data()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Config()));
        FToolCalls.clear();
        FTold.clear();
    }
    void cleanup()
    {
        delete FDir;
        FDir = nullptr;
    }

    void foldersComeFromTheEnvironmentOrTheHomeFolder()
    {
        {
            TXdgRegistry registry(Options());
            QCOMPARE(registry.DataHome(), Data());
            QCOMPARE(registry.ConfigHome(), Config());
        }
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(FDir->path()));
        qputenv("XDG_DATA_HOME", "");
        qputenv("XDG_CONFIG_HOME", "relative/is/ignored");
        {
            TXdgRegistry registry(Options());
            QCOMPARE(registry.DataHome(), FDir->path() + "/.local/share");
            QCOMPARE(registry.ConfigHome(), FDir->path() + "/.config");
        }
        qputenv("HOME", home);
    }

    void registrationWritesPackageEntryAndDefault()
    {
        Register();

        QCOMPARE(ReadAll(PackagePath()), QByteArray(Package));
        QCOMPARE(ReadAll(EntryPath()), QByteArray("[Desktop Entry]\n"
                                                  "Type=Application\n"
                                                  "Name=Kavrin\n"
                                                  "Exec=\"/opt/My Tools/kavrin\" %f\n"
                                                  "Icon=/opt/My Tools/Sprite.ico\n"
                                                  "MimeType=application/x-ctp-spritefile;\n"
                                                  "NoDisplay=true\n"
                                                  "Terminal=false\n"));
        QCOMPARE(ReadAll(MimeApps()), QByteArray("[Default Applications]\n"
                                                 "application/x-ctp-spritefile=kavrin-ctp-spritefile.desktop\n"));
        QCOMPARE(FTold, QStringList{".spr has been registered to kavrin"});
        QCOMPARE(FToolCalls, (QStringList{"update-mime-database " + Data() + "/mime",
                                          "update-desktop-database " + Data() + "/applications"}));

        // A second registration gives the same files.
        Register();
        QCOMPARE(ReadAll(PackagePath()), QByteArray(Package));
        QCOMPARE(ReadAll(MimeApps()), QByteArray("[Default Applications]\n"
                                                 "application/x-ctp-spritefile=kavrin-ctp-spritefile.desktop\n"));
        QCOMPARE(FTold.size(), 2);
    }

    void execQuotesEveryCharacterTheDesktopWouldReadOtherwise()
    {
        Register("/opt/a \"b\" $c%d\\e/kavrin");
        const QByteArray entry = ReadAll(EntryPath());
        QVERIFY2(entry.contains("\nExec=\"/opt/a \\\\\"b\\\\\" \\\\$c%%d\\\\\\\\e/kavrin\" %f\n"), entry.constData());
    }

    void unregistrationRemovesOnlyOurFilesAndLine()
    {
        const QByteArray apps = "# kept\n"
                                "[Added Associations]\n"
                                "application/x-ctp-spritefile=other.desktop;\n"
                                "\n"
                                "[Default Applications]\n"
                                "text/plain=editor.desktop\n"
                                "\n"
                                "[Removed Associations]\n"
                                "image/png=viewer.desktop\n";
        WriteAll(MimeApps(), apps);
        WriteAll(Data() + "/mime/packages/other.xml", "other");
        WriteAll(Data() + "/applications/other.desktop", "other");

        Register();
        QCOMPARE(ReadAll(MimeApps()),
                 QByteArray("# kept\n"
                            "[Added Associations]\n"
                            "application/x-ctp-spritefile=other.desktop;\n"
                            "\n"
                            "[Default Applications]\n"
                            "text/plain=editor.desktop\n"
                            "application/x-ctp-spritefile=kavrin-ctp-spritefile.desktop\n"
                            "\n"
                            "[Removed Associations]\n"
                            "image/png=viewer.desktop\n"));

        FToolCalls.clear();
        Unregister();
        QCOMPARE(FTold.last(), QString(".spr has been unregistered."));
        QVERIFY(!QFile::exists(PackagePath()));
        QVERIFY(!QFile::exists(EntryPath()));
        QCOMPARE(ReadAll(MimeApps()), apps);
        QCOMPARE(ReadAll(Data() + "/mime/packages/other.xml"), QByteArray("other"));
        QCOMPARE(ReadAll(Data() + "/applications/other.desktop"), QByteArray("other"));
        QCOMPARE(FToolCalls.size(), 2);

        // Nothing left to remove: still told, nothing written.
        Unregister();
        QCOMPARE(FTold.last(), QString(".spr has been unregistered."));
        QCOMPARE(ReadAll(MimeApps()), apps);
    }

    void unregistrationLeavesAForeignDefault_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("another program") << QByteArray("application/x-ctp-spritefile=other.desktop")
                                         << QByteArray("application/x-ctp-spritefile=other.desktop\n");
        QTest::newRow("ours among others")
            << QByteArray("application/x-ctp-spritefile=other.desktop;kavrin-ctp-spritefile.desktop;")
            << QByteArray("application/x-ctp-spritefile=other.desktop;\n");
        QTest::newRow("a look-alike entry") << QByteArray("application/x-ctp-spritefile=kavrin-ctp-spritefile.desktop.old")
                                            << QByteArray("application/x-ctp-spritefile=kavrin-ctp-spritefile.desktop.old\n");
    }
    void unregistrationLeavesAForeignDefault()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, left);
        Register();
        WriteAll(MimeApps(), "[Default Applications]\n" + line + "\n");
        Unregister();
        QCOMPARE(ReadAll(MimeApps()), "[Default Applications]\n" + left);
        QVERIFY(!QFile::exists(EntryPath()));
    }

    void aFileThatCannotBeWrittenStopsTheRegistrationSilently()
    {
        WriteAll(Data() + "/applications", "a file where the folder should be");
        Register();
        QVERIFY(FTold.isEmpty());
        QCOMPARE(ReadAll(PackagePath()), QByteArray(Package)); // written before the failure, kept
        QVERIFY(!QFile::exists(MimeApps()));
    }

    void aDefaultsListThatIsNoPlainFileIsLeftAlone()
    {
        // A FIFO, a folder, a device or a huge file where mimeapps.list
        // should be: nothing blocks, the default line is not written and the
        // thing stays what it was.
        QDir().mkpath(Config());
        QTemporaryDir specials;
        const std::vector<TSpecialFile> files = MakeSpecialFiles(specials.path().toStdString(), ".list");
        QVERIFY(files.size() >= 3);
        const TFifoRelease release(files[0].Path);
        for (const TSpecialFile &file : files) {
            QFile::remove(MimeApps());
            QVERIFY(QFile::link(QString::fromStdString(file.Path), MimeApps()));
            FTold.clear();
            Register();
            QVERIFY2(FTold.isEmpty(), file.Kind.c_str());
            QCOMPARE(QFileInfo(MimeApps()).symLinkTarget(), QString::fromStdString(file.Path));
        }
        QVERIFY(!release.Blocked());
    }

    void theRealUpdateToolAcceptsThePackage()
    {
        TXdgRegistry::RunToolBestEffort("kavrin-no-such-update-tool", {"--help"}); // ignored, returns
        if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
            QSKIP("update-mime-database is not installed");
        {
            TXdgRegistry registry; // the real tools
            RegisterFileType(registry, Tell(), "spr", "CTP.SpriteFile", "CivCTP/CTP2 Sprite-File", "/opt/kavrin",
                             "/opt/Sprite.ico,0");
        }
        QVERIFY(ReadAll(Data() + "/mime/globs2").contains("application/x-ctp-spritefile:*.spr"));
        {
            TXdgRegistry registry;
            UnregisterFileType(registry, Tell(), "spr", "CTP.SpriteFile");
        }
        QVERIFY(!ReadAll(Data() + "/mime/globs2").contains("application/x-ctp-spritefile"));
    }
};

QTEST_GUILESS_MAIN(TestXdgRegistry)
#include "tst_xdgregistry.moc"
