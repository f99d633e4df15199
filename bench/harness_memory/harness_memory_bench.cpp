// Memory of the whole application (harness: settings, database, providers, controller, core
// channel and managers; the core is a process of its own) with a 1,000-proxy profile, proxying on,
// the core's log stream open and a new connection through the mixed port every virtual second
// (each one a log line, a connection event and traffic samples). It runs until the kept logs and
// connections have reached their caps, then 10 more virtual minutes at the caps. Printed as
// counters: resident memory (VmRSS) and heap in use (malloc's allocated bytes) after start-up and a
// first minute, when the caps were reached, after the 10 minutes at the caps, and the growth over
// those 10 minutes (the figure that must stay near zero).
#include <malloc.h>

#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "e2e/e2e_support.h"
#include "e2e/harness.h"
#include "providers/app_state_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "support/subscription_profile.h"
#include "support/qt_benchmarks.h"

namespace {

double residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    return -1;
}

double heapInUseKiB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1024.0;
}

// One virtual second: a connection carrying `bytes` each way, then the clock moves on.
bool runSecond(Harness &h, quint16 mixedPort, quint16 echoPort, int bytes)
{
    const bool echoed = echoThroughMixedPort(mixedPort, echoPort, bytes);
    h.advance(std::chrono::seconds(1), Millis(250));
    return echoed;
}

void BM_HarnessMemoryAtCaps(benchmark::State &state)
{
    constexpr int kBytes = 16 * 1024;
    constexpr int kCapLimitSeconds = 3600;
    for (auto _ : state) {
        EchoServer echo;
        Harness h;
        SubscriptionProfile profile;
        profile.proxyCount = 1000;
        const std::string document = profile.document();
        seedStoredProfile(h, h.serveSubscription("/sub", document), document);
        h.editSettings([](Config &c) {
            c.appSettingProps.autoRun = true;
            c.appSettingProps.openLogs = true;
            c.networkProps.systemProxy = true;
        });
        h.boot();
        if (!h.until([&] { return h.read(isStartProvider); })) {
            state.SkipWithError("proxying did not start");
            break;
        }
        const auto mixedPort = static_cast<quint16>(h.read(patchClashConfigProvider).mixedPort);
        int failures = 0;
        for (int second = 0; second < 60; ++second)
            failures += runSecond(h, mixedPort, echo.port(), kBytes) ? 0 : 1;
        const double rssStart = residentKiB();
        const double heapStart = heapInUseKiB();
        auto full = [&] {
            const auto logs = h.read(logsProvider);
            const auto requests = h.read(requestsProvider);
            return logs.maxLength() > 0 && logs.size() >= logs.maxLength() && requests.maxLength() > 0 &&
                   requests.size() >= requests.maxLength();
        };
        int toCaps = 60;
        while (!full() && toCaps < kCapLimitSeconds) {
            failures += runSecond(h, mixedPort, echo.port(), kBytes) ? 0 : 1;
            ++toCaps;
        }
        if (!full()) {
            state.SkipWithError("the logs and connections never reached their caps");
            break;
        }
        const double rssAtCaps = residentKiB();
        const double heapAtCaps = heapInUseKiB();
        for (int second = 0; second < 600; ++second)
            failures += runSecond(h, mixedPort, echo.port(), kBytes) ? 0 : 1;
        const double rssAfter = residentKiB();
        const double heapAfter = heapInUseKiB();
        state.counters["rss_start_KiB"] = rssStart;
        state.counters["rss_at_caps_KiB"] = rssAtCaps;
        state.counters["rss_after_KiB"] = rssAfter;
        state.counters["rss_growth_at_caps_KiB"] = rssAfter - rssAtCaps;
        state.counters["heap_start_KiB"] = heapStart;
        state.counters["heap_at_caps_KiB"] = heapAtCaps;
        state.counters["heap_after_KiB"] = heapAfter;
        state.counters["heap_growth_at_caps_KiB"] = heapAfter - heapAtCaps;
        state.counters["seconds_to_caps"] = toCaps;
        state.counters["logs_held"] = double(h.read(logsProvider).size());
        state.counters["connections_held"] = double(h.read(requestsProvider).size());
        state.counters["failed_transfers"] = failures;
        state.counters["run_time_s"] = double(h.read(runTimeProvider).value_or(0)) / 1000.0;
        h.exit();
    }
}
// One long run (a median of several would take most of an hour).
BENCHMARK(BM_HarnessMemoryAtCaps)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
