// The animation panel's logic without a window: the number rule, the key
// filters, the block list and footer lines, typing into the step and heading
// grids, the step commands and the number edits.
#include "AnimGridLogic.h"
#include "CTPSpriteUnit.h"
#include "ScriptedPrompter.h"
#include "StepEditLogic.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using TRender = std::pair<int, int>; // frame, heading

// A block on show with its two grids, as the window holds them.
struct TPanel {
    // The five columns are the step number, frame, X offset, Y offset and transparency. Row 0 is
    // the title row, so step i sits in row i + 1. The 50 rows are only the starting size: after a
    // fill the grid has one row more than the block has steps.
    TMemoryGrid StepGrid{5, 50};
    // The columns are heading name, X and Y. This grid has no title row, so a row number is the
    // heading's index itself.
    TMemoryGrid HeadGrid{3, 5};
    // Both grids append to this one list. A test that checks the drawing of a single action clears
    // it first, because showing a block can draw as well.
    std::vector<TRender> Renders;
    // Read through the callback at the moment of the call, so a test can switch it between two
    // clicks on the same panel.
    bool Playing = false;
    // No step count can be -1, so any other value shows that the grid logic has reported one.
    int StepCountShown = -1;
    // The logic works on the grid above and its callbacks reach the other members through this.
    // The grids, the list and the flags therefore have to be declared before it, and a panel must
    // not be copied or moved: the callbacks would still point at the old one.
    TStepGridLogic Steps{StepGrid, [this](std::uint16_t f, std::uint16_t h) { Renders.emplace_back(f, h); },
                         [this] { return Playing; }, [this](int n) { StepCountShown = n; }};
    THeadingGridLogic Headings{HeadGrid, [this](std::uint16_t f, std::uint16_t h) { Renders.emplace_back(f, h); }};

    TPanel()
    {
        // Row 1 is the first step and column 1 its frame. The tests rely on this start when they
        // give a command on row 1 without clicking first.
        StepGrid.SetCurrent(1, 1);
        HeadGrid.SetCurrent(0, 0);
    }

    // Puts the block on show in both grids. The heading names and points are filled in only for a
    // block with frame images, but row 0 is selected in either case, so the heading logic has to
    // cope with a block that has none.
    void Show(TCTPAnimBlock &block)
    {
        Steps.ShowBlock(&block);
        Headings.SetBlock(&block);
        if (block.NumFrames() > 0)
            Headings.Fill();
        Headings.SelectRow0();
    }

    // The user selects step row `row` (column kept) as a click would.
    bool Click(int row, int col = -1)
    {
        // A negative column means the one already selected.
        if (col < 0)
            col = StepGrid.CurrentCol();
        // The logic is asked before the grid moves. It checks the cell still being edited and may
        // refuse, and then the grid's current cell has to stay where it was.
        if (!Steps.SelectCell(col, row))
            return false;
        StepGrid.SetCurrent(col, row);
        return true;
    }

    // Opens the editor on (col, row) and types text into it.
    void Type(int col, int row, const QString &text)
    {
        // Leaves the text pending: it is in the grid but not in the block. The editor is opened
        // before the text is set, so that the logic knows which cell to check when Enter, a
        // selection or the loss of focus follows.
        StepGrid.SetCurrent(col, row);
        Steps.EditorOpened(col, row);
        StepGrid.SetCell(col, row, text);
    }

    // Reads the block and not the grid, so a text that is typed but not stored does not show up
    // here.
    QList<int> StepFrames(const TCTPAnimBlock &block) const
    {
        QList<int> frames;
        for (int i = 0; i < block.AnimNumFrames(); ++i)
            frames << block.GetAnimFrame(static_cast<std::uint16_t>(i))->Frame;
        return frames;
    }
};

// A penta block with `numFrames` frame images per heading and steps whose
// frames are the given numbers.
std::unique_ptr<TCTPMoveAnim> MakeBlock(int numFrames, const QList<int> &stepFrames)
{
    // Step i gets the offsets 10 * (i + 1) and -10 * (i + 1), so the second step, in grid row 2,
    // has 20 and -20. Tests use these numbers to tell an old value from a stored one.
    auto block = std::make_unique<TCTPMoveAnim>();
    // A directional block shows five headings in the heading grid, a block with 0 here a single
    // row.
    block->SetIsDirectional(1);
    block->SetNumFrames(static_cast<std::uint16_t>(numFrames));
    // The steps have to exist before the loop below can write into them.
    block->SetAnimNumFrames(static_cast<std::uint16_t>(stepFrames.size()));
    for (int i = 0; i < stepFrames.size(); ++i) {
        TCTPAnimFrame *step = block->GetAnimFrame(static_cast<std::uint16_t>(i));
        step->Frame = static_cast<std::uint16_t>(stepFrames[i]);
        step->DeltaX = 10 * (i + 1); // never 0, unlike a new step's
        step->DeltaY = -10 * (i + 1);
    }
    return block;
}

} // namespace

// Each test builds its own block, panel and prompter, so nothing carries over from one to the
// next. A slot ending in _data supplies the rows for the slot of the same name, which runs once
// for each row.
class TestStepLogic : public QObject {
    Q_OBJECT

private slots:
    void numberRule_data();
    void numberRule();
    void keyFilters();
    void blockListCaptionsAndRenaming();
    void footerLinesOfAUnitSprite();
    void stepCellValidation_data();
    void stepCellValidation();
    void refusedFrameBlocksEnterSelectionAndIsRestoredOnExit();
    void blockWithoutFramesStoresNothingAndDrawsNothing();
    void selectingAStepWhilePlayingMovesTheFrameWithoutDrawing();
    void stepCommands_data();
    void stepCommands();
    void deleteAsksAboutTheStepAndCancelKeepsIt();
    void emptiedSequenceThenAddAndStaleDelete();
    void refillDropsPendingValuesWithoutRecheckingThem();
    void pendingCellOfAVanishedStepIsDropped();
    void headingGridStoresOnSelectionEnterAndExit();
    void headingGridOfABlockWithoutFrames();
    void headingGridRefillForAOneHeadingBlock();
    void numberEdits_data();
    void numberEdits();
    void stepCountEdit();
};

// Each row gives a text, whether it is a whole number in the 32-bit range, the value used for it
// (0 when it is not one) and the low 16 bits of that value. So 70000 gives 70000 - 65536 = 4464,
// and -1 gives 65535. Spaces, a plus sign and hexadecimal prefixes make a text no number, while
// leading zeros do not.
void TestStepLogic::numberRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("lowWord");
    const struct {
        const char *text;
        bool isInteger;
        int value;
        int lowWord;
    } cases[] = {
        {"", false, 0, 0},           {"-", false, 0, 0},          {"--5", false, 0, 0},
        {"1-2", false, 0, 0},        {"5-", false, 0, 0},         {"abc", false, 0, 0},
        {"$10", false, 0, 0},        {"0x10", false, 0, 0},       {"+1", false, 0, 0},
        {" 1", false, 0, 0},         {"1 ", false, 0, 0},         {"2147483648", false, 0, 0},
        {"-2147483649", false, 0, 0}, {"99999999999999999999", false, 0, 0},
        {"2147483647", true, 2147483647, 65535}, {"-2147483648", true, -2147483647 - 1, 0},
        {"007", true, 7, 7},         {"-0", true, 0, 0},          {"65536", true, 65536, 0},
        {"65537", true, 65537, 1},   {"70000", true, 70000, 4464}, {"-1", true, -1, 65535},
    };
    // The empty text cannot serve as a readable row name, so it gets a word instead.
    for (const auto &c : cases)
        QTest::newRow(*c.text ? c.text : "empty") << QString::fromLatin1(c.text) << c.isInteger << c.value << c.lowWord;
}

// Follows a text through the three steps that the fields use: parse it, fall back to 0, cut to 16
// bits. The last step can turn a nonzero number into 0, as with 65536, which matters wherever 0 is
// not allowed.
void TestStepLogic::numberRule()
{
    QFETCH(QString, text);
    QFETCH(bool, isInteger);
    QFETCH(int, value);
    QFETCH(int, lowWord);
    QCOMPARE(ParseDecimalInt32(text).has_value(), isInteger);
    QCOMPARE(IntegerOrZero(text), value);
    QCOMPARE(int(LowWord(IntegerOrZero(text))), lowWord);
}

void TestStepLogic::keyFilters()
{
    // Backspace arrives as a character like the digits, so a filter that dropped it would make
    // corrections impossible.
    const QString passBoth = QStringLiteral("0123456789\b");
    for (QChar c : passBoth) {
        QVERIFY(GridKeyPasses(c));
        QVERIFY(NumberEditKeyPasses(c));
    }
    // "-" and Enter pass in the grids only.
    for (QChar c : {QChar(u'-'), QChar(u'\r')}) {
        QVERIFY(GridKeyPasses(c));
        QVERIFY(!NumberEditKeyPasses(c));
    }
    // The plus sign is dropped here just as the number rule refuses "+1", and the tab and a letter
    // outside ASCII are dropped too.
    for (QChar c : QStringLiteral("a+ .,$xX\t\u00e9")) {
        QVERIFY2(!GridKeyPasses(c), qPrintable(QString(c)));
        QVERIFY(!NumberEditKeyPasses(c));
    }
}

void TestStepLogic::blockListCaptionsAndRenaming()
{
    TCTPSpriteFile unit;
    unit.SetKind(4);
    // A block is listed only when it has frame images, so all five need some before the full list
    // can be seen.
    for (int i = 0; i < 5; ++i)
        unit.GetAnim(i)->SetNumFrames(2);
    unit.IsDeathAnim = 1;
    TAnimList list = BuildAnimList(unit);
    QStringList captions;
    QList<int> indexes;
    // A position in the list is not a position in the file. Each entry therefore carries the index
    // of its block, and the two orders are compared separately below.
    for (const TAnimListEntry &e : list.Entries) {
        captions << e.Caption;
        indexes << e.AnimIndex;
    }
    // Work comes before Victory/Death, unlike the file's order.
    QCOMPARE(captions, QStringList({"Move", "Attack", "Idle", "Work", "Death"}));
    QCOMPARE(indexes, QList<int>({aiMove, aiAttack, aiIdle, aiWork, aiVictoryDeath}));
    // This is a position in the list, so it moves when blocks before it are left out: 4 with all
    // five blocks, but 2 below, where only Attack, Idle and Victory remain.
    QCOMPARE(list.VictoryDeathIndex, 4);

    unit.IsDeathAnim = 0;
    unit.MoveAnim().SetNumFrames(0);
    unit.WorkAnim().SetNumFrames(0);
    list = BuildAnimList(unit);
    QCOMPARE(list.Entries.size(), size_t(3));
    QCOMPARE(list.Entries[2].Caption, QStringLiteral("Victory"));
    QCOMPARE(list.VictoryDeathIndex, 2);

    // Without frames the block has no entry, and -1 stands for no position.
    unit.VictoryDeathAnim().SetNumFrames(0);
    QCOMPARE(BuildAnimList(unit).VictoryDeathIndex, -1);

    TCTPSpriteFile effects;
    effects.SetKind(6);
    effects.EffectsAnim().SetNumFrames(1);
    effects.FlashAnim().SetNumFrames(1);
    list = BuildAnimList(effects);
    QCOMPARE(list.Entries.size(), size_t(2));
    QCOMPARE(list.Entries[0].Caption, QStringLiteral("Effects"));
    QCOMPARE(list.Entries[1].Caption, QStringLiteral("Flash"));
    QCOMPARE(list.VictoryDeathIndex, -1);

    // Each caption gives the opposite of the flag that it shows: the list says Victory for flag 0
    // and yields true, Death for flag 1 and yields false. Any other text, even one differing only
    // in letter case, yields no value.
    QCOMPARE(VictoryDeathToggle("Victory"), std::optional<bool>(true));
    QCOMPARE(VictoryDeathToggle("Death"), std::optional<bool>(false));
    QVERIFY(!VictoryDeathToggle("Move"));
    QVERIFY(!VictoryDeathToggle("death"));
}

// The list starts with two groups of a flag, five points and a blank line, at 0 to 6 and 7 to 13.
// Five groups of five points and a blank line follow, from 14 to 43. The last five points are at
// 44 to 48 and the closing flag at 49, which makes 50 lines.
void TestStepLogic::footerLinesOfAUnitSprite()
{
    TCTPSpriteFile sprite;
    sprite.SetKind(4);
    sprite.HasAttackFirePoints = 2; // any nonzero byte is set
    // The values are set at different places within their groups, so a group that is shifted or
    // swapped shows up: the work point with index 4 lands on 8 + 4 = 12, the move offset with
    // index 2 on 14 + 2 = 16.
    sprite.AttackFirePoints[0] = {-5, 7};
    sprite.WorkFirePoints[4] = {1, 2};
    sprite.MoveOffsets[2] = {-3, 12};
    sprite.VictoryDeathShieldPoints[4] = {8, -9};
    sprite.IsDeathAnim = 1;
    const QStringList lines = FooterListLines(sprite);
    QCOMPARE(lines.size(), 50);
    QCOMPARE(lines[0], QStringLiteral("1"));
    QCOMPARE(lines[1], QStringLiteral("-5,7"));
    QCOMPARE(lines[6], QString());
    // The second group's flag was not set, yet its line is present, and so are its points. A
    // cleared flag does not shorten the list.
    QCOMPARE(lines[7], QStringLiteral("0"));
    QCOMPARE(lines[12], QStringLiteral("1,2"));
    QCOMPARE(lines[16], QStringLiteral("-3,12"));
    for (int blank : {6, 13, 19, 25, 31, 37, 43})
        QVERIFY2(lines[blank].isEmpty(), qPrintable(QString::number(blank)));
    // The flag follows the last shield point with no blank line between.
    QCOMPARE(lines[48], QStringLiteral("8,-9"));
    QCOMPARE(lines[49], QStringLiteral("1"));

    // These kinds give no lines at all, not a list of zeros.
    for (std::uint32_t kind : {0u, 1u, 6u, 7u}) {
        TCTPSpriteFile other;
        other.SetKind(kind);
        QVERIFY(FooterListLines(other).isEmpty());
    }
}

// Accepted cells are rewritten with the number that was stored, so a lone minus becomes 0. Refused
// cells keep the typed text for the user to correct.
void TestStepLogic::stepCellValidation_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("cellAfter");
    QTest::addColumn<QString>("message"); // empty: none
    // The messages are compared as whole texts, so they have to match the panel's to the letter.
    // The upper limit 2 comes from the three frames of the block in the test; the 15 for
    // transparency does not depend on the block.
    const QString frameMsg = QStringLiteral("%1 si not a valid frame-number\r\nValue must be in the range 0 to 2");
    const QString fadeMsg = QStringLiteral("%1 si not a valid transparency-value\r\nValue must be in the range 0 to 15");
    QTest::newRow("frame 2") << 1 << "2" << true << "2" << "";
    QTest::newRow("frame 0") << 1 << "0" << true << "0" << "";
    QTest::newRow("frame 3") << 1 << "3" << false << "3" << frameMsg.arg(3);
    QTest::newRow("frame -1") << 1 << "-1" << false << "-1" << frameMsg.arg(-1);
    QTest::newRow("frame lone minus") << 1 << "-" << true << "0" << "";
    QTest::newRow("dx min") << 2 << "-2147483648" << true << "-2147483648" << "";
    QTest::newRow("dy max") << 3 << "2147483647" << true << "2147483647" << "";
    // One above the largest 32-bit number is no number under the number rule, so it counts as 0.
    // An offset has no range of its own, and the 0 is stored without a message.
    QTest::newRow("dy too big") << 3 << "2147483648" << true << "0" << "";
    QTest::newRow("fade 15") << 4 << "15" << true << "15" << "";
    QTest::newRow("fade 0") << 4 << "0" << true << "0" << "";
    QTest::newRow("fade 16") << 4 << "16" << false << "16" << fadeMsg.arg(16);
    QTest::newRow("fade -1") << 4 << "-1" << false << "-1" << fadeMsg.arg(-1);
    QTest::newRow("fade empty") << 4 << "" << true << "0" << "";
}

void TestStepLogic::stepCellValidation()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, cellAfter);
    QFETCH(QString, message);

    // The messages land here although the prompter is handed to nothing, so it has to exist before
    // any call that may ask or report.
    TScriptedPrompter prompter;
    TPanel panel;
    auto block = MakeBlock(3, {1, 1});
    // Gives the step a transparency of its own. With it, each column's old value (1, 20, -20 or 7)
    // differs from every value the accepted rows store, so a store that did not happen cannot pass
    // unnoticed.
    block->GetAnimFrame(1)->SetTransparency(7);
    panel.Show(*block);
    panel.Type(col, 2, text);
    // The arguments are grid coordinates: row 2 is the step with index 1.
    QCOMPARE(panel.Steps.ValidateAnimSequenceCell(col, 2), accepted);
    QCOMPARE(panel.Steps.FAnimCellChecked, accepted);
    QCOMPARE(panel.StepGrid.Cell(col, 2), cellAfter);
    const TCTPAnimFrame &step = *block->GetAnimFrame(1);
    const int stored = col == 1 ? step.Frame : col == 2 ? step.DeltaX : col == 3 ? step.DeltaY : step.Transparency;
    const int before = col == 1 ? 1 : col == 2 ? 20 : col == 3 ? -20 : 7;
    // An accepted cell has to agree with the block. A refused one must leave the block at the old
    // value although the grid shows another.
    QCOMPARE(stored, accepted ? IntegerOrZero(cellAfter) : before);
    if (message.isEmpty()) {
        QVERIFY(prompter.Messages.isEmpty());
    } else {
        QCOMPARE(prompter.Messages.size(), 1);
        QCOMPARE(prompter.Messages[0].Text, message);
        QCOMPARE(prompter.Messages[0].Type, TMsgDlgType::mtInformation);
        QCOMPARE(prompter.Messages[0].Buttons, TMsgDlgButtons(mbOK));
    }
    // The other step is untouched.
    QCOMPARE(block->GetAnimFrame(0)->Frame, std::uint16_t(1));
}

// A refused text is kept while the user can still correct it, and given up only when the focus
// leaves the grid. Each attempt to move on checks it again and reports again, so Enter, the click
// and the exit add up to three messages.
void TestStepLogic::refusedFrameBlocksEnterSelectionAndIsRestoredOnExit()
{
    TScriptedPrompter prompter;
    TPanel panel;
    auto block = MakeBlock(3, {1, 2, 0});
    panel.Show(*block);
    panel.Type(1, 2, "3");

    QVERIFY(!panel.Steps.KeyPress(QChar(KeyEnter))); // Enter dropped: the editor stays open
    QVERIFY(!panel.Click(3));                        // the selection is refused
    QCOMPARE(panel.StepGrid.CurrentRow(), 2);
    QCOMPARE(prompter.Messages.size(), 2);
    QCOMPARE(block->GetAnimFrame(1)->Frame, std::uint16_t(2));

    panel.Steps.Exit(); // reported once more, then the stored frame comes back
    QCOMPARE(prompter.Messages.size(), 3);
    QCOMPARE(panel.StepGrid.Cell(1, 2), QStringLiteral("2"));
    // The restored text does not count as checked, so the next selection goes through the check
    // once more.
    QCOMPARE(panel.Steps.FAnimCellChecked, false);
    // The next selection checks the restored text, which stores the same value.
    QVERIFY(panel.Click(3));
    QCOMPARE(prompter.Messages.size(), 3);
    QCOMPARE(block->GetAnimFrame(1)->Frame, std::uint16_t(2));
    QVERIFY(std::all_of(prompter.Messages.begin(), prompter.Messages.end(), [](const auto &m) {
        return m.Text == QStringLiteral("3 si not a valid frame-number\r\nValue must be in the range 0 to 2");
    }));
    // Letters are dropped; digits, "-" and backspace pass.
    QVERIFY(!panel.Steps.KeyPress(QChar(u'a')));
    QVERIFY(panel.Steps.KeyPress(QChar(u'-')));
}

void TestStepLogic::blockWithoutFramesStoresNothingAndDrawsNothing()
{
    TScriptedPrompter prompter;
    TPanel panel;
    // A new block has neither frame images nor steps.
    TCTPMoveAnim empty; // the Move block before any file is opened
    panel.Show(empty);
    QCOMPARE(panel.StepGrid.RowCount(), 2); // one empty step row
    QCOMPARE(panel.StepGrid.Cell(1, 1), QString());
    QCOMPARE(panel.Steps.FAnimEditRow, 1);

    panel.Steps.Add();
    QCOMPARE(int(empty.AnimNumFrames()), 1);
    // With no frame images no number could be in range. Enter still passes, so the user is not
    // held in the cell, but the step keeps frame 0 and no message appears.
    panel.Type(1, 1, "9");
    QVERIFY(panel.Steps.KeyPress(QChar(KeyEnter)));
    QCOMPARE(empty.GetAnimFrame(0)->Frame, std::uint16_t(0));
    QVERIFY(prompter.Messages.isEmpty());
    QVERIFY(panel.Renders.empty());
}

void TestStepLogic::selectingAStepWhilePlayingMovesTheFrameWithoutDrawing()
{
    TPanel panel;
    auto block = MakeBlock(5, {4, 3, 2});
    panel.Show(*block);
    // Showing the block may have drawn already, and only the clicks are to be counted.
    panel.Renders.clear();
    panel.Playing = true;
    // Row 3 is the step with frame 2. The current frame moves there even during playback; only the
    // drawing is left out.
    QVERIFY(panel.Click(3));
    QCOMPARE(int(block->CurFrame()), 2);
    QVERIFY(panel.Renders.empty());
    panel.Playing = false;
    QVERIFY(panel.Click(2));
    QCOMPARE(int(block->CurFrame()), 3);
    // Exactly one draw: the earlier click is not made up for when playback ends.
    QCOMPARE(panel.Renders, std::vector<TRender>({{3, 0}}));
}

void TestStepLogic::stepCommands_data()
{
    // Steps A to E carry the frames 0 to 4; the lists name the frames after
    // the command.
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("framesAfter"); // 9 marks a new step (frame 0)
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<int>("curFrameAfter"); // -1: unchanged from before the command
    // Add ignores the selected row and appends at the end. The new step is then selected like any
    // other, which makes its frame 0 the current one.
    QTest::newRow("add") << "add" << 3 << QList<int>{0, 1, 2, 3, 4, 9} << 6 << 0;
    QTest::newRow("insert on row 2") << "insert" << 2 << QList<int>{0, 9, 1, 2, 3, 4} << 2 << 0;
    // The selection stays on row 1 here, and the current frame is left alone although the row now
    // holds another step. Deleting row 1 behaves the same way.
    QTest::newRow("insert on row 1") << "insert" << 1 << QList<int>{9, 0, 1, 2, 3, 4} << 1 << -1;
    QTest::newRow("delete row 3") << "delete" << 3 << QList<int>{0, 1, 3, 4} << 3 << 3;
    // With the last row gone the selection falls back to the new last one, row 4, whose step has
    // frame 3.
    QTest::newRow("delete row 5") << "delete" << 5 << QList<int>{0, 1, 2, 3} << 4 << 3;
    QTest::newRow("delete row 1") << "delete" << 1 << QList<int>{1, 2, 3, 4} << 1 << -1;
    // The selection follows the moved step: it goes from row 4 to row 3 and its frame 3 is
    // current.
    QTest::newRow("up row 4") << "up" << 4 << QList<int>{0, 1, 3, 2, 4} << 3 << 3;
    // At an edge there is nowhere to move, so the order, the selection and the current frame all
    // stay. The same holds for First on the first row and for Down and Last on the last.
    QTest::newRow("up row 1") << "up" << 1 << QList<int>{0, 1, 2, 3, 4} << 1 << -1;
    QTest::newRow("first row 1") << "first" << 1 << QList<int>{0, 1, 2, 3, 4} << 1 << -1;
    QTest::newRow("down row 4") << "down" << 4 << QList<int>{0, 1, 2, 4, 3} << 5 << 3;
    QTest::newRow("down row 5") << "down" << 5 << QList<int>{0, 1, 2, 3, 4} << 5 << -1;
    QTest::newRow("last row 5") << "last" << 5 << QList<int>{0, 1, 2, 3, 4} << 5 << -1;
    // This is a rotation and not a swap: the step with frame 2 goes to the front and the two
    // before it each move down by one.
    QTest::newRow("first row 3") << "first" << 3 << QList<int>{2, 0, 1, 3, 4} << 1 << 2;
    QTest::newRow("last row 3") << "last" << 3 << QList<int>{0, 1, 3, 4, 2} << 5 << 2;
}

void TestStepLogic::stepCommands()
{
    QFETCH(QString, command);
    QFETCH(int, row);
    QFETCH(QList<int>, framesAfter);
    QFETCH(int, rowAfter);
    QFETCH(int, curFrameAfter);

    TScriptedPrompter prompter;
    TPanel panel;
    auto block = MakeBlock(5, {0, 1, 2, 3, 4});
    panel.Show(*block);
    // A panel already starts on row 1, so only the other rows need a click.
    QVERIFY(row == 1 || panel.Click(row));
    // A frame no step names, to see whether the command drew another.
    block->SetCurFrame(77);
    // Read back from the block, so the comparison holds whatever the block makes of the number.
    const int curBefore = block->CurFrame();

    if (command == "add") panel.Steps.Add();
    else if (command == "insert") panel.Steps.Insert();
    else if (command == "delete") panel.Steps.Delete();
    else if (command == "up") panel.Steps.Up();
    else if (command == "down") panel.Steps.Down();
    else if (command == "first") panel.Steps.First();
    else if (command == "last") panel.Steps.Last();

    QList<int> frames;
    for (int i = 0; i < block->AnimNumFrames(); ++i) {
        const TCTPAnimFrame *step = block->GetAnimFrame(static_cast<std::uint16_t>(i));
        // Frame 0 alone would not tell a new step from the first one, which has it too. The X
        // offset does: the block's own steps start at 10 and a new one has 0.
        const bool isNew = step->DeltaX == 0;
        frames << (isNew ? 9 : step->Frame);
    }
    QCOMPARE(frames, framesAfter);
    QCOMPARE(panel.StepGrid.CurrentRow(), rowAfter);
    // The row the logic works on has to agree with the row the grid shows as selected, or the next
    // command would hit another step.
    QCOMPARE(panel.Steps.FAnimEditRow, rowAfter);
    QCOMPARE(int(block->CurFrame()), curFrameAfter < 0 ? curBefore : curFrameAfter);
    // The grid shows the block's steps, numbered from 0.
    QCOMPARE(panel.StepGrid.RowCount(), block->AnimNumFrames() + 1);
    QCOMPARE(panel.StepCountShown, int(block->AnimNumFrames()));
    for (int i = 0; i < block->AnimNumFrames(); ++i) {
        QCOMPARE(panel.StepGrid.Cell(0, i + 1), QString::number(i));
        QCOMPARE(panel.StepGrid.Cell(1, i + 1), QString::number(block->GetAnimFrame(static_cast<std::uint16_t>(i))->Frame));
    }
    // No answer was queued, and the delete rows still lose a step, so the prompter's own answer
    // lets the command go on. Only a refusal has to be queued.
    if (command == "delete")
        QCOMPARE(prompter.Messages.size(), 1);
    else
        QVERIFY(prompter.Messages.isEmpty());
}

void TestStepLogic::deleteAsksAboutTheStepAndCancelKeepsIt()
{
    TScriptedPrompter prompter;
    TPanel panel;
    auto block = MakeBlock(5, {0, 1, 2, 3, 4});
    panel.Show(*block);
    QVERIFY(panel.Click(3));
    // A marker for a refill: the stored X offset of this step is 30, and filling the grid again
    // would put that in place of 555.
    panel.StepGrid.SetCell(2, 3, "555"); // shown but not stored
    prompter.MessageAnswers.enqueue(mrCancel);
    panel.Steps.Delete();
    QCOMPARE(prompter.Messages.size(), 1);
    // The question counts from 0 like the grid's first column, so row 3 is frame number 2.
    QCOMPARE(prompter.Messages[0].Text, QStringLiteral("Do you want to delete Animation Frame number 2?"));
    QCOMPARE(prompter.Messages[0].Type, TMsgDlgType::mtInformation);
    QCOMPARE(prompter.Messages[0].Buttons, TMsgDlgButtons(mbOK | mbCancel));
    QCOMPARE(int(block->AnimNumFrames()), 5);
    QCOMPARE(panel.StepGrid.Cell(2, 3), QStringLiteral("555")); // no refill
    QCOMPARE(panel.StepGrid.CurrentRow(), 3);
}

void TestStepLogic::emptiedSequenceThenAddAndStaleDelete()
{
    TScriptedPrompter prompter;
    TPanel panel;
    auto block = MakeBlock(5, {3});
    panel.Show(*block);
    // Removing the only step leaves the block empty while the logic keeps 1 as its edit row. The
    // second Delete below meets that stale row and has to notice that no step belongs to it.
    panel.Steps.Delete();
    QCOMPARE(int(block->AnimNumFrames()), 0);
    QCOMPARE(panel.StepGrid.RowCount(), 1); // the title row alone
    QCOMPARE(panel.StepGrid.CurrentRow(), -1);
    QCOMPARE(panel.Steps.FAnimEditRow, 1);
    QCOMPARE(panel.StepCountShown, 0);

    // Nothing left to delete: no question about a step that does not exist.
    panel.Steps.Delete();
    // Still the one question from the first Delete.
    QCOMPARE(prompter.Messages.size(), 1);

    // A frame other than the new step's 0, so that the change can be seen.
    block->SetCurFrame(4);
    panel.Renders.clear();
    panel.Steps.Add();
    QCOMPARE(int(block->AnimNumFrames()), 1);
    QCOMPARE(panel.StepGrid.CurrentRow(), 1);
    QCOMPARE(int(block->CurFrame()), 0); // the selection handling ran for the new step
    QCOMPARE(panel.Renders, std::vector<TRender>({{0, 0}}));
    const TCTPAnimFrame &step = *block->GetAnimFrame(0);
    QCOMPARE(step.Frame, std::uint16_t(0));
    QCOMPARE(step.DeltaX, 0);
    QCOMPARE(step.DeltaY, 0);
    // A new step starts at 15, the top of the range for transparency, not at 0.
    QCOMPARE(step.Transparency, std::uint16_t(15));
    QCOMPARE(panel.StepGrid.Cell(4, 1), QStringLiteral("15"));
}

void TestStepLogic::refillDropsPendingValuesWithoutRecheckingThem()
{
    TScriptedPrompter prompter;
    TPanel panel;
    // Step 2 was read from a file with a frame beyond the block's frames.
    auto block = MakeBlock(2, {1, 0, 7});
    // Showing a block does not check what it holds: frame 7 is out of range for two frame images
    // and is displayed without a message.
    panel.Show(*block);
    QVERIFY(prompter.Messages.isEmpty());
    panel.Type(1, 2, "1"); // typed, not stored
    // The refill puts step 2's frame 7 into the pending cell and moves the
    // selection through row 1: no check of a value the user never typed.
    panel.Steps.Down();
    QVERIFY(prompter.Messages.isEmpty());
    QCOMPARE(panel.Steps.FAnimCellChecked, true);
    // Down swapped the steps in rows 2 and 3. The moved step still has frame 0, so the typed 1 was
    // dropped and not stored on the way.
    QCOMPARE(panel.StepFrames(*block), QList<int>({1, 7, 0}));
    QCOMPARE(panel.StepGrid.Cell(1, 2), QStringLiteral("7"));
    QCOMPARE(panel.StepGrid.CurrentRow(), 3);
}

void TestStepLogic::pendingCellOfAVanishedStepIsDropped()
{
    TScriptedPrompter prompter;
    TPanel panel;
    auto block = MakeBlock(2, {1});
    panel.Show(*block);
    panel.Type(1, 1, "5"); // out of range, pending
    prompter.MessageAnswers.enqueue(mrOk);
    // The tool bar's Delete does not take the focus: nothing is checked first.
    panel.Steps.Delete();
    QCOMPARE(prompter.Messages.size(), 1);
    QCOMPARE(int(block->AnimNumFrames()), 0);
    panel.Steps.Exit(); // the step is gone: nothing to check or restore
    // A row without a step passes the check, otherwise the stale cell would block every later
    // selection.
    QVERIFY(panel.Steps.ValidateAnimSequenceCell(1, 1));
    QCOMPARE(prompter.Messages.size(), 1);
}

void TestStepLogic::headingGridStoresOnSelectionEnterAndExit()
{
    TScriptedPrompter prompter;
    TPanel panel;
    auto block = MakeBlock(3, {0});
    // Point 2 belongs to East, the heading in row 2. Its Y of 2 has to survive the edit of X
    // below.
    block->SetHeadingPoint(2, {1, 2});
    panel.Show(*block);
    QCOMPARE(panel.HeadGrid.RowCount(), 5);
    QCOMPARE(panel.HeadGrid.Cell(0, 3), QStringLiteral("South East"));
    QCOMPARE(panel.HeadGrid.Cell(2, 2), QStringLiteral("2"));

    // Type 12 into X of East, then click South.
    panel.Headings.SelectCell(1, 2);
    panel.HeadGrid.SetCurrent(1, 2);
    QVERIFY(panel.Headings.EditingEnabled());
    panel.Headings.EditorOpened(1, 2);
    panel.HeadGrid.SetCell(1, 2, "12");
    panel.Renders.clear();
    // A frame other than 0, so the draw below shows that the heading change keeps the current
    // frame.
    block->SetCurFrame(1);
    // The pending 12 is stored under the old heading before the new one becomes current. In the
    // other order it could end up in South's point.
    panel.Headings.SelectCell(1, 4);
    QCOMPARE(block->GetHeadingPoint(2), (TPoint{12, 2}));
    QCOMPARE(int(block->CurHeading()), 4);
    QCOMPARE(panel.Renders, std::vector<TRender>({{1, 4}}));

    // A lone "-" and Enter store 0 and show "0".
    panel.Headings.EditorOpened(2, 4);
    panel.HeadGrid.SetCell(2, 4, "-");
    // Enter passes because this grid has no range to check: whatever is not a number is stored as
    // 0.
    QVERIFY(panel.Headings.KeyPress(QChar(KeyEnter)));
    QCOMPARE(panel.HeadGrid.Cell(2, 4), QStringLiteral("0"));
    QCOMPARE(block->GetHeadingPoint(4).Y, 0);
    QVERIFY(!panel.Headings.KeyPress(QChar(u'x')));

    // A value still pending when the focus leaves the grid is stored.
    panel.Headings.EditorOpened(1, 0);
    // Column 1 is X, so the minus sign and both digits go to the X of heading 0.
    panel.HeadGrid.SetCell(1, 0, "-40");
    panel.Headings.Exit();
    QCOMPARE(block->GetHeadingPoint(0).X, -40);
    QVERIFY(prompter.Messages.isEmpty());

    // Column 0 holds the names and is not editable.
    panel.Headings.SelectCell(0, 1);
    QVERIFY(!panel.Headings.EditingEnabled());
}

void TestStepLogic::headingGridOfABlockWithoutFrames()
{
    TPanel panel;
    TCTPMoveAnim empty;
    panel.Show(empty);
    // Gives the heading a known value, so that a selection of row 3 that took effect would show.
    empty.SetCurHeading(0);
    panel.Headings.SelectCell(1, 3);
    QCOMPARE(int(empty.CurHeading()), 0);
    QVERIFY(!panel.Headings.EditingEnabled());
    QVERIFY(panel.Renders.empty());
}

// Changing from five headings to one removes the row that still has a pending edit. The value must
// be written neither to the old block nor to the new one's only heading.
void TestStepLogic::headingGridRefillForAOneHeadingBlock()
{
    TPanel panel;
    auto penta = MakeBlock(2, {0});
    panel.Show(*penta);
    panel.Headings.SelectCell(2, 3);
    panel.HeadGrid.SetCurrent(2, 3);
    panel.Headings.EditorOpened(2, 3);
    panel.HeadGrid.SetCell(2, 3, "66"); // pending when the block changes

    TCTPIdleAnim idle;
    idle.SetIsDirectional(0);
    idle.SetNumFrames(1);
    // These values differ from the pending 66 and from 0, so a stray store would show in the
    // comparison below.
    idle.SetHeadingPoint(0, {-3, 4});
    panel.Renders.clear();
    panel.Show(idle);
    QCOMPARE(panel.HeadGrid.RowCount(), 1);
    QCOMPARE(panel.HeadGrid.Cell(0, 0), QStringLiteral("Unidirectional"));
    QCOMPARE(panel.HeadGrid.Cell(1, 0), QStringLiteral("-3"));
    QCOMPARE(panel.HeadGrid.Cell(2, 0), QStringLiteral("4"));
    QCOMPARE(panel.HeadGrid.CurrentRow(), 0);
    // Only the row goes back to 0; the column selected before the change is kept.
    QCOMPARE(panel.HeadGrid.CurrentCol(), 2);
    // The pending cell's row has gone: nothing was stored into either block.
    QCOMPARE(penta->GetHeadingPoint(3).Y, 0);
    QCOMPARE(idle.GetHeadingPoint(0), (TPoint{-3, 4}));
    QCOMPARE(int(idle.CurHeading()), 0);
}

void TestStepLogic::numberEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    const QString playback0 = QStringLiteral("Playback time must not be 0");
    // These fields hold 16 bits, so the number is cut before it is stored and the field then shows
    // what was stored: 70000 becomes 4464.
    QTest::newRow("first frame 70000") << "first" << "70000" << 4464 << "4464" << "";
    QTest::newRow("first frame pasted letters") << "first" << "x1" << 0 << "0" << "";
    QTest::newRow("delay 65537") << "delay" << "65537" << 1 << "1" << "";
    // An empty field counts as 0, which a playback time must not be. The old 20 stays and is given
    // back as the text to show.
    QTest::newRow("playback empty") << "playback" << "" << 20 << "20" << playback0;
    // The test for 0 comes after the cut to 16 bits: 65536 becomes 0 and is refused, while 65537
    // becomes 1 and is stored.
    QTest::newRow("playback 65536") << "playback" << "65536" << 20 << "20" << playback0;
    QTest::newRow("playback 65537") << "playback" << "65537" << 1 << "1" << "";
    QTest::newRow("playback 300") << "playback" << "300" << 300 << "300" << "";
    // The typed number has no effect here. The message appears and the field goes back to the
    // block's own 3.
    QTest::newRow("sprite frames") << "numframes" << "9" << 3 << "3"
                                   << "Modifying number of Sprite Frames has not been implemented yet";
}

void TestStepLogic::numberEdits()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    TScriptedPrompter prompter;
    auto block = MakeBlock(3, {});
    // The value that a refused playback time has to leave in place.
    block->SetAnimPlaybackTime(20);
    // Each edit returns the text that its field should show afterwards, which is compared apart
    // from the value in the block.
    QString result;
    int value = 0;
    if (edit == "first") {
        result = AnimFieldEdits::SpriteFirstFrameExit(*block, text);
        value = block->FirstFrame();
    } else if (edit == "delay") {
        result = AnimFieldEdits::AnimDelayExit(*block, text);
        value = block->AnimDelay();
    } else if (edit == "playback") {
        result = AnimFieldEdits::AnimPlaybackTimeExit(*block, text);
        value = block->AnimPlaybackTime();
    } else {
        result = AnimFieldEdits::SpriteNumFramesExit(*block);
        value = block->NumFrames();
    }
    QCOMPARE(value, stored);
    QCOMPARE(result, shown);
    QCOMPARE(prompter.Messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(prompter.Messages[0].Text, message);
        QCOMPARE(prompter.Messages[0].Type, TMsgDlgType::mtInformation);
    }
}

// The edit changes the block alone. The grid and the reported step count follow only when the grid
// is filled again, so the caller has to do both.
void TestStepLogic::stepCountEdit()
{
    TScriptedPrompter prompter;
    TPanel panel;
    auto block = MakeBlock(3, {1, 2, 1, 2});
    panel.Show(*block);

    // Growing appends default steps without a question.
    AnimFieldEdits::AnimNumFramesExit(*block, "6");
    panel.Steps.FillAnimSequenceGrid();
    QCOMPARE(int(block->AnimNumFrames()), 6);
    // Row 6 is the last appended step, shown with the default transparency.
    QCOMPARE(panel.StepGrid.Cell(4, 6), QStringLiteral("15"));
    QVERIFY(prompter.Messages.isEmpty());

    // 65536 counts as 0: the question names all six steps. No keeps them.
    prompter.MessageAnswers.enqueue(mrNo);
    AnimFieldEdits::AnimNumFramesExit(*block, "65536");
    QCOMPARE(prompter.Messages.size(), 1);
    QCOMPARE(prompter.Messages[0].Text,
             QStringLiteral("This operation will remove the laset 6 Animation Frames.\r\nDo you want to continue?"));
    QCOMPARE(prompter.Messages[0].Type, TMsgDlgType::mtConfirmation);
    QCOMPARE(prompter.Messages[0].Buttons, TMsgDlgButtons(mbYes | mbNo));
    // The refusal keeps every step, including the two just added.
    QCOMPARE(int(block->AnimNumFrames()), 6);

    prompter.MessageAnswers.enqueue(mrYes);
    AnimFieldEdits::AnimNumFramesExit(*block, "0");
    panel.Steps.FillAnimSequenceGrid();
    QCOMPARE(int(block->AnimNumFrames()), 0);
    QCOMPARE(panel.StepGrid.RowCount(), 1);
    // The fill reports 0 as well, so the count on show does not stay at 6.
    QCOMPARE(panel.StepCountShown, 0);
}

// Runs the tests with a core application only, so no display is needed. The include after it
// brings in the code generated for the test class, which is declared in this source file and so
// has to come first.
QTEST_GUILESS_MAIN(TestStepLogic)
#include "tst_steplogic.moc"
