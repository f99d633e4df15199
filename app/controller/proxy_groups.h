#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "common/scheduler.h"
#include "controller/controller_global.h"
#include "controller/run_state_store.h"
#include "core/core_gateway.h"
#include "profile/proxy_server_rewrite.h"
#include "providers/profile_store.h"
#include "providers/proxy_store.h"
#include "providers/settings_store.h"

#include <QByteArray>

class AppPath;

// The core's proxy groups as the screens show them and the user's choices among them: keeping the
// shown groups in step with the core (with recovery refreshes when a loaded profile reports none),
// selecting proxies, the real proxy GLOBAL must hold, what the current profile remembers (the shown
// group, the selections, the unfolded groups), the delay table and the external providers. One per
// controller; every timer runs on the scheduler.
class ProxyGroups
{
public:
    static constexpr int kGroupFetchAttempts = 8;
    static constexpr Millis kGroupFetchRetryDelay{400};
    // Recovery refreshes after empty answers while a profile is loaded: 1 s, 2 s, then 3 s.
    static constexpr int kMaxEmptyGroupsRecoveries = 3;
    static constexpr Millis kEmptyGroupsRecoveryStep{1000};
    static constexpr Millis kGlobalCheckIpDelay{800};
    static constexpr const char *kGlobalGroupName = "GLOBAL";
    // A refresh that stored or replaced at least this many proxies (all groups' lists together)
    // freed the core's answer of megabytes and its decoding on pool threads, or the groups it
    // replaced: once the refreshes have been quiet for kFreedMemorySettle, the allocator's free
    // pages go back to the system.
    static constexpr std::size_t kFreedMemoryProxies = 1000;
    static constexpr Millis kFreedMemorySettle{2000};

    struct Dependencies
    {
        // Answers the groups, the selections and the providers.
        std::shared_ptr<CoreGateway> core;
        // The run's file locations; the owner outlives this part.
        AppPath *paths = nullptr;
        // The groups, the delays and the providers shown.
        std::shared_ptr<ProxyStore> proxies;
        // The current profile and its selections.
        std::shared_ptr<ProfileStore> profiles;
        // The outbound mode and the test URL.
        std::shared_ptr<SettingsStore> settings;
        // Whether the core is connected.
        std::shared_ptr<RunStateStore> runState;
        // The notice of a refused selection.
        std::shared_ptr<ControllerGlobal> global;
        // Whether the controller finished attaching: a recovery refresh before that does nothing.
        std::function<bool()> isAttached;
    };

    explicit ProxyGroups(Dependencies dependencies);
    ~ProxyGroups();
    ProxyGroups(const ProxyGroups &) = delete;
    ProxyGroups &operator=(const ProxyGroups &) = delete;

    // The core's groups into the state. Coalesces: callers during a refresh share it, and however
    // many of them came, one more pass runs after it.
    QCoro::Task<void> updateGroups();
    void updateGroupsDebounce(std::optional<Millis> duration = std::nullopt);
    // A new profile in the core: empty group answers start a fresh series of recoveries.
    void resetEmptyGroupsRecovery();
    int emptyGroupsRecoveryAttempts() const { return m_emptyGroupsRecoveryAttempts; }

    // True when the core confirmed; a refusal shows the core's text as a notice and stores nothing.
    QCoro::Task<bool> changeProxy(std::string groupName, std::string proxyName);
    // Clicks within the debounce time end in one change, to the last one clicked.
    void changeProxyDebounce(std::string groupName, std::string proxyName);
    // In global mode the GLOBAL selector must hold a real proxy, not DIRECT or REJECT.
    QCoro::Task<void> ensureGlobalProxySelected();
    // Started by the switch to global mode: a real proxy in GLOBAL, then the address re-check.
    QCoro::Task<void> selectGlobalProxyThenCheckIp();

    // The current profile remembers the shown group, the selections and the unfolded groups.
    void updateCurrentGroupName(std::string groupName);
    void updateCurrentSelectedMap(std::string groupName, std::string proxyName);
    void updateCurrentUnfoldSet(std::set<std::string> unfoldSet);

    // The core's external providers into the state.
    QCoro::Task<void> updateProviders();
    // "" on success, else the core's error text; the provider's updating flag is cleared in every
    // outcome.
    QCoro::Task<std::string> updateProvider(ExternalProvider provider);
    void setProvider(std::optional<ExternalProvider> provider);

    void setDelay(Delay delay);
    void setDelays(const std::vector<Delay> &delays);
    void clearDelayNames(const std::set<std::string> &names);
    std::int64_t addSortNum();

    // Plain views of the state.
    std::vector<Group> getCurrentGroups() const;
    std::optional<std::string> getCurrentGroupName() const;
    std::optional<std::string> getSelectedProxyName(const std::string &groupName) const;
    int getProxiesColumns() const;
    std::string getRealTestUrl(const std::optional<std::string> &url) const;

private:
    QCoro::Task<void> drainGroupUpdates();
    QCoro::Task<void> updateGroupsOnce();
    QCoro::Task<std::vector<Group>> fetchGroups();
    void scheduleEmptyGroupsRecovery();
    void releaseFreedMemoryAfter(const std::vector<Group> &groups);
    void storeProfileChange(Profile profile);
    static bool isSelectableGlobalProxy(const Group &group, const std::string &name);

    Dependencies m_deps;
    std::shared_ptr<Completer<void>> m_updateGroups;
    bool m_updateGroupsRequested = false;
    TimerHandle m_emptyGroupsRecoveryTimer;
    TimerHandle m_freedMemoryTimer;
    int m_emptyGroupsRecoveryAttempts = 0;
    // The endpoints of the stored document whose SHA-256 is m_endpointsDigest.
    struct ParsedEndpoints
    {
        QByteArray digest;
        std::shared_ptr<const ProxyServerRewrite::ProxyEndpointMap> map; // none: digest unchanged
    };
    QByteArray m_endpointsDigest;
    std::shared_ptr<const ProxyServerRewrite::ProxyEndpointMap> m_endpoints;
};
