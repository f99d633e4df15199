// After a DDNS rewrite: the silent latency test of the changed and the selected proxies, and the
// rescue rewrite with rotated addresses when every selected proxy timed out.
#include "ddns_replacer.h"

#include <map>

#include "common/common_print.h"
#include "common/string_extension.h"
#include "core/group_building.h"
#include "ddns/ddns_log.h"

namespace {

using StringExtension::trimAsciiWhitespace;

// Measures proxies after a rewrite and, when the selected ones time out, may ask for another
// rewrite with rotated pools. Triggers gather names and a profile id in the pending members behind
// a single timer; when it fires, the run takes them over, turns groups and selections into
// DelayJobs, measures these in batches and stores the delays. A run that finds no groups, profile
// or jobs puts its names back for a limited number of retries. A rescue goes through the ordinary
// rewrite, which can trigger a new test, so the limits on rescues are what ends that circle.
struct DelayJob
{
    std::string testUrl;
    std::string proxyName;
    bool selected = false;
};

} // namespace

// Names add up over several rewrites, while the profile id is that of the latest one.
void DdnsReplacer::_triggerSilentDelayTestAfterDdnsReplace(std::set<std::string> changedNames, std::int64_t profileId)
{
    // Taken over whole when nothing waits (the usual case): merging thousands of names node by
    // node would hold the event loop.
    if (m_pendingSilentDelayProxyNames.empty())
        m_pendingSilentDelayProxyNames.swap(changedNames);
    else
        m_pendingSilentDelayProxyNames.merge(changedNames);
    m_pendingSilentDelayProfileId = profileId;
    // A waiting timer reads the pending names only when it fires, so it picks up the new ones
    // without being put off.
    if (m_silentDelayTestTimer.isActive())
        return;
    Millis delay = kDdnsSilentTestDelay;
    if (m_lastSilentDelayTestAt) {
        // Keeps runs apart, counted from the start of the last one: if that was 10000 ms ago, the
        // delay is 30000 - 10000 + 8000 = 28000 ms. From 30000 ms on it is the plain 8000.
        const qint64 since = scheduler().monotonicMs() - *m_lastSilentDelayTestAt;
        if (since < kDdnsSilentTestSpacing.count())
            delay = Millis(kDdnsSilentTestSpacing.count() - since) + kDdnsSilentTestDelay;
    }
    _schedulePendingSilentDelayTest(delay);
}

void DdnsReplacer::_schedulePendingSilentDelayTest(Millis delay)
{
    m_silentDelayTestTimer.cancel();
    m_silentDelayTestTimer = scheduler().singleShot(delay, [this] {
        auto run = _runPendingSilentDelayTest();
        (void)run;
    });
}

// Counts 0, 1 and 2 arm another run and 3 gives up, so the names get four attempts at most before
// they are dropped.
void DdnsReplacer::_rescheduleSilentDelayTest(std::set<std::string> names, std::int64_t profileId, std::string reason,
                                               int retryCount)
{
    if (retryCount >= kDdnsSilentTestRetries) {
        ddnsLog(" silent delay test skipped after retries, reason=" + reason + ", changed=" +
                std::to_string(names.size()));
        return;
    }
    m_pendingSilentDelayProxyNames.merge(names);
    m_pendingSilentDelayProfileId = profileId;
    ddnsLog(" silent delay test retry " + std::to_string(retryCount + 1) + "/" + std::to_string(kDdnsSilentTestRetries) +
            ", reason=" + reason);
    m_silentDelayTestTimer.cancel();
    // The count travels in the closure. A rewrite that comes in meanwhile joins this timer, and
    // its names share the retries already used.
    m_silentDelayTestTimer = scheduler().singleShot(kDdnsSilentTestRetryDelay, [this, retryCount] {
        auto run = _runPendingSilentDelayTest(retryCount + 1);
        (void)run;
    });
}

QCoro::Task<void> DdnsReplacer::_runPendingSilentDelayTest(int retryCount)
{
    m_silentDelayTestTimer.cancel();
    // The handle is cleared so that a rewrite during this run arms a timer of its own.
    m_silentDelayTestTimer = {};
    std::set<std::string> pending;
    // Emptied before the first wait: names that arrive while the measurements run collect for the
    // next run instead of mixing with this one.
    pending.swap(m_pendingSilentDelayProxyNames);
    const auto profileId = m_pendingSilentDelayProfileId;
    m_pendingSilentDelayProfileId.reset();
    if (!profileId)
        co_return;
    // Set before the checks below, so a run that ends early counts for the spacing too.
    m_lastSilentDelayTestAt = scheduler().monotonicMs();
    try {
        // After a switch of profiles the names mean nothing to the current one; they are dropped
        // without a retry.
        if (m_deps.profiles->currentProfileId() != *profileId)
            co_return;
        const std::vector<Group> groups = m_deps.proxies->groups();
        const auto profile = m_deps.profiles->currentProfile();
        if (groups.empty() || !profile) {
            _rescheduleSilentDelayTest(std::move(pending), *profileId, "groups/profile not ready", retryCount);
            co_return;
        }
        const SelectedMap &selectedMap = profile->selectedMap;

        std::set<std::string> selected;
        for (const Group &group : groups) {
            auto chosen = selectedMap.find(group.name);
            std::string selection = chosen == selectedMap.end() ? std::string() : chosen->second;
            const std::string now = group.now.value_or("");
            // For a computed type the group's reported choice wins over the stored one. For the
            // others the stored choice wins, and the reported one only fills a gap.
            if (isComputedSelected(group.type)) {
                if (!now.empty())
                    selection = now;
            } else if (selection.empty()) {
                selection = now;
            }
            selection = trimAsciiWhitespace(selection);
            if (selection.empty())
                continue;
            // A selection is resolved against the groups first, because the jobs below are matched
            // by resolved name.
            const auto real = getRealSelectedProxyState(SelectedProxyState{selection, false, std::nullopt}, groups,
                                                        selectedMap);
            const std::string name = trimAsciiWhitespace(real.proxyName);
            if (!name.empty())
                selected.insert(name);
        }

        // Each (test URL, proxy) pair once, in key order.
        std::map<std::string, DelayJob> jobs;
        for (const Group &group : groups) {
            for (const Proxy &member : group.all) {
                const auto resolved = computeRealSelectedProxyState(member.name, groups, selectedMap);
                const std::string name = trimAsciiWhitespace(resolved.proxyName);
                if (name.empty())
                    continue;
                const bool isSelected = selected.count(name) > 0;
                // A member is tested if it resolves to a selected proxy, or if its own or its
                // resolved name was changed.
                if (!isSelected && !pending.count(member.name) && !pending.count(name))
                    continue;
                const std::string testUrl = resolved.testUrl && !trimAsciiWhitespace(*resolved.testUrl).empty()
                                                ? *resolved.testUrl
                                                : m_deps.settings->realTestUrl(group.testUrl);
                // A proxy in two groups with the same test URL gives one job, with different URLs
                // two.
                const std::string key = testUrl + "::" + name;
                auto [it, added] = jobs.try_emplace(key, DelayJob{testUrl, name, isSelected});
                if (!added && isSelected)
                    it->second.selected = true;
            }
        }
        if (jobs.empty()) {
            _rescheduleSilentDelayTest(std::move(pending), *profileId, "no test jobs", retryCount);
            co_return;
        }

        std::size_t updated = 0, tested = 0;
        std::set<std::string> timedOut;
        // Pointers into the map stay valid because nothing is added to or removed from jobs after
        // this.
        std::vector<const DelayJob *> order;
        for (const auto &[key, job] : jobs)
            order.push_back(&job);
        // Limits how many measurements run at once: 20 jobs go as 8, 8 and 4, and a batch starts
        // only when the one before has been awaited to its end.
        for (std::size_t start = 0; start < order.size(); start += kDdnsSilentTestBatch) {
            const std::size_t end = std::min(order.size(), start + kDdnsSilentTestBatch);
            // Started together (tasks run eagerly), then awaited in order.
            std::vector<QCoro::Task<std::optional<Delay>>> batch;
            for (std::size_t i = start; i < end; ++i) {
                // Takes the core and the job by value, so both live in the coroutine's frame
                // across the wait. Errors are caught inside, so one failed measurement gives none
                // and the rest of the batch goes on.
                auto measure = [](std::shared_ptr<CoreGateway> core, DelayJob job) -> QCoro::Task<std::optional<Delay>> {
                    std::optional<Delay> result;
                    try {
                        auto delay = core->getDelay(job.testUrl, job.proxyName);
                        result = co_await std::move(delay);
                    } catch (...) {
                        ddnsLog(" silent delay test item error: " + describeException(std::current_exception()));
                    }
                    co_return result;
                };
                batch.push_back(measure(m_deps.core, *order[i]));
            }
            for (std::size_t i = start; i < end; ++i) {
                const std::optional<Delay> result = co_await std::move(batch[i - start]);
                const DelayJob &job = *order[i];
                // No answer from the core is not a timeout: the job counts neither as updated nor
                // as tested, so a core that fails on every job cannot set off a rescue.
                if (!result)
                    continue;
                m_deps.proxies->setDelay(*result);
                ++updated;
                if (job.selected) {
                    ++tested;
                    // A missing, zero or negative value is taken as a timeout.
                    if (!result->value || *result->value <= 0)
                        timedOut.insert(job.proxyName);
                }
            }
        }
        if (updated > 0) {
            m_deps.proxies->addSortNum();
            ddnsLog(" silent delay test done, count=" + std::to_string(updated) + ", updated=" + std::to_string(updated) +
                    ", changed=" + std::to_string(pending.size()) + ", selected=" + std::to_string(selected.size()) +
                    ", selectedTimeout=" + std::to_string(timedOut.size()) + "/" + std::to_string(tested));
        }
        if (tested > 0 && timedOut.size() == tested) {
            auto rescue = _tryRescueReplaceAfterAllSelectedTimeout(tested, std::move(timedOut));
            co_await std::move(rescue);
        }
    } catch (...) {
        ddnsLog(" silent delay test error: " + describeException(std::current_exception()));
    }
}

// Lets a rescue through only within the count for the window and the spacing since the last one; a
// refused call leaves the count as it is.
QCoro::Task<void> DdnsReplacer::_tryRescueReplaceAfterAllSelectedTimeout(std::size_t tested, std::set<std::string> names)
{
    const qint64 now = scheduler().monotonicMs();
    // The window starts with a call and not on a fixed beat: opened at 0, it still holds at
    // 120000, and the first call after that opens a new one with the count back at 0.
    if (!m_rescueWindowStart || now - *m_rescueWindowStart > kDdnsRescueWindow.count()) {
        m_rescueWindowStart = now;
        m_rescueCount = 0;
    }
    if (m_rescueCount >= kDdnsRescueLimit)
        co_return;
    if (m_lastRescueAt && now - *m_lastRescueAt < kDdnsRescueSpacing.count())
        co_return;
    // Counted before the rewrite is awaited, so a call that comes in meanwhile already sees it. It
    // stays counted even if the rewrite changes nothing.
    ++m_rescueCount;
    m_lastRescueAt = now;
    ddnsLog(" selected proxies all timeout (" + std::to_string(tested) + "), trigger rescue replace #" +
            std::to_string(m_rescueCount) + ", targets=" + std::to_string(names.size()));
    std::optional<std::set<std::string>> targets;
    if (!names.empty())
        targets = std::move(names);
    // True asks for rotated pools. The pause and the core's validation apply to this rewrite as to
    // any other.
    auto replace = replaceCurrentProfileByDdnsForTest(true, std::move(targets));
    co_await std::move(replace);
}
