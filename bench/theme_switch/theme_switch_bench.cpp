// The longest frame while the theme switches (light <-> dark, the 200 ms colour animation
// stepped frame by frame) on a page of 200 controls, beside the longest frame of a plain redraw
// of the same page. Run under xvfb-run for GL (Mesa) frames:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/ci/bench/theme_switch_bench
// A frame here is the animation step (bindings re-evaluated) plus polish, sync, render and swap.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "screen_kit.h"
#include "screen_platform.h"
#include "theme/qml/theme.h"

namespace {

constexpr int kControls = 200;
constexpr int kStepsPerSwitch = 13; // 200 ms at 60 frames a second

const char *kPage = R"(
import QtQuick
import Orvane.Controls
import Orvane.Theme

Rectangle {
    color: Theme.surface
    Flow {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6
        Repeater {
            model: %1
            delegate: Loader {
                required property int index
                sourceComponent: [filled, tonal, outlined, toggle, check, radio, slider, tile][index % 8]
            }
        }
    }
    Component { id: filled; FilledButton { text: "Filled" } }
    Component { id: tonal; TonalButton { text: "Tonal" } }
    Component { id: outlined; OutlinedButton { text: "Outlined" } }
    Component { id: toggle; Switch { checked: true } }
    Component { id: check; CommonCheckBox { checked: true } }
    Component { id: radio; RadioButton { checked: true; text: "Radio" } }
    Component { id: slider; Slider { value: 0.5; width: 140 } }
    Component { id: tile; ListTile { width: 220; title: "Row"; subtitle: "Subtitle" } }
}
)";

class FramePage
{
public:
    FramePage() : scene(QSize(1600, 1000))
    {
        Theme::instance()->setAnimationDuration(0);
        if (!scene.loadSource(QString::fromLatin1(kPage).arg(kControls).toUtf8()))
            qFatal("page did not load: %s", qPrintable(scene.errors().join(QLatin1Char('\n'))));
        scene.settle();
        QQuickWindow *w = scene.window();
        QObject::connect(w, &QQuickWindow::afterAnimating, w, [this] { markStart(); }, Qt::DirectConnection);
        QObject::connect(w, &QQuickWindow::beforeFrameBegin, w, [this] { markStart(); }, Qt::DirectConnection);
        QObject::connect(w, &QQuickWindow::frameSwapped, w, [this] { swapped = true; }, Qt::DirectConnection);
    }

    // Runs `change` (the animation step; none for a plain redraw), then waits for the frame;
    // returns the step's own time plus the frame's polish-to-swap time, in seconds.
    template <typename F>
    double frame(F &&change)
    {
        QElapsedTimer timer;
        timer.start();
        change();
        const qint64 stepNs = timer.nsecsElapsed();
        started = false;
        swapped = false;
        scene.window()->update();
        QElapsedTimer guard;
        guard.start();
        while (!swapped && guard.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 frameNs = started ? frameClock.nsecsElapsed() : 0;
        return double(stepNs + frameNs) / 1e9;
    }

    ScreenKit::Scene scene;

private:
    void markStart()
    {
        if (!started) {
            started = true;
            frameClock.start();
        }
    }

    bool started = false;
    bool swapped = false;
    QElapsedTimer frameClock;
};

// Made on first use, destroyed before the application object (a window outliving it aborts).
std::unique_ptr<FramePage> thePage;

FramePage &page()
{
    if (!thePage)
        thePage = std::make_unique<FramePage>();
    return *thePage;
}

void BM_ThemeSwitch200Controls(benchmark::State &state)
{
    FramePage &p = page();
    Theme *theme = Theme::instance();
    double longest = 0;
    for (auto _ : state) {
        theme->setAnimationDuration(Theme::kThemeAnimationMs);
        theme->setThemeMode(theme->dark() ? QStringLiteral("light") : QStringLiteral("dark"));
        double worst = 0;
        for (int i = 1; i <= kStepsPerSwitch; ++i)
            worst = std::max(worst, p.frame([&] { theme->setAnimationProgress(double(i) / kStepsPerSwitch); }));
        theme->setAnimationDuration(0);
        longest = std::max(longest, worst);
        state.SetIterationTime(worst);
    }
    state.counters["longest_frame_ms"] = longest * 1000.0;
}

void BM_PlainRedraw200Controls(benchmark::State &state)
{
    FramePage &p = page();
    double longest = 0;
    for (auto _ : state) {
        double worst = 0;
        for (int i = 1; i <= kStepsPerSwitch; ++i)
            worst = std::max(worst, p.frame([] {}));
        longest = std::max(longest, worst);
        state.SetIterationTime(worst);
    }
    state.counters["longest_frame_ms"] = longest * 1000.0;
}

BENCHMARK(BM_PlainRedraw200Controls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ThemeSwitch200Controls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // Frames on the GUI thread, so one clock sees the whole frame.
    qputenv("QSG_RENDER_LOOP", "basic");
    ScreenKit::choosePlatform();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    thePage.reset();
    return 0;
}
