// The proxies page with a profile of 10,000 proxies in 50 groups, run under xvfb-run for GL frames:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/ci/bench/proxies_page_bench
// (1) The list layout, every group unfolded, scrolled from top to bottom 200 px a frame, beside
//     the same scroll over a plain ListView of 10,000 text rows in the same window, each after one
//     unmeasured pass of the same scroll: the longest frame and the 99th percentile of each, and
//     the process's CPU time per frame. A frame is the scroll step (bindings, delegates) plus
//     polish, sync, render and swap, all on the GUI thread. Then one more pass, unmeasured, counts
//     the script engine's collections. A third list has the page's look without its code: a
//     ListView whose rows are stock Rectangles (radius, border, colour) and Texts at the cards'
//     and headers' sizes, read from the page itself, so the page's figure beside it says what our
//     code costs beyond what drawing that look costs on this renderer.
// (2) Latency results for all 10,000 proxies landing in batches of 100, a batch every 5 ms, while
//     the page shows: the longest stall of the event loop (the longest gap between two ticks of a
//     1 ms timer), beside the same page waiting as long without any result.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "l10n/app_localizations.h"
#include "screen_kit.h"
#include "screen_platform.h"
#include "support/run_environment.h"
#include "theme/qml/theme.h"
#include "views/proxies/proxies_environment.h"
#include "views/proxies/proxies_state.h"

namespace {

constexpr int kGroups = 50;
constexpr int kPerGroup = 200;
constexpr double kStep = 200;
const QSize kWindow(1600, 1000);

const char *kProxiesPage = R"(
import QtQuick
import Orvane.Widgets
Item {
    BaseNavigator {
        anchors.fill: parent
        animated: false
        initialPage: "qrc:/Orvane/Proxies/ProxiesPage.qml"
    }
}
)";

const char *kPlainList = R"(
import QtQuick
ListView {
    objectName: "plainList"
    model: 10000
    delegate: Text {
        required property int index
        width: ListView.view.width
        height: 40
        text: "Row " + index
        verticalAlignment: Text.AlignVCenter
    }
}
)";

// The proxies page's look with nothing of its code: the same rows of cards and group headers at
// the page's sizes, drawn by stock items. %1 columns, %2 card height, %3 header height, %4 card
// width, %5 padding.
const char *kSameLookList = R"(
import QtQuick
import Orvane.Theme
ListView {
    objectName: "sameLookList"
    readonly property int columns: %1
    readonly property real cardHeight: %2
    readonly property real headerHeight: %3
    readonly property real cardWidth: %4
    readonly property int groups: 50
    readonly property int rowsPerGroup: Math.ceil(200 / columns)
    model: groups * (1 + rowsPerGroup)
    topMargin: %5
    bottomMargin: %5
    clip: true
    delegate: Item {
        id: row
        required property int index
        readonly property int group: Math.floor(index / (1 + ListView.view.rowsPerGroup))
        readonly property int inGroup: index % (1 + ListView.view.rowsPerGroup)
        readonly property bool header: inGroup === 0
        width: ListView.view.width
        height: (header ? ListView.view.headerHeight : ListView.view.cardHeight) + Theme.tokens.spaceMd
        Rectangle {
            visible: row.header
            x: %5
            width: row.width - 2 * %5
            height: row.ListView.view.headerHeight
            radius: Theme.tokens.radiusLgPlus
            color: Theme.surfaceContainerHigh
            Column {
                x: Theme.tokens.spaceXl
                anchors.verticalCenter: parent.verticalCenter
                Text { text: row.header ? "Group " + (row.group + 1) : ""; font: Theme.titleMedium.font; color: Theme.onSurface }
                Text { text: "Selector"; font: Theme.labelMedium.font; color: Theme.withAlpha(Theme.onSurface, 0.7) }
            }
        }
        Repeater {
            model: row.header ? 0 : row.ListView.view.columns
            Rectangle {
                required property int index
                readonly property int number: row.group * 200 + (row.inGroup - 1) * row.ListView.view.columns + index + 1
                visible: number <= (row.group + 1) * 200
                x: Math.round(%5 + index * (row.ListView.view.cardWidth + Theme.tokens.spaceMd))
                width: Math.round(row.ListView.view.cardWidth)
                height: row.ListView.view.cardHeight
                radius: Theme.tokens.commonCardRadius
                color: Theme.surfaceContainerLow
                border.width: 1
                border.color: Theme.surfaceContainerHighest
                Column {
                    x: Theme.tokens.spaceLg
                    width: parent.width - Theme.tokens.spaceXxl
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        width: parent.width
                        height: 2 * Measure.bodyMediumHeight
                        text: "node-" + number
                        font: Theme.bodyMedium.font
                        color: Theme.onSurface
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Item { width: 1; height: Theme.tokens.spaceMd }
                    Rectangle { width: Measure.labelSmallHeight; height: width; radius: width / 2; color: Theme.primary }
                }
            }
        }
    }
}
)";

// The application's state with the 10,000 proxies, on a scripted core, in the list layout with
// every group unfolded.
struct Profile10k
{
    std::unique_ptr<proxies_test::ProxiesState> app;
    AppController *controller = nullptr;
    std::unique_ptr<ScopedProxiesEnvironment> environment;
    std::vector<std::string> names;

    Profile10k()
    {
        std::vector<Group> groups;
        std::set<std::string> unfolded;
        for (int g = 0; g < kGroups; ++g) {
            Group group;
            group.name = "Group " + std::to_string(g + 1);
            group.type = GroupType::Selector;
            for (int p = 0; p < kPerGroup; ++p) {
                const std::string name = "node-" + std::to_string(g * kPerGroup + p + 1);
                group.all.push_back(Proxy{name, "Shadowsocks", {}, std::string("10.0.0.1")});
                names.push_back(name);
            }
            unfolded.insert(group.name);
            groups.push_back(std::move(group));
        }
        app = std::make_unique<proxies_test::ProxiesState>(std::move(groups));
        controller = app->controller.get();
        app->container->notifier(viewSizeProvider).setState(QSizeF(kWindow));
        controller->proxyGroups().updateCurrentUnfoldSet(unfolded);
        app->style([](ProxiesStyleProps &p) { p.type = ProxiesType::list; });
        environment = std::make_unique<ScopedProxiesEnvironment>(
            ProxiesEnvironment{app->container.get(), controller, app->runner.get(), {}, {}});
    }
};

// Counts the script engine's collections from the message each one logs while its statistics
// category is on. A collection marks every script object at once, a pause in the frame it falls
// in. Counting makes the engine walk its heap for statistics in each collection, so it is done
// in a scene of its own, after the measured passes.
class ScriptCollections
{
public:
    ScriptCollections()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.gc.allocatorStats.debug=true"));
        s_count = 0;
        s_previous = qInstallMessageHandler(handle);
    }
    ~ScriptCollections()
    {
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    ScriptCollections(const ScriptCollections &) = delete;
    ScriptCollections &operator=(const ScriptCollections &) = delete;

    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && std::strcmp(context.category, "qt.qml.gc.allocatorStats") == 0) {
            if (message.contains(QLatin1String("========== GC")))
                ++s_count;
            return;
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline int s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;
};

class Frames
{
public:
    explicit Frames(ScreenKit::Scene &scene) : m_scene(scene)
    {
        QQuickWindow *w = scene.window();
        QObject::connect(w, &QQuickWindow::frameSwapped, w, [this] { m_swapped = true; }, Qt::DirectConnection);
    }

    // Runs the step, then waits for the frame it caused; the whole time in seconds.
    template <typename F>
    void frame(F &&step)
    {
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = processCpuMs();
        m_swapped = false;
        step();
        m_scene.window()->update();
        // Sleeps until the frame is out: a loop of processEvents() would spin between the update
        // request and its frame, and that spinning would count as the page's CPU time.
        if (!m_swapped) {
            QEventLoop wait;
            QTimer::singleShot(5000, &wait, &QEventLoop::quit);
            const auto swapped = QObject::connect(m_scene.window(), &QQuickWindow::frameSwapped, &wait, &QEventLoop::quit);
            wait.exec();
            QObject::disconnect(swapped);
        }
        m_frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        m_cpu += processCpuMs() - cpuBefore;
    }

    // Forgets what was measured so far.
    void discard()
    {
        m_frames.clear();
        m_cpu = 0;
    }

    void report(benchmark::State &state, const char *prefix)
    {
        std::sort(m_frames.begin(), m_frames.end());
        auto at = [this](double q) { return m_frames.empty() ? 0.0 : m_frames[std::size_t(q * double(m_frames.size() - 1))]; };
        state.counters[std::string(prefix) + "longest_frame_ms"] = at(1.0);
        state.counters[std::string(prefix) + "p99_frame_ms"] = at(0.99);
        state.counters[std::string(prefix) + "median_frame_ms"] = at(0.5);
        state.counters[std::string(prefix) + "frames"] = double(m_frames.size());
        state.counters[std::string(prefix) + "cpu_per_frame_ms"] = m_frames.empty() ? 0.0 : m_cpu / double(m_frames.size());
        m_frames.clear();
        m_cpu = 0;
    }

private:
    // The whole process's CPU time: the software rasteriser draws on threads of its own, and on a
    // loaded machine their work is a steadier figure than the wall clock, which includes waiting
    // for a core.
    static double processCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }

    ScreenKit::Scene &m_scene;
    bool m_swapped = false;
    double m_cpu = 0;
    std::vector<double> m_frames;
};

// Scrolls a flickable from its top to its bottom, one frame per step.
void scrollThrough(ScreenKit::Scene &scene, QQuickItem *flickable, Frames &frames)
{
    flickable->setProperty("contentY", 0);
    scene.settle(100);
    const double bottom = flickable->property("contentHeight").toDouble() - flickable->height();
    for (double y = kStep; y < bottom + kStep; y += kStep)
        frames.frame([&] { flickable->setProperty("contentY", std::min(y, bottom)); });
}

// The script engine's collections in one pass of the same scroll, in a scene of its own (after
// a first pass, like the measured ones): an engine reads whether to count when it is made.
template <typename FindList>
void countCollections(benchmark::State &state, const char *source, FindList findList)
{
    const ScriptCollections collections;
    ScreenKit::Scene scene(kWindow);
    if (!scene.loadSource(source))
        qFatal("scene did not load: %s", qPrintable(scene.errors().join(QLatin1Char('\n'))));
    scene.settle();
    QQuickItem *list = findList(scene);
    Frames frames(scene);
    scrollThrough(scene, list, frames);
    const int before = collections.count();
    scrollThrough(scene, list, frames);
    state.counters["script_collections_per_pass"] = collections.count() - before;
}

// The measured passes over a loaded list, each timed by hand. The frames outlive the call: their
// window reports to them until the scene is gone.
void measureScrolling(benchmark::State &state, ScreenKit::Scene &scene, QQuickItem *list, Frames &frames)
{
    // One unmeasured pass first, for both lists alike: the first frames that show a glyph, a
    // corner picture or a delegate's type upload or compile them once per process, a cost of the
    // renderer's start rather than of scrolling.
    scrollThrough(scene, list, frames);
    frames.discard();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        scrollThrough(scene, list, frames);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    frames.report(state, "");
}

void BM_ScrollProxiesList10k(benchmark::State &state)
{
    Profile10k profile;
    ScreenKit::Scene scene(kWindow);
    if (!scene.loadSource(kProxiesPage))
        qFatal("page did not load: %s", qPrintable(scene.errors().join(QLatin1Char('\n'))));
    scene.settle();
    QQuickItem *list = scene.find(QStringLiteral("proxiesList"));
    if (!list)
        qFatal("no list");
    Frames frames(scene);
    measureScrolling(state, scene, list, frames);
    countCollections(state, kProxiesPage, [](ScreenKit::Scene &s) { return s.find(QStringLiteral("proxiesList")); });
}

void BM_ScrollPlainListView10k(benchmark::State &state)
{
    ScreenKit::Scene scene(kWindow);
    if (!scene.loadSource(kPlainList))
        qFatal("plain list did not load");
    scene.settle();
    QQuickItem *list = scene.page();
    Frames frames(scene);
    measureScrolling(state, scene, list, frames);
    countCollections(state, kPlainList, [](ScreenKit::Scene &s) { return s.page(); });
}

void BM_ScrollSameLookList10k(benchmark::State &state)
{
    // The sizes the page gives its cards and headers in this window.
    QByteArray source;
    {
        Profile10k profile;
        ScreenKit::Scene page(kWindow);
        if (!page.loadSource(kProxiesPage))
            qFatal("page did not load: %s", qPrintable(page.errors().join(QLatin1Char('\n'))));
        page.settle();
        QQuickItem *view = page.find(QStringLiteral("ProxiesListView"));
        if (!view)
            qFatal("no list view");
        source = QString::fromUtf8(kSameLookList)
                     .arg(view->property("columns").toInt())
                     .arg(view->property("itemHeight").toDouble())
                     .arg(view->property("headerHeight").toDouble())
                     .arg(view->property("cardWidth").toDouble())
                     .arg(view->property("padding").toDouble())
                     .toUtf8();
    }
    ScreenKit::Scene scene(kWindow);
    if (!scene.loadSource(source))
        qFatal("same-look list did not load: %s", qPrintable(scene.errors().join(QLatin1Char('\n'))));
    scene.settle();
    QQuickItem *list = scene.page();
    Frames frames(scene);
    measureScrolling(state, scene, list, frames);
}

// With land false, the same page and wait without any result: the machine's own stalls, beside.
void measureStalls(benchmark::State &state, bool land)
{
    Profile10k profile;
    ScreenKit::Scene scene(kWindow);
    if (!scene.loadSource(kProxiesPage))
        qFatal("page did not load");
    scene.settle();
    const std::string url = profile.controller->proxyGroups().getRealTestUrl(std::nullopt);
    for (auto _ : state) {
        // The event loop's longest stall: the longest gap between two ticks of a 1 ms timer. (The
        // dispatcher's awake/aboutToBlock signals are not sent by every platform's dispatcher.)
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.start();
        });
        sinceTick.start();
        heartbeat.start();
        std::int64_t value = 20 + state.iterations();
        int landed = 0;
        for (std::size_t start = 0; start < profile.names.size(); start += 100) {
            if (!land) {
                ++landed;
                continue;
            }
            QTimer::singleShot(int(start / 100) * 5, [&, start] {
                for (std::size_t i = start; i < std::min(start + 100, profile.names.size()); ++i)
                    profile.controller->proxyGroups().setDelay(
                        Delay{profile.names[i], url, value + std::int64_t(i % 500)});
                ++landed;
            });
        }
        QElapsedTimer guard;
        guard.start();
        while ((landed < int(profile.names.size() / 100) || guard.elapsed() < 600) && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        scene.settle(100);
        heartbeat.stop();
        state.SetIterationTime(longest / 1000.0);
        state.counters["longest_stall_ms"] = longest;
    }
}

void BM_LatencyResultsLand10k(benchmark::State &state)
{
    measureStalls(state, true);
}

void BM_IdlePageNoResults10k(benchmark::State &state)
{
    measureStalls(state, false);
}

BENCHMARK(BM_ScrollPlainListView10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ScrollSameLookList10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ScrollProxiesList10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IdlePageNoResults10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LatencyResultsLand10k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // File locations and a debouncer as the application services install them for a run.
    ScopedRunEnvironment run;
    // Frames on the GUI thread, so one clock sees the whole frame.
    qputenv("QSG_RENDER_LOOP", "basic");
    ScreenKit::choosePlatform();
    QGuiApplication app(argc, argv);
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    Theme::instance()->setAnimationDuration(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
