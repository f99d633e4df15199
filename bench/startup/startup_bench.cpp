// From a cold process to proxying with a 1,000-proxy subscription profile already stored (auto-run
// and the system-proxy switch on): a fresh process of this program loads the settings and the
// profile list, attaches the controller on the real stand-in core and runs until the run time is
// set and the system proxy points at the mixed port. Beside it, in the same run: the same start
// with a 1-proxy profile, and the bare stand-in core started and handed the 1,000-proxy document
// directly over the control channel (what the core itself costs).
// The child runs on the real clock, fixed pauses of the application included (`load_to_proxying_ms`
// is the part after the process and its Qt runtime are up).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

#include <benchmark/benchmark.h>

#include "common/app_path.h"
#include "core/core_client.h"
#include "core/core_event_hub.h"
#include "core/core_channel.h"
#include "e2e/e2e_support.h"
#include "e2e/harness.h"
#include "providers/app_state_providers.h"
#include "providers/tray_state_providers.h"
#include "support/async_test.h"
#include "support/subscription_profile.h"
#include "support/temp_app_path.h"
#include "support/qt_benchmarks.h"

namespace {

constexpr const char *kChildFlag = "--cold-start-child";

std::string document(int proxies)
{
    SubscriptionProfile profile;
    profile.proxyCount = proxies;
    return profile.document();
}

// The child, on the real clock as the application runs. What an earlier run left behind (settings,
// the stored profile) is written first and not timed; then the application services are built anew
// on those files, so opening the database and reading the settings are timed as in a real start.
int runColdStartChild(int proxies)
{
    QElapsedTimer clock;
    clock.start();
    Harness h(Harness::Clock::realTime);
    const std::string text = document(proxies);
    seedStoredProfile(h, h.serveSubscription("/sub", text), text);
    h.editSettings([](Config &c) {
        c.appSettingProps.autoRun = true;
        c.networkProps.systemProxy = true;
    });
    const qint64 preparedMs = clock.elapsed();

    h.reopenServices();
    h.load();
    // Not awaited: the start goes on after proxying runs (the start-up subscription update).
    auto starting = h.app().start();
    const bool proxying = h.until(
        [&] {
            return h.read(runTimeProvider).has_value() && !h.proxyPlatform.calls.empty() &&
                   h.proxyPlatform.calls.back().rfind("StartProxy(", 0) == 0;
        },
        std::chrono::seconds(60));
    const qint64 startedMs = clock.elapsed() - preparedMs;
    std::printf("prepared_ms=%lld started_ms=%lld ok=%d\n", static_cast<long long>(preparedMs),
                static_cast<long long>(startedMs), proxying ? 1 : 0);
    std::fflush(stdout);
    h.drive(std::move(starting));
    h.exit();
    return proxying ? 0 : 1;
}

qint64 field(const QString &line, const QString &name)
{
    for (const QString &part : line.split(' ')) {
        if (part.startsWith(name + "="))
            return part.mid(name.size() + 1).toLongLong();
    }
    return -1;
}

// Wall time from spawning the process to proxying, leaving out the child's preparation (stored
// profile and settings of an earlier run).
void BM_ColdProcessToProxying(benchmark::State &state)
{
    const int proxies = static_cast<int>(state.range(0));
    double inApp = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {kChildFlag, QString::number(proxies)});
        if (!child.waitForStarted(10000)) {
            state.SkipWithError("the child process did not start");
            break;
        }
        QString line;
        while (line.isEmpty() && child.waitForReadyRead(60000)) {
            if (child.canReadLine())
                line = QString::fromUtf8(child.readLine()).trimmed();
        }
        const qint64 total = clock.elapsed();
        child.waitForFinished(30000);
        if (field(line, "ok") != 1) {
            state.SkipWithError(("the child did not reach proxying: " + line.toStdString()).c_str());
            break;
        }
        state.SetIterationTime(double(total - field(line, "prepared_ms")) / 1e3);
        inApp += double(field(line, "started_ms"));
    }
    state.counters["load_to_proxying_ms"] = benchmark::Counter(inApp, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ColdProcessToProxying)->Arg(1)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Core process start, connection, init, configuration setup and listener start, nothing else.
void BM_BareCoreToListening(benchmark::State &state)
{
    const std::string text = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ScopedTempAppPath paths;
        ScopedSecureStore secrets;
        CoreEventHub events;
        CoreChannel::Dependencies deps;
        deps.events = &events;
        CoreChannel service(std::move(deps));
        CoreClient controller(service);
        const std::string config = "mixed-port: " + std::to_string(freeTcpPort()) + "\n" + text;

        QElapsedTimer clock;
        clock.start();
        const std::string failure = runTask(controller.preload());
        bool ok = failure.empty() && runTask(controller.init(1));
        {
            QFile file(paths.home() + "/config.yaml");
            ok = ok && file.open(QIODevice::WriteOnly) && file.write(config.data(), qint64(config.size())) == qint64(config.size());
        }
        ok = ok && runTask(controller.setupConfig(SetupParams{})).empty() && runTask(controller.startListener());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        runTask(controller.shutdown(false));
        if (!ok) {
            state.SkipWithError(("the bare core did not reach listening: " + failure).c_str());
            break;
        }
    }
}
BENCHMARK(BM_BareCoreToListening)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == kChildFlag)
        return runColdStartChild(std::atoi(argv[2]));
    initializeBenchmarks(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
