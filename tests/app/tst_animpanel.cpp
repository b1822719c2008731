// The animation panel driven through its real widgets: typing into the step
// and heading grids, the refused selection, leaving a grid, the number edits'
// keys and exits, renaming Victory/Death and the footer dialog.
#include "AppErrors.h"
#include "AppTestMain.h"
#include "CTPSpriteUnit.h"
#include "FooterEditUnit.h"
#include "MainUnit.h"
#include "ScriptedPrompter.h"
#include "SpriteFixture.h"
#include "StepEditLogic.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace fixture;

namespace {

Block Penta(int numFrames, std::vector<Step> steps)
{
    Block block = PentaBlock();
    block.numFrames = static_cast<std::uint16_t>(numFrames);
    block.records = Images(RecordR(), static_cast<std::size_t>(10 * numFrames));
    block.seq.steps = std::move(steps);
    return block;
}

struct TWindow {
    QTemporaryDir Dir;
    TScriptedPrompter Prompter;
    std::unique_ptr<TMainForm> Form;

    TWindow()
    {
        Form = std::make_unique<TMainForm>(TAppPaths::InFolder(Dir.path()), QStringList{"kavrin"});
        Form->resize(1000, 800);
        Form->show();
        QApplication::setActiveWindow(Form.get());
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    }
    TMainForm *operator->() const { return Form.get(); }

    void Open(const Bytes &bytes)
    {
        const QString path = Dir.filePath("GU001.spr");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        file.close();
        Form->OpenSpriteFile(path);
    }
    // Move with 3 frames and steps of frames 0, 2, 1, 2, 0; Idle and
    // Victory/Death with one frame each; the footer's flag set.
    void OpenUnit()
    {
        UnitBlocks blocks;
        blocks[0] = Penta(3, {{0, 1, 1, 15}, {2, 2, 2, 15}, {1, 3, 3, 15}, {2, 4, 4, 15}, {0, 5, 5, 15}});
        blocks[2] = UniBlock();
        blocks[3] = UniBlock();
        Footer footer = SampleFooter();
        footer.victoryDeath = 1;
        Open(Unit13(blocks, footer));
    }
    void Click(QTableWidget *grid, int col, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect rect = grid->visualRect(grid->model()->index(row, col));
        QTest::mouseClick(grid->viewport(), button, {}, rect.center());
    }
    QString Cell(QTableWidget *grid, int col, int row) const
    {
        const QTableWidgetItem *item = grid->item(row, col);
        return item ? item->text() : QString();
    }
    // Types text as the keyboard does: each key goes to the widget that has
    // the focus (the grid, then its editor once a key opened it).
    static void Type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    // The window becomes active again after a message box closed, as the
    // window manager makes it.
    void Reactivate()
    {
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        QCoreApplication::processEvents();
    }
    bool Editing(QTableWidget *grid) const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus != nullptr && focus != grid && grid->isAncestorOf(focus);
    }
};

// Answers the real message boxes the program shows with a click on their OK
// button, and keeps their texts. The boxes take the focus from the window as
// they do for the user.
struct TRealMessageBoxes {
    QStringList Texts;
    QTimer Poll;
    TRealMessageBoxes()
    {
        SetPrompter(nullptr);
        Poll.setInterval(10);
        QObject::connect(&Poll, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            Texts.append(box->text());
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            QVERIFY(ok != nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        Poll.start();
    }
};

} // namespace

class TestAnimPanel : public QObject {
    Q_OBJECT

private slots:
    void typingIntoTheStepGrid();
    void refusedStepValueGivesWayWhenTheFocusMovesOnAfterTheRealMessageBox();
    void stepCommandsThroughTheToolBar();
    void rightClickKeepsTheCurrentStep();
    void typingIntoTheHeadingGrid();
    void numberEditsFilterKeysAndStoreOnExit();
    void renamingVictoryDeath();
    void footerDialogFromAnEmptyList();
    void frameTooLargeToShowIsReportedAfterThePanelIsFilled();
};

void TestAnimPanel::typingIntoTheStepGrid()
{
    TWindow w;
    w.OpenUnit();
    TCTPAnimBlock &move = w->FSpriteFile->MoveAnim();
    QTableWidget *grid = w->sgAnimSequence;
    grid->setFocus();
    w.Click(grid, 1, 2);
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(int(move.CurFrame()), 2);

    // Letters never reach the cell; digits open the editor.
    QTest::keyClicks(grid, "x");
    QVERIFY(!w.Editing(grid));
    QTest::keyClicks(grid, "3");
    QVERIFY(w.Editing(grid));
    QTest::keyClicks(QApplication::focusWidget(), "a");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const QString message = QStringLiteral("3 si not a valid frame-number\r\nValue must be in the range 0 to 2");
    QCOMPARE(w.Prompter.Messages.size(), 1);
    QCOMPARE(w.Prompter.Messages[0].Text, message);
    QCoreApplication::processEvents();
    QVERIFY(w.Editing(grid)); // Enter was dropped: the editor stays open
    QCOMPARE(move.GetAnimFrame(1)->Frame, std::uint16_t(2));

    // Another row cannot be selected while the value is refused.
    w.Click(grid, 1, 4);
    QCOMPARE(w.Prompter.Messages.size(), 2);
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(w.Cell(grid, 1, 2), QStringLiteral("3"));

    // Leaving the grid reports it once more and puts the stored frame back.
    w->eAnimDelay->setFocus(Qt::TabFocusReason);
    QCOMPARE(w.Prompter.Messages.size(), 3);
    QCOMPARE(w.Cell(grid, 1, 2), QStringLiteral("2"));

    // A valid value reaches the step when another row is selected.
    grid->setFocus();
    w.Click(grid, 2, 3);
    w.Type("-9");
    w.Click(grid, 2, 5);
    QCOMPARE(move.GetAnimFrame(2)->DeltaX, -9);
    QCOMPARE(grid->currentRow(), 5);
    QCOMPARE(int(move.CurFrame()), 0);
    // The title row and the step numbers cannot be selected.
    w.Click(grid, 2, 0);
    w.Click(grid, 0, 3);
    QCOMPARE(grid->currentRow(), 5);
    QCOMPARE(w.Prompter.Messages.size(), 3);

    // An accepted Enter stores the value and ends the edit.
    w.Click(grid, 1, 5);
    w.Type("1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(!w.Editing(grid));
    QCOMPARE(move.GetAnimFrame(4)->Frame, std::uint16_t(1));
    QCOMPARE(w.Prompter.Messages.size(), 3);
}

void TestAnimPanel::refusedStepValueGivesWayWhenTheFocusMovesOnAfterTheRealMessageBox()
{
    TWindow w;
    w.OpenUnit();
    TCTPAnimBlock &move = w->FSpriteFile->MoveAnim();
    QTableWidget *grid = w->sgAnimSequence;
    grid->setFocus();
    w.Click(grid, 1, 2);
    w.Type("99");
    QVERIFY(w.Editing(grid));

    const QString message = QStringLiteral("99 si not a valid frame-number\r\nValue must be in the range 0 to 2");
    {
        TRealMessageBoxes boxes;
        // Enter: the box takes the focus, is dismissed, and the editor is
        // still open on the refused text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(boxes.Texts, QStringList{message});
        w.Reactivate();
        QVERIFY(w.Editing(grid));
        QCOMPARE(move.GetAnimFrame(1)->Frame, std::uint16_t(2));

        // A click into another control of the window: the message once more,
        // then the cell shows the stored frame again.
        QTest::mouseClick(w->eAnimDelay, Qt::LeftButton);
        QTRY_COMPARE(boxes.Texts.size(), 2);
        QCOMPARE(boxes.Texts.last(), message);
        w.Reactivate();
        QVERIFY(!w.Editing(grid));
        QCOMPARE(w.Cell(grid, 1, 2), QStringLiteral("2"));
        QCOMPARE(move.GetAnimFrame(1)->Frame, std::uint16_t(2));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->eAnimDelay));

        // Back in the grid, the restored text is accepted as it is.
        w.Click(grid, 1, 4);
        QCOMPARE(boxes.Texts.size(), 2);
        QCOMPARE(grid->currentRow(), 4);

        // The window may come back from the box with no control focused; the
        // next control that takes the focus still leaves the grid.
        w.Type("7");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(boxes.Texts.size(), 3);
        w.Reactivate();
        QApplication::focusWidget()->clearFocus();
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QTest::mouseClick(w->eAnimDelay, Qt::LeftButton);
        QTRY_COMPARE(boxes.Texts.size(), 4);
        w.Reactivate();
        QCOMPARE(w.Cell(grid, 1, 4), QStringLiteral("2"));
        QCOMPARE(move.GetAnimFrame(3)->Frame, std::uint16_t(2));
    }
    SetPrompter(&w.Prompter);
}

void TestAnimPanel::stepCommandsThroughTheToolBar()
{
    TWindow w;
    w.OpenUnit();
    TCTPAnimBlock &move = w->FSpriteFile->MoveAnim();
    QTableWidget *grid = w->sgAnimSequence;
    grid->setFocus();
    w.Click(grid, 1, 4);
    // A value typed and not yet stored is replaced by the refill.
    QTest::keyClicks(grid, "1");
    w->aAnimDown->trigger();
    QCOMPARE(move.GetAnimFrame(3)->Frame, std::uint16_t(0));
    QCOMPARE(move.GetAnimFrame(4)->Frame, std::uint16_t(2));
    QCOMPARE(grid->currentRow(), 5);
    QCOMPARE(w.Cell(grid, 1, 5), QStringLiteral("2"));
    QCOMPARE(w.Cell(grid, 0, 5), QStringLiteral("4"));
    QCOMPARE(w->eAnimNumFrames->text(), QStringLiteral("5"));

    w->aAnimAdd->trigger();
    QCOMPARE(grid->rowCount(), 7);
    QCOMPARE(grid->currentRow(), 6);
    QCOMPARE(w.Cell(grid, 4, 6), QStringLiteral("15"));
    QCOMPARE(w->eAnimNumFrames->text(), QStringLiteral("6"));
    QVERIFY(w.Prompter.Messages.isEmpty());
}

void TestAnimPanel::rightClickKeepsTheCurrentStep()
{
    TWindow w;
    w.OpenUnit();
    QTableWidget *grid = w->sgAnimSequence;
    grid->setFocus();
    w.Click(grid, 1, 2);
    // The context menu would block the test: it is not shown here.
    grid->setContextMenuPolicy(Qt::NoContextMenu);
    w.Click(grid, 1, 4, Qt::RightButton);
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(w->StepGridLogic().FAnimEditRow, 2);
}

void TestAnimPanel::typingIntoTheHeadingGrid()
{
    TWindow w;
    w.OpenUnit();
    TCTPAnimBlock &move = w->FSpriteFile->MoveAnim();
    QTableWidget *grid = w->sgHeadings;
    grid->setFocus();
    w.Click(grid, 1, 2);
    QCOMPARE(int(move.CurHeading()), 2);
    w.Type("12");
    QVERIFY(w.Editing(grid));
    w.Click(grid, 1, 4);
    QCOMPARE(move.GetHeadingPoint(2).X, 12);
    QCOMPARE(int(move.CurHeading()), 4);

    // The names are not edited.
    w.Click(grid, 0, 1);
    QTest::keyClicks(grid, "7");
    QVERIFY(!w.Editing(grid));
    QCOMPARE(w.Cell(grid, 0, 1), QStringLiteral("North East"));

    // A value left pending when the focus goes elsewhere is kept.
    w.Click(grid, 2, 3);
    QTest::keyClicks(grid, "-");
    w->lbAnim->setFocus(Qt::MouseFocusReason);
    QCOMPARE(move.GetHeadingPoint(3).Y, 0);
    QCOMPARE(w.Cell(grid, 2, 3), QStringLiteral("0"));
    QVERIFY(w.Prompter.Messages.isEmpty());
}

void TestAnimPanel::numberEditsFilterKeysAndStoreOnExit()
{
    TWindow w;
    w.OpenUnit();
    TCTPAnimBlock &move = w->FSpriteFile->MoveAnim();
    QLineEdit *time = w->eAnimPlaybackTime;
    time->setFocus();
    time->selectAll();
    QTest::keyClicks(time, "6a-5\r5");
    QCOMPARE(time->text(), QStringLiteral("655"));
    w->eAnimDelay->setFocus(Qt::TabFocusReason);
    QCOMPARE(int(move.AnimPlaybackTime()), 655);

    // Passing through an edit without a change does nothing.
    w->eSpriteNumFrames->setFocus(Qt::TabFocusReason);
    w->eAnimDelay->setFocus(Qt::TabFocusReason);
    QVERIFY(w.Prompter.Messages.isEmpty());

    // An edit changed and then another block clicked: the value goes into the
    // block that was on show.
    w->eAnimDelay->selectAll();
    QTest::keyClicks(w->eAnimDelay, "44");
    const QRect idleRect = w->lbAnim->visualItemRect(w->lbAnim->item(1));
    QTest::mouseClick(w->lbAnim->viewport(), Qt::LeftButton, {}, idleRect.center());
    QCOMPARE(int(move.AnimDelay()), 44);
    QCOMPARE(w->FCurAnim, static_cast<TCTPAnimBlock *>(&w->FSpriteFile->IdleAnim()));
    QCOMPARE(w->eAnimDelay->text(), QString::number(w->FSpriteFile->IdleAnim().AnimDelay()));
    QCOMPARE(w->sgHeadings->rowCount(), 5); // the fixture's uni blocks are directional

    // Fewer steps: the question, then No keeps them.
    QTest::mouseClick(w->lbAnim->viewport(), Qt::LeftButton, {},
                      w->lbAnim->visualItemRect(w->lbAnim->item(0)).center());
    w.Prompter.MessageAnswers.enqueue(mrNo);
    w->eAnimNumFrames->setFocus();
    w->eAnimNumFrames->selectAll();
    QTest::keyClicks(w->eAnimNumFrames, "2");
    w->eAnimDelay->setFocus(Qt::TabFocusReason);
    QCOMPARE(w.Prompter.Messages.size(), 1);
    QCOMPARE(w.Prompter.Messages[0].Text,
             QStringLiteral("This operation will remove the laset 3 Animation Frames.\r\nDo you want to continue?"));
    QCOMPARE(int(move.AnimNumFrames()), 5);
    QCOMPARE(w->eAnimNumFrames->text(), QStringLiteral("5"));
}

void TestAnimPanel::renamingVictoryDeath()
{
    TWindow w;
    w.OpenUnit();
    QListWidget *list = w->lbAnim;
    QCOMPARE(list->item(2)->text(), QStringLiteral("Death"));
    const QPoint death = list->visualItemRect(list->item(2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, death);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, death);
    QCOMPARE(list->item(2)->text(), QStringLiteral("Victory"));
    QCOMPARE(int(w->FSpriteFile->IsDeathAnim), 0);
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(w->lbFooter->item(49)->text(), QStringLiteral("1"));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, death);
    QCOMPARE(list->item(2)->text(), QStringLiteral("Death"));
    QCOMPARE(int(w->FSpriteFile->IsDeathAnim), 1);

    const QPoint move = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, move);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, move);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Move"));
    QCOMPARE(int(w->FSpriteFile->IsDeathAnim), 1);
}

void TestAnimPanel::footerDialogFromAnEmptyList()
{
    TWindow w;
    Block effects = UniBlock();
    w.Open(EffectFile(effects, std::nullopt));
    QCOMPARE(w->lbFooter->count(), 0);
    THeadingPoints seen{};
    QTimer::singleShot(0, [&] {
        QVERIFY(FooterEditDialog != nullptr && FooterEditDialog->isVisible());
        seen = FooterEditDialog->MoveOffsets();
        THeadingPoints offsets{};
        offsets[1] = {3, -4};
        FooterEditDialog->SetMoveOffsets(offsets);
        FooterEditDialog->accept();
    });
    QTest::mouseDClick(w->lbFooter->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(seen, THeadingPoints{});
    QCOMPARE(w->FSpriteFile->MoveOffsets[1], (TPoint{3, -4}));
    QCOMPARE(w->lbFooter->count(), 0);
}


void TestAnimPanel::frameTooLargeToShowIsReportedAfterThePanelIsFilled()
{
    TWindow w;
    w.OpenUnit();
    // A step row below the first and a heading row other than the first are
    // selected, so that filling the panel for the next file moves both
    // selections.
    w->sgAnimSequence->setFocus();
    w.Click(w->sgAnimSequence, 1, 3);
    w.Click(w->sgHeadings, 1, 2);

    UnitBlocks blocks;
    Block huge = Penta(2, {{1, 0, 0, 15}});
    huge.width = 65535;
    huge.height = 65534;
    huge.seq.time = 777;
    huge.seq.delay = 55;
    huge.points[1] = {31, 32};
    blocks[0] = huge;
    const bool opened = Guarded([&] { w.Open(Unit13(blocks, SampleFooter())); });
    QVERIFY(!opened);
    QCOMPARE(w.Prompter.Messages.size(), 1);
    QCOMPARE(w.Prompter.Messages[0].Text, QStringLiteral("Out of memory"));
    // The panel shows the new sprite, not what the previous one left.
    QCOMPARE(w->eSpriteNumFrames->text(), QStringLiteral("2"));
    QCOMPARE(w->eAnimPlaybackTime->text(), QStringLiteral("777"));
    QCOMPARE(w->eAnimDelay->text(), QStringLiteral("55"));
    QCOMPARE(w.Cell(w->sgHeadings, 1, 1), QStringLiteral("31"));
    QCOMPARE(w.Cell(w->sgAnimSequence, 1, 1), QStringLiteral("1"));
    QCOMPARE(w->lbFooter->count(), 50);
}

KAVRIN_APP_TEST_MAIN(TestAnimPanel)
#include "tst_animpanel.moc"
