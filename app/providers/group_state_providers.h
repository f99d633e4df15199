#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "models/compute_groups_state.h"
#include "models/group.h"
#include "models/selected_proxy_state.h"
#include "models/selector_states.h"
#include "state/state.h"

class CloudVersionStorage;

// The group-and-proxy half of the derived state: what the proxies screens, the dashboard's line
// card, the tray and the navigation show of the core's groups.

// The argument of getDelayProvider: one card's proxy and the test URL of its group.
struct DelayRequest
{
    std::string proxyName;
    std::optional<std::string> testUrl;
    bool operator==(const DelayRequest &) const = default;
};
Json toJson(const DelayRequest &request);

extern const state::Provider<GroupsState> currentGroupsStateProvider;
extern const state::Provider<std::vector<Group>> groupsForProxiesDisplayProvider;
extern const state::ProviderFamily<GroupsState, std::string> filterGroupsStateProvider;
extern const state::Provider<int> getProxiesColumnsProvider;
extern const state::Provider<ProxiesListState> proxiesListStateProvider;
extern const state::Provider<ProxiesTabState> proxiesTabStateProvider;
extern const state::Provider<VM2<std::vector<std::string>, std::optional<std::string>>> proxiesTabControllerStateProvider;
extern const state::Provider<SelectedMap> selectedMapProvider;
extern const state::Provider<std::set<std::string>> unfoldSetProvider;
extern const state::ProviderFamily<std::optional<std::string>, std::string> getProxyNameProvider;
extern const state::ProviderFamily<std::optional<std::string>, std::string> getSelectedProxyNameProvider;
extern const state::ProviderFamily<SelectedProxyState, std::string> realSelectedProxyStateProvider;
extern const state::ProviderFamily<std::string, std::optional<std::string>> realTestUrlProvider;
extern const state::ProviderFamily<std::optional<std::int64_t>, DelayRequest> getDelayProvider;
extern const state::ProviderFamily<std::string, Proxy> getProxyDescProvider;
extern const state::Provider<VM3<bool, std::int64_t, ProxiesSortType>> needUpdateGroupsProvider;

// The remote configuration and the DDNS map the proxies' display reads: the run's, put here by the
// application services (none by default: the servers show as the core reports them).
extern const state::Provider<CloudVersionStorage *> cloudVersionStorageProvider;

// Whether node-domain replacement is paused (the controller installs its rule; by default never).
std::function<bool()> &ddnsReplacePausedForDisplay();

// The display steps, usable on their own.
std::vector<Group> hideGlobalBuiltInProxies(std::vector<Group> groups);
std::vector<Group> preferAutoAndFallbackEntriesFirst(std::vector<Group> groups);
GroupsState filterGroups(const std::vector<Group> &groups, const std::string &query);
int proxiesColumnsFor(double contentWidth, ProxiesLayout layout);
