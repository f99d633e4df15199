#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/compute_groups_state.h"
#include "models/delay_state.h"
#include "models/group.h"
#include "models/selected_proxy_state.h"

// Turning the core's flat proxy snapshot into the groups the screens show, sorting their members,
// and resolving a selection through nested groups to the proxy that really carries the traffic.

// The groups of the snapshot in the core's order, members sorted. Runs on the calling thread.
std::vector<Group> toGroups(ComputeGroupsState state);
// The same on a background worker; a snapshot can hold thousands of proxies.
QCoro::Task<std::vector<Group>> toGroupsTask(ComputeGroupsState state);

std::vector<Group> computeSort(const std::string &defaultTestUrl, const DelayMap &delayMap,
                               const std::vector<Group> &groups, const SelectedMap &selectedMap,
                               ProxiesSortType sortType);

DelayState computeProxyDelayState(const DelayMap &delayMap, const std::vector<Group> &groups,
                                  const std::string &proxyName, const SelectedMap &selectedMap,
                                  const std::string &testUrl);

// Follows the selections from a proxy or group name. A chain that comes back to a name it already
// passed (a group selecting itself, A -> B -> A) stops at the repeated name.
SelectedProxyState computeRealSelectedProxyState(const std::string &proxyName, const std::vector<Group> &groups,
                                                 const SelectedMap &selectedMap);
SelectedProxyState getRealSelectedProxyState(const SelectedProxyState &state, const std::vector<Group> &groups,
                                             const SelectedMap &selectedMap);

// Picks n in [0, bound) uniformly; the default line uses one process-wide generator.
using DefaultLineRandom = std::function<std::size_t(std::size_t bound)>;
DefaultLineRandom &defaultLineRandom();

// A line for a group without a selection: one of the middle third of its ordinary proxies.
std::optional<std::string> pickDefaultMiddleLineName(const std::vector<Proxy> &members, const std::string &groupName);

bool isComputedProxyType(const std::string &type);
bool isGroupReferenceProxyType(const std::string &type);
bool isHiddenGlobalBuiltInProxy(const std::string &groupName, const std::string &proxyName);
