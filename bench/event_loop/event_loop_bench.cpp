// The longest stall of the event loop while the whole application (the harness on the real clock,
// the real stand-in core) goes through what a user waits for with a 10,000-proxy, 200-group
// subscription: start to proxying, an apply, a group refresh, a proxy change and a subscription
// update. A 1 ms heartbeat timer on the event loop measures the gaps; every phase runs to its end
// and then 300 ms more, so work it leaves queued (debounced refreshes) counts for it. Each phase
// also shows the longest share of one gap the loop's thread spent running (our work), waiting for
// a processor (the machine) and asleep (a blocking call), so noise and real stalls part.
//
// Each run is a fresh process (the core channel is process-wide); the parent runs it several
// times and prints the median and the worst of each phase. Goal: every figure under 16 ms.
//   event_loop_bench [runs]            (default 5)
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include "e2e/e2e_support.h"
#include "e2e/harness.h"
#include "providers/app_state_providers.h"
#include "providers/tray_state_providers.h"
#include "shell/event_loop_choice.h"
#include "support/run_environment.h"
#include "support/stall_meter.h"
#include "support/subscription_profile.h"

namespace {

constexpr const char *kChildFlag = "--event-loop-child";
constexpr int kProxies = 10000;
constexpr int kGroups = 200;
// "idle" is the settle time alone, before anything starts: what the machine itself costs the
// heartbeat, beside the figures of the phases.
const std::vector<std::string> kPhases = {"idle", "start", "apply", "group_refresh", "proxy_change",
                                          "subscription_update"};

SubscriptionProfile profile(int firstPort)
{
    SubscriptionProfile p;
    p.proxyCount = kProxies;
    p.extraGroups = kGroups - 2; // with "Proxy" and "Auto"
    p.ports = {firstPort};
    return p;
}

int runChild()
{
    Harness h(Harness::Clock::realTime);
    const std::string text = profile(20000).document();
    seedStoredProfile(h, h.serveSubscription("/sub", text), text);
    h.editSettings([](Config &c) {
        c.appSettingProps.autoRun = true;
        c.networkProps.systemProxy = true;
    });
    // The group count through a listener: reading the provider would copy every group on the
    // event loop, a cost of the measurement, not of the application.
    // The container exists once the harness has loaded.
    std::size_t groupCount = 0;
    state::Subscription watchingGroups;
    auto groupsShown = [&] {
        h.container().flush();
        return groupCount >= std::size_t(kGroups);
    };
    StallMeter meter;
    std::map<std::string, StallMeter::Worst> stalls;
    std::map<std::string, qint64> durations;
    bool ok = true;
    auto settle = [&] { h.until([] { return false; }, std::chrono::milliseconds(300)); };
    auto phase = [&](const std::string &name, const std::function<bool()> &action) {
        QElapsedTimer clock;
        clock.start();
        meter.reset();
        const bool done = action();
        settle();
        stalls[name] = meter.worst();
        durations[name] = clock.elapsed();
        if (!done) {
            std::fprintf(stderr, "phase %s did not finish\n", name.c_str());
            ok = false;
        }
    };

    phase("idle", [] { return true; });
    phase("start", [&] {
        h.load();
        watchingGroups = h.container().listen(
            groupsProvider, [&groupCount](const std::vector<Group> &groups) { groupCount = groups.size(); }, true);
        auto starting = h.app().start();
        h.drive(std::move(starting));
        return h.until([&] { return h.read(runTimeProvider).has_value() && groupsShown(); }, std::chrono::seconds(120));
    });
    phase("apply", [&] {
        h.drive(h.controller().applyProfile(true));
        return groupsShown();
    });
    phase("group_refresh", [&] {
        h.drive(h.controller().proxyGroups().updateGroups());
        return groupsShown();
    });
    phase("proxy_change", [&] {
        return h.drive(h.controller().proxyGroups().changeProxy("Proxy", SubscriptionProfile::nodeName(5)));
    });
    // The provider now serves the nodes on other ports: the stored document changes. Made and
    // handed to the stand-in before the phase: writing megabytes of test text is the
    // measurement's own work, not the application's.
    h.serveSubscription("/sub", profile(30000).document());
    phase("subscription_update", [&] {
        const auto current = h.controller().currentProfile();
        if (!current)
            return false;
        h.drive(h.controller().profileList().updateProfile(*current));
        return groupsShown();
    });
    watchingGroups.close();
    h.exit();
    for (const auto &name : kPhases) {
        const auto &w = stalls[name];
        std::printf("phase=%s stall_ms=%.2f duration_ms=%lld run_ms=%.2f queued_ms=%.2f asleep_ms=%.2f max_run_ms=%.2f\n",
                    name.c_str(), w.stallMs, static_cast<long long>(durations[name]), w.runMs, w.queuedMs, w.asleepMs,
                    w.maxRunMs);
    }
    std::printf("ok=%d\n", ok ? 1 : 0);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

int runParent(int runs)
{
    // Per phase, per figure ("stall_ms", "run_ms", ...), one value per run.
    std::map<std::string, std::map<std::string, std::vector<double>>> figures;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {kChildFlag});
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed (exit %d)\n", run + 1, child.exitCode());
            return 1;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            if (!line.startsWith("phase="))
                continue;
            const auto parts = line.split(' ');
            const std::string name = parts[0].mid(6).toStdString();
            for (const QByteArray &part : parts.mid(1)) {
                const qsizetype equals = part.indexOf('=');
                if (equals > 0)
                    figures[name][part.left(equals).toStdString()].push_back(part.mid(equals + 1).toDouble());
            }
        }
    }
    const auto worst = [](const std::vector<double> &v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    std::printf("%d runs, %d proxies, %d groups; goal: every stall < 16 ms\n", runs, kProxies, kGroups);
    std::printf("The longest stall split (median of the runs): run = the event loop's thread working, queued =\n"
                "waiting for a processor (other programs), asleep = blocked in a call (write, fsync); max run =\n"
                "the longest the thread worked within any one gap (our longest piece of work).\n");
    std::printf("%-20s %10s %12s %8s %8s %8s %8s %12s\n", "phase", "stall med", "stall worst", "run", "queued", "asleep",
                "max run", "duration ms");
    for (const auto &name : kPhases) {
        auto &f = figures[name];
        std::printf("%-20s %10.2f %12.2f %8.2f %8.2f %8.2f %8.2f %12.0f\n", name.c_str(), median(f["stall_ms"]),
                    worst(f["stall_ms"]), median(f["run_ms"]), median(f["queued_ms"]), median(f["asleep_ms"]),
                    median(f["max_run_ms"]), median(f["duration_ms"]));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // File locations and a debouncer as the application services install them for a run.
    ScopedRunEnvironment run;
    EventLoopChoice loopChoice;
    QCoreApplication app(argc, argv);
    loopChoice.release();
    if (argc >= 2 && std::string(argv[1]) == kChildFlag)
        return runChild();
    return runParent(argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5);
}
