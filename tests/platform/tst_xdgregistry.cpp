// Registering the sprite file type on the desktop: the MIME package, the
// desktop entry, the default-application line and the icons written and
// removed in temporary XDG folders, with the update tools recorded instead
// of run.
#include "MiscFunc.h"
#include "SpecialFiles.h"
#include "XdgRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <utime.h>

namespace {

// A file that can't be opened gives the text "<missing>", so a comparison tells it apart from a
// file that is there but empty.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the missing parent folders first, since init makes none of the folders under Data() or
// Config(). It returns void because QVERIFY leaves by a plain return; a failure there marks the
// test as failed but ends just this helper, not the test that called it.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Compared byte for byte with the written package, so indentation and the final newline count as
// much as the elements do.
const char *const Package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                            "    <mime-type type=\"application/x-ctp-spritefile\">\n"
                            "        <comment>CivCTP/CTP2 Sprite-File</comment>\n"
                            "        <icon name=\"application-x-ctp-spritefile\"/>\n"
                            "        <glob pattern=\"*.spr\"/>\n"
                            "    </mime-type>\n"
                            "</mime-info>\n";

// The sprite file type's icon, beside the program: 48, 32 and 16 pixels.
const QString SpriteIcon = QStringLiteral(KAVRIN_RESOURCES "/Sprite.ico");

// Every file below Dir, relative to it, sorted.
QStringList FilesBelow(const QString &dir)
{
    // QDir::Files leaves folders out, so a folder left empty after a removal does not show up in
    // the list.
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    // QDirIterator promises no order; without the sort the comparisons with fixed lists would
    // depend on the file system.
    files.sort();
    return files;
}

} // namespace

// Registers and unregisters a file type through TXdgRegistry and compares the resulting files,
// messages and tool calls with exact expectations. Each test gets a new temporary folder, and init
// points the XDG variables into it before the test builds a registry. Register and Unregister each
// build their own registry, so nothing but the files on disk links one call to the next. The
// recorded calls and messages add up over a test; a test that wants to see one step alone clears
// them or looks at the tail.
class TestXdgRegistry : public QObject {
    Q_OBJECT

private:
    // Owned by the fixture: made in init, deleted in cleanup. The path helpers below read it, so
    // they can be called between those two alone.
    QTemporaryDir *FDir = nullptr;
    // One entry per tool run: the program, a blank and the arguments joined by blanks, such as
    // "update-mime-database <data>/mime". A blank inside an argument can't be told from one
    // between two arguments.
    QStringList FToolCalls;
    // Messages passed to the sink, oldest first. An empty list after Register means that the
    // registration did not report success.
    QStringList FTold;

    // Worked out anew on each call, because FDir is another folder in the next test.
    QString Data() const { return FDir->path() + "/data"; }
    QString Config() const { return FDir->path() + "/config"; }
    QString PackagePath() const { return Data() + "/mime/packages/kavrin-spr.xml"; }
    QString EntryPath() const { return Data() + "/applications/kavrin-ctp-spritefile.desktop"; }
    QString MimeApps() const { return Config() + "/mimeapps.list"; }

    // Pictures of the program's icon, 16 and 32 pixels, in one colour each.
    QStringList ProgramIcons()
    {
        QStringList files;
        for (int size : {16, 32}) {
            QImage picture(size, size, QImage::Format_ARGB32);
            // The blue part is the size itself, so the 16 pixel picture is (10, 20, 16) and the 32
            // pixel one (10, 20, 32). A picture that landed in the wrong size's folder is then
            // seen by its colour.
            picture.fill(qRgba(10, 20, size, 255));
            files << FDir->filePath(QStringLiteral("program-%1.png").arg(size));
            picture.save(files.last());
        }
        return files;
    }
    // Options for a registry that records its tool runs in FToolCalls instead of starting them.
    // Each call also writes the program's pictures again, under the same names in FDir.
    TXdgRegistry::TOptions Options()
    {
        TXdgRegistry::TOptions options;
        options.ProgramIcons = ProgramIcons();
        options.RunTool = [this](const QString &program, const QStringList &arguments) {
            FToolCalls << program + ' ' + arguments.join(' ');
        };
        return options;
    }
    TInformationSink Tell()
    {
        return [this](const std::string &text) { FTold << QString::fromStdString(text); };
    }
    // The default path holds a blank on purpose, so that the plain registration test also covers
    // quoting in the Exec line. The icon goes in as "path,index", here with ",0" added. Nothing
    // here calls Commit, so the tool runs seen after this come from within RegisterFileType.
    void Register(const std::string &exePath = "/opt/My Tools/kavrin", const QString &icon = SpriteIcon)
    {
        TXdgRegistry registry(Options());
        RegisterFileType(registry, Tell(), "spr", "CTP.SpriteFile", "CivCTP/CTP2 Sprite-File", exePath,
                         (icon + ",0").toStdString());
    }
    // The first arg fills both places of %1, the second call fills %2 and %3: Icon(16, "apps",
    // "kavrin") gives <data>/icons/hicolor/16x16/apps/kavrin.png.
    QString Icon(int size, const char *context, const char *name) const
    {
        return Data() + QStringLiteral("/icons/hicolor/%1x%1/%2/%3.png").arg(size).arg(context, name);
    }
    // The registry is a new one that knows nothing of the earlier Register, so what there is to
    // remove has to be found on disk.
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
        // The variables belong to the whole process and outlast the test; without new values here
        // the next test would work in a folder that cleanup has deleted.
        qputenv("XDG_DATA_HOME", QFile::encodeName(Data()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Config()));
        FToolCalls.clear();
        FTold.clear();
    }
    void cleanup()
    {
        // Deleting the QTemporaryDir also removes the folder and everything the test wrote into
        // it.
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
        // HOME is kept and put back because init does not set it. The two XDG variables need no
        // such care, as init sets them before the next test.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(FDir->path()));
        // Two ways for a variable not to count: set but empty, and set to a relative path. Both
        // have to lead to the default below HOME, .local/share for the data and .config for the
        // configuration.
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
                                                  "Icon=kavrin\n"
                                                  "MimeType=application/x-ctp-spritefile;\n"
                                                  "NoDisplay=true\n"
                                                  "Terminal=false\n"));
        QCOMPARE(ReadAll(MimeApps()), QByteArray("[Default Applications]\n"
                                                 "application/x-ctp-spritefile=kavrin-ctp-spritefile.desktop\n"));
        QCOMPARE(FTold, QStringList{".spr has been registered to kavrin"});
        // The order counts too: the MIME database comes before the desktop database.
        QCOMPARE(FToolCalls, (QStringList{"update-mime-database " + Data() + "/mime",
                                          "update-desktop-database " + Data() + "/applications"}));

        // A second registration gives the same files.
        Register();
        QCOMPARE(ReadAll(PackagePath()), QByteArray(Package));
        // The line for the type is replaced or kept, not added a second time, though the
        // registration itself is told again.
        QCOMPARE(ReadAll(MimeApps()), QByteArray("[Default Applications]\n"
                                                 "application/x-ctp-spritefile=kavrin-ctp-spritefile.desktop\n"));
        QCOMPARE(FTold.size(), 2);
    }

    // The program's path is quoted only when it holds a character that the
    // desktop entry format reserves; a percent sign is doubled either way.
    void execQuotesThePathOnlyWhereItMust_data()
    {
        // "path" is the program's path as handed to Register, "exec" the whole value expected
        // after "Exec=". The %f stays outside the quotes in each row.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("exec");
        QTest::newRow("plain") << QByteArray("/opt/kavrin-1.0/bin/kavrin") << QByteArray("/opt/kavrin-1.0/bin/kavrin %f");
        QTest::newRow("= , + @ :") << QByteArray("/opt/a=b,c+d@e:f/kavrin") << QByteArray("/opt/a=b,c+d@e:f/kavrin %f");
        QTest::newRow("percent") << QByteArray("/opt/100%/kavrin") << QByteArray("/opt/100%%/kavrin %f");
        QTest::newRow("blank") << QByteArray("/opt/My Tools/kavrin") << QByteArray("\"/opt/My Tools/kavrin\" %f");
        QTest::newRow("quote") << QByteArray("/opt/it's/kavrin") << QByteArray("\"/opt/it's/kavrin\" %f");
        QTest::newRow("tilde") << QByteArray("/opt/~x/kavrin") << QByteArray("\"/opt/~x/kavrin\" %f");
        QTest::newRow("parenthesis") << QByteArray("/opt/x(1)/kavrin") << QByteArray("\"/opt/x(1)/kavrin\" %f");
        // Inside the quotes '"', '$' and '\' take a backslash, and the value's
        // backslashes are doubled once more.
        QTest::newRow("escaped") << QByteArray("/opt/a \"b\" $c%d\\e/kavrin")
                                 << QByteArray("\"/opt/a \\\\\"b\\\\\" \\\\$c%%d\\\\\\\\e/kavrin\" %f");
    }
    void execQuotesThePathOnlyWhereItMust()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, exec);
        Register(path.toStdString());
        const QByteArray entry = ReadAll(EntryPath());
        // The newlines on both sides make this a match of the whole line; a stray quote or a
        // longer command would otherwise slip through. On failure the entry is printed.
        QVERIFY2(entry.contains("\nExec=" + exec + "\n"), entry.constData());
    }

    // The program's icon goes to the apps folders and the file type's (every
    // size of Sprite.ico) to the mimetypes folders; Un Register removes them
    // and leaves other icons alone.
    void iconsAreInstalledAndRemoved()
    {
        // Lies in the same folder as the program's 16 pixel icon, so removing the folder instead
        // of the one file would be noticed.
        WriteAll(Data() + "/icons/hicolor/16x16/apps/other.png", "other");
        Register();
        // The sizes follow the sources: the program's pictures come in 16 and 32, so there is no
        // 48x48/apps, while the .ico file also brings a 48.
        QCOMPARE(FilesBelow(Data() + "/icons"),
                 (QStringList{"hicolor/16x16/apps/kavrin.png", "hicolor/16x16/apps/other.png",
                              "hicolor/16x16/mimetypes/application-x-ctp-spritefile.png",
                              "hicolor/32x32/apps/kavrin.png",
                              "hicolor/32x32/mimetypes/application-x-ctp-spritefile.png",
                              "hicolor/48x48/mimetypes/application-x-ctp-spritefile.png"}));
        for (int size : {16, 32}) {
            const QImage icon(Icon(size, "apps", "kavrin"));
            QCOMPARE(icon.size(), QSize(size, size));
            QCOMPARE(icon.pixel(size / 2, size / 2), qRgba(10, 20, size, 255));
        }
        QImageReader source(SpriteIcon);
        // Makes sure the loop below has pictures to compare; with an unreadable .ico it could run
        // zero times and prove nothing.
        QVERIFY(source.imageCount() == 3);
        for (int i = 0; i < source.imageCount(); ++i) {
            QVERIFY(source.jumpToImage(i));
            // QImage's comparison also looks at the pixel format, and a picture may come out of
            // the .ico and the .png in different ones. Converting both to ARGB32 leaves size and
            // pixels to compare.
            const QImage picture = source.read().convertToFormat(QImage::Format_ARGB32);
            // The picture's own width picks the folder, so the order of the sizes within the .ico
            // does not matter.
            const QImage icon = QImage(Icon(picture.width(), "mimetypes", "application-x-ctp-spritefile"))
                                    .convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(icon, picture);
        }

        Unregister();
        QCOMPARE(FilesBelow(Data() + "/icons"), QStringList{"hicolor/16x16/apps/other.png"});
    }

    // A type icon that can't be read does not fail the registration: it is still told, the
    // program's own icon is still installed and the package still names the type's icon.
    void anIconFileThatCannotBeReadGivesNoTypeIcon()
    {
        Register("/opt/kavrin", FDir->filePath("missing.ico"));
        QCOMPARE(FTold, QStringList{".spr has been registered to kavrin"});
        QVERIFY(!QFile::exists(Icon(16, "mimetypes", "application-x-ctp-spritefile")));
        QVERIFY(QFile::exists(Icon(16, "apps", "kavrin")));
        QVERIFY(ReadAll(PackagePath()).contains("<icon name=\"application-x-ctp-spritefile\"/>"));
    }

    void unregistrationRemovesOnlyOurFilesAndLine()
    {
        // The type also stands under [Added Associations] with another program. That line has the
        // same key as ours, so an edit that looked at the key without its group would change it.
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
        // The new line goes to the end of its group, after text/plain and before the blank line
        // that parts it from the next group.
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

        // Drops the two runs made by Register, so that the count of 2 below is that of Unregister
        // alone.
        FToolCalls.clear();
        Unregister();
        QCOMPARE(FTold.last(), QString(".spr has been unregistered."));
        QVERIFY(!QFile::exists(PackagePath()));
        QVERIFY(!QFile::exists(EntryPath()));
        // Byte for byte the starting text: comment, blank lines and the other program's line for
        // the type included.
        QCOMPARE(ReadAll(MimeApps()), apps);
        QCOMPARE(ReadAll(Data() + "/mime/packages/other.xml"), QByteArray("other"));
        QCOMPARE(ReadAll(Data() + "/applications/other.desktop"), QByteArray("other"));
        QCOMPARE(FToolCalls.size(), 2);

        // Nothing left to remove: still told, nothing written.
        Unregister();
        QCOMPARE(FTold.last(), QString(".spr has been unregistered."));
        QCOMPARE(ReadAll(MimeApps()), apps);
    }

    // Where registering had to add the group, or the whole file, removing
    // the registration leaves the file as it was.
    void unregistrationRestoresAFileWithoutTheGroup_data()
    {
        QTest::addColumn<QByteArray>("before"); // "<none>": no file
        QTest::newRow("no file") << QByteArray("<none>");
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("other groups") << QByteArray("[Added Associations]\ntext/plain=editor.desktop;\n");
        QTest::newRow("ends in a blank line") << QByteArray("# mine\n[Added Associations]\nimage/png=v.desktop;\n\n");
        // The missing last newline has to survive as well: a group added after this text must
        // start on its own line, and its removal must not leave that line break behind.
        QTest::newRow("no newline at the end") << QByteArray("[Removed Associations]\nimage/png=v.desktop");
    }
    void unregistrationRestoresAFileWithoutTheGroup()
    {
        QFETCH(QByteArray, before);
        const bool exists = before != "<none>";
        if (exists)
            WriteAll(MimeApps(), before);
        Register();
        QVERIFY(ReadAll(MimeApps()).contains(
            "[Default Applications]\napplication/x-ctp-spritefile=kavrin-ctp-spritefile.desktop"));
        Unregister();
        // An empty file is the one case that does not come back: like the file that was not there
        // before, it is gone after the removal.
        if (exists && !before.isEmpty())
            QCOMPARE(ReadAll(MimeApps()), before);
        else
            QVERIFY(!QFile::exists(MimeApps()));
    }

    void unregistrationLeavesAForeignDefault_data()
    {
        // "line" replaces the default after registering, "left" is what should remain of it once
        // Unregister has run.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("another program") << QByteArray("application/x-ctp-spritefile=other.desktop")
                                         << QByteArray("application/x-ctp-spritefile=other.desktop\n");
        // From a list just our entry is taken out: "other.desktop;kavrin-ctp-spritefile.desktop;"
        // becomes "other.desktop;".
        QTest::newRow("ours among others")
            << QByteArray("application/x-ctp-spritefile=other.desktop;kavrin-ctp-spritefile.desktop;")
            << QByteArray("application/x-ctp-spritefile=other.desktop;\n");
        // Entries are compared whole; a search for our name as part of the text would also hit
        // this one.
        QTest::newRow("a look-alike entry") << QByteArray("application/x-ctp-spritefile=kavrin-ctp-spritefile.desktop.old")
                                            << QByteArray("application/x-ctp-spritefile=kavrin-ctp-spritefile.desktop.old\n");
    }
    void unregistrationLeavesAForeignDefault()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, left);
        Register();
        // Overwrites the list after Register, as if another program had changed the default in the
        // meantime.
        WriteAll(MimeApps(), "[Default Applications]\n" + line + "\n");
        Unregister();
        QCOMPARE(ReadAll(MimeApps()), "[Default Applications]\n" + left);
        // A default that belongs to another program does not hold up the rest: our desktop entry
        // still goes.
        QVERIFY(!QFile::exists(EntryPath()));
    }

    void aFileThatCannotBeWrittenStopsTheRegistrationSilently()
    {
        // With a plain file in the folder's place the desktop entry can't be written. As the
        // checks show, the package comes before that step and the default line after it, so the
        // first is there and the second is not.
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
        // Guards the access to files[0] below, and keeps the loop from passing with next to
        // nothing to try.
        QVERIFY(files.size() >= 3);
        const TFifoRelease release(files[0].Path);
        for (const TSpecialFile &file : files) {
            // Removes the link of the round before, not the file it points to. QFile::link does
            // not replace an existing name, so without this the second round would fail.
            QFile::remove(MimeApps());
            QVERIFY(QFile::link(QString::fromStdString(file.Path), MimeApps()));
            FTold.clear();
            Register();
            QVERIFY2(FTold.isEmpty(), file.Kind.c_str());
            // Writing a new file over the name would have replaced the link, and it would then
            // have no target to report.
            QCOMPARE(QFileInfo(MimeApps()).symLinkTarget(), QString::fromStdString(file.Path));
        }
        QVERIFY(!release.Blocked());
    }

    // What was written reaches the desktop's databases through the commit,
    // and only through it: a registry that goes without one runs no tool.
    void theDatabasesAreBroughtUpToDateByTheCommitAlone()
    {
        // Writes the keys directly, without RegisterFileType, to leave the commit to the test.
        // Each WriteString goes to the key opened just before it, with "" as the value's name, so
        // the order matters; the && chain stops at the first step that fails.
        auto writeKeys = [](TXdgRegistry &registry) {
            return registry.OpenKey(".spr") && registry.WriteString("", "CTP.SpriteFile")
                && registry.OpenKey("CTP.SpriteFile\\Shell\\Open\\command")
                && registry.WriteString("", "/opt/kavrin \"%1\"") && registry.OpenKey("CTP.SpriteFile\\DefaultIcon")
                && registry.WriteString("", SpriteIcon.toStdString());
        };
        {
            // The block ends the registry's life before the checks, so they also show that its
            // destructor runs no tool, while the files were already written without a commit.
            TXdgRegistry registry(Options());
            QVERIFY(writeKeys(registry));
        }
        QVERIFY(QFile::exists(PackagePath()));
        QVERIFY(QFile::exists(EntryPath()));
        QVERIFY(FToolCalls.isEmpty());

        const QString theme = Data() + "/icons/hicolor";
        const utimbuf long_ago{1000000000, 1000000000};
        // Sets the theme folder's time far back so that a change shows even in whole seconds.
        // Icons written into its existing subfolders don't alter the time of the folder itself, so
        // the later time checked below takes a touch of this folder.
        QCOMPARE(::utime(QFile::encodeName(theme).constData(), &long_ago), 0);
        TXdgRegistry registry(Options());
        QVERIFY(writeKeys(registry));
        QVERIFY(FToolCalls.isEmpty());
        QVERIFY(registry.Commit());
        QCOMPARE(FToolCalls, (QStringList{"update-mime-database " + Data() + "/mime",
                                          "update-desktop-database " + Data() + "/applications"}));
        QVERIFY(QFileInfo(theme).lastModified().toSecsSinceEpoch() > long_ago.modtime);

        // Nothing changed since: nothing to run.
        QVERIFY(registry.Commit());
        QCOMPARE(FToolCalls.size(), 2);
        // Only the MIME package went: only its database is brought up to date.
        QVERIFY(registry.DeleteKey(".spr"));
        // A commit covers what changed since the last one. Deleting ".spr" concerns the package,
        // so there is one more run and none for the desktop database; mid(2) skips the two earlier
        // runs.
        QVERIFY(registry.Commit());
        QCOMPARE(FToolCalls.mid(2), QStringList{"update-mime-database " + Data() + "/mime"});
    }

    void theRealUpdateToolAcceptsThePackage()
    {
        TXdgRegistry::RunToolBestEffort("kavrin-no-such-update-tool", {"--help"}); // ignored, returns
        if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
            QSKIP("update-mime-database is not installed");
        {
            // Built without Options, so nothing is recorded in FToolCalls and the installed tools
            // do the work on the temporary folders.
            TXdgRegistry registry; // the real tools
            RegisterFileType(registry, Tell(), "spr", "CTP.SpriteFile", "CivCTP/CTP2 Sprite-File", "/opt/kavrin",
                             "/opt/Sprite.ico,0");
        }
        // Read straight after the block, so the tool must have finished by the time the registry
        // is gone. A globs2 line starts with a weight, which contains() passes over.
        QVERIFY(ReadAll(Data() + "/mime/globs2").contains("application/x-ctp-spritefile:*.spr"));
        QVERIFY(ReadAll(Data() + "/mime/icons").contains("application/x-ctp-spritefile:application-x-ctp-spritefile"));
        {
            TXdgRegistry registry;
            UnregisterFileType(registry, Tell(), "spr", "CTP.SpriteFile");
        }
        // This also holds when globs2 is gone altogether, since ReadAll then gives "<missing>".
        QVERIFY(!ReadAll(Data() + "/mime/globs2").contains("application/x-ctp-spritefile"));
    }
};

// Runs with a QCoreApplication, so no display is needed; QImage and QImageReader work without one.
// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestXdgRegistry)
#include "tst_xdgregistry.moc"
