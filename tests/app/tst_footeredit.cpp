// The footer points dialog: its titles, the exchange with a sprite's footer
// (every table in its own columns), the cell reading, the key filter, and
// OK against Cancel.
#include "FooterEditUnit.h"

#include "AppTestMain.h"
#include "SpriteFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// Distinct values for every table, heading and axis, so that a table read
// from or written to the wrong columns shows.
THeadingPoints Points(int table)
{
    THeadingPoints p{};
    for (int h = 0; h < 5; ++h)
        p[std::size_t(h)] = {table * 100 + h * 10 + 1, -(table * 100 + h * 10 + 2)};
    return p;
}

void FillFooter(TCTPSpriteFile &s)
{
    s.HasAttackFirePoints = 1;
    s.AttackFirePoints = Points(1);
    s.HasWorkFirePoints = 0;
    s.WorkFirePoints = Points(2);
    s.MoveOffsets = Points(3);
    s.IdleShieldPoints = Points(4);
    s.AttackShieldPoints = Points(5);
    s.MoveShieldPoints = Points(6);
    s.WorkShieldPoints = Points(7);
    s.VictoryDeathShieldPoints = Points(8);
    s.IsDeathAnim = 1;
}

void CloseWith(TFooterEditDialog &dialog, QPushButton *button)
{
    QTimer::singleShot(0, &dialog, [button] { button->click(); });
}

} // namespace

class TestFooterEdit : public QObject {
    Q_OBJECT
private slots:
    void titlesAtCreation();
    void blockTitlesStandWholeOverTheirColumns();
    void footerGoesToItsColumnsAndBack();
    void cellsReadAsInt32_data();
    void cellsReadAsInt32();
    void okStoresCancelKeeps();
    void keysOtherThanDigitsAreDropped();
    void enterInACellDoesNotClose();
    void lastPageIsKept();
    void versionTwoFooterEditedAndSaved();
};

void TestFooterEdit::titlesAtCreation()
{
    TFooterEditDialog d;
    QCOMPARE(d.windowTitle(), QString("Edit Shield Points, Fire Points, and Move Offsets"));
    QCOMPARE(d.pcFooter->currentWidget(), d.tsShieldPoints);
    QCOMPARE(d.cbHasAttackFirepoints->text(), QString("Has &Attack Fire Points"));
    QCOMPARE(d.lNoteFirePonts->text(), QString("Note! This is not used in the game."));
    QCOMPARE(d.btnOK->text(), QString("&OK"));
    const QStringList headings{"North", "North East", "East", "South East", "South"};
    struct { QTableWidget *grid; int columns; } grids[] = {
        {d.sgShieldPoints, 11}, {d.sgFirePoints, 5}, {d.sgMoveOffset, 3}};
    for (auto g : grids) {
        QCOMPARE(g.grid->rowCount(), 6);
        QCOMPARE(g.grid->columnCount(), g.columns);
        QCOMPARE(g.grid->item(0, 0)->text(), QString("Heading \\ Point"));
        QCOMPARE(g.grid->columnWidth(0), 96);
        for (int r = 1; r < 6; ++r)
            QCOMPARE(g.grid->item(r, 0)->text(), headings[r - 1]);
        for (int c = 1; c < g.columns; ++c)
            QCOMPARE(g.grid->item(0, c)->text(), QString(c % 2 ? "X" : "Y"));
        // Title cells cannot be edited.
        QVERIFY(!(g.grid->item(0, 1)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(g.grid->item(1, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(g.grid->item(1, 1)->flags() & Qt::ItemIsEditable);
    }
}

void TestFooterEdit::blockTitlesStandWholeOverTheirColumns()
{
    // In the program's 8-point interface font each block title is shown in
    // full, inside the dialog, apart from its neighbours and with its middle
    // over its own two columns, also "Victory/Death", which is wider than
    // those columns.
    const QFont saved = QApplication::font();
    QFont font = saved;
    font.setPointSizeF(8);
    QApplication::setFont(font);
    {
        TFooterEditDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QList<QLabel *> labels{d.lIdle, d.lAttack, d.lMove, d.lWork, d.lVictoryDeath};
        QTableWidget *grid = d.sgShieldPoints;
        for (int i = 0; i < labels.size(); ++i) {
            QLabel *label = labels[i];
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), qPrintable(label->text()));
            QVERIFY(d.rect().contains(QRect(label->mapTo(&d, QPoint(0, 0)), label->size())));
            const int middle = label->mapTo(&d, label->rect().center()).x();
            const int columnsLeft =
                grid->mapTo(&d, QPoint(0, 0)).x() + grid->frameWidth() + grid->columnViewportPosition(2 * i + 1);
            const int columnsRight = columnsLeft + grid->columnWidth(2 * i + 1) + grid->columnWidth(2 * i + 2);
            QVERIFY2(middle >= columnsLeft && middle < columnsRight, qPrintable(label->text()));
            if (i > 0) {
                const QLabel *before = labels[i - 1];
                const int textRight = before->x() + (before->width() + before->fontMetrics().horizontalAdvance(before->text())) / 2;
                const int textLeft = label->x() + (label->width() - label->fontMetrics().horizontalAdvance(label->text())) / 2;
                QVERIFY2(textLeft > textRight, qPrintable(label->text()));
            }
        }
    }
    QApplication::setFont(saved);
}

void TestFooterEdit::footerGoesToItsColumnsAndBack()
{
    TCTPSpriteFile source;
    FillFooter(source);
    TFooterEditDialog d;
    d.LoadFromSprite(source);

    // A few cells pinned by hand: table, row (heading + 1), column.
    QCOMPARE(d.sgFirePoints->item(1, 1)->text(), QString("101"));    // attack fire, North X
    QCOMPARE(d.sgFirePoints->item(3, 4)->text(), QString("-222"));   // work fire, East Y
    QCOMPARE(d.sgMoveOffset->item(5, 2)->text(), QString("-342"));   // move offset, South Y
    QCOMPARE(d.sgShieldPoints->item(1, 1)->text(), QString("401"));  // idle, North X
    QCOMPARE(d.sgShieldPoints->item(2, 6)->text(), QString("-612")); // move, North East Y
    QCOMPARE(d.sgShieldPoints->item(5, 9)->text(), QString("841"));  // victory/death, South X
    QVERIFY(d.cbHasAttackFirepoints->isChecked());
    QVERIFY(!d.cbHasWorkFirePoints->isChecked());

    TCTPSpriteFile target;
    target.IsDeathAnim = 0;
    d.SaveToSprite(target);
    QCOMPARE(target.HasAttackFirePoints, std::uint8_t(1));
    QCOMPARE(target.HasWorkFirePoints, std::uint8_t(0));
    QVERIFY(target.AttackFirePoints == source.AttackFirePoints);
    QVERIFY(target.WorkFirePoints == source.WorkFirePoints);
    QVERIFY(target.MoveOffsets == source.MoveOffsets);
    QVERIFY(target.IdleShieldPoints == source.IdleShieldPoints);
    QVERIFY(target.AttackShieldPoints == source.AttackShieldPoints);
    QVERIFY(target.MoveShieldPoints == source.MoveShieldPoints);
    QVERIFY(target.WorkShieldPoints == source.WorkShieldPoints);
    QVERIFY(target.VictoryDeathShieldPoints == source.VictoryDeathShieldPoints);
    QCOMPARE(target.IsDeathAnim, std::uint8_t(0));  // not the dialog's
}

void TestFooterEdit::cellsReadAsInt32_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("lone minus") << "-" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("minus inside") << "1-2" << 0;
    QTest::newRow("plus sign") << "+5" << 0;
    QTest::newRow("blank") << " 5" << 0;
    QTest::newRow("hexadecimal") << "$10" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("negative") << "-5" << -5;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("one too large") << "2147483648" << 0;
    QTest::newRow("one too small") << "-2147483649" << 0;
    QTest::newRow("far too large") << "99999999999999999999" << 0;
}

void TestFooterEdit::cellsReadAsInt32()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    TFooterEditDialog d;
    d.sgShieldPoints->item(3, 8)->setText(text);  // work shield, East Y
    QCOMPARE(d.WorkShieldPoints()[2].Y, value);
    QCOMPARE(d.sgShieldPoints->item(3, 8)->text(), text);  // reading changes no cell
}

void TestFooterEdit::okStoresCancelKeeps()
{
    TFooterEditDialog d;
    TCTPSpriteFile sprite;
    FillFooter(sprite);
    sprite.HasWorkFirePoints = 2;  // a flag byte as a file may hold it

    // Cancel after an edit: nothing changes.
    QTimer::singleShot(0, &d, [&d] {
        d.sgShieldPoints->item(1, 1)->setText("");
        d.btnCancel->click();
    });
    QVERIFY(!d.Execute(sprite));
    QCOMPARE(sprite.IdleShieldPoints[0].X, 401);
    QCOMPARE(sprite.HasWorkFirePoints, std::uint8_t(2));

    // OK after clearing a cell: that coordinate becomes 0, the flag 1.
    QTimer::singleShot(0, &d, [&d] {
        d.sgShieldPoints->item(1, 1)->setText("");
        d.btnOK->click();
    });
    QVERIFY(d.Execute(sprite));
    QCOMPARE(sprite.IdleShieldPoints[0].X, 0);
    QCOMPARE(sprite.IdleShieldPoints[0].Y, -402);
    QCOMPARE(sprite.HasWorkFirePoints, std::uint8_t(1));

    // A sprite without footer opens with zeros and stores them on OK.
    TCTPSpriteFile empty;
    CloseWith(d, d.btnOK);
    QVERIFY(d.Execute(empty));
    QCOMPARE(d.sgShieldPoints->item(1, 1)->text(), QString("0"));
    QVERIFY(empty.IdleShieldPoints == THeadingPoints{});
}

void TestFooterEdit::keysOtherThanDigitsAreDropped()
{
    TFooterEditDialog d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTableWidget *grid = d.sgShieldPoints;
    grid->setFocus();
    grid->setCurrentCell(2, 3);
    grid->item(2, 3)->setText("");
    // A letter on the grid itself does not even open the editor.
    QTest::keyClicks(grid, "x");
    QVERIFY(!grid->findChild<QLineEdit *>() || !grid->findChild<QLineEdit *>()->isVisible());
    QTest::keyClicks(grid, "-");
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, "1a2 b.3");
    QCOMPARE(editor->text(), QString("-123"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(editor->text(), QString("-12"));
}

void TestFooterEdit::enterInACellDoesNotClose()
{
    TFooterEditDialog d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTableWidget *grid = d.sgShieldPoints;
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    QTest::keyClicks(grid, "4");
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, "2");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QTest::keyClick(grid, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(d.IdleShieldPoints()[0].X, 42);
}

void TestFooterEdit::lastPageIsKept()
{
    TFooterEditDialog d;
    TCTPSpriteFile sprite;
    QTimer::singleShot(0, &d, [&d] {
        d.pcFooter->setCurrentWidget(d.tsMoveOffset);
        d.btnCancel->click();
    });
    d.Execute(sprite);
    CloseWith(d, d.btnCancel);
    d.Execute(sprite);
    QCOMPARE(d.pcFooter->currentWidget(), d.tsMoveOffset);
}

void TestFooterEdit::versionTwoFooterEditedAndSaved()
{
    // A version 2.0 unit file holds only the shield points: the dialog shows
    // zeros for fire points and move offsets; what is edited there is saved
    // (the file becomes version 1.3) and read back.
    fixture::UnitBlocks blocks;
    blocks[0] = fixture::PentaBlock();
    fixture::Footer footer = fixture::SampleFooter();
    TCTPSpriteFile sprite;
    sprite.LoadFromBytes(fixture::Unit20(blocks, footer));
    TFooterEditDialog d;
    d.LoadFromSprite(sprite);
    QCOMPARE(d.sgFirePoints->item(1, 1)->text(), QString("0"));
    QCOMPARE(d.sgMoveOffset->item(5, 2)->text(), QString("0"));
    QCOMPARE(d.sgShieldPoints->item(1, 1)->text(), QString::number(footer.shields[0][0].x));
    QCOMPARE(d.sgShieldPoints->item(5, 10)->text(), QString::number(footer.shields[4][4].y));
    d.sgFirePoints->item(2, 3)->setText("-17");  // work fire point, North East X
    d.SetHasWorkFirePoints(true);
    d.SaveToSprite(sprite);

    TCTPSpriteFile reread;
    reread.LoadFromBytes(sprite.SaveToBytes());
    QCOMPARE(reread.GetVersionString(), std::string("1.3"));
    QCOMPARE(reread.WorkFirePoints[1].X, -17);
    QCOMPARE(reread.HasWorkFirePoints, std::uint8_t(1));
    QCOMPARE(reread.VictoryDeathShieldPoints[4].Y, footer.shields[4][4].y);
}

KAVRIN_APP_TEST_MAIN(TestFooterEdit)
#include "tst_footeredit.moc"
