// One playback tick of the main window at zoom 8 on a 250 x 200 frame (the
// next step, filling the frame's rectangle, drawing the combined frame onto
// the view's surface; the control only schedules its repaint), against
// filling the same surface once: on the synthetic frames of long colour runs
// and on game-like frames (GameLikeSprite.h), each in a window of its own.
// A further pair paints the zoomed view into a 1024 x 768 viewport against
// filling that viewport, to show that painting costs the viewport and not
// the zoomed picture.
//
// Runs offscreen. Links kavrin_app (the main window) and Qt Widgets.
#include "BenchRatio.h"
#include "GameLikeSprite.h"
#include "SyntheticFrame.h"

#include "CTPSpriteUnit.h"
#include "MainUnit.h"
#include "ScriptedPrompter.h"
#include "SpriteFixture.h"
#include "SpriteView.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

constexpr int FrameWidth = 250;
constexpr int FrameHeight = 200;
constexpr int Zoom = 8;
const QSize Viewport(1024, 768);

struct TBenchWindow {
    QTemporaryDir Dir;
    TScriptedPrompter Prompter;
    std::unique_ptr<TMainForm> Form;

    explicit TBenchWindow(bool GameLike)
    {
        Form = std::make_unique<TMainForm>(TAppPaths::InFolder(Dir.path()), QStringList{QStringLiteral("kavrin")});
        fixture::Block block;
        if (GameLike) {
            fixture::GameLikeRandom random(250200);
            block = fixture::GameLikeBlock(false, FrameWidth, FrameHeight, 2, random);
            block.dirFlag = 0;
        } else {
            block.dirFlag = 0;
            block.width = FrameWidth;
            block.height = FrameHeight;
            block.numFrames = 2;
            for (unsigned i = 0; i < 4; ++i)
                block.records.push_back(fixture::Record(bench::SyntheticRows(FrameWidth, FrameHeight, i)));
        }
        block.seq.steps = {{0, 0, 0, 15}, {1, 0, 0, 15}};
        const fixture::Bytes bytes = fixture::Single7(block);
        const QString path = Dir.filePath(QStringLiteral("GU001.spr"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        file.close();
        Form->OpenSpriteFile(path);
        Form->SetZoom(Zoom);
        Form->FSettings.Preferences.FShadowMode = 1;
    }
};

// Made on first use and destroyed by main while the application still
// exists: [0] the synthetic frames, [1] the game-like ones.
std::unique_ptr<TBenchWindow> TheWindows[2];

TBenchWindow &Window(bool GameLike = false)
{
    std::unique_ptr<TBenchWindow> &window = TheWindows[GameLike ? 1 : 0];
    if (!window)
        window = std::make_unique<TBenchWindow>(GameLike);
    return *window;
}

void PlaybackTick(benchmark::State &state, bool GameLike)
{
    TMainForm &form = *Window(GameLike).Form;
    if (form.iSprite->Surface().Width() != FrameWidth || form.iSprite->width() != FrameWidth * Zoom) {
        state.SkipWithError("the view is not 250 x 200 at zoom 8");
        return;
    }
    for (auto _ : state) {
        form.PlayTimerTimer(form.PlayTimer);
        benchmark::DoNotOptimize(form.iSprite->Surface().Image().constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FrameWidth * FrameHeight);
}

void FillSurface(benchmark::State &state, bool GameLike)
{
    TQImageSurface &surface = Window(GameLike).Form->iSprite->Surface();
    TColor colour = 0x204060;
    for (auto _ : state) {
        surface.FillRect(0, 0, FrameWidth, FrameHeight, colour++ & 0xFFFFFF);
        benchmark::DoNotOptimize(surface.Image().constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FrameWidth * FrameHeight);
}

void PaintViewport(benchmark::State &state)
{
    TMainForm &form = *Window().Form;
    QImage viewport(Viewport, QImage::Format_RGB32);
    for (auto _ : state) {
        form.iSprite->render(&viewport, QPoint(), QRegion(QRect(QPoint(), Viewport)));
        benchmark::DoNotOptimize(viewport.constBits());
        benchmark::ClobberMemory();
    }
}

void FillViewport(benchmark::State &state)
{
    QImage viewport(Viewport, QImage::Format_RGB32);
    QRgb colour = 0xFF204060;
    for (auto _ : state) {
        viewport.fill(colour++);
        benchmark::DoNotOptimize(viewport.constBits());
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("PlaybackTick/250x200/zoom8", PlaybackTick, false);
    benchmark::RegisterBenchmark("FillSurface/250x200", FillSurface, false);
    benchmark::RegisterBenchmark("PlaybackTick/gamelike/250x200/zoom8", PlaybackTick, true);
    benchmark::RegisterBenchmark("FillSurface/gamelike/250x200", FillSurface, true);
    benchmark::RegisterBenchmark("PaintView/zoom8/1024x768", PaintViewport);
    benchmark::RegisterBenchmark("FillViewport/1024x768", FillViewport);
    const int result = bench::RunWithRatios(argc, argv,
                                            {
                                                {"PlaybackTick/250x200/zoom8", "FillSurface/250x200", 3.0},
                                                {"PlaybackTick/gamelike/250x200/zoom8", "FillSurface/gamelike/250x200",
                                                 3.0},
                                                {"PaintView/zoom8/1024x768", "FillViewport/1024x768", 3.0},
                                            });
    for (std::unique_ptr<TBenchWindow> &window : TheWindows)
        window.reset();
    return result;
}
