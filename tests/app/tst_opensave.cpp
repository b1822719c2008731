// Opening and saving sprite files in the main window: what each kind of file
// fills in, what a file that cannot be read leaves, the edits that reach the
// saved file, and the directory bookkeeping of the commands.
#include "AppErrors.h"
#include "AppTestMain.h"
#include "CTPSpriteUnit.h"
#include "FileListBox.h"
#include "FooterEditUnit.h"
#include "MainUnit.h"
#include "ScriptedPrompter.h"
#include "SpecialFiles.h"
#include "SpriteFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

using namespace fixture;

namespace {

// Everything one test needs. The prompter is declared before the window because the window may
// report while it is being built, and members are destroyed in reverse, so the window goes before
// the prompter and the folder.
struct TWindow {
    QTemporaryDir Dir;
    TScriptedPrompter Prompter;
    std::unique_ptr<TMainForm> Form;

    // The argument list holds the program name alone, so no sprite is opened at start;
    // specialFilesAreRefusedAtOnce adds a path as the second argument.
    TWindow() { Form = std::make_unique<TMainForm>(TAppPaths::InFolder(Dir.path()), QStringList{"kavrin"}); }
    TMainForm *operator->() const { return Form.get(); }

    // Shows the window and makes it the active one, which its short cuts
    // need.
    bool ShowActive() const
    {
        Form->show();
        Form->activateWindow();
        // False when the window system does not activate the window in time, so callers wrap the
        // call in QVERIFY before they send any keys.
        return QTest::qWaitForWindowActive(Form.get());
    }
    // Presses Key with Ctrl on the widget with the focus, as the user does.
    void CtrlKey(Qt::Key Key) const
    {
        // focusWidget is null while no widget of the application has the focus; the key then goes
        // to the window itself.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : Form.get(), Key, Qt::ControlModifier);
    }

    // Returns the full path, ready for OpenSpriteFile. A folder named in the file name must exist
    // already, since QFile does not create one. The file is closed on return, so the bytes are
    // written out before the caller reads them.
    QString Write(const QString &name, const Bytes &bytes) const
    {
        const QString path = Dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    // The captions in row order. The tests use them to tell which sprite is on show, since each
    // sample file gives a different list.
    QStringList AnimCaptions() const
    {
        QStringList captions;
        for (int i = 0; i < Form->lbAnim->count(); ++i)
            captions << Form->lbAnim->item(i)->text();
        return captions;
    }
    // Takes the column first and the row second, the reverse of QTableWidget::item. A cell without
    // an item reads as an empty string, so a cleared grid and an empty cell look the same.
    QString Cell(QTableWidget *grid, int col, int row) const
    {
        const QTableWidgetItem *item = grid->item(row, col);
        return item ? item->text() : QString();
    }
};

Bytes ReadBytes(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

// A five-heading block with ten records to the frame, so PentaFrames(2) carries 20. The frame
// count and the number of records must change together, or the block would contradict itself.
Block PentaFrames(int numFrames)
{
    Block block = PentaBlock();
    block.numFrames = static_cast<std::uint16_t>(numFrames);
    block.records = Images(RecordR(), static_cast<std::size_t>(10 * numFrames));
    return block;
}

// As PentaFrames, but with two records to the frame. dirFlag does not alter the number of records:
// UniFrames(2, 1) still has four, yet the window lists five headings for it.
Block UniFrames(int numFrames, std::uint16_t dirFlag = 0)
{
    Block block = UniBlock();
    block.dirFlag = dirFlag;
    block.numFrames = static_cast<std::uint16_t>(numFrames);
    block.records = Images(RecordR(), static_cast<std::size_t>(2 * numFrames));
    return block;
}

// Move (2 frames), Idle, Victory/Death and Work with frames, Attack absent.
UnitBlocks SampleUnit()
{
    // Index 3 is Victory/Death and index 4 is Work, but the window lists Victory/Death last. With
    // Attack left out, the captions are Move, Idle, Work, Death.
    UnitBlocks blocks;
    blocks[0] = PentaFrames(2);
    blocks[2] = UniFrames(1);
    blocks[3] = UniFrames(1);
    blocks[4] = PentaFrames(1);
    return blocks;
}

// The flag chooses the caption of block 3: 1 gives "Death", 0 gives "Victory".
Footer DeathFooter()
{
    Footer footer = SampleFooter();
    footer.victoryDeath = 1;
    return footer;
}

} // namespace

// The slots share no state: each builds its own window and temporary folder, so they can run
// singly and in any order.
class TestOpenSave : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data, and runs it once for
    // each row added there.
    void opensEachKind_data();
    void opensEachKind();
    void failedOpenLeavesTheSpriteOnShow_data();
    void failedOpenLeavesTheSpriteOnShow();
    void fileWithoutFramesShowsTheEmptyMoveBlock();
    void editsReachTheSavedFile();
    void valuePendingInANumberEditIsSaved();
    void savingBeforeAnyOpenFails();
    void saveThatWouldNotReadBackLeavesTheFile();
    void directoryBookkeeping();
    void fileListOpensOnEnterSpaceAndDoubleClick();
    void fileListOpensThroughKeysAndClicks();
    void specialFilesAreRefusedAtOnce();
};

void TestOpenSave::opensEachKind_data()
{
    // The column names and types must match the QFETCH lines in opensEachKind, which look the
    // values up by name at run time.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("victoryDeathIndex");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("footerLines");
    QTest::addColumn<int>("headingRows");
    QTest::addColumn<int>("stepRows");
    QTest::addColumn<QString>("numFrames");

    auto asArray = [](const Bytes &b) { return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())); };
    // Move comes first here, so the grids show its five headings and two frames. The three step
    // rows are row 0 and the two steps of the sequence.
    QTest::newRow("unit 1.3, death") << asArray(Unit13(SampleUnit(), DeathFooter()))
                                     << QStringList{"Move", "Idle", "Work", "Death"} << 3 << "Ver.: 1.3" << 50 << 5
                                     << 3 << "2";
    // With Move taken out, Idle becomes the first block on show, with one heading and one frame,
    // and Victory moves up from row 3 to row 2.
    Footer victory = SampleFooter();
    victory.victoryDeath = 0;
    UnitBlocks idleFirst = SampleUnit();
    idleFirst[0].reset();
    QTest::newRow("unit 2.0, victory") << asArray(Unit20(idleFirst, victory))
                                       << QStringList{"Idle", "Work", "Victory"} << 2 << "Ver.: 2.0" << 50 << 1
                                       << 3 << "1";
    // This kind and the next have no footer, hence no footer lines and -1 for the Victory/Death
    // row. A version ending in 0.0 turns off the check of the version panel.
    QTest::newRow("effects") << asArray(EffectFile(UniFrames(3), UniFrames(1)))
                             << QStringList{"Effects", "Flash"} << -1 << "Ver.: 0.0" << 0 << 1 << 3 << "3";
    QTest::newRow("single") << asArray(Single7(UniFrames(2, 1))) << QStringList{"Idle"} << -1 << "Ver.: 0.0" << 0
                            << 5 << 3 << "2";
}

void TestOpenSave::opensEachKind()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, captions);
    QFETCH(int, victoryDeathIndex);
    QFETCH(QString, version);
    QFETCH(int, footerLines);
    QFETCH(int, headingRows);
    QFETCH(int, stepRows);
    QFETCH(QString, numFrames);

    TWindow w;
    const QString path = w.Write("GU001.spr", Bytes(bytes.begin(), bytes.end()));
    w->OpenSpriteFile(path);
    QVERIFY(w.Prompter.Messages.isEmpty());
    QCOMPARE(w.AnimCaptions(), captions);
    QCOMPARE(w->FVictoryDeathIndex, victoryDeathIndex);
    QCOMPARE(w->lbAnim->currentRow(), 0);
    QCOMPARE(w->StatusPanelText(0), QStringLiteral("GU001.spr"));
    // Panel 1 is compared only for the unit files; for the other kinds the test leaves its text
    // open.
    if (!version.endsWith("0.0"))
        QCOMPARE(w->StatusPanelText(1), version);
    QCOMPARE(w->lbFooter->count(), footerLines);
    QCOMPARE(w->FFileName, QStringLiteral("GU001.spr"));

    // The first listed block is on show with its grids and fields.
    TCTPAnimBlock *first = w->FCurAnim;
    QVERIFY(first != nullptr);
    QCOMPARE(w->sgHeadings->rowCount(), headingRows);
    QCOMPARE(w.Cell(w->sgHeadings, 0, 0), headingRows == 1 ? QStringLiteral("Unidirectional") : QStringLiteral("North"));
    // Compared with the block in memory, not with the fixture, so this checks that the grid shows
    // what was loaded.
    QCOMPARE(w.Cell(w->sgHeadings, 1, 0), QString::number(first->GetHeadingPoint(0).X));
    QCOMPARE(w->sgAnimSequence->rowCount(), stepRows);
    // SequenceS2: steps (0, 1, -1, 15) and (1, 0, 0, 3).
    QCOMPARE(w.Cell(w->sgAnimSequence, 0, 2), QStringLiteral("1"));
    // Step n stands in row n + 1 and its values begin in column 1. So column 2 of row 1 is the 1
    // in (0, 1, -1, 15), and column 4 of row 2 is the 3 in (1, 0, 0, 3).
    QCOMPARE(w.Cell(w->sgAnimSequence, 2, 1), QStringLiteral("1"));
    QCOMPARE(w.Cell(w->sgAnimSequence, 3, 1), QStringLiteral("-1"));
    QCOMPARE(w.Cell(w->sgAnimSequence, 4, 2), QStringLiteral("3"));
    QCOMPARE(w->eSpriteNumFrames->text(), numFrames);
    QCOMPARE(w->eAnimNumFrames->text(), QStringLiteral("2"));
    QCOMPARE(w->eAnimPlaybackTime->text(), QStringLiteral("500"));
    QCOMPARE(w->cbAnimType->currentIndex(), 0);
    QCOMPARE(int(first->CurHeading()), 0);
}

void TestOpenSave::failedOpenLeavesTheSpriteOnShow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    auto asArray = [](const Bytes &b) { return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size())); };

    // Each row pairs bytes that cannot be loaded with the second line of the warning they must
    // give.
    Bytes kind2 = Header(1, 3, 1, 2);
    QTest::newRow("kind 2") << asArray(kind2) << "Unknown fileformat";
    QTest::newRow("empty") << QByteArray() << "Unknown fileformat";
    Bytes cut = Unit13(SampleUnit(), DeathFooter());
    cut.resize(cut.size() - 100); // the footer is short
    QTest::newRow("cut short") << asArray(cut) << "Unknown error";
    // A unit file whose Move block's first size-table entry (at 12 + 20 + 4
    // + 50) sends the second record far beyond the end of the data.
    UnitBlocks moveOnly;
    // One Penta frame has ten records, so there is a second record for the altered size entry to
    // misplace.
    moveOnly[0] = PentaFrames(1);
    Bytes far = Unit13(moveOnly, Footer());
    // Stored low byte first at offset 12 + 20 + 4 + 50 = 86: 100000 is $000186A0, so bytes 86 to
    // 89 become $A0, $86, $01, $00.
    const std::uint32_t huge = 100000;
    for (int i = 0; i < 4; ++i)
        far[86 + i] = static_cast<std::uint8_t>(huge >> (8 * i));
    QTest::newRow("record beyond the end") << asArray(far) << "Error in AnimBlock load";
}

void TestOpenSave::failedOpenLeavesTheSpriteOnShow()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    TWindow w;
    // A good sprite is opened first, so that there is something a failed open could disturb.
    w->OpenSpriteFile(w.Write("GU001.spr", Unit13(SampleUnit(), DeathFooter())));
    // Kept as a pointer: finding the same address afterwards shows that the block on show was not
    // replaced by an equal copy.
    TCTPAnimBlock *shown = w->FCurAnim;
    const QStringList captions = w.AnimCaptions();
    // The whole sprite as bytes, which also catches changes that no list or grid would show.
    const Bytes before = w->FSpriteFile->SaveToBytes();

    // The name contains characters that could pass for markup; it has to come through unchanged in
    // the message and in FFileName.
    const QString bad = w.Write("<b>bad.spr", Bytes(bytes.begin(), bytes.end()));
    w->OpenSpriteFile(bad);
    QCOMPARE(w.Prompter.Messages.size(), 1);
    // The form of arg with two strings fills both places in one pass, so a percent sign in the
    // path cannot be taken for a place marker.
    QCOMPARE(w.Prompter.Messages[0].Text, QStringLiteral("Error loading SpriteFile \"%1\"\r\n%2").arg(bad, reason));
    QCOMPARE(w.Prompter.Messages[0].Type, TMsgDlgType::mtWarning);
    QCOMPARE(w.Prompter.Messages[0].Buttons, TMsgDlgButtons(mbOK));
    QCOMPARE(w.AnimCaptions(), captions);
    QCOMPARE(w->FCurAnim, shown);
    QCOMPARE(w->StatusPanelText(0), QStringLiteral("GU001.spr"));
    QCOMPARE(w->lbFooter->count(), 50);
    QVERIFY(w->FSpriteFile->SaveToBytes() == before);
    // The failed name is the one the save dialog offers next.
    QCOMPARE(w->FFileName, QStringLiteral("<b>bad.spr"));
    // No answer is queued for this save; it is triggered only so that the prompter records which
    // name was offered.
    w->aFileSave->trigger();
    QCOMPARE(w.Prompter.FileRequests.last().FileName, QStringLiteral("<b>bad.spr"));

    // A file that does not exist is no different.
    w->OpenSpriteFile(w.Dir.filePath("missing.spr"));
    QCOMPARE(w.Prompter.Messages.last().Text,
             QStringLiteral("Error loading SpriteFile \"%1\"\r\nUnknown error").arg(w.Dir.filePath("missing.spr")));
    QCOMPARE(w.AnimCaptions(), captions);
}

void TestOpenSave::fileWithoutFramesShowsTheEmptyMoveBlock()
{
    TWindow w;
    w->OpenSpriteFile(w.Write("a.spr", Unit13(SampleUnit(), DeathFooter())));
    // Shows that the field was filled by the first file; without this, finding it empty later
    // would prove nothing.
    QVERIFY(!w->eAnimPlaybackTime->text().isEmpty());
    // A unit file of a version without a block table holds no blocks.
    Bytes noBlocks = Header(7, 1, 1, 4);
    w->OpenSpriteFile(w.Write("b.spr", noBlocks));
    QVERIFY(w.Prompter.Messages.isEmpty());
    QCOMPARE(w->lbAnim->count(), 0);
    QCOMPARE(w->FVictoryDeathIndex, -1);
    // The list is empty, yet the current block is not null: it falls back to the Move block of the
    // new file, which gives the step commands something to work on.
    QCOMPARE(w->FCurAnim, static_cast<TCTPAnimBlock *>(&w->FSpriteFile->MoveAnim()));
    QCOMPARE(w->StatusPanelText(0), QStringLiteral("b.spr"));
    QCOMPARE(w->StatusPanelText(1), QStringLiteral("Ver.: 1.1"));
    // Nothing of the previous sprite stays on show.
    QVERIFY(w->eAnimPlaybackTime->text().isEmpty());
    QVERIFY(w->eSpriteNumFrames->text().isEmpty());
    QCOMPARE(w->cbAnimType->currentIndex(), -1);
    QCOMPARE(w.Cell(w->sgHeadings, 1, 0), QString());
    // A unit file shows its 50 footer lines even when it consists of the header alone.
    QCOMPARE(w->lbFooter->count(), 50);
    // The step commands still work on the Move block.
    w->aAnimAdd->trigger();
    QCOMPARE(int(w->FSpriteFile->MoveAnim().AnimNumFrames()), 1);
    QVERIFY(w.Prompter.Messages.isEmpty());
}

// Every edit made through the window is repeated by hand on "expected" or "expectedFooter". At the
// end these are turned into a file and compared with the saved one byte for byte, so an edit that
// is lost and a change nobody asked for both show up.
void TestOpenSave::editsReachTheSavedFile()
{
    TWindow w;
    const UnitBlocks blocks = SampleUnit();
    const Footer footer = DeathFooter();
    w->OpenSpriteFile(w.Write("GU001.spr", Unit13(blocks, footer)));
    QCOMPARE(w->FCurAnim, static_cast<TCTPAnimBlock *>(&w->FSpriteFile->MoveAnim()));
    UnitBlocks expected = blocks;
    Footer expectedFooter = footer;

    // "Death" renamed to "Victory".
    w->lbAnim->setCurrentRow(3);
    QCOMPARE(w->lbAnim->currentItem()->text(), QStringLiteral("Death"));
    // The double click on the Victory/Death row switches the footer's flag, here from 1 to 0, and
    // the caption follows.
    w->lbAnimDblClick(w->lbAnim);
    QCOMPARE(w->lbAnim->item(3)->text(), QStringLiteral("Victory"));
    QCOMPARE(w->lbFooter->item(49)->text(), QStringLiteral("1")); // the list shows the footer as read
    expectedFooter.victoryDeath = 0;
    w->lbAnim->setCurrentRow(0); // back to Move
    QCOMPARE(w->FCurAnim, static_cast<TCTPAnimBlock *>(&w->FSpriteFile->MoveAnim()));
    // Step 1's dx, typed and stored with Enter.
    QString text;
    // The handler takes column, then row, while QTableWidget::item takes row, then column. With 2
    // and 2 this does not show; the heading edit below has 1, 2 against 2, 1.
    w->sgAnimSequenceGetEditText(w->sgAnimSequence, 2, 2, text);
    w->sgAnimSequence->item(2, 2)->setText("-77");
    QChar enter(13);
    w->sgAnimSequenceKeyPress(w->sgAnimSequence, enter);
    // The key is passed by reference, and a handler could clear it to swallow it; Enter must come
    // back unchanged.
    QCOMPARE(enter, QChar(13));
    expected[0]->seq.steps[1].dx = -77;
    // A new step, appended.
    w->aAnimAdd->trigger();
    // The new step is expected with default values. Move now has three steps.
    expected[0]->seq.steps.push_back(Step{});
    // Step 0's frame, typed and still pending when the file is saved.
    w->sgAnimSequenceGetEditText(w->sgAnimSequence, 1, 1, text);
    // No Enter follows, so saving has to collect this value from the cell.
    w->sgAnimSequence->item(1, 1)->setText("1");
    expected[0]->seq.steps[0].frame = 1;
    // X of heading East, still pending in its cell when the file is saved.
    w->sgHeadingsGetEditText(w->sgHeadings, 1, 2, text);
    w->sgHeadings->item(2, 1)->setText("12");
    expected[0]->points[2].x = 12;
    // The number edits and the type.
    w->eSpriteFirstFrame->setText("70000");
    // QLineEdit::setText clears the modified flag, which typing would set, so the test sets it
    // before calling the exit handler.
    w->eSpriteFirstFrame->setModified(true);
    w->eSpriteFirstFrameExit(w->eSpriteFirstFrame);
    // The field keeps the low 16 bits of the number: 70000 - 65536 = 4464.
    expected[0]->firstFrame = 4464;
    w->eAnimDelay->setText("9");
    w->eAnimDelay->setModified(true);
    w->eAnimDelayExit(w->eAnimDelay);
    expected[0]->seq.delay = 9;
    w->eAnimPlaybackTime->setText("250");
    w->eAnimPlaybackTime->setModified(true);
    w->eAnimPlaybackTimeExit(w->eAnimPlaybackTime);
    expected[0]->seq.time = 250;
    w->cbAnimType->setCurrentIndex(2);
    w->cbAnimTypeChange(w->cbAnimType);
    expected[0]->seq.type = 2;
    // The footer dialog: a shield point and the attack flag, then OK.
    THeadingPoints shields = w->FSpriteFile->IdleShieldPoints;
    // Only heading 3 is altered; the other points go back as they were, so the comparison of the
    // files also shows that the dialog keeps them.
    shields[3] = {-5, 7};
    // Must be queued before the double click. The dialog holds up lbFooterDblClick until it is
    // closed, and the timer fires from within the dialog's own event loop, where the dialog exists
    // and can be filled in.
    QTimer::singleShot(0, [&] {
        FooterEditDialog->SetIdleShieldPoints(shields);
        FooterEditDialog->SetHasAttackFirePoints(false);
        FooterEditDialog->accept();
    });
    w->lbFooterDblClick(w->lbFooter);
    expectedFooter.shields[0][3] = {-5, 7};
    expectedFooter.attackFlag = 0;
    // The point of heading h is at row 21 + h - 1, so heading 3 is at row 23. The list still shows
    // the old point although the dialog was accepted.
    QCOMPARE(w->lbFooter->item(21 + 3 - 1)->text(), QStringLiteral("%1,%2").arg(footer.shields[0][3].x).arg(footer.shields[0][3].y));
    // Cancel changes nothing.
    QTimer::singleShot(0, [&] {
        // The cleared offsets are not entered in expectedFooter, so if Cancel let them through,
        // the saved bytes would differ.
        FooterEditDialog->SetMoveOffsets({});
        FooterEditDialog->reject();
    });
    w->lbFooterDblClick(w->lbFooter);

    const QString saved = w.Dir.filePath("saved.spr");
    // The answer has to be queued before the command runs, since the command asks for the name at
    // once.
    w.Prompter.FileAnswers.enqueue(saved);
    w->aFileSave->trigger();
    QVERIFY2(w.Prompter.Messages.isEmpty(), qPrintable(w.Prompter.Messages.value(0).Text));
    QCOMPARE(w.Prompter.FileRequests.last().Title, QStringLiteral("Save Sprite File"));
    QCOMPARE(w.Prompter.FileRequests.last().FileName, QStringLiteral("GU001.spr"));
    const Bytes actual = ReadBytes(saved);
    const Bytes wanted = Unit13(expected, expectedFooter);
    std::size_t differ = 0;
    // Stops at the first unequal byte, or at the end of the shorter file. If one file merely
    // continues the other, the message gives the length of the shorter one.
    while (differ < actual.size() && differ < wanted.size() && actual[differ] == wanted[differ])
        ++differ;
    QVERIFY2(actual == wanted, qPrintable(QStringLiteral("sizes %1 and %2, first difference at %3")
                                              .arg(actual.size()).arg(wanted.size()).arg(differ)));

    // Reopened, the new values show.
    w->OpenSpriteFile(saved);
    QCOMPARE(w.AnimCaptions(), QStringList({"Move", "Idle", "Work", "Victory"}));
    QCOMPARE(w->lbFooter->item(21 + 3 - 1)->text(), QStringLiteral("-5,7"));
    QCOMPARE(w->lbFooter->item(49)->text(), QStringLiteral("0"));
    // Row 0, the two steps read from the first file and the one appended.
    QCOMPARE(w->sgAnimSequence->rowCount(), 4);
    QCOMPARE(w.Cell(w->sgHeadings, 1, 2), QStringLiteral("12"));
}

// A short cut does not move the focus, so the edit's exit handler has not run when the save
// begins. The save itself must take over the typed value.
void TestOpenSave::valuePendingInANumberEditIsSaved()
{
    TWindow w;
    const UnitBlocks blocks = SampleUnit();
    w->OpenSpriteFile(w.Write("GU001.spr", Unit13(blocks, DeathFooter())));
    // Typed into the edit, which still has the focus when Ctrl+S saves.
    QVERIFY(w.ShowActive());
    w->eAnimDelay->setFocus();
    // The focus may arrive only after events have been processed, so this waits instead of
    // checking once.
    QTRY_VERIFY(w->eAnimDelay->hasFocus());
    // With the old number selected, the typed 9 replaces it instead of being added to it.
    w->eAnimDelay->selectAll();
    QTest::keyClicks(w->eAnimDelay, "9");
    QCOMPARE(w->eAnimDelay->text(), QStringLiteral("9"));
    const QString saved = w.Dir.filePath("saved.spr");
    w.Prompter.FileAnswers.enqueue(saved);
    w.CtrlKey(Qt::Key_S);
    QCOMPARE(w.Prompter.FileRequests.size(), 1);
    // The edit never lost the focus, which rules out that the value was stored by leaving it.
    QVERIFY(w->eAnimDelay->hasFocus());
    QVERIFY(w.Prompter.Messages.isEmpty());
    UnitBlocks expected = blocks;
    expected[0]->seq.delay = 9;
    QVERIFY(ReadBytes(saved) == Unit13(expected, DeathFooter()));
    QCOMPARE(int(w->FSpriteFile->MoveAnim().AnimDelay()), 9);
    // Stored once: leaving the edit afterwards does nothing more.
    QVERIFY(!w->eAnimDelay->isModified());
}

void TestOpenSave::savingBeforeAnyOpenFails()
{
    TWindow w;
    const QString target = w.Dir.filePath("x.spr");
    // The target exists already, so the test can tell whether a failed save emptied or overwrote
    // it.
    w.Write("x.spr", Bytes{1, 2, 3});
    w.Prompter.FileAnswers.enqueue(target);
    // The tool bar's save button, clicked.
    QVERIFY(w.ShowActive());
    QWidget *saveButton = w->ToolBar1->widgetForAction(w->aFileSave);
    // widgetForAction returns null for an action that is not on the tool bar, and the click below
    // needs a real widget.
    QVERIFY(saveButton != nullptr);
    QTest::mouseClick(saveButton, Qt::LeftButton);
    QCOMPARE(w.Prompter.FileRequests.size(), 1);
    // The dialog comes up even though no sprite is open, with no name to offer; the refusal
    // follows only after a file has been chosen.
    QCOMPARE(w.Prompter.FileRequests[0].FileName, QString());
    QCOMPARE(w.Prompter.FileRequests[0].DefaultExt, QStringLiteral("spr"));
    QCOMPARE(w.Prompter.Messages.size(), 1);
    QCOMPARE(w.Prompter.Messages[0].Text, QStringLiteral("Unknown fileformat"));
    QCOMPARE(w.Prompter.Messages[0].Type, TMsgDlgType::mtError);
    QVERIFY(ReadBytes(target) == (Bytes{1, 2, 3}));
}

void TestOpenSave::saveThatWouldNotReadBackLeavesTheFile()
{
    // A damaged Effects block loads with a row beginning at word $FFFF of
    // its image 2, which no row offset can hold.
    TWindow w;
    Block effects = UniFrames(2, 1);
    // UniFrames(2, 1) has four records, numbered 0 to 3. The message counts the same way, so
    // record 2 is its "image 2".
    effects.records[2] = WrappingRecord(1);
    const Bytes file = EffectFile(effects, std::nullopt);
    const QString path = w.Write("EF001.spr", file);
    w->OpenSpriteFile(path);
    QVERIFY(w.Prompter.Messages.isEmpty());
    QCOMPARE(w.AnimCaptions(), QStringList({"Effects"}));

    // The save goes over the very file that was loaded, so a write begun before the check would
    // destroy the only copy.
    w.Prompter.FileAnswers.enqueue(path);
    w->aFileSave->trigger();
    QCOMPARE(w.Prompter.FileRequests.last().FileName, QStringLiteral("EF001.spr"));
    QCOMPARE(w.Prompter.Messages.size(), 1);
    QCOMPARE(w.Prompter.Messages[0].Text, QStringLiteral("Frame image 2 of the Effects block is too large to be saved"));
    QCOMPARE(w.Prompter.Messages[0].Type, TMsgDlgType::mtError);
    QVERIFY(ReadBytes(path) == file);
    // Hidden files are listed too, so a temporary file left behind by the failed save would be
    // found.
    QCOMPARE(QDir(w.Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"EF001.spr"}));
}

void TestOpenSave::directoryBookkeeping()
{
    TWindow w;
    QDir(w.Dir.path()).mkdir("A");
    QDir(w.Dir.path()).mkdir("L");
    const QString dirA = w.Dir.filePath("A");
    // Folder A has to be made first, as Write creates only the file.
    const QString file = w.Write("A/B.spr", Unit13(SampleUnit(), DeathFooter()));
    // The commands are given with their keys, from the file list.
    QVERIFY(w.ShowActive());
    w->FileListBox->setFocus();
    QTRY_VERIFY(w->FileListBox->hasFocus());

    // With the default directories always in use, opening a file from A must leave the sprite
    // directory alone. "/kept" need not exist, since it is only compared as text.
    w->FSettings.Directories.FAlwaysUseDefaultDirs = true;
    w->FSettings.Directories.FUseSameDir = false;
    w->FSettings.Directories.FSpriteDir = "/kept";
    w.Prompter.FileAnswers.enqueue(file);
    w.CtrlKey(Qt::Key_O);
    QCOMPARE(w.Prompter.FileRequests[0].Title, QStringLiteral("Open Sprite File"));
    QCOMPARE(w.Prompter.FileRequests[0].InitialDir, QStringLiteral("/kept"));
    QCOMPARE(w->FSettings.Directories.FSpriteDir, QStringLiteral("/kept"));
    QCOMPARE(w->lbAnim->count(), 4);

    // Opening stores the directory without, saving with a trailing separator.
    w->FSettings.Directories.FAlwaysUseDefaultDirs = false;
    // With this setting the file list follows the sprite directory, so one open changes both.
    w->FSettings.Directories.FUseSameDir = true;
    w.Prompter.FileAnswers.enqueue(file);
    w.CtrlKey(Qt::Key_O);
    QCOMPARE(w->FSettings.Directories.FSpriteDir, dirA);
    QCOMPARE(w->FileListBox->Directory(), dirA);
    w.Prompter.FileAnswers.enqueue(file);
    w.CtrlKey(Qt::Key_S);
    QCOMPARE(w->FSettings.Directories.FSpriteDir, dirA + "/");
    QCOMPARE(w->FFileName, QStringLiteral("B.spr"));

    // The open-directory command; a cancelled chooser still copies the list
    // directory into the sprite directory.
    w.Prompter.DirectoryAnswers.enqueue(w.Dir.filePath("L"));
    w.CtrlKey(Qt::Key_D);
    QCOMPARE(w->FSettings.Directories.FFileListDir, w.Dir.filePath("L"));
    QCOMPARE(w->FileListBox->Directory(), w.Dir.filePath("L"));
    QCOMPARE(w->FSettings.Directories.FSpriteDir, w.Dir.filePath("L"));
    // Set to something else first, so that the copying can be seen. No directory answer is queued,
    // which makes the next Ctrl+D a cancelled one.
    w->FSettings.Directories.FSpriteDir = "/elsewhere";
    w.CtrlKey(Qt::Key_D);
    QCOMPARE(w->FSettings.Directories.FSpriteDir, w.Dir.filePath("L"));
    QVERIFY(w.Prompter.Messages.isEmpty());
    // Two opens and one save asked for a file, and the two Ctrl+D for a directory: none of the key
    // presses was lost or counted twice.
    QCOMPARE(w.Prompter.FileRequests.size(), 3);
    QCOMPARE(w.Prompter.DirectoryRequests.size(), 2);
}

void TestOpenSave::fileListOpensOnEnterSpaceAndDoubleClick()
{
    TWindow w;
    w.Write("one.spr", Unit13(SampleUnit(), DeathFooter()));
    w.Write("two.SPR", EffectFile(UniFrames(1), std::nullopt));
    w->FileListBox->SetDirectory(w.Dir.path());
    // The extension is matched without regard to case, so "two.SPR" is listed as well.
    QCOMPARE(w->FileListBox->count(), 2);

    // Nothing selected: nothing opens.
    w->FileListBox->setCurrentRow(-1);
    // The handler is called directly and has to cope with having no current row.
    w->FileListBoxDblClick(w->FileListBox);
    QCOMPARE(w->FFileName, QString());

    w->FileListBox->setCurrentRow(1);
    QChar space(32);
    w->FileListBoxKeyPress(w->FileListBox, space);
    QCOMPARE(space, QChar(32));
    QCOMPARE(w.AnimCaptions(), QStringList({"Effects"}));
    // Selecting the row opens nothing by itself here: the captions are still those of the other
    // file after the "x". Moving between the two files makes each open visible.
    w->FileListBox->setCurrentRow(0);
    QChar other('x');
    w->FileListBoxKeyPress(w->FileListBox, other);
    QCOMPARE(w.AnimCaptions(), QStringList({"Effects"}));
    QChar enter(13);
    w->FileListBoxKeyPress(w->FileListBox, enter);
    QCOMPARE(w.AnimCaptions(), QStringList({"Move", "Idle", "Work", "Death"}));
    w->FileListBox->setCurrentRow(1);
    w->FileListBoxDblClick(w->FileListBox);
    QCOMPARE(w.AnimCaptions(), QStringList({"Effects"}));
}

void TestOpenSave::fileListOpensThroughKeysAndClicks()
{
    // The same, as the user does it: keys typed into the list, double
    // clicks, and with open-on-selection on, a click and an arrow key.
    TWindow w;
    w.Write("one.spr", Unit13(SampleUnit(), DeathFooter()));
    w.Write("two.SPR", EffectFile(UniFrames(1), std::nullopt));
    TFileListBox *list = w->FileListBox;
    list->SetDirectory(w.Dir.path());
    QVERIFY(w.ShowActive());
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    // visualItemRect gives viewport coordinates, so the clicks must be sent to the viewport and
    // not to the list.
    auto centre = [list](int row) { return list->visualItemRect(list->item(row)).center(); };
    const QStringList unit{"Move", "Idle", "Work", "Death"};
    const QStringList effects{"Effects"};

    // Nothing selected: a double click below the entries opens nothing.
    list->setCurrentRow(-1);
    // Two entries do not reach down to 3 pixels above the lower edge, so the click hits empty
    // space.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
    QCOMPARE(w->FFileName, QString());

    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(w.AnimCaptions(), effects);
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_X);
    QCOMPARE(w.AnimCaptions(), effects);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(w.AnimCaptions(), unit);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre(1));
    QCOMPARE(w.AnimCaptions(), effects);

    // From here on a change of selection is enough. Row 1 is current at this point, so the click
    // on row 0 and the Down key each change the selection.
    w->SetClickLoadsSprite(true);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(0));
    QCOMPARE(w.AnimCaptions(), unit);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(w.AnimCaptions(), effects);
    QVERIFY(w.Prompter.Messages.isEmpty());
}

void TestOpenSave::specialFilesAreRefusedAtOnce()
{
    // A FIFO, a folder, a device or a file over 4 GiB named on the command
    // line, chosen in the open dialog or in the file list: the window comes
    // up, and each gives the warning of a file that cannot be read.
    QTemporaryDir dir;
    const std::vector<TSpecialFile> files = MakeSpecialFiles(dir.path().toStdString(), ".spr");
    // Stops the test here if the files could not be made; otherwise files[0] might not exist and
    // the loop could pass without checking anything.
    QVERIFY(files.size() >= 3);
    // Opening a FIFO to read waits until something opens it to write, which would hang the test.
    // This object lives through the whole loop and can tell at the end whether a reader got stuck.
    const TFifoRelease release(files[0].Path);
    for (const TSpecialFile &file : files) {
        const QString path = QString::fromStdString(file.Path);
        const QString warning = QStringLiteral("Error loading SpriteFile \"%1\"\r\nUnknown error").arg(path);
        TScriptedPrompter prompter;
        // The constructor opens the path in the argument list, so the prompter must exist before
        // the window in order to receive that warning.
        TMainForm form(TAppPaths::InFolder(dir.path()), QStringList{"kavrin", path});
        QCOMPARE(prompter.Messages.size(), 1);
        QCOMPARE(prompter.Messages[0].Text, warning);
        // The panel keeps its initial text, as no sprite has been loaded.
        QCOMPARE(form.StatusPanelText(0), QStringLiteral("FileName"));

        prompter.FileAnswers.enqueue(path);
        form.aFileOpen->trigger();
        QCOMPARE(prompter.Messages.size(), 2);
        QCOMPARE(prompter.Messages[1].Text, warning);

        // The file list offers what it lists of them; each is refused alike.
        form.FileListBox->SetDirectory(dir.path());
        const auto listed = form.FileListBox->findItems(QFileInfo(path).fileName(), Qt::MatchExactly);
        // The list may leave some of these files out, so the third warning is expected only for an
        // entry that is there.
        if (!listed.isEmpty()) {
            form.FileListBox->setCurrentItem(listed.constFirst());
            QChar enter(13);
            form.FileListBoxKeyPress(form.FileListBox, enter);
            QCOMPARE(prompter.Messages.size(), 3);
            QCOMPARE(prompter.Messages[2].Text, warning);
        }
    }
    // Asked after the loop, so it covers the command line, the dialog and the file list for every
    // file.
    QVERIFY(!release.Blocked());
}

KAVRIN_APP_TEST_MAIN(TestOpenSave)
#include "tst_opensave.moc"
