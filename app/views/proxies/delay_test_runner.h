#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "common/scheduler.h"
#include "models/core_messages.h"
#include "models/group.h"

class AppController;

// The latency tests of the proxies screen: a whole group in batches, or one proxy. Results go to
// the delay store through the controller, where every card reads them. When a whole group fails,
// a recovery samples a few proxies again and, when they fail too, restarts the core once and
// re-tests the group; a failed recovery holds off the next one for kRecoveryGate.
//
// The recovery state is shared by every caller of one runner; the application's is one per run,
// handed to the screens with their services (ScreenServices::delayTestRunner), tests make their own.
class DelayTestRunner
{
public:
    static constexpr std::size_t kBatchSize = 100;
    static constexpr Millis kRecoveryWait{3000};
    static constexpr Millis kRecoveryGate{60000};

    // One proxy to measure and the address it is measured against.
    struct Target
    {
        std::string name;
        std::string url;
        bool operator==(const Target &) const = default;
    };

    explicit DelayTestRunner(AppController &controller);
    DelayTestRunner(const DelayTestRunner &) = delete;
    DelayTestRunner &operator=(const DelayTestRunner &) = delete;

    // Tests every proxy of one group (duplicates once), bumps the sort counter and, when nothing
    // answered, runs the recovery. Raises only what the recovery raised.
    QCoro::Task<void> delayTest(std::vector<Proxy> proxies, std::optional<std::string> testUrl);
    // Tests one proxy through its selections; never raises.
    QCoro::Task<void> proxyDelayTest(Proxy proxy, std::optional<std::string> testUrl);

    // The targets of a group, resolved through the current groups and selections.
    std::vector<Target> groupTargets(const std::vector<Proxy> &proxies, const std::optional<std::string> &testUrl) const;
    // Batches of kBatchSize run one after another; each target is marked as testing (value 0)
    // when its batch starts if markTesting. Results in target order.
    QCoro::Task<std::vector<Delay>> testTargets(std::vector<Target> targets, bool markTesting);
    static std::vector<Target> sampleTargets(const std::vector<Target> &targets);
    static bool isDelayAvailable(const Delay &delay) { return delay.value.value_or(-1) > 0; }

    bool recoveryRunning() const { return static_cast<bool>(m_recovery); }
    std::optional<qint64> lastFailedRecoveryAt() const { return m_lastFailedRecoveryAt; }

private:
    QCoro::Task<Delay> testOne(Target target, bool markTesting);
    QCoro::Task<void> recoverAfterAllTimeout(std::vector<Target> targets);
    QCoro::Task<void> runAllTimeoutRecovery(std::vector<Target> targets);

    AppController &m_controller;
    std::shared_ptr<Completer<void>> m_recovery;
    std::optional<qint64> m_lastFailedRecoveryAt; // monotonic ms
};
