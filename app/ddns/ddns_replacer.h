#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <qcoro/qcorotask.h>

#include "common/scheduler.h"
#include "core/core_gateway.h"
#include "ddns/ddns_map_source.h"
#include "ddns/ddns_status_store.h"
#include "enum/enums.h"
#include "models/profile.h"
#include "providers/profile_store.h"
#include "providers/proxy_store.h"
#include "providers/settings_store.h"

class AppPath;
class CloudVersionStorage;

// Rewriting the current profile's proxy servers from the operator's DDNS map: the rewrite itself
// (checked by the core before it is stored), whether the profile already uses the map, restoring
// the profile from its subscription, the pause after the user adds or refreshes subscriptions by
// hand, and the silent latency test after a rewrite with its rescue when every selected proxy
// timed out. One per controller; its variables are shared by every rewrite, test and rescue of the
// process. Every timer runs on the scheduler.
class DdnsReplacer
{
public:
    static constexpr Millis kDdnsReapplyDelay{5000};
    static constexpr Millis kDdnsManualPause{60000};
    static constexpr Millis kDdnsManualReplaceAfter{61000};
    static constexpr Millis kDdnsSilentTestDelay{8000};
    static constexpr Millis kDdnsSilentTestSpacing{30000};
    static constexpr Millis kDdnsSilentTestRetryDelay{5000};
    static constexpr int kDdnsSilentTestRetries = 3;
    static constexpr std::size_t kDdnsSilentTestBatch = 8;
    static constexpr Millis kDdnsRescueWindow{120000};
    static constexpr int kDdnsRescueLimit = 2;
    static constexpr Millis kDdnsRescueSpacing{15000};

    struct Dependencies
    {
        // Validates a rewritten document and measures the latency tests.
        std::shared_ptr<CoreGateway> core;
        // The run's file locations; the owner outlives this part.
        AppPath *paths = nullptr;
        // The current profile.
        std::shared_ptr<ProfileStore> profiles;
        // The groups and the delays.
        std::shared_ptr<ProxyStore> proxies;
        // The test URL.
        std::shared_ptr<SettingsStore> settings;
        // The status the dashboard shows.
        std::shared_ptr<DdnsStatusStore> status;
        // Whether the controller finished attaching: a deferred rewrite before that does nothing.
        std::function<bool()> isAttached;
        // The debounced forced silent re-apply of the current profile, after the delay.
        std::function<void(Millis delay)> reapplyProfile;
        // The subscription download of a profile, as the user's refresh runs it.
        std::function<QCoro::Task<void>(Profile)> updateProfile;
        // The loaded remote configuration and the map with its working maps (none: DDNS is off).
        CloudVersionStorage *cloudVersionStorage = nullptr;
        // Refreshes the map (none: it is never refreshed and no refresh succeeds); the owner
        // outlives the replacer.
        DdnsMapSource *mapSource = nullptr;
    };

    explicit DdnsReplacer(Dependencies dependencies);
    ~DdnsReplacer();
    DdnsReplacer(const DdnsReplacer &) = delete;
    DdnsReplacer &operator=(const DdnsReplacer &) = delete;

    // The status the dashboard shows.
    DdnsDetectionStatus status() const;
    // Whether a remote configuration is loaded and enables DDNS.
    bool featureEnabled() const;
    CloudVersionStorage *cloudVersionStorage() const { return m_deps.cloudVersionStorage; }
    // Where the map comes from (one that never refreshes when none was handed over).
    DdnsMapSource &mapSource() const { return *m_mapSource; }
    void setStatus(DdnsDetectionStatus status, const char *text);

    // Rewrites the stored document of the current profile from the map (rotating the pools when
    // asked, only the named proxies when given), after the core accepted the new text.
    QCoro::Task<void> replaceCurrentProfileByDdnsForTest(bool forceRotatePool = false,
                                                         std::optional<std::set<std::string>> targetProxyNames = std::nullopt);
    // Sets the status; true when the profile already uses addresses from the map.
    QCoro::Task<bool> verifyCurrentProfileDdnsEffective();
    // The subscription download of the current profile; its errors are logged only.
    QCoro::Task<void> forceUpdateCurrentProfileFromSubscriptionForTest();

    // The pause after a subscription the user adds or refreshes by hand, and the rewrite after it.
    bool isDdnsReplacePausedForManualSubscription() const;
    void _scheduleManualSubscriptionLikeDdnsPauseWindow(Millis retryAfter = kDdnsManualReplaceAfter);
    void _scheduleManualSubscriptionLikeDdnsReplace(Millis delay);

    // The silent latency test after a rewrite (ddns_replacer_silent.cpp).
    void _triggerSilentDelayTestAfterDdnsReplace(std::set<std::string> changedNames, std::int64_t profileId);
    void _schedulePendingSilentDelayTest(Millis delay);
    QCoro::Task<void> _runPendingSilentDelayTest(int retryCount = 0);
    void _rescheduleSilentDelayTest(std::set<std::string> names, std::int64_t profileId, std::string reason,
                                    int retryCount);
    QCoro::Task<void> _tryRescueReplaceAfterAllSelectedTimeout(std::size_t tested, std::set<std::string> names);
    bool ddnsSilentTestPending() const { return m_silentDelayTestTimer.isActive(); }
    int ddnsRescueCount() const { return m_rescueCount; }

private:
    Dependencies m_deps;
    DdnsMapSource *m_mapSource = nullptr;
    std::optional<qint64> m_replacePausedUntil; // monotonic ms
    TimerHandle m_manualReplaceTimer;
    std::set<std::string> m_pendingSilentDelayProxyNames;
    std::optional<std::int64_t> m_pendingSilentDelayProfileId;
    TimerHandle m_silentDelayTestTimer;
    std::optional<qint64> m_lastSilentDelayTestAt;
    std::optional<qint64> m_rescueWindowStart;
    int m_rescueCount = 0;
    std::optional<qint64> m_lastRescueAt;
};
