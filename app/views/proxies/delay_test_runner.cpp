/*
 * Measures proxy delays through the core and writes the outcomes to the delay store. delayTest()
 * resolves names to targets, runs them in batches and, when there were results but none was
 * available, enters the recovery. testOne() turns a failed request into the value -1, so one bad
 * proxy doesn't end its batch. m_recovery lets concurrent callers share one recovery, and
 * m_lastFailedRecoveryAt spaces out the core restarts.
 */
#include "views/proxies/delay_test_runner.h"

#include <set>

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/list_ext.h"
#include "common/string_extension.h"
#include "controller/app_controller.h"
#include "core/group_building.h"

DelayTestRunner::DelayTestRunner(AppController &controller) : m_controller(controller) {}

std::vector<DelayTestRunner::Target> DelayTestRunner::groupTargets(const std::vector<Proxy> &proxies,
                                                                   const std::optional<std::string> &testUrl) const
{
    std::vector<std::string> names;
    // Keeps the first occurrence and the given order: A, B, A becomes A, B. Only the given names
    // are compared, so two groups with the same proxy selected still give two targets.
    std::set<std::string> seen;
    for (const auto &proxy : proxies)
        if (seen.insert(proxy.name).second)
            names.push_back(proxy.name);

    std::vector<Target> targets;
    targets.reserve(names.size());
    for (const auto &name : names) {
        // Read per name: a selection may change between two names of a long group.
        const std::vector<Group> groups = m_controller.groups();
        const auto profile = m_controller.currentProfile();
        const SelectedMap selected = profile ? profile->selectedMap : SelectedMap{};
        const SelectedProxyState state = getRealSelectedProxyState(SelectedProxyState{name, false, std::nullopt}, groups, selected);
        // A test address found with the selection wins; a missing or blank one falls back to
        // getRealTestUrl().
        const std::string own = state.testUrl ? StringExtension::trimSpaces(*state.testUrl) : std::string();
        const std::string url = own.empty() ? m_controller.proxyGroups().getRealTestUrl(testUrl) : own;
        if (!state.proxyName.empty())
            targets.push_back(Target{state.proxyName, url});
    }
    return targets;
}

QCoro::Task<Delay> DelayTestRunner::testOne(Target target, bool markTesting)
{
    if (markTesting)
        m_controller.proxyGroups().setDelay(Delay{target.name, target.url, 0});
    Delay result{target.name, target.url, -1};
    try {
        auto request = m_controller.core().getDelay(target.url, target.name);
        result = co_await request;
        // An answer without a value counts as a failure, so the stored result isn't left without a
        // number.
        if (!result.value)
            result.value = -1;
    } catch (...) {
        commonPrint().log("Latency test of " + target.name + " failed: " + describeException(std::current_exception()));
        result = Delay{target.name, target.url, -1};
    }
    // The store keys by what was asked, whatever name the core echoes.
    result.name = target.name;
    result.url = target.url;
    m_controller.proxyGroups().setDelay(result);
    co_return result;
}

QCoro::Task<std::vector<Delay>> DelayTestRunner::testTargets(std::vector<Target> targets, bool markTesting)
{
    std::vector<Delay> results;
    results.reserve(targets.size());
    for (const auto &batch : ListExt::batch(targets)) {
        // The batch's marks land together: one change for the cards, not one per target.
        if (markTesting) {
            std::vector<Delay> marks;
            marks.reserve(batch.size());
            for (const auto &target : batch)
                marks.push_back(Delay{target.name, target.url, 0});
            m_controller.proxyGroups().setDelays(marks);
        }
        // QCoro tasks start at once: the whole batch is in flight before the first is awaited.
        std::vector<QCoro::Task<Delay>> running;
        running.reserve(batch.size());
        // Marking is off here because the batch was marked above, or the caller wanted no marks.
        for (const auto &target : batch)
            running.push_back(testOne(target, false));
        // Awaiting in start order keeps the results in target order, even when a later test
        // finishes first.
        for (auto &task : running)
            results.push_back(co_await task);
    }
    co_return results;
}

std::vector<DelayTestRunner::Target> DelayTestRunner::sampleTargets(const std::vector<Target> &targets)
{
    // Up to three targets are all sampled. Four give indices 0, 2 and 3; ten give 0, 5 and 9.
    if (targets.size() < 4)
        return targets;
    return {targets.front(), targets[targets.size() / 2], targets.back()};
}

QCoro::Task<void> DelayTestRunner::delayTest(std::vector<Proxy> proxies, std::optional<std::string> testUrl)
{
    // Names are resolved only after the profile setup, since groupTargets() reads the current
    // groups and selections.
    co_await m_controller.profileSetup().waitForProfileSetup();
    const std::vector<Target> targets = groupTargets(proxies, testUrl);
    auto test = testTargets(targets, true);
    const std::vector<Delay> results = co_await test;
    m_controller.proxyGroups().addSortNum();
    const bool anyAvailable = std::any_of(results.begin(), results.end(), &DelayTestRunner::isDelayAvailable);
    // No results means there was nothing to test, which must not lead to a core restart.
    if (results.empty() || anyAvailable)
        co_return;
    auto recovery = recoverAfterAllTimeout(targets);
    co_await recovery;
}

QCoro::Task<void> DelayTestRunner::recoverAfterAllTimeout(std::vector<Target> targets)
{
    // A later caller waits for the running recovery and shares its outcome, errors included; its
    // own targets aren't tested again.
    if (m_recovery) {
        auto running = m_recovery->future();
        co_await running;
        co_return;
    }
    // With a failure noted at 100000 ms, a call at 159999 returns here and one at 160000 goes on.
    if (m_lastFailedRecoveryAt && scheduler().monotonicMs() - *m_lastFailedRecoveryAt < kRecoveryGate.count())
        co_return;
    auto recovery = std::make_shared<Completer<void>>();
    // Set before the first suspension, so a caller arriving during the wait joins this recovery
    // and doesn't start another.
    m_recovery = recovery;
    std::exception_ptr failure;
    try {
        auto run = runAllTimeoutRecovery(std::move(targets));
        co_await run;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the completer finishes, so a waiter that resumes no longer sees a recovery
    // running. That is why the exception is held until here.
    if (m_recovery == recovery)
        m_recovery.reset();
    if (failure) {
        recovery->completeError(failure);
        std::rethrow_exception(failure);
    }
    recovery->complete();
}

QCoro::Task<void> DelayTestRunner::runAllTimeoutRecovery(std::vector<Target> targets)
{
    co_await sleepFor(kRecoveryWait);
    auto sampling = testTargets(sampleTargets(targets), false);
    const std::vector<Delay> sample = co_await sampling;
    if (std::any_of(sample.begin(), sample.end(), &DelayTestRunner::isDelayAvailable)) {
        m_controller.proxyGroups().addSortNum();
        co_return;
    }
    // Noted before the restart, so the gate applies whether the restart succeeds or not.
    m_lastFailedRecoveryAt = scheduler().monotonicMs();
    commonPrint().log("Every proxy of a latency test timed out twice; restarting the core");
    if (!co_await m_controller.coreLifecycle().restartCore())
        co_return;
    co_await m_controller.profileSetup().waitForProfileSetup();
    // Uses the targets resolved before the restart; the selections aren't read again.
    auto retest = testTargets(std::move(targets), true);
    co_await retest;
    m_controller.proxyGroups().addSortNum();
}

QCoro::Task<void> DelayTestRunner::proxyDelayTest(Proxy proxy, std::optional<std::string> testUrl)
{
    const std::vector<Group> groups = m_controller.groups();
    const auto profile = m_controller.currentProfile();
    const SelectedMap selected = profile ? profile->selectedMap : SelectedMap{};
    const SelectedProxyState state = computeRealSelectedProxyState(proxy.name, groups, selected);
    const std::string own = state.testUrl ? StringExtension::trimSpaces(*state.testUrl) : std::string();
    const std::string url = own.empty() ? m_controller.proxyGroups().getRealTestUrl(testUrl) : own;
    // Nothing is marked or stored when the selection leads to no proxy.
    if (state.proxyName.empty())
        co_return;
    auto test = testOne(Target{state.proxyName, url}, true);
    co_await test;
}
