// Resident memory of the whole application (harness: settings, database, providers, controller,
// core channel and managers; the core is a process of its own) over 10 minutes of virtual running
// with a 1,000-proxy profile, proxying on, the core's log stream open and a new connection through
// the mixed port every second (each one a log line, a connection event and traffic samples).
// Printed as counters: VmRSS after start-up and a first minute, after the 10 minutes, and the growth.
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

// One virtual second: a connection carrying `bytes` each way, then the clock moves on.
bool runSecond(Harness &h, quint16 mixedPort, quint16 echoPort, int bytes)
{
    const bool echoed = echoThroughMixedPort(mixedPort, echoPort, bytes);
    h.advance(std::chrono::seconds(1), Millis(250));
    return echoed;
}

void BM_HarnessResidentMemory10Minutes(benchmark::State &state)
{
    constexpr int kBytes = 16 * 1024;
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
        const double before = residentKiB();
        std::size_t logs = 0;
        std::size_t requests = 0;
        for (int second = 0; second < 600; ++second) {
            failures += runSecond(h, mixedPort, echo.port(), kBytes) ? 0 : 1;
            logs = std::max(logs, h.read(logsProvider).size());
            requests = std::max(requests, h.read(requestsProvider).size());
        }
        const double after = residentKiB();
        state.counters["rss_before_KiB"] = before;
        state.counters["rss_after_KiB"] = after;
        state.counters["rss_growth_KiB"] = after - before;
        state.counters["logs_held"] = double(logs);
        state.counters["connections_held"] = double(requests);
        state.counters["failed_transfers"] = failures;
        state.counters["run_time_s"] = double(h.read(runTimeProvider).value_or(0)) / 1000.0;
        h.exit();
    }
}
BENCHMARK(BM_HarnessResidentMemory10Minutes)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
