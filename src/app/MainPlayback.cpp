// The main window: playback. PlayTimer ticks every 100 ms; each tick moves
// the block on show to its next step (and, with "Play All Headings", to the
// next heading when the sequence wraps) and draws that step's frame as the
// still view would, in the layers the toggles choose at that tick. Any
// failure in a tick stops playback.
#include "MainUnit.h"

#include "CTPSpriteUnit.h"
#include "SpriteView.h"

#include <QAction>
#include <QCheckBox>
#include <QTimer>
#include <QToolButton>

void TMainForm::WirePlaybackEvents()
{
    // The play button stays down while it is bound to Pause.
    aPlayPause->setCheckable(true);
}

// Binds the play button to Command alone. A tool button keeps every action
// it was ever given and offers the others in a drop-down menu, so the
// command it was bound to before is taken off it first.
static void BindPlayButton(QToolButton *Button, QAction *Command)
{
    for (QAction *bound : Button->actions())
        if (bound != Command)
            Button->removeAction(bound);
    Button->setDefaultAction(Command);
}

void TMainForm::aPlayPlayExecute(QObject *)
{
    aPlayPause->setChecked(true);
    BindPlayButton(tbPlayPause, aPlayPause);
    PlayTimer->start();
}

void TMainForm::aPlayPauseExecute(QObject *)
{
    aPlayPause->setChecked(false);
    BindPlayButton(tbPlayPause, aPlayPlay);
    tbPlayPause->setChecked(false);
    PlayTimer->stop();
}

void TMainForm::aPlayStopExecute(QObject *)
{
    aPlayPause->setChecked(false);
    BindPlayButton(tbPlayPause, aPlayPlay);
    tbPlayPause->setChecked(false);
    PlayTimer->stop();
    if (!FCurAnim)
        return;
    FCurAnim->SetCurFrame(0);
    // A failure of this redraw stops nothing further.
    const bool outer = FStopRedrawing;
    FStopRedrawing = true;
    struct TRestore {
        bool &Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{FStopRedrawing, outer};
    ShowFrame(0);
}

void TMainForm::PlaybackTick()
{
    if (!FCurAnim)
        return;
    try {
        const std::uint16_t step = FCurAnim->NextAnimFrameEx(cbPlayAllHeadings->isChecked());
        const std::uint16_t frame = FCurAnim->GetAnimFrame(step)->Frame;
        const auto index =
            static_cast<quint16>(frame + 2u * FCurAnim->CurHeading() * FCurAnim->NumFrames());
        FillViewFrame();
        DrawViewLayers(index);
        iSprite->update();
    } catch (...) {
        // A failing tick (a block without steps, a step naming an image the
        // block lacks) shows no message: it stops playback, which is how the
        // user sees it.
        iSprite->update();
        aPlayStopExecute(PlayTimer);
    }
}

void TMainForm::PlayTimerTimer(QObject *) { PlaybackTick(); }
void TMainForm::PlayTimerAltExecute(QObject *) { PlaybackTick(); }
