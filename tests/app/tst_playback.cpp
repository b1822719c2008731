// Playback: the ticks walk the steps (and the headings), Play, Pause and
// Stop with the play button, a failing tick stops, and a tick draws what the
// still view draws for the same frame whatever layers are chosen. The tick
// handlers are called directly instead of waiting for the timer.
#include "ViewTestWindow.h"

#include "AppTestMain.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QCheckBox>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace viewtest;

namespace {

// The image the view shows: the colour of the 1 x 1 colour frames.
int ShownImage(const TViewWindow &w)
{
    const TColor shown = w.Surface().GetPixel(0, 0);
    for (int i = 0; i < 200; ++i)
        if (ImageColour(i) == shown)
            return i;
    return -1;
}

void Tick(TViewWindow &w)
{
    w.Tick();
}

} // namespace

class TestPlayback : public QObject {
    Q_OBJECT

private slots:
    void ticksWalkTheSteps();
    void allHeadingsWrapToTheNextHeading();
    void clickingABlockShowsItsFirstHeadingAfterPlayingAllHeadings();
    void playPauseStop();
    void playButtonIsOneButtonForOneCommand();
    void failingTickStops_data();
    void failingTickStops();
    void tickDrawsAsTheStillView_data();
    void tickDrawsAsTheStillView();
    void layersChangedWhilePlaying();
};

void TestPlayback::ticksWalkTheSteps()
{
    TViewWindow w;
    w.Open(ColourSprite(7, {4, 5, 6}));
    QCOMPARE(w->FCurAnim->CurAnimFrame(), 0);
    QList<int> shown;
    for (int i = 0; i < 4; ++i) {
        Tick(w);
        shown << ShownImage(w);
    }
    QCOMPARE(shown, (QList<int>{5, 6, 4, 5}));
    // The ticks leave the current frame and the heading alone.
    QCOMPARE(w->FCurAnim->CurFrame(), 0);
    QCOMPARE(w->FCurAnim->CurHeading(), 0);
}

void TestPlayback::allHeadingsWrapToTheNextHeading()
{
    TViewWindow w;
    w.Open(ColourUnit(3, {0, 1, 2}));
    w->cbPlayAllHeadings->setChecked(true);
    w->FCurAnim->SetCurAnimFrame(2);
    w->FCurAnim->SetCurHeading(4);
    Tick(w);
    QCOMPARE(w->FCurAnim->CurHeading(), 0);
    QCOMPARE(ShownImage(w), 0);
    Tick(w);
    Tick(w);
    Tick(w);  // wraps: heading 1, step 0 = image 2 * 3 * 1 + 0
    QCOMPARE(w->FCurAnim->CurHeading(), 1);
    QCOMPARE(ShownImage(w), 6);

    // Without all headings the heading stays.
    w->cbPlayAllHeadings->setChecked(false);
    for (int i = 0; i < 3; ++i)
        Tick(w);
    QCOMPARE(w->FCurAnim->CurHeading(), 1);
    QCOMPARE(ShownImage(w), 6);
}

void TestPlayback::clickingABlockShowsItsFirstHeadingAfterPlayingAllHeadings()
{
    // Move: five headings of three 1 x 1 frames in colours of their own, steps
    // of frames 0, 1, 2; Idle beside it in the block list.
    fixture::Block move;
    move.dirFlag = 1;
    move.width = 1;
    move.height = 1;
    move.numFrames = 3;
    for (int i = 0; i < 30; ++i)
        move.records.push_back(ColourRecord(ImageWord(i)));
    move.seq.steps = {{0, 0, 0, 15}, {1, 0, 0, 15}, {2, 0, 0, 15}};
    fixture::UnitBlocks blocks;
    blocks[0] = move;
    blocks[2] = fixture::UniBlock();
    TViewWindow w;
    w.Open(fixture::Unit13(blocks, fixture::Footer()));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    QListWidget *list = w->lbAnim;
    QCOMPARE(list->item(0)->text(), QStringLiteral("Move"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Idle"));
    TCTPAnimBlock &moveBlock = w->FSpriteFile->MoveAnim();

    // Play all headings until the fourth heading is on show; the heading grid
    // stays on its first row, as ticks do not move it.
    w->cbPlayAllHeadings->setChecked(true);
    w->aPlayPlay->trigger();
    for (int i = 0; i < 3 * 3; ++i)
        Tick(w);
    w->aPlayPause->trigger();
    QCOMPARE(moveBlock.CurHeading(), 3);
    QCOMPARE(ShownImage(w), 2 * 3 * 3 + 0);
    QCOMPARE(w->sgHeadings->currentRow(), 0);

    // Another block, then Move again: Move is shown in its first heading.
    auto click = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    click(1);
    QCOMPARE(w->FCurAnim, static_cast<TCTPAnimBlock *>(&w->FSpriteFile->IdleAnim()));
    click(0);
    QCOMPARE(w->FCurAnim, static_cast<TCTPAnimBlock *>(&moveBlock));
    QCOMPARE(ShownImage(w), int(moveBlock.CurFrame()));  // heading 0's image
    QCOMPARE(moveBlock.CurHeading(), 0);
    QCOMPARE(w->sgHeadings->currentRow(), 0);
    // Playing on goes on in that heading.
    w->cbPlayAllHeadings->setChecked(false);
    const int step = moveBlock.CurAnimFrame();
    w->aPlayPlay->trigger();
    Tick(w);
    QCOMPARE(ShownImage(w), (step + 1) % 3);
    QVERIFY(w.Prompter.Messages.isEmpty());
}

void TestPlayback::playPauseStop()
{
    TViewWindow w;
    w.Open(ColourUnit(4, {1, 2, 3}));
    w->FCurAnim->SetCurHeading(2);
    w->ShowFrame(0);
    QCOMPARE(w->tbPlayPause->defaultAction(), w->aPlayPlay);
    QVERIFY(!w->tbPlayPause->isChecked());

    // The play button runs Play, then Pause.
    QTest::mouseClick(w->tbPlayPause, Qt::LeftButton);
    QVERIFY(w->PlayTimer->isActive());
    QCOMPARE(w->PlayTimer->interval(), 100);
    QCOMPARE(w->tbPlayPause->defaultAction(), w->aPlayPause);
    QVERIFY(w->tbPlayPause->isChecked());
    QCOMPARE(ShownImage(w), 2 * 4 * 2 + 0);  // nothing drawn yet: still frame 0

    Tick(w);
    Tick(w);
    QCOMPARE(ShownImage(w), 16 + 3);
    QTest::mouseClick(w->tbPlayPause, Qt::LeftButton);
    QVERIFY(!w->PlayTimer->isActive());
    QCOMPARE(w->tbPlayPause->defaultAction(), w->aPlayPlay);
    QVERIFY(!w->tbPlayPause->isChecked());
    QCOMPARE(ShownImage(w), 16 + 3);  // the last frame stays

    // Play again goes on with the following step.
    w->aPlayPlay->trigger();
    Tick(w);
    QCOMPARE(ShownImage(w), 16 + 1);

    // Stop shows frame 0 of the heading and keeps the step.
    w->FCurAnim->SetCurFrame(2);
    w->aPlayStop->trigger();
    QVERIFY(!w->PlayTimer->isActive());
    QCOMPARE(w->tbPlayPause->defaultAction(), w->aPlayPlay);
    QVERIFY(!w->tbPlayPause->isChecked());
    QCOMPARE(w->FCurAnim->CurFrame(), 0);
    QCOMPARE(ShownImage(w), 16 + 0);
    QCOMPARE(w->FCurAnim->CurAnimFrame(), 0);
    w->aPlayPlay->trigger();
    Tick(w);
    QCOMPARE(ShownImage(w), 16 + 2);

    // Stop while stopped still shows frame 0.
    w->aPlayPause->trigger();
    w->FCurAnim->SetCurFrame(3);
    w->aPlayStop->trigger();
    QCOMPARE(w->FCurAnim->CurFrame(), 0);
    QCOMPARE(ShownImage(w), 16 + 0);
    QVERIFY(w.Prompter.Messages.isEmpty());
}

void TestPlayback::playButtonIsOneButtonForOneCommand()
{
    TViewWindow w;
    w.Open(ColourUnit(4, {1, 2, 3}));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
    QToolButton *button = w->tbPlayPause;
    const QImage atStart = button->grab().toImage();
    auto boundTo = [button](QAction *command) {
        QCOMPARE(button->defaultAction(), command);
        QCOMPARE(button->actions(), QList<QAction *>{command});
        QCOMPARE(button->menu(), nullptr);
    };
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(button, Qt::LeftButton);
        boundTo(w->aPlayPause);
        QTest::mouseClick(button, Qt::LeftButton);
        boundTo(w->aPlayPlay);
    }
    w->aPlayPlay->trigger();
    w->aPlayStop->trigger();
    boundTo(w->aPlayPlay);
    // Bound to Play again it looks as it did at start: no drop-down arrow.
    QCOMPARE(button->grab().toImage(), atStart);

    // A long press opens no menu; it is an ordinary click.
    QString popup;
    const int delay = button->style()->styleHint(QStyle::SH_ToolButton_PopupDelay, nullptr, button);
    QTimer::singleShot(delay + 300, [&popup] {
        if (QWidget *shown = QApplication::activePopupWidget()) {
            popup = shown->metaObject()->className();
            shown->close();
        }
    });
    QTest::mousePress(button, Qt::LeftButton);
    QTest::qWait(delay + 500);
    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(popup, QString());
    boundTo(w->aPlayPause);
    QVERIFY(w->PlayTimer->isActive());
    QVERIFY(button->isChecked());
}

void TestPlayback::failingTickStops_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<int>("ticksBeforeStop");

    QTest::newRow("frames but no steps") << QList<int>{} << 1;
    QTest::newRow("a step beyond the images") << QList<int>{1, 40, 0} << 1;
    QTest::newRow("last step beyond the images") << QList<int>{1, 0, 9} << 2;
}

void TestPlayback::failingTickStops()
{
    QFETCH(QList<int>, steps);
    QFETCH(int, ticksBeforeStop);

    TViewWindow w;
    std::vector<std::uint16_t> frames(steps.begin(), steps.end());
    w.Open(ColourSprite(2, frames));
    for (bool layers : {false, true}) {
        w->aRenderImage->setChecked(layers);
        w->FCurAnim->SetCurAnimFrame(0);
        w->aPlayPlay->trigger();
        for (int i = 0; i < ticksBeforeStop; ++i) {
            QVERIFY(w->PlayTimer->isActive());
            Tick(w);
        }
        QVERIFY(!w->PlayTimer->isActive());
        QCOMPARE(w->tbPlayPause->defaultAction(), w->aPlayPlay);
        QCOMPARE(ShownImage(w), 0);
        QVERIFY(w.Prompter.Messages.isEmpty());
    }
}

void TestPlayback::tickDrawsAsTheStillView_data()
{
    QTest::addColumn<int>("layers");  // bits: 1 image, 2 mask, 4 shadow
    QTest::addColumn<int>("shadowMode");
    for (int layers = 0; layers < 8; ++layers)
        for (int mode : {0, 2})
            QTest::addRow("layers %d, mode %d", layers, mode) << layers << mode;
}

void TestPlayback::tickDrawsAsTheStillView()
{
    QFETCH(int, layers);
    QFETCH(int, shadowMode);

    // Two frames of the mixed row; a black shadow colour, so that the mask
    // and shadow drawing shows the shadow in red in both.
    TViewWindow w;
    const fixture::Bytes record = fixture::Record({MixedRow()});
    const fixture::Bytes other = fixture::Record({std::vector<std::uint16_t>{0x0D03, 0x0C01, 0x07E0, 0xFA00}});
    w.Open(SingleSprite(5, 1, 2, {record, other, record, other}, {0, 1}));
    w->FSettings.Colors.FBGColor = 0x204060;
    w->FSettings.Colors.FSHColor = 0;
    w->FSettings.Preferences.FShadowMode = quint8(shadowMode);
    const bool image = layers & 1, mask = layers & 2, shadow = layers & 4;
    if (image)
        w->aRenderImage->trigger();
    if (mask)
        w->aRenderTranspMask->trigger();
    if (shadow)
        w->aRenderShadow->trigger();

    w->FCurAnim->SetCurFrame(1);
    w->ShowFrame(1);
    const std::vector<TColor> still = w.Row();

    w->FCurAnim->SetCurFrame(0);
    w->ShowFrame(0);
    w->aPlayPlay->trigger();
    Tick(w);  // step 1: frame 1
    QCOMPARE(w->FCurAnim->CurAnimFrame(), 1);
    QCOMPARE(w.Row(), still);
}

void TestPlayback::layersChangedWhilePlaying()
{
    // The toggles do not redraw while playing, so the next tick alone must
    // bring the fill and the layers they choose: the mask alone on black,
    // and back to the background colour. Pixel 4 is never drawn by the
    // frame and shows the fill.
    TViewWindow w;
    w.Open(MixedSprite());
    w->FSettings.Colors.FBGColor = 0x204060;
    w->ShowFrame(0);
    QCOMPARE(w.Row().back(), 0x204060u);

    w->aPlayPlay->trigger();
    w->aRenderTranspMask->trigger();
    QCOMPARE(w.Row().back(), 0x204060u);  // not redrawn yet
    Tick(w);
    QCOMPARE(w.Row(), (std::vector<TColor>{0xFFFFFF, 0x808080, 0, 0, 0}));

    w->aRenderTranspMask->trigger();
    Tick(w);
    QCOMPARE(w.Row().back(), 0x204060u);
    QCOMPARE(w.Row().front(), 0x0000F8u);
    QVERIFY(w->PlayTimer->isActive());
}

KAVRIN_APP_TEST_MAIN(TestPlayback)
#include "tst_playback.moc"
