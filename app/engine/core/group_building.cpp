/*
 * Builds displayable groups from a proxy snapshot and answers which proxy a selection leads to.
 * toGroups replaces member names by their proxy entries and passes the result to computeSort. For
 * a sort by delay, computeSort asks computeProxyDelayState for each member's key, which first
 * follows nested selections through getRealSelectedProxyState and then looks up the delay of the
 * proxy found. pickDefaultMiddleLineName stands apart from that path: it filters a member list
 * with the type and name checks at the end and draws one name.
 */
#include "group_building.h"

#include "common/background.h"

#include <algorithm>
#include <random>
#include <regex>
#include <set>

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "common/string_extension.h"
#include "enum/enum_traits.h"

namespace {

std::string normalisedType(const std::string &type)
{
    return StringExtension::toLowerAscii(StringExtension::trimSpaces(type));
}

bool isGroupEntry(const Json &entry)
{
    if (!entry.is_object())
        return false;
    const auto type = entry.find("type");
    return type != entry.end() && type->is_string() && enumTryFromText<GroupType>(type->get<std::string>()).has_value();
}

bool isBlank(const std::optional<std::string> &text)
{
    return StringExtension::trimSpacesOrEmpty(text).empty();
}

// The subscription's wording: providers name their traffic and expiry pseudo-proxies in Chinese,
// whatever the user's language, so the pattern matches their words, not a text of ours.
const std::regex &metadataProxyNamePattern()
{
    // Anchored at the start, so a proxy that merely mentions one of these words later in its name
    // still counts as ordinary.
    static const std::regex pattern("^(剩余流量|套餐到期|防失联|到期|流量)", std::regex::icase);
    return pattern;
}

} // namespace

std::vector<Group> toGroups(ComputeGroupsState state)
{
    auto &proxies = state.proxiesData.proxies;
    if (proxies.empty())
        return {};
    std::vector<Group> groups;
    for (const auto &name : state.proxiesData.all) {
        const auto found = proxies.find(name);
        if (found == proxies.end() || !isGroupEntry(found->second))
            continue;
        // Works on a copy: the snapshot's entry must keep its list of names, because a later group
        // may take this entry as a member.
        Json entry = found->second;
        Json members = Json::array();
        // A member that is not a string or is unknown to the snapshot is left out; a missing or
        // malformed list gives a group with no members.
        if (const auto all = entry.find("all"); all != entry.end() && all->is_array())
            for (const auto &member : *all)
                if (member.is_string())
                    if (const auto known = proxies.find(member.get<std::string>()); known != proxies.end())
                        members.push_back(known->second);
        entry["all"] = std::move(members);
        groups.push_back(fromJson<Group>(entry));
    }
    return computeSort(state.defaultTestUrl, state.delayMap, groups, state.selectedMap, state.sortType);
}

// The worker's lambda owns the whole state, so it reads nothing that the caller could change or
// destroy meanwhile.
QCoro::Task<std::vector<Group>> toGroupsTask(ComputeGroupsState state)
{
    // Handed back by move: awaiting the QFuture would copy every group on the event loop.
    auto building = runInBackground([input = std::move(state)]() mutable { return toGroups(std::move(input)); });
    co_return co_await std::move(building);
}

std::vector<Group> computeSort(const std::string &defaultTestUrl, const DelayMap &delayMap,
                               const std::vector<Group> &groups, const SelectedMap &selectedMap,
                               ProxiesSortType sortType)
{
    // Only the copy is reordered. The delay keys are resolved against the untouched input, which
    // matters because members of the copy are moved from while the keys are being built.
    std::vector<Group> sorted = groups;
    for (auto &group : sorted) {
        switch (sortType) {
        case ProxiesSortType::none:
            break;
        case ProxiesSortType::name: {
            auto &members = group.all.edit();
            // Compares bytes, so "B" comes before "a"; equal names keep the snapshot's order.
            std::stable_sort(members.begin(), members.end(),
                             [](const Proxy &a, const Proxy &b) { return a.name < b.name; });
            break;
        }
        case ProxiesSortType::delay: {
            const std::string testUrl = isBlank(group.testUrl) ? defaultTestUrl : *group.testUrl;
            std::vector<std::pair<DelayState, Proxy>> keyed;
            auto &members = group.all.edit();
            keyed.reserve(members.size());
            // std::move here is only a cast: the key is computed from the name before the pair's
            // construction takes the proxy.
            for (auto &member : members)
                keyed.emplace_back(computeProxyDelayState(delayMap, groups, member.name, selectedMap, testUrl), std::move(member));
            // Each key was computed once, not per comparison, and members with equal keys keep
            // their earlier order.
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            members.clear();
            for (auto &[key, member] : keyed)
                members.push_back(std::move(member));
            break;
        }
        }
    }
    return sorted;
}

DelayState computeProxyDelayState(const DelayMap &delayMap, const std::vector<Group> &groups,
                                  const std::string &proxyName, const SelectedMap &selectedMap,
                                  const std::string &testUrl)
{
    const auto resolved = computeRealSelectedProxyState(proxyName, groups, selectedMap);
    // A test URL met while following the selection goes before the one passed in, so a nested
    // group's delay is looked up under its own URL.
    const std::string url = StringNullExt::takeFirstValid(resolved.testUrl, {testUrl});
    // Stays 0 when the URL, the proxy or its measured value is missing.
    std::int64_t delay = 0;
    if (const auto byUrl = delayMap.find(url); byUrl != delayMap.end())
        if (const auto entry = byUrl->second.find(resolved.proxyName); entry != byUrl->second.end() && entry->second)
            delay = *entry->second;
    return DelayState{delay, resolved.group};
}

SelectedProxyState computeRealSelectedProxyState(const std::string &proxyName, const std::vector<Group> &groups,
                                                 const SelectedMap &selectedMap)
{
    return getRealSelectedProxyState(SelectedProxyState{proxyName, false, std::nullopt}, groups, selectedMap);
}

// Walks one group per round until the name is no group, nothing is selected or a name repeats.
// With A selecting B and B selecting proxy X, the state goes A, B, X, and X is returned because no
// group bears that name. An empty start name comes back unchanged.
SelectedProxyState getRealSelectedProxyState(const SelectedProxyState &start, const std::vector<Group> &groups,
                                             const SelectedMap &selectedMap)
{
    if (start.proxyName.empty())
        return start;
    std::set<std::string> visited;
    SelectedProxyState state = start;
    for (;;) {
        SelectedProxyState copy = state;
        copy.group = true;
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.name == copy.proxyName; });
        if (group == groups.end())
            return copy;
        // Recorded before the selection is checked, so a group that selects itself is caught in
        // its first round.
        visited.insert(copy.proxyName);
        const auto chosen = selectedMap.find(group->name);
        const std::string selection = group->getCurrentSelectedName(chosen != selectedMap.end() ? chosen->second : "");
        if (selection.empty())
            return copy;
        if (visited.contains(selection))
            return copy.copyWith(selection);
        // The innermost group with a test URL wins; a group without one passes on the URL
        // inherited from further out.
        state = SelectedProxyState{selection, copy.group, group->testUrl ? group->testUrl : copy.testUrl};
    }
}

DefaultLineRandom &defaultLineRandom()
{
    // The bound must be at least 1: with 0, bound - 1 wraps round to the largest value. The
    // returned reference is mutable, so a caller can replace the generator.
    static DefaultLineRandom random = [](std::size_t bound) {
        static std::mt19937_64 engine{std::random_device{}()};
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(engine);
    };
    return random;
}

std::optional<std::string> pickDefaultMiddleLineName(const std::vector<Proxy> &members, const std::string &groupName)
{
    // Points into the caller's list, which outlives this call; the chosen name is returned as a
    // copy.
    std::vector<const Proxy *> candidates;
    for (const auto &member : members) {
        const std::string name = StringExtension::trimSpaces(member.name);
        if (!isHiddenGlobalBuiltInProxy(groupName, member.name) && !isComputedProxyType(member.type) &&
            !isGroupReferenceProxyType(member.type) && !std::regex_search(name, metadataProxyNamePattern()))
            candidates.push_back(&member);
    }
    if (candidates.empty()) {
        // With no ordinary proxy left, the first member that is neither hidden nor computed is
        // taken, even a group reference or a metadata entry.
        for (const auto &member : members)
            if (!isHiddenGlobalBuiltInProxy(groupName, member.name) && !isComputedProxyType(member.type))
                return member.name;
        return std::nullopt;
    }
    const std::size_t n = candidates.size();
    if (n == 1)
        return candidates.front()->name;
    // For n = 10 the range is 3 up to but not including 7, so indexes 3 to 6 can be drawn; for n =
    // 2 it is 0 to 2, so both can. Rounding the upper end up keeps the range from being empty.
    const std::size_t from = n / 3;
    const std::size_t to = (2 * n + 2) / 3; // ceiling of 2n/3
    return candidates[from + defaultLineRandom()(to - from)]->name;
}

bool isComputedProxyType(const std::string &type)
{
    const auto t = normalisedType(type);
    return t == "urltest" || t == "url-test" || t == "fallback";
}

bool isGroupReferenceProxyType(const std::string &type)
{
    const auto t = normalisedType(type);
    return t == "selector" || t == "loadbalance" || t == "load-balance" || t == "relay";
}

bool isHiddenGlobalBuiltInProxy(const std::string &groupName, const std::string &proxyName)
{
    // The group name must match exactly, while the proxy name is compared trimmed and without
    // regard to case, so " Direct " is hidden too.
    if (groupName != "GLOBAL")
        return false;
    const auto name = normalisedType(proxyName);
    return name == "direct" || name == "reject";
}
