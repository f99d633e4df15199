/*
 * Refreshes the DDNS map at intervals and, depending on the outcome, rewrites the current profile
 * or restores it from its subscription through the replacer. Starting the task runs one tick at
 * once and arms the repeating timer only after that tick ends. A tick passes through a guard that
 * drops overlaps and bounds its time, then through an inner step that decides. A separate one-shot
 * timer, driven by the statuses passed in, leads to the failure prompt. The object must be owned
 * by a shared_ptr, because its coroutines hold it through shared_from_this.
 */
#include "ddns_smart_detection.h"

#include "l10n/fixed_texts.h"
#include "remote_config/cloud_version_storage.h"
#include "common/common_print.h"
#include "common/future_ext.h"
#include "ddns/ddns_log.h"
#include "ddns/ddns_replacer.h"

DdnsSmartDetection::DdnsSmartDetection(DdnsReplacer &replacer, Environment environment)
    : m_replacer(replacer), m_env(std::move(environment))
{
}

DdnsSmartDetection::~DdnsSmartDetection()
{
    dispose();
}

void DdnsSmartDetection::dispose()
{
    // A tick already in flight is not stopped; this flag keeps startLoop from arming the timer
    // once that tick ends.
    m_disposed = true;
    _ddnsTestTimer.cancel();
    _ddnsFailurePromptTimer.cancel();
}

void DdnsSmartDetection::_startDdnsTestTask()
{
    if (_ddnsTestTaskActive || m_disposed)
        return;
    _ddnsTestTaskActive = true;
    auto running = startLoop();
    (void)running;
}

QCoro::Task<void> DdnsSmartDetection::startLoop()
{
    auto self = shared_from_this();
    auto tick = _runDdnsTestTick();
    co_await std::move(tick);
    // Checked after the await, since the state can change during the first tick. When the loop
    // cannot go on, the active flag is cleared so that a later start is possible.
    if (!m_disposed && m_env.isMounted() && m_replacer.featureEnabled()) {
        // The object owns the timer, so a shared_ptr in its callback would keep the object alive
        // for good.
        std::weak_ptr<DdnsSmartDetection> weak = self;
        _ddnsTestTimer = scheduler().periodic(kTickInterval, [weak] {
            if (auto loop = weak.lock()) {
                auto next = loop->_runDdnsTestTick();
                (void)next;
            }
        });
    } else {
        _ddnsTestTaskActive = false;
    }
}

QCoro::Task<void> DdnsSmartDetection::_runDdnsTestTick()
{
    // Ticks are dropped, not queued: if one started by the timer runs to its 45 s limit, the four
    // due at 10, 20, 30 and 40 s return here.
    if (_ddnsTickRunning)
        co_return;
    auto self = shared_from_this();
    _ddnsTickRunning = true;
    try {
        // An abandoned tick is not cancelled: its work may go on while the next one starts.
        auto inner = _runDdnsTestTickInner();
        auto bounded = FutureExt::withTimeout<void>(std::move(inner), kTickLimit, std::function<void()>([] {}));
        co_await std::move(bounded);
    } catch (...) {
        // Errors end here, so a failed tick still reaches the reset below and the next one can
        // run.
        ddnsLog(" tick error " + describeException(std::current_exception()));
    }
    _ddnsTickRunning = false;
}

QCoro::Task<void> DdnsSmartDetection::_runDdnsTestTickInner()
{
    auto self = shared_from_this();
    DdnsMapSource &source = m_replacer.mapSource();
    const CloudVersionStorage *storage = m_replacer.cloudVersionStorage();
    // Read before the refresh, which may change these maps: with the feature off, only a profile
    // that had DDNS state needs restoring.
    const bool hadState = storage && (!storage->ddnsDomainMap.empty() || !storage->ddnsNodeAssignedHosts.empty() ||
                                      !storage->ddnsNodeDomainBindings.empty());
    auto refresh = source.refreshDdnsDomainMap();
    const bool changed = co_await std::move(refresh);

    if (!m_replacer.featureEnabled()) {
        if (hadState) {
            std::string error;
            try {
                auto restore = m_replacer.forceUpdateCurrentProfileFromSubscriptionForTest();
                co_await std::move(restore);
            } catch (...) {
                error = describeException(std::current_exception());
            }
            if (!error.empty()) {
                ddnsLog(FixedText::ddnsLogRestoreFailed + error);
                if (m_env.showNotice)
                    m_env.showNotice(FixedText::smartDetectionRestoreFailed);
            }
        }
        _ddnsTestTimer.cancel();
        _ddnsTestTimer = {};
        _ddnsTestTaskActive = false;
        co_return;
    }

    if (source.ddnsFetchSucceeded()) {
        _ddnsFailureCount = 0;
        _ddnsFallbackDone = false;
        // Kept as an optional so that the first fetch, with no predecessor, does not compare equal
        // to false below.
        const std::optional<bool> previous = _ddnsLastFetchOk;
        _ddnsLastFetchOk = true;
        if (changed)
            m_replacer.setStatus(DdnsDetectionStatus::checking, FixedText::ddnsApplyingNew);
        if (!_ddnsInitialUpdateDone) {
            // Set before the await, so a forced update that throws or outlasts the tick limit is
            // not started again by the next success.
            _ddnsInitialUpdateDone = true;
            auto first = _forceUpdateThenReplaceCurrentProfileByDdnsForTest();
            co_await std::move(first);
            co_return;
        }
        const bool mapEmpty = storage->ddnsDomainMap.empty();
        const bool notSuccess = m_replacer.status() != DdnsDetectionStatus::success;
        // The first success after a failed fetch replaces even when the map is unchanged or empty;
        // otherwise a status short of success is retried on each tick while the map has entries.
        if ((notSuccess && !mapEmpty) || previous == false) {
            auto replace = m_replacer.replaceCurrentProfileByDdnsForTest();
            co_await std::move(replace);
        } else if (changed) {
            if (mapEmpty) {
                // The operator emptied the map: back to the subscription's own addresses.
                auto restore = m_replacer.forceUpdateCurrentProfileFromSubscriptionForTest();
                co_await std::move(restore);
            } else {
                auto replace = m_replacer.replaceCurrentProfileByDdnsForTest();
                co_await std::move(replace);
            }
        }
        co_return;
    }

    m_replacer.setStatus(DdnsDetectionStatus::failed, FixedText::ddnsRequestFailed);
    ++_ddnsFailureCount;
    _ddnsLastFetchOk = false;
    // With quick failures on timer ticks alone, the sixth comes about 50 s after the first. The
    // flag limits the fallback to one per streak, until a fetch succeeds.
    if (_ddnsFailureCount >= kFailuresBeforeFallback && !_ddnsFallbackDone) {
        _ddnsFallbackDone = true;
        ddnsLog(FixedText::ddnsLogFallbackPrefix + std::to_string(_ddnsFailureCount) + FixedText::ddnsLogFallbackSuffix);
        auto clear = source.clearDdnsState();
        co_await std::move(clear);
        auto restore = m_replacer.forceUpdateCurrentProfileFromSubscriptionForTest();
        co_await std::move(restore);
    }
}

QCoro::Task<void> DdnsSmartDetection::_forceUpdateThenReplaceCurrentProfileByDdnsForTest()
{
    // The update is awaited first, so that the rewrite works on the freshly fetched profile.
    auto update = m_replacer.forceUpdateCurrentProfileFromSubscriptionForTest();
    co_await std::move(update);
    auto replace = m_replacer.replaceCurrentProfileByDdnsForTest(true);
    co_await std::move(replace);
}

void DdnsSmartDetection::_onAppResumedDdns()
{
    if (!_ddnsTestTaskActive || m_disposed)
        return;
    _handleDdnsFailurePrompt(m_replacer.status());
    auto tick = _runDdnsTestTick();
    (void)tick;
}

// Success also re-enables the prompt for a later failure; other non-failed statuses only cancel
// the pending wait.
void DdnsSmartDetection::_handleDdnsFailurePrompt(DdnsDetectionStatus status)
{
    if (m_disposed)
        return;
    if (status != DdnsDetectionStatus::failed) {
        _ddnsFailurePromptTimer.cancel();
        _ddnsFailurePromptTimer = {};
        if (status == DdnsDetectionStatus::success)
            _ddnsFailurePromptShown = false;
        return;
    }
    // Repeated failures do not push the deadline back: the 15 minutes count from the first one.
    if (_ddnsFailurePromptShown || _ddnsFailurePromptTimer.isActive())
        return;
    std::weak_ptr<DdnsSmartDetection> weak = weak_from_this();
    _ddnsFailurePromptTimer = scheduler().singleShot(kFailurePromptDelay, [weak] {
        if (auto loop = weak.lock()) {
            auto due = loop->promptDue();
            (void)due;
        }
    });
}

QCoro::Task<void> DdnsSmartDetection::promptDue()
{
    auto self = shared_from_this();
    _ddnsFailurePromptTimer = {};
    try {
        // Returning while in the background leaves the prompt unshown and no timer armed;
        // _onAppResumedDdns then starts a new full wait if the status is still failed.
        if (m_disposed || !m_env.isMounted() ||
            m_replacer.status() != DdnsDetectionStatus::failed || !m_env.isForeground())
            co_return;
        bool network = true;
        if (m_env.hasNetwork) {
            auto check = m_env.hasNetwork();
            network = co_await std::move(check);
        }
        if (!network) {
            // Without a network the prompt is put off by another full delay. The status is read
            // again because it may have changed during the check.
            _handleDdnsFailurePrompt(m_replacer.status());
            co_return;
        }
        _ddnsFailurePromptShown = true;
        if (m_env.showPrompt)
            m_env.showPrompt(FixedText::smartDetectionPromptTitle, FixedText::smartDetectionPromptText, FixedText::closeButton);
    } catch (...) {
        ddnsLog(" failure prompt error: " + describeException(std::current_exception()));
    }
}
