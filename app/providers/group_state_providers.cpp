/*
 * Derives what the proxies views show from the core's groups, the current profile and the
 * settings. For display, the groups pass through mode filtering, removal of selections, server
 * replacement, hiding, reordering and the search filter, and then reach the list and tab states.
 * Selections take a separate path, from the profile's selected map and the unstripped groups, to
 * the name, delay and description lookups. The display steps are plain functions on values, so the
 * providers only connect them to their inputs.
 */
#include "providers/group_state_providers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "remote_config/cloud_version_storage.h"
#include "common/string_extension.h"
#include "core/group_building.h"
#include "profile/proxy_server_rewrite.h"
#include "providers/app_state_providers.h"
#include "providers/family_providers.h"
#include "providers/navigation_state_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"

using state::Ref;

namespace {

const std::string kGlobal = "GLOBAL";

// The groups without anything that names a current selection. A group whose members name none
// (plain proxies) keeps its members shared with the state's.
std::vector<Group> withoutSelections(std::vector<Group> groups)
{
    for (auto &group : groups) {
        group.now = "";
        // Members are read first, and edit() is called only where there is a selection to clear,
        // so that sharing ends only for groups that need it. An index also stays valid if edit()
        // gives the group a list of its own.
        for (std::size_t i = 0; i < group.all.size(); ++i)
            if (group.all[i].now)
                group.all.edit()[i].now.reset();
    }
    return groups;
}

} // namespace

// Besides being a conversion, this supplies the key text of getDelayProvider, so every field that
// tells two requests apart has to appear here.
Json toJson(const DelayRequest &request)
{
    return Json{{"proxyName", request.proxyName}, {"testUrl", JsonWrite::value(request.testUrl)}};
}

std::vector<Group> hideGlobalBuiltInProxies(std::vector<Group> groups)
{
    for (auto &group : groups) {
        // Only the GLOBAL group loses these members; a DIRECT entry in another group stays.
        if (group.name != kGlobal)
            continue;
        // The name is trimmed and upper-cased before the comparison, so " direct " matches as
        // well.
        const auto builtIn = [](const Proxy &p) {
            const std::string name = StringExtension::toUpperAscii(StringExtension::trimSpaces(p.name));
            return name == "DIRECT" || name == "REJECT";
        };
        // The check comes first because edit() would end the sharing of the members even if
        // nothing were erased.
        if (std::any_of(group.all.begin(), group.all.end(), builtIn))
            std::erase_if(group.all.edit(), builtIn);
    }
    return groups;
}

std::vector<Group> preferAutoAndFallbackEntriesFirst(std::vector<Group> groups)
{
    // 0 for a fallback member, 1 for a url-test one, 2 for the rest.
    const auto rank = [](const Proxy &member) {
        // Case and outer spaces are ignored, so both "URLTest" and "url-test" get rank 1.
        const std::string type = StringExtension::toLowerAscii(StringExtension::trimSpaces(member.type));
        return type == "fallback" ? 0 : type == "urltest" || type == "url-test" ? 1 : 2;
    };
    for (auto &group : groups) {
        // A group without such members keeps its members shared.
        if (std::all_of(group.all.begin(), group.all.end(), [&](const Proxy &member) { return rank(member) == 2; }))
            continue;
        auto &members = group.all.edit();
        // Two stable passes sort by rank and keep the order within each rank. Members A
        // (Selector), B (URLTest), C (Fallback), D (URLTest) become C, A, B, D here; the second
        // pass, which starts after the fallback members, makes them C, B, D, A.
        const auto fallbackEnd = std::stable_partition(members.begin(), members.end(), [&](const Proxy &m) { return rank(m) == 0; });
        std::stable_partition(fallbackEnd, members.end(), [&](const Proxy &m) { return rank(m) == 1; });
    }
    return groups;
}

GroupsState filterGroups(const std::vector<Group> &groups, const std::string &query)
{
    // An empty query returns the groups as they are, including those without members, which a
    // non-empty query drops.
    if (query.empty())
        return GroupsState{groups};
    const std::string needle = StringExtension::toLowerAscii(query);
    GroupsState state;
    for (const auto &group : groups) {
        // The whole group is copied and only its member list replaced, so its other fields survive
        // the filter. The match is a substring search that ignores ASCII case; the query is not
        // trimmed, so a space in it counts.
        Group kept = group;
        std::vector<Proxy> matching;
        std::copy_if(group.all.begin(), group.all.end(), std::back_inserter(matching),
                     [&](const Proxy &p) { return StringExtension::toLowerAscii(p.name).find(needle) != std::string::npos; });
        kept.all = std::move(matching);
        if (!kept.all.empty())
            state.value.push_back(std::move(kept));
    }
    return state;
}

int proxiesColumnsFor(double contentWidth, ProxiesLayout layout)
{
    // One column per started 250 units of width, with a base of at least 2. A width of 900 gives
    // 3.6, so 4 columns: 3 when loose, 5 when tight. A width of 400, zero or less gives 2, so
    // loose never falls below 1.
    const int base = std::max(2, int(std::ceil(contentWidth / 250)));
    switch (layout) {
    case ProxiesLayout::loose:
        return base - 1;
    case ProxiesLayout::tight:
        return base + 1;
    case ProxiesLayout::standard:
        break;
    }
    return base;
}

const state::Provider<GroupsState> currentGroupsStateProvider("currentGroupsStateProvider", [](Ref &ref) {
    // The mode is watched by itself and copied into the selector below, which therefore filters
    // with the mode this build has read.
    const Mode mode = ref.watch(patchClashConfigProvider, [](const ClashConfig &c) { return c.mode; });
    return GroupsState{ref.watch(groupsProvider, [mode](const std::vector<Group> &groups) {
        // With the selections removed, group lists that differ only in what is selected give the
        // same value here. Code that needs the selection reads groupsProvider instead.
        return withoutSelections(GroupsExt::shownInMode(groups, mode));
    })};
});

const state::Provider<CloudVersionStorage *> cloudVersionStorageProvider(
    "cloudVersionStorageProvider", [](Ref &) -> CloudVersionStorage * { return nullptr; }, state::Lifetime::keepAlive);

std::function<bool()> &ddnsReplacePausedForDisplay()
{
    // The function is returned by reference, so assigning to the result installs a new rule for
    // later calls. It must not be left empty: withDdnsServers calls it without a check, and
    // calling an empty std::function throws.
    static std::function<bool()> paused = [] { return false; };
    return paused;
}

std::vector<Group> withDdnsServers(std::vector<Group> groups, const CloudVersionStorage *storage)
{
    // The null test has to stay first, since the next one dereferences the storage. In each of the
    // three cases the groups go back unchanged.
    if (!storage || !storage->ddnsFeatureEnabled() || ddnsReplacePausedForDisplay()())
        return groups;
    std::vector<std::string> protocols;
    // Protocols are normalised, blanks dropped and repeats skipped in first-seen order: " VMess",
    // "vmess" and "" leave just "vmess".
    for (const auto &entry : storage->replaceNodeDomainProtocols()) {
        const std::string p = StringExtension::toLowerAscii(StringExtension::trimSpaces(entry));
        if (!p.empty() && std::find(protocols.begin(), protocols.end(), p) == protocols.end())
            protocols.push_back(p);
    }
    return ProxyServerRewrite::enrichGroupsProxyServerForDisplay(storage->ddnsDomainMap, storage->ddnsNodeDomainBindings, groups,
                                                                 protocols);
}

// The DDNS inputs are read when the groups change, not watched.
const state::Provider<std::vector<Group>> groupsForProxiesDisplayProvider("groupsForProxiesDisplayProvider", [](Ref &ref) {
    // The steps run from the inside out: servers are replaced, then built-in members leave GLOBAL,
    // then the remaining members are reordered.
    return preferAutoAndFallbackEntriesFirst(hideGlobalBuiltInProxies(
        withDdnsServers(ref.watch(currentGroupsStateProvider).value, ref.read(cloudVersionStorageProvider))));
});

const state::ProviderFamily<GroupsState, std::string> filterGroupsStateProvider(
    "filterGroupsStateProvider",
    [](Ref &ref, const std::string &query) { return filterGroups(ref.watch(groupsForProxiesDisplayProvider), query); });

const state::Provider<int> getProxiesColumnsProvider("getProxiesColumnsProvider", [](Ref &ref) {
    const ProxiesLayout layout = ref.watch(proxiesStyleSettingProvider, [](const ProxiesStyleProps &p) { return p.layout; });
    return proxiesColumnsFor(ref.watch(contentWidthProvider), layout);
});

const state::Provider<ProxiesListState> proxiesListStateProvider("proxiesListStateProvider", [](Ref &ref) {
    ProxiesListState s;
    // The search text is itself the key of the filter family, so a changed text leads to a
    // different filtered provider.
    s.groups = ref.watch(filterGroupsStateProvider(ref.watch(queryProvider(QueryTag::proxies)))).value;
    s.currentUnfoldSet = ref.watch(unfoldSetProvider);
    s.proxyCardType = ref.watch(proxiesStyleSettingProvider, [](const ProxiesStyleProps &p) { return p.cardType; });
    s.columns = ref.watch(getProxiesColumnsProvider);
    return s;
});

const state::Provider<ProxiesTabState> proxiesTabStateProvider("proxiesTabStateProvider", [](Ref &ref) {
    ProxiesTabState s;
    s.groups = ref.watch(filterGroupsStateProvider(ref.watch(queryProvider(QueryTag::proxies)))).value;
    // Without a current profile there is no current group name, and the state carries nullopt.
    s.currentGroupName = ref.watch(currentProfileProvider, [](const std::optional<Profile> &p) {
        return p ? p->currentGroupName : std::nullopt;
    });
    s.proxyCardType = ref.watch(proxiesStyleSettingProvider, [](const ProxiesStyleProps &p) { return p.cardType; });
    s.columns = ref.watch(getProxiesColumnsProvider);
    return s;
});

const state::Provider<VM2<std::vector<std::string>, std::optional<std::string>>> proxiesTabControllerStateProvider(
    "proxiesTabControllerStateProvider", [](Ref &ref) {
        // Reduces the tab state to the group names in display order and the current name, leaving
        // out members, card type and columns.
        return ref.watch(proxiesTabStateProvider, [](const ProxiesTabState &s) {
            VM2<std::vector<std::string>, std::optional<std::string>> pair;
            for (const auto &g : s.groups)
                pair.a.push_back(g.name);
            pair.b = s.currentGroupName;
            return pair;
        });
    });

const state::Provider<SelectedMap> selectedMapProvider("selectedMapProvider", [](Ref &ref) {
    return ref.watch(currentProfileProvider,
                     [](const std::optional<Profile> &p) { return p ? p->selectedMap : SelectedMap{}; });
});

const state::Provider<std::set<std::string>> unfoldSetProvider("unfoldSetProvider", [](Ref &ref) {
    return ref.watch(currentProfileProvider,
                     [](const std::optional<Profile> &p) { return p ? p->unfoldSet : std::set<std::string>{}; });
});

const state::ProviderFamily<std::optional<std::string>, std::string> getProxyNameProvider(
    "getProxyNameProvider", [](Ref &ref, const std::string &groupName) {
        // A group without an entry in the map gives nullopt, which differs from an entry holding
        // an empty name.
        return ref.watch(selectedMapProvider, [groupName](const SelectedMap &map) -> std::optional<std::string> {
            auto it = map.find(groupName);
            return it == map.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    });

const state::ProviderFamily<std::optional<std::string>, std::string> getSelectedProxyNameProvider(
    "getSelectedProxyNameProvider", [](Ref &ref, const std::string &groupName) -> std::optional<std::string> {
        const auto stored = ref.watch(getProxyNameProvider(groupName));
        const auto group = ref.watch(groupsProvider, [groupName](const std::vector<Group> &groups) {
            return GroupsExt::getGroup(groups, groupName);
        });
        // A choice stored for a group that is not among the core's groups is ignored. For a known
        // group a missing choice is passed on as an empty string, and the group decides the name.
        if (!group)
            return std::nullopt;
        return group->getCurrentSelectedName(stored.value_or(""));
    });

const state::ProviderFamily<SelectedProxyState, std::string> realSelectedProxyStateProvider(
    "realSelectedProxyStateProvider", [](Ref &ref, const std::string &name) {
        const auto groups = ref.watch(groupsProvider);
        const auto selected = ref.watch(selectedMapProvider);
        return computeRealSelectedProxyState(name, groups, selected);
    });

const state::ProviderFamily<std::string, std::optional<std::string>> realTestUrlProvider(
    "realTestUrlProvider", [](Ref &ref, const std::optional<std::string> &url) {
        // The settings are watched before the argument is looked at, so the dependency exists even
        // when the given URL wins. A URL of spaces alone counts as absent, and if both are blank
        // the result is empty.
        const auto settings = ref.watch(appSettingProvider);
        if (url && !StringExtension::trimSpaces(*url).empty())
            return StringExtension::trimSpaces(*url);
        if (!StringExtension::trimSpaces(settings.testUrl).empty())
            return StringExtension::trimSpaces(settings.testUrl);
        return std::string();
    });

const state::ProviderFamily<std::optional<std::int64_t>, DelayRequest> getDelayProvider(
    "getDelayProvider",
    [](Ref &ref, const DelayRequest &request) {
        const std::string url = ref.watch(realTestUrlProvider(request.testUrl));
        const SelectedProxyState real = ref.watch(realSelectedProxyStateProvider(request.proxyName));
        // The test URL of the resolved selection comes first, then the request's own, then the one
        // from the settings; the last two are already settled in url.
        const std::string key = real.testUrl && !StringExtension::trimSpaces(*real.testUrl).empty() ? StringExtension::trimSpaces(*real.testUrl) : url;
        return ref.watch(delayDataSourceProvider, [key, name = request.proxyName, reachedName = real.proxyName](const DelayMap &delays) -> std::optional<std::int64_t> {
            auto byUrl = delays.find(key);
            if (byUrl == delays.end())
                return std::nullopt;
            auto own = byUrl->second.find(name);
            // A delay recorded under the proxy's own name wins. If that entry is missing or holds
            // no value, the delay of the proxy its selection leads to is used, so a group card can
            // show the delay of its selected member.
            if (own != byUrl->second.end() && own->second)
                return own->second;
            auto reached = byUrl->second.find(reachedName);
            return reached == byUrl->second.end() ? std::nullopt : reached->second;
        });
    },
    state::Lifetime::autoDispose, [](const DelayRequest &r) { return toJson(r).dump(); });

const state::ProviderFamily<std::string, Proxy> getProxyDescProvider(
    "getProxyDescProvider", [](Ref &ref, const Proxy &proxy) {
        static const std::set<std::string> groupTypes{"Selector", "URLTest", "Fallback", "LoadBalance", "Relay"};
        // A group type alone is not enough: a group of that name must exist too. The type is
        // compared with exact case, and the groups are watched only once it matches.
        const bool isGroup = groupTypes.count(proxy.type) > 0 &&
                             ref.watch(groupsProvider, [name = proxy.name](const std::vector<Group> &groups) {
                                 return GroupsExt::getGroup(groups, name).has_value();
                             });
        if (!isGroup)
            return proxy.type;
        const std::string reached = ref.watch(realSelectedProxyStateProvider(proxy.name)).proxyName;
        // A Selector that leads to a proxy named HK reads "Selector(HK)"; if no name is reached it
        // reads "Selector(*)".
        return proxy.type + "(" + (reached.empty() ? std::string("*") : reached) + ")";
    });

const state::Provider<VM3<bool, std::int64_t, ProxiesSortType>> needUpdateGroupsProvider(
    "needUpdateGroupsProvider", [](Ref &ref) {
        // Bundles the three inputs into one value, so that a watcher sees a change of page, sort
        // number or sort type through a single provider.
        return VM3<bool, std::int64_t, ProxiesSortType>{
            ref.watch(currentPageLabelProvider) == PageLabel::proxies, ref.watch(sortNumProvider),
            ref.watch(proxiesStyleSettingProvider, [](const ProxiesStyleProps &p) { return p.sortType; })};
    });
