// The longest frame while the theme switches (light <-> dark, the 200 ms colour animation
// stepped frame by frame) on a page of 200 controls, beside the longest frame of a plain redraw
// of the same page. Run under xvfb-run for GL (Mesa) frames:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/ci/bench/theme_switch_bench
// A frame here is the animation step (bindings re-evaluated) plus polish, sync, render and swap;
// a switch is the frame of the mode change (new scheme built, animation at 0) and 13 steps, the
// plain redraw as many frames with nothing changed.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "screen_kit.h"
#include "screen_platform.h"
#include "support/run_environment.h"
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
        longestStep = std::max(longestStep, double(stepNs) / 1e9);
        frames.push_back(double(stepNs + frameNs) / 1e9);
        return frames.back();
    }

    ScreenKit::Scene scene;
    // The longest time spent in `change` alone (bindings and the theme's own work), in seconds.
    double longestStep = 0;
    // Every frame of the running benchmark, in seconds.
    std::vector<double> frames;

    // The longest frame decides the goal; the median and the 90th percentile tell a slow switch
    // from a frame the (shared, loaded) machine happened to delay.
    void report(benchmark::State &state)
    {
        std::sort(frames.begin(), frames.end());
        const auto at = [this](double q) { return frames.empty() ? 0.0 : frames[std::size_t(q * double(frames.size() - 1))] * 1000.0; };
        state.counters["longest_frame_ms"] = at(1.0);
        state.counters["p90_frame_ms"] = at(0.9);
        state.counters["median_frame_ms"] = at(0.5);
        state.counters["longest_step_ms"] = longestStep * 1000.0;
        frames.clear();
        longestStep = 0;
    }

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
    for (auto _ : state) {
        theme->setAnimationDuration(Theme::kThemeAnimationMs);
        // The first frame carries the new scheme's construction (the click that switches).
        double worst = p.frame([&] { theme->setThemeMode(theme->dark() ? QStringLiteral("light") : QStringLiteral("dark")); });
        for (int i = 1; i <= kStepsPerSwitch; ++i)
            worst = std::max(worst, p.frame([&] { theme->setAnimationProgress(double(i) / kStepsPerSwitch); }));
        theme->setAnimationDuration(0);
        state.SetIterationTime(worst);
    }
    p.report(state);
}

void BM_PlainRedraw200Controls(benchmark::State &state)
{
    FramePage &p = page();
    p.frames.clear();
    for (auto _ : state) {
        double worst = 0;
        for (int i = 0; i <= kStepsPerSwitch; ++i)
            worst = std::max(worst, p.frame([] {}));
        state.SetIterationTime(worst);
    }
    p.report(state);
}

BENCHMARK(BM_PlainRedraw200Controls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ThemeSwitch200Controls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // File locations and a debouncer as the application services install them for a run.
    ScopedRunEnvironment run;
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
