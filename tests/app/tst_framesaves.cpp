// Single-frame saves: each command's dialog, the writer the chosen name's
// extension picks and the colours it is given (checked against the writer
// itself), the remembered directories, nothing asked when there is nothing
// to save, failures reported, and the save of the displayed view.
#include "ViewTestWindow.h"

#include "AppTestMain.h"
#include "ImageReaders.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace viewtest;

namespace {

// GU001.spr: a Move block 5 x 1 with four frames; image 19 (frame 3 of
// heading 2) has the mixed row, every other image one colour pixel.
fixture::Bytes SaveSprite()
{
    // Image 19 is the target of the saves because its row holds colour, feathered, shadow and
    // undrawn pixels, so the pixel, shadow, mask and combined pictures can differ. The one-pixel
    // images around it make a save of the wrong image stand out.
    fixture::Block move;
    move.dirFlag = 1;
    move.width = 5;
    move.height = 1;
    move.numFrames = 4;
    for (int i = 0; i < 40; ++i)
        move.records.push_back(i == 19 ? fixture::Record({MixedRow()}) : ColourRecord(ImageWord(i)));
    move.seq = fixture::SequenceS2();
    fixture::UnitBlocks blocks;
    blocks[0] = move;
    return fixture::Unit13(blocks, fixture::Footer());
}

// A window ready to save image 19. The two colours are the literals that the command table and the
// later tests pass to the writers directly, so they must be changed together. Each has three
// different bytes, so swapped red and blue would show in the written file.
struct TSaveWindow : TViewWindow {
    QString Images;
    TSaveWindow()
    {
        // The file has to be opened before the selection is set, because FCurAnim points into the
        // opened sprite file.
        Open(SaveSprite());
        Form->FCurAnim->SetCurFrame(3);
        Form->FCurAnim->SetCurHeading(2);
        Form->FSettings.Colors.FBGColor = 0x102030;
        Form->FSettings.Colors.FSHColor = 0x405060;
        Form->FSettings.Preferences.FShadowMode = 1;
        // The folder must exist, since a save does not create one: a path in a folder that is not
        // there ends in "Cannot create file".
        QDir(Dir.path()).mkpath("images");
        Images = Dir.filePath("images");
        // Stored without a trailing separator on purpose. A remembered directory gets one, so
        // displaySave() can tell from the text alone that this setting was not rewritten.
        Form->FSettings.Directories.FImageDir = Images;
    }
    // The index is fixed at 19, which is where frame 3 of heading 2 lands; it does not follow a
    // later change of the selection.
    const TCTPSpriteFrame &Frame() const { return *Form->FCurAnim->GetFrame(19); }
    // Reference files go in the root of the temporary directory, apart from the saves in "images",
    // so neither can overwrite the other.
    QString Reference(const char *name) const { return Dir.filePath(QString::fromLatin1(name)); }
};

std::vector<std::uint8_t> Bytes(const QString &path)
{
    // A file that does not exist gives an empty vector, so the caller's own check fails instead of
    // the read.
    return QFileInfo::exists(path) ? ReadFileBytes(path.toStdString()) : std::vector<std::uint8_t>{};
}

using TWrite = void (*)(const TSaveWindow &, const std::string &, bool bmp);

// One save command and what is expected of it. Action is a pointer to member, so the static table
// can name a command before any form exists; each test applies it to its own window.
struct TCommand {
    const char *Name;
    QAction *TMainForm::*Action;
    const char *Title;
    // The part of the proposed name between the sprite's name and the frame number, as PI in
    // "GU001.PI.3.2.tga".
    const char *Code;
    TWrite Write;  // the same picture written by the writer directly
};

const TCommand Commands[] = {
    {"pixels", &TMainForm::aFileSaveImage, "Save Pixels as Image", "PI",
     [](const TSaveWindow &w, const std::string &n, bool bmp) {
         // Pixels outside the picture take the background colour, so that is the only colour this
         // writer needs; the shadow and mask writers take the shadow colour as well.
         bmp ? w.Frame().SavePixelsToBMP(n, 0x102030) : w.Frame().SavePixelsToTGA(n, 0x102030);
     }},
    {"shadow", &TMainForm::aFileSaveShadow, "Save Shadow as Image", "SI",
     [](const TSaveWindow &w, const std::string &n, bool bmp) {
         bmp ? w.Frame().SaveShadowToBMP(n, 0x102030, 0x405060) : w.Frame().SaveShadowToTGA(n, 0x102030, 0x405060);
     }},
    {"mask", &TMainForm::aFileSaveMask, "Save Mask as Image", "IM",
     [](const TSaveWindow &w, const std::string &n, bool bmp) {
         bmp ? w.Frame().SaveMaskToBMP(n, 0x102030, 0x405060) : w.Frame().SaveMaskToTGA(n, 0x102030, 0x405060);
     }},
    {"masked pixels", &TMainForm::aFileSaveMaskedImage, "Save Masked Pixels as Image", "MI",
     [](const TSaveWindow &w, const std::string &n, bool bmp) {
         bmp ? w.Frame().SaveMaskedPixelsToBMP(n, 0x102030) : w.Frame().SaveMaskedPixelsToTGA(n, 0x102030);
     }},
    {"combined", &TMainForm::aFileSaveCombined, "Save Combined Image", "CI",
     [](const TSaveWindow &w, const std::string &n, bool bmp) {
         // The last argument is the shadow mode. It is 0, solid colour, although the window's
         // setting is 1, and combinedSaveKeepsTheShadowMode() expects the same picture with the
         // setting at 2.
         bmp ? w.Frame().SaveCombinedToBMP(n, 0x102030, 0x405060, 0)
             : w.Frame().SaveCombinedToTGA(n, 0x102030, 0x405060, 0);
     }},
};

} // namespace

// Each test builds its own window, so settings and queued answers do not pass from one to the
// next. The window's Prompter stands in for the user: it takes answers from queues, treats an
// empty queue as Cancel, and records the requests and messages that the tests then check.
class TestFrameSaves : public QObject {
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void proposedNames();
    void extensionChoosesTheWriter_data();
    void extensionChoosesTheWriter();
    void directories();
    void combinedSaveKeepsTheShadowMode();
    void nothingToSave();
    void writerFailure();
    void displaySave();
};

void TestFrameSaves::commands_data()
{
    QTest::addColumn<int>("command");
    // The bound has to match the length of Commands. With five entries i runs from 0 to 4; a sixth
    // would not be tested until the bound is raised.
    for (int i = 0; i < 5; ++i)
        QTest::newRow(Commands[i].Name) << i;
}

void TestFrameSaves::commands()
{
    QFETCH(int, command);
    const TCommand &c = Commands[command];
    TSaveWindow w;
    // Both formats run in one window, so the second pass also shows that the first save left the
    // proposed name, extension and filter as they were.
    for (bool bmp : {false, true}) {
        const QString chosen = w.Dir.filePath(bmp ? "images/out.bmp" : "images/out.tga");
        // The answer has to be queued first, because trigger() runs the whole command, dialog
        // included, before it returns.
        w.Prompter.FileAnswers.enqueue(chosen);
        (w.Form.get()->*c.Action)->trigger();
        QVERIFY(w.Prompter.Messages.isEmpty());

        const TFileDialogRequest &asked = w.Prompter.FileRequests.last();
        QCOMPARE(asked.Kind, TFileDialogRequest::fdSave);
        QCOMPARE(asked.Title, QString::fromLatin1(c.Title));
        // Frame comes before heading, and the proposal ends in .tga in the bitmap pass too: only
        // the chosen name decides the format.
        QCOMPARE(asked.FileName, QStringLiteral("GU001.%1.3.2.tga").arg(QLatin1String(c.Code)));
        QCOMPARE(asked.DefaultExt, QStringLiteral("tga"));
        QCOMPARE(asked.Filter, QStringLiteral("TrueVission Targa (*.tga)|*.tga|Windows bitmap (*.bmp)|*.bmp|"
                                              "All files (*.*)|*.*"));
        // Both sides are cleaned because the first save stores the directory with a trailing "/",
        // while Images has none.
        QCOMPARE(QDir::cleanPath(asked.InitialDir), QDir::cleanPath(w.Images));

        const QString reference = w.Reference(bmp ? "reference.bmp" : "reference.tga");
        c.Write(w, reference.toStdString(), bmp);
        const std::vector<std::uint8_t> written = Bytes(chosen);
        // Checked before the comparison, since two files that were never written would both read
        // as empty and count as equal.
        QVERIFY(!written.empty());
        QVERIFY(written == Bytes(reference));
        // Reading the file back with the reader for its format shows that the bytes really are
        // that format, which equality with the reference alone would not.
        const int width = bmp ? ReadBmp(written).Image.Width : ReadTga(written).Image.Width;
        QCOMPARE(width, int(w.Frame().Width()));
    }
}

void TestFrameSaves::proposedNames()
{
    // Only the sprite file's last extension goes; the dialog starts with the
    // first filter entry whatever was chosen the time before.
    TViewWindow w;
    w.Open(SaveSprite(), QStringLiteral("GU.001.spr"));
    w->FCurAnim->SetCurFrame(3);
    w->FCurAnim->SetCurHeading(2);
    // Only the mask save gets an answer. The shadow and display saves find the queue empty and are
    // cancelled, but their requests are still recorded, which makes three.
    w.Prompter.FileAnswers.enqueue(w.Dir.filePath("x.bmp"));
    // Filter indexes count from 1, so 2 is the bitmap entry; the next dialog must be back at 1.
    w.Prompter.FilterIndexAnswers.enqueue(2);
    w->aFileSaveMask->trigger();
    w->aFileSaveShadow->trigger();
    w->aFileSaveDisplayImage->trigger();
    QCOMPARE(w.Prompter.FileRequests.size(), 3);
    QCOMPARE(w.Prompter.FileRequests[0].FileName, QStringLiteral("GU.001.IM.3.2.tga"));
    QCOMPARE(w.Prompter.FileRequests[1].FileName, QStringLiteral("GU.001.SI.3.2.tga"));
    QCOMPARE(w.Prompter.FileRequests[1].FilterIndex, 1);
    // The display save has no command code in its name: "GU.001.spr" loses ".spr" and gains only
    // ".3.2.bmp".
    QCOMPARE(w.Prompter.FileRequests[2].FileName, QStringLiteral("GU.001.3.2.bmp"));
    QCOMPARE(w.Prompter.FileRequests[2].FilterIndex, 1);
}

void TestFrameSaves::extensionChoosesTheWriter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("written");  // the file that appears
    QTest::addColumn<QString>("kind");     // "tga", "bmp" or "" for nothing

    QTest::newRow("bmp") << "X.bmp" << 1 << "X.bmp" << "bmp";
    QTest::newRow("tga") << "X.tga" << 1 << "X.tga" << "tga";
    QTest::newRow("upper-case BMP") << "X.BMP" << 1 << "X.BMP" << "bmp";
    QTest::newRow("mixed-case Tga") << "X.Tga" << 1 << "X.Tga" << "tga";
    QTest::newRow("no extension gets .tga") << "X" << 1 << "X.tga" << "tga";
    // The filter has no say once a name has an extension: the bitmap filter with "X.tga" still
    // writes a Targa.
    QTest::newRow("tga typed with the bitmap filter") << "X.tga" << 2 << "X.tga" << "tga";
    QTest::newRow("png writes nothing") << "X.png" << 1 << "X.png" << "";
    // What follows the last dot counts as the extension, here ".2". So no .tga is added, and the
    // type is refused as unknown.
    QTest::newRow("proposed name without its extension") << "GU001.PI.3.2" << 1 << "GU001.PI.3.2" << "";
}

void TestFrameSaves::extensionChoosesTheWriter()
{
    QFETCH(QString, name);
    QFETCH(int, filterIndex);
    QFETCH(QString, written);
    QFETCH(QString, kind);

    TSaveWindow w;
    // A fresh, empty folder, so the listing below shows exactly what the save created, including a
    // file under an unexpected name.
    QDir(w.Dir.path()).mkpath("chosen");
    w.Prompter.FileAnswers.enqueue(w.Dir.filePath("chosen/" + name));
    w.Prompter.FilterIndexAnswers.enqueue(filterIndex);
    w->aFileSaveImage->trigger();

    const QStringList files = QDir(w.Dir.filePath("chosen")).entryList(QDir::Files);
    if (kind.isEmpty()) {
        QVERIFY(files.isEmpty());
        QCOMPARE(w.Prompter.Messages.size(), 1);
        QCOMPARE(w.Prompter.Messages[0].Type, TMsgDlgType::mtWarning);
        // The message quotes the extension with its dot, as typed: "X.png" gives ".png" and
        // "GU001.PI.3.2" gives ".2".
        QCOMPARE(w.Prompter.Messages[0].Text,
                 QStringLiteral("Unknown image file type \"%1\"\r\nNothing was written; images are saved as .tga "
                                "or .bmp")
                     .arg(name.mid(name.lastIndexOf('.'))));
    } else {
        QCOMPARE(files, QStringList{written});
        const std::vector<std::uint8_t> bytes = Bytes(w.Dir.filePath("chosen/" + written));
        const int width = kind == "bmp" ? ReadBmp(bytes).Image.Width : ReadTga(bytes).Image.Width;
        QCOMPARE(width, int(w.Frame().Width()));
        QVERIFY(w.Prompter.Messages.isEmpty());
    }
    // The directory is remembered either way, with its separator.
    QCOMPARE(w->FSettings.Directories.FImageDir, w.Dir.filePath("chosen") + "/");
}

void TestFrameSaves::directories()
{
    TSaveWindow w;
    QDir dir(w.Dir.path());
    for (const char *name : {"pix", "mask", "shadow", "a", "b", "c", "d", "e"})
        dir.mkpath(name);
    // With this setting on, pixels, mask and shadow each have their own directory, while masked
    // pixels and combined go on sharing FImageDir.
    w->FSettings.Directories.FDiverseImageDirs = true;
    w->FSettings.Directories.FPixImageDir = w.Dir.filePath("pix");
    w->FSettings.Directories.FMaskImageDir = w.Dir.filePath("mask");
    w->FSettings.Directories.FShadowImageDir = w.Dir.filePath("shadow");

    // The order of the rows matters: the masked save leaves "d/" in FImageDir, and the combined
    // save after it must start there.
    struct {
        QAction *action;
        QString startsIn;
        const char *answer;
        QString TDirectorySettings::*stored;
    } const cases[] = {
        {w->aFileSaveImage, w.Dir.filePath("pix"), "a/x.tga", &TDirectorySettings::FPixImageDir},
        {w->aFileSaveMask, w.Dir.filePath("mask"), "b/x.tga", &TDirectorySettings::FMaskImageDir},
        {w->aFileSaveShadow, w.Dir.filePath("shadow"), "c/x.tga", &TDirectorySettings::FShadowImageDir},
        {w->aFileSaveMaskedImage, w.Images, "d/x.tga", &TDirectorySettings::FImageDir},
        {w->aFileSaveCombined, w.Dir.filePath("d/"), "e/x.tga", &TDirectorySettings::FImageDir},
    };
    for (const auto &c : cases) {
        w.Prompter.FileAnswers.enqueue(w.Dir.filePath(c.answer));
        c.action->trigger();
        QCOMPARE(QDir::cleanPath(w.Prompter.FileRequests.last().InitialDir), QDir::cleanPath(c.startsIn));
        QCOMPARE(w->FSettings.Directories.*c.stored, QFileInfo(w.Dir.filePath(c.answer)).absolutePath() + "/");
    }
    // Checked again after the loop, to show that the later commands left the pixel directory alone
    // and that the combined save was the last to set the shared one.
    QCOMPARE(w->FSettings.Directories.FPixImageDir, w.Dir.filePath("a") + "/");
    QCOMPARE(w->FSettings.Directories.FImageDir, w.Dir.filePath("e") + "/");

    // With the default directories always in use, no command changes one.
    w->FSettings.Directories.FAlwaysUseDefaultDirs = true;
    // A reference to the live settings, whereas the list below copies their values, so the final
    // comparison sets the state after the six saves against the state before them.
    const TDirectorySettings &dirs = w->FSettings.Directories;
    const QStringList before{dirs.FImageDir, dirs.FPixImageDir, dirs.FMaskImageDir, dirs.FShadowImageDir};
    for (QAction *action : {w->aFileSaveImage, w->aFileSaveMask, w->aFileSaveShadow, w->aFileSaveMaskedImage,
                            w->aFileSaveCombined, w->aFileSaveDisplayImage}) {
        w.Prompter.FileAnswers.enqueue(w.Dir.filePath("a/y.bmp"));
        action->trigger();
    }
    QCOMPARE((QStringList{dirs.FImageDir, dirs.FPixImageDir, dirs.FMaskImageDir, dirs.FShadowImageDir}), before);
    QVERIFY(w.Prompter.Messages.isEmpty());
}

void TestFrameSaves::combinedSaveKeepsTheShadowMode()
{
    TSaveWindow w;
    // Mode 2 inverts what lies under the shadow: on the view, background 0x102030 would become
    // 0xEFDFCF. The command has to draw the solid colour without leaving the setting changed,
    // whether the dialog is cancelled or accepted.
    w->FSettings.Preferences.FShadowMode = 2;
    w->aFileSaveCombined->trigger();  // cancelled
    QCOMPARE(w->FSettings.Preferences.FShadowMode, quint8(2));

    const QString chosen = w.Dir.filePath("images/c.tga");
    w.Prompter.FileAnswers.enqueue(chosen);
    w->aFileSaveCombined->trigger();
    QCOMPARE(w->FSettings.Preferences.FShadowMode, quint8(2));
    // Written with the solid shadow colour all the same.
    w.Frame().SaveCombinedToTGA(w.Reference("solid.tga").toStdString(), 0x102030, 0x405060, 0);
    QVERIFY(Bytes(chosen) == Bytes(w.Reference("solid.tga")));
}

void TestFrameSaves::nothingToSave()
{
    // Before any file: no dialog at all.
    {
        TViewWindow w;
        for (QAction *action : {w->aFileSaveImage, w->aFileSaveMask, w->aFileSaveShadow, w->aFileSaveMaskedImage,
                                w->aFileSaveCombined, w->aFileSaveDisplayImage})
            action->trigger();
        QVERIFY(w.Prompter.FileRequests.isEmpty());
        QVERIFY(w.Prompter.Messages.isEmpty());
    }
    // A frame that holds no image: nothing to write, so nothing is asked.
    {
        TViewWindow w;
        const fixture::Bytes none = fixture::RecordRaw(0xFFFF, {}, {});
        w.Open(SingleSprite(1, 1, 1, {none, none}, {0}));
        // Confirms the case under test: the frame exists and can be fetched but has no image,
        // unlike the index out of range further down.
        QVERIFY(!w->FCurAnim->GetFrame(0)->HasImage());
        for (QAction *action : {w->aFileSaveImage, w->aFileSaveMask, w->aFileSaveShadow, w->aFileSaveMaskedImage,
                                w->aFileSaveCombined})
            action->trigger();
        QVERIFY(w.Prompter.FileRequests.isEmpty());
        QVERIFY(w.Prompter.Messages.isEmpty());
    }
    // A current frame beyond the images: the error, and no dialog.
    TSaveWindow w;
    // Heading 0 adds nothing to the index, so frame 100 asks for image 100 of a block whose images
    // end at 39; the same number appears in the error text.
    w->FCurAnim->SetCurFrame(100);
    w->FCurAnim->SetCurHeading(0);
    // An answer is waiting, so a dialog opened by mistake would go through and leave a request
    // behind for the next check to find.
    w.Prompter.FileAnswers.enqueue(w.Dir.filePath("images/x.tga"));
    w->aFileSaveImage->trigger();
    QVERIFY(w.Prompter.FileRequests.isEmpty());
    QCOMPARE(w.Prompter.Messages.size(), 1);
    QCOMPARE(w.Prompter.Messages[0].Text, QStringLiteral("List index out of bounds (100)"));
    QCOMPARE(w.Prompter.Messages[0].Type, TMsgDlgType::mtError);
}

void TestFrameSaves::writerFailure()
{
    TSaveWindow w;
    const QString before = w->FSettings.Directories.FImageDir;
    const QString missing = w.Dir.filePath("no such folder/x.bmp");
    // One command that goes through a frame writer and the one that saves the view, since both
    // must report the failure in the same way.
    for (QAction *action : {w->aFileSaveMaskedImage, w->aFileSaveDisplayImage}) {
        // Cleared so that the count of one below applies to this command alone.
        w.Prompter.Messages.clear();
        w.Prompter.FileAnswers.enqueue(missing);
        action->trigger();
        QCOMPARE(w.Prompter.Messages.size(), 1);
        QCOMPARE(w.Prompter.Messages[0].Type, TMsgDlgType::mtError);
        QCOMPARE(w.Prompter.Messages[0].Text, QStringLiteral("Cannot create file %1").arg(missing));
        // A failed write leaves the directory as it was, whereas a name refused for its extension
        // still has its directory remembered.
        QCOMPARE(w->FSettings.Directories.FImageDir, before);
    }
}

void TestFrameSaves::displaySave()
{
    TSaveWindow w;
    // At zoom 4 the view measures 20 x 4, so a save taken from the screen instead of the surface
    // would fail the 5 x 1 check below.
    w->SetZoom(4);
    w->ShowFrame(3);  // frame 3 of heading 2, over the background
    const QString chosen = w.Dir.filePath("images/view.tga");
    w.Prompter.FileAnswers.enqueue(chosen);
    w->aFileSaveDisplayImage->trigger();

    const TFileDialogRequest &asked = w.Prompter.FileRequests.last();
    QCOMPARE(asked.Title, QStringLiteral("Save Displayed Image"));
    QCOMPARE(asked.FileName, QStringLiteral("GU001.3.2.bmp"));
    QCOMPARE(asked.DefaultExt, QStringLiteral("bmp"));
    QCOMPARE(asked.Filter, QStringLiteral("Windows bitmap (*.bmp)|*.bmp|All files (*.*)|*.*"));
    QCOMPARE(QDir::cleanPath(asked.InitialDir), QDir::cleanPath(w.Images));

    // A bitmap of the surface, unzoomed, whatever the name says.
    const BmpFile bmp = ReadBmp(Bytes(chosen));
    QCOMPARE(bmp.Image.Width, 5);
    QCOMPARE(bmp.Image.Height, 1);
    // The mask drops the top byte, which holds no colour, so only red, green and blue are
    // compared.
    for (int x = 0; x < 5; ++x)
        QCOMPARE(bmp.Image.At(x, 0) & 0xFFFFFFu, w.Surface().Image().pixel(x, 0) & 0xFFFFFFu);
    // The mixed row never draws pixel 4, so the background shows there. GetPixel gives a TColor,
    // with blue in the high byte, unlike the QRgb values compared above.
    QCOMPARE(w.Surface().GetPixel(4, 0), 0x102030u);
    QCOMPARE(w->FSettings.Directories.FImageDir, w.Images);  // without a trailing separator

    // A name without extension gets .bmp.
    w.Prompter.FileAnswers.enqueue(w.Dir.filePath("images/plain"));
    w->aFileSaveDisplayImage->trigger();
    QVERIFY(QFileInfo(w.Dir.filePath("images/plain.bmp")).isFile());
    QVERIFY(w.Prompter.Messages.isEmpty());
}

KAVRIN_APP_TEST_MAIN(TestFrameSaves)
#include "tst_framesaves.moc"
