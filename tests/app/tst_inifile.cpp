// The settings file format: reading rules, writing in place, what is kept,
// values that must survive a round trip, and write failures.
#include "ExtIniFileUnit.h"
#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A missing or unreadable file gives the same empty array as an empty one. Where the difference
// matters, as in missingFileIsCreatedOnlyByWrites, the test asks QFile::exists instead.
QByteArray ReadFile(const QString &path)
{
    // Opened without QIODevice::Text, here and in WriteFile, so bytes pass unchanged. The line end
    // test depends on this to see "\r\n" as it is on disk.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because QVERIFY leaves its function with a plain return. The QFile closes at the
// end of the scope, so the bytes are on disk before a test constructs its TIniFile.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Qt Test runs each slot once, or once per row where a slot of the same name ending in _data fills
// a table. Every test that touches files makes its own QTemporaryDir, so no test depends on the
// order or the leftovers of another.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void integers_data();
    void integers();
    void readingRules();
    void writesInPlaceAndKeepsTheRest();
    void deletesAndErases();
    void valuesSurviveRoundTrip_data();
    void valuesSurviveRoundTrip();
    void defaultWritersDeleteAtDefault();
    void missingFileIsCreatedOnlyByWrites();
    void writeFailureNamesTheFile();
    void batchWritesTheFileOnceAtTheEnd();
    void windowsLineEndsAreKept();
    void specialFilesReadAsEmpty();
};

void TestIniFile::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "145" << true << 145;
    QTest::newRow("blanks") << "  12 " << true << 12;
    QTest::newRow("signs") << "-5" << true << -5;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("0x") << "0x3" << true << 3;
    QTest::newRow("0X") << "0X1f" << true << 31;
    QTest::newRow("dollar") << "$10" << true << 16;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    // Hex is taken as a 32-bit pattern: $FFFFFFFF is 4294967295, above INT_MAX, yet it is accepted
    // as -1. Decimal text gets no such wrap, so 2147483648 below is refused.
    QTest::newRow("32-bit hex wraps") << "$FFFFFFFF" << true << -1;
    QTest::newRow("system colour") << "$8000000F" << true << int(0x8000000F);
    QTest::newRow("lowest") << "-2147483648" << true << INT_MIN;
    QTest::newRow("highest") << "2147483647" << true << INT_MAX;
    QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
    QTest::newRow("far beyond") << "99999999999" << false << 0;
    QTest::newRow("one below the lowest") << "-2147483649" << false << 0;
    // Magnitudes at the limits of 64 bits must not overflow on the way.
    QTest::newRow("lowest of 64 bits") << "-9223372036854775808" << false << 0;
    QTest::newRow("highest of 64 bits") << "9223372036854775807" << false << 0;
    // Negating 2^64 - 1 modulo 2^64 gives 1, which fits an int. A parser that checks the range
    // only after wrapping would accept this row.
    QTest::newRow("unsigned 64 bits, negated") << "-18446744073709551615" << false << 0;
    // This is 2^64, which wraps to 0 in 64 bits and would then pass for a valid number.
    QTest::newRow("past 64 bits") << "18446744073709551616" << false << 0;
    QTest::newRow("negated $80000000") << "-$80000000" << true << INT_MIN;
    // Nine hex digits: cut to its low 32 bits this would be 0, so the range has to be checked
    // before the wrap to int.
    QTest::newRow("hex beyond 32 bits") << "$100000000" << false << 0;
    QTest::newRow("word") << "yes" << false << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("bare prefix") << "0x" << false << 0;
    QTest::newRow("bare sign") << "-" << false << 0;
    // Unicode has decimal digits besides 0 to 9, and general character tests accept them. The
    // parser must not.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\xd9\xa3") << false << 0;
}

void TestIniFile::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int parsed = 0;
    QCOMPARE(TIniFile::TryParseInteger(text, parsed), ok);
    // Failing rows carry 0 only to fill the column, so what TryParseInteger leaves in its output
    // on failure is not fixed here.
    if (ok)
        QCOMPARE(parsed, value);
}

void TestIniFile::readingRules()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.ini");
    // Each line probes one rule: blanks around name and value, a repeated key, an empty value, a
    // number other than 0 or 1 as a flag, quotes, backslashes, commas and a line without an equals
    // sign.
    WriteFile(path, "; a comment\n"
                    "[mainwindow]\n"
                    "  left = 10 \n"
                    "LEFT=99\n"
                    "Empty=\n"
                    "Flag=2\n"
                    "Word=yes\n"
                    "Quoted=\" padded \"\n"
                    "Path=C:\\A\\B\n"
                    "List=M,A,I,V,W,E,F\n"
                    "NoEquals\n"
                    "[Other]\n"
                    "Left=5\n");
    const TIniFile ini(path);
    QCOMPARE(ini.ReadInteger("MainWindow", "Left", 0), 10);  // names without case, first wins
    QCOMPARE(ini.ReadInteger("Other", "left", 0), 5);
    // A key with nothing after the equals sign exists, so the string read gives "" and not the
    // default. The integer and bool reads of the same key find nothing to convert and do fall
    // back.
    QCOMPARE(ini.ReadString("MainWindow", "Empty", "default"), QString(""));
    QCOMPARE(ini.ReadInteger("MainWindow", "Empty", 94), 94);
    QCOMPARE(ini.ReadBool("MainWindow", "Empty", true), true);
    // The default is false, so the true can only come from the stored 2: any nonzero number counts
    // as set.
    QCOMPARE(ini.ReadBool("MainWindow", "Flag", false), true);
    // Asked with both defaults, because one call alone could not tell a fallback from "yes" being
    // understood as a fixed value.
    QCOMPARE(ini.ReadBool("MainWindow", "Word", true), true);
    QCOMPARE(ini.ReadBool("MainWindow", "Word", false), false);
    // One pair of surrounding quotes is removed and the blanks inside stay. Without quotes they
    // would be trimmed, as with "left" above.
    QCOMPARE(ini.ReadString("MainWindow", "Quoted", ""), QString(" padded "));
    QCOMPARE(ini.ReadString("MainWindow", "Path", ""), QString("C:\\A\\B"));
    QCOMPARE(ini.ReadString("MainWindow", "List", ""), QString("M,A,I,V,W,E,F"));
    QCOMPARE(ini.ReadString("MainWindow", "NoEquals", "d"), QString("d"));
    QCOMPARE(ini.ReadString("Missing", "Left", "d"), QString("d"));
    QVERIFY(!ini.ValueExists("MainWindow", "Missing"));
}

void TestIniFile::writesInPlaceAndKeepsTheRest()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.ini");
    WriteFile(path, "; kept\n"
                    "[MainWindow]\n"
                    "left=10\n"
                    "Unknown=x\n"
                    "\n"
                    "[Colors]\n"
                    "BGColor=1\n");
    TIniFile ini(path);
    // The section header keeps its spelling from the file, while the key line takes the caller's:
    // "left=10" becomes "Left=-20" under an unchanged [MainWindow].
    ini.WriteInteger("MAINWINDOW", "Left", -20);   // replaced where it stands
    ini.WriteBool("MainWindow", "ShowFileList", false);  // appended to its section, before the blank line
    ini.WriteString("FileNameMask", "Mask", "G%t%n");    // a new section at the end
    QCOMPARE(ReadFile(path), QByteArray("; kept\n"
                                        "[MainWindow]\n"
                                        "Left=-20\n"
                                        "Unknown=x\n"
                                        "ShowFileList=0\n"
                                        "\n"
                                        "[Colors]\n"
                                        "BGColor=1\n"
                                        "\n"
                                        "[FileNameMask]\n"
                                        "Mask=G%t%n\n"));
    // A fresh object has to get the value from disk, not from the memory of the one that wrote it.
    QCOMPARE(TIniFile(path).ReadInteger("MainWindow", "Left", 0), -20);
}

void TestIniFile::deletesAndErases()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.ini");
    WriteFile(path, "[A]\nx=1\ny=2\n[B]\nz=3\n[a]\nw=4\n");
    TIniFile ini(path);
    // Names match without case, so this removes x from [A]. The next two calls find no such key or
    // section and must leave the file as it is.
    ini.DeleteKey("a", "X");
    ini.DeleteKey("A", "missing");
    ini.DeleteKey("Missing", "x");
    QCOMPARE(ReadFile(path), QByteArray("[A]\ny=2\n[B]\nz=3\n[a]\nw=4\n"));
    ini.EraseSection("A");  // every section of that name goes
    QCOMPARE(ReadFile(path), QByteArray("[B]\nz=3\n"));
    QVERIFY(!ini.SectionExists("a"));
}

void TestIniFile::valuesSurviveRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("backslashes") << "C:\\Games\\CTP2\\sprites";
    QTest::newRow("comma text") << "M,A,I,V,W,E,F";
    QTest::newRow("percent") << "G%t%n%a%e%h";
    QTest::newRow("equals sign") << "a=b";
    // The reader trims outer blanks and strips outer quotes, so the writer has to protect values
    // that begin or end with either. These rows fail if the two sides disagree.
    QTest::newRow("leading blank") << " /data/sprites";
    QTest::newRow("trailing blank") << "/data/sprites ";
    QTest::newRow("quoted") << "\"quoted\"";
    QTest::newRow("single quoted") << "'x'";
    QTest::newRow("semicolon") << ";not a comment";
    QTest::newRow("long path") << "/" + QString(5000, 'd');
    QTest::newRow("non-ASCII") << QString::fromUtf8("/home/jörg/Спрайты");
}

void TestIniFile::valuesSurviveRoundTrip()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("k.ini");
    // Two separate temporaries: the first has written the file by the end of this statement, and
    // the second knows only what is on disk.
    TIniFile(path).WriteString("Directories", "SpriteDir", value);
    QCOMPARE(TIniFile(path).ReadString("Directories", "SpriteDir", "default"), value);
}

void TestIniFile::defaultWritersDeleteAtDefault()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.ini");
    WriteFile(path, "[S]\nMask=old\nZoom=3\nFlag=0\nValue=1\n");
    TExtIniFile ini(path);
    ini.WriteStringDef("S", "Mask", "g%t%n%a%e%h", "G%t%n%a%e%h");  // case counts: written
    // The value equals the default, so the stored Zoom=3 is removed instead of being replaced by
    // Zoom=1. Flag goes the same way.
    ini.WriteIntegerDef("S", "Zoom", 1, 1);
    ini.WriteBoolDef("S", "Flag", true, true);
    // Written as it is, the line breaks would turn the rest of the value into a [Directories]
    // section with its own SpriteDir. The old Value=1 goes as well, so a later read gets the
    // default.
    ini.WriteStringDef("S", "Value", "x\n[Directories]\nSpriteDir=/etc", "");  // not storable
    ini.WriteIntegerDef("S", "New", 2, 1);
    QCOMPARE(ReadFile(path), QByteArray("[S]\nMask=g%t%n%a%e%h\nNew=2\n"));
}

void TestIniFile::missingFileIsCreatedOnlyByWrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/folder/k.ini");
    TExtIniFile ini(path);
    QCOMPARE(ini.ReadInteger("A", "b", 7), 7);
    ini.DeleteKey("A", "b");
    // Writing a default amounts to a delete, and with no file there is nothing to delete, so
    // neither file nor folders may appear.
    ini.WriteIntegerDef("A", "b", 7, 7);
    ini.EraseSection("A");
    QVERIFY(!QFile::exists(path));
    ini.WriteBool("A", "b", true);  // creates the missing folders too
    QCOMPARE(ReadFile(path), QByteArray("[A]\nb=1\n"));
}

void TestIniFile::writeFailureNamesTheFile()
{
    // A folder that is a regular file cannot hold the settings file (this
    // also holds when the tests run as root).
    QTemporaryDir dir;
    WriteFile(dir.filePath("plain"), "x");
    // Two ways to fail: the parent of the first path is a regular file, and the second path is
    // itself a folder.
    for (const QString &path : {dir.filePath("plain/k.ini"), dir.path()}) {
        TIniFile ini(path);
        try {
            ini.WriteString("A", "b", "c");
            // QFAIL records the failure and returns; it throws nothing, so the handler below
            // cannot swallow it.
            QFAIL("the write did not fail");
        } catch (const EIniFileError &e) {
            QCOMPARE(QString::fromStdString(e.Message()), "Unable to write to " + path);
        }
        ini.DeleteKey("A", "b");  // never reports a failure
    }
    QCOMPARE(ReadFile(dir.filePath("plain")), QByteArray("x"));
    // Only "plain" may remain, so a failed write must not leave a partial or temporary file
    // behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList("plain"));
}

void TestIniFile::batchWritesTheFileOnceAtTheEnd()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.ini");
    WriteFile(path, "[A]\nold=1\ngone=2\n");
    {
        TExtIniFile ini(path);
        ini.BeginUpdate();
        ini.WriteString("A", "old", "3");
        ini.BeginUpdate(); // nested: only the outer end writes
        ini.DeleteKey("A", "gone");
        ini.WriteBool("B", "flag", true);
        ini.EndUpdate();
        // Still the old bytes: the inner EndUpdate lowers the nesting from 2 to 1, and the file is
        // written only when it reaches 0.
        QCOMPARE(ReadFile(path), QByteArray("[A]\nold=1\ngone=2\n"));
        ini.EndUpdate();
        QCOMPARE(ReadFile(path), QByteArray("[A]\nold=3\n\n[B]\nflag=1\n"));
    }
    {
        // A batch that is never ended writes nothing.
        TExtIniFile ini(path);
        ini.BeginUpdate();
        ini.WriteString("A", "old", "4");
    }
    QCOMPARE(ReadFile(path), QByteArray("[A]\nold=3\n\n[B]\nflag=1\n"));

    // The failure of the one write comes at the end of the batch; a batch
    // that only deleted keys fails silently, as a single delete does.
    WriteFile(dir.filePath("plain"), "x");
    const QString unwritable = dir.filePath("plain/k.ini");
    TIniFile ini(unwritable);
    ini.BeginUpdate();
    ini.WriteString("A", "b", "c");
    QVERIFY_THROWS_EXCEPTION(EIniFileError, ini.EndUpdate());
    ini.BeginUpdate();
    ini.DeleteKey("A", "b");
    // Called without a macro that expects a throw, so an exception here would fail the test.
    ini.EndUpdate();
    QCOMPARE(ReadFile(dir.filePath("plain")), QByteArray("x"));
}

void TestIniFile::windowsLineEndsAreKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.ini");
    WriteFile(path, "[A]\r\nb=1\r\n");
    TIniFile ini(path);
    // The value must be "1" and not "1\r": the carriage return belongs to the line end. The line
    // added next has to end in "\r\n" like its neighbours.
    QCOMPARE(ini.ReadString("A", "b", ""), QString("1"));
    ini.WriteString("A", "c", "2");
    QCOMPARE(ReadFile(path), QByteArray("[A]\r\nb=1\r\nc=2\r\n"));
}

void TestIniFile::specialFilesReadAsEmpty()
{
    // A FIFO, a folder, a device or a file over 4 GiB in the settings
    // file's place reads at once as an unreadable file does: empty.
    QTemporaryDir dir;
    const std::vector<TSpecialFile> files = MakeSpecialFiles(dir.path().toStdString(), ".ini");
    // Guards the files[0] below and keeps the loop from passing on an empty list.
    QVERIFY(files.size() >= 3);
    // Declared before the loop so that it covers every read; the check after the loop then tells
    // whether opening the FIFO ever blocked.
    const TFifoRelease release(files[0].Path);
    for (const TSpecialFile &file : files) {
        const TIniFile ini(QString::fromStdString(file.Path));
        QVERIFY2(ini.Text().isEmpty(), file.Kind.c_str());
        QCOMPARE(ini.ReadInteger("MainWindow", "Left", 7), 7);
    }
    QVERIFY(!release.Blocked());
}

// Runs under a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
