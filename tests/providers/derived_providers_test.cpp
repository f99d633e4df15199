#include <gtest/gtest.h>

#include "remote_config/cloud_version_storage.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/group_state_providers.h"
#include "providers/navigation_state_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"

using state::ProviderContainer;

namespace {

Proxy member(std::string name, std::string type = "Shadowsocks", std::string now = "")
{
    return Proxy{std::move(name), std::move(type), now.empty() ? std::nullopt : std::optional<std::string>(now), std::nullopt};
}

Group group(std::string name, std::vector<Proxy> all, std::optional<bool> hidden = false, std::string now = "",
            GroupType type = GroupType::Selector)
{
    Group g;
    g.name = std::move(name);
    g.all = std::move(all);
    g.hidden = hidden;
    g.type = type;
    if (!now.empty())
        g.now = now;
    return g;
}

// A container whose profile list is fixed (no database): the tests here are about derived state.
struct Fixture
{
    explicit Fixture(std::vector<Profile> profiles = {})
        : c({profilesProvider.overrideWithValue(std::move(profiles))})
    {}
    void mode(Mode m)
    {
        c.notifier(patchClashConfigProvider).update([m](ClashConfig k) {
            k.mode = m;
            return k;
        });
    }
    ProviderContainer c;
};

TEST(TrayAndStartState, PerSecondRunTimeTicksTouchNothingAndAModeChangeGivesOneTrayState)
{
    Fixture f;
    f.c.notifier(groupsProvider).setState({group("Proxy", {member("HK")}), group("GLOBAL", {member("DIRECT")})});
    std::vector<TrayState> trays;
    std::vector<ProxyState> proxies;
    auto tray = f.c.listen(trayStateProvider, [&](const TrayState &s) { trays.push_back(s); });
    auto proxy = f.c.listen(proxyStateProvider, [&](const ProxyState &s) { proxies.push_back(s); });
    f.c.notifier(runTimeProvider).setState(0);
    f.c.flush();
    for (int s = 1; s <= 10; ++s) {
        f.c.notifier(runTimeProvider).setState(s * 1000);
        f.c.flush();
    }
    ASSERT_EQ(trays.size(), 1u) << "only the start itself";
    ASSERT_EQ(proxies.size(), 1u);
    EXPECT_TRUE(trays.back().isStart);
    EXPECT_EQ(proxies.back().port, 7890);

    // The mode reaches the tray directly and through the current groups: one new tray state.
    f.mode(Mode::global);
    f.c.flush();
    ASSERT_EQ(trays.size(), 2u);
    EXPECT_EQ(trays.back().mode, Mode::global);
    EXPECT_EQ(trays.back().groups.size(), 2u);
    EXPECT_EQ(proxies.size(), 1u) << "the system-proxy request does not depend on the mode";

    // A switch of proxy (stored choice) alone changes the tray through selectedMap only.
    f.c.notifier(groupsProvider).setState({group("Proxy", {member("HK")}, false, "HK"), group("GLOBAL", {member("DIRECT")})});
    f.c.flush();
    EXPECT_EQ(trays.size(), 2u) << "a current member reported by the core is no tray change";
}

TEST(TrayAndStartState, AutomaticDnsNeedsAStartedProxyAndRealTun)
{
    Fixture f;
    auto dns = f.c.listen(autoSetSystemDnsStateProvider, [](const VM2<bool, bool> &) {});
    f.c.notifier(realTunEnableProvider).setState(true);
    EXPECT_FALSE(f.c.read(autoSetSystemDnsStateProvider).a);
    f.c.notifier(runTimeProvider).setState(1);
    EXPECT_TRUE(f.c.read(autoSetSystemDnsStateProvider).a);
    EXPECT_TRUE(f.c.read(autoSetSystemDnsStateProvider).b);
}

TEST(GroupDisplayState, ModesFilteringSortingAndColumns)
{
    Fixture f;
    f.c.notifier(groupsProvider).setState({
        group("Proxy", {member("Sel", "Selector"), member("FB", "Fallback"), member("UT", "URLTest"), member("hk-01")}),
        group("Hidden", {member("x")}, true),
        group("NoFlag", {member("y")}, std::nullopt),
        group("GLOBAL", {member(" direct "), member("Reject"), member("Hong Kong HK")}),
        group("global", {member("DIRECT")}),
    });
    auto names = [](const std::vector<Group> &groups) {
        std::vector<std::string> out;
        for (const auto &g : groups)
            out.push_back(g.name);
        return out;
    };
    auto sub = f.c.listen(groupsForProxiesDisplayProvider, [](const std::vector<Group> &) {});
    EXPECT_EQ(names(f.c.read(currentGroupsStateProvider).value), (std::vector<std::string>{"Proxy", "NoFlag", "global"}))
        << "a group the core reports without the flag is not hidden";
    f.mode(Mode::direct);
    EXPECT_TRUE(f.c.read(currentGroupsStateProvider).value.empty());
    f.mode(Mode::global);
    const auto display = f.c.read(groupsForProxiesDisplayProvider);
    EXPECT_EQ(names(display), (std::vector<std::string>{"Proxy", "Hidden", "NoFlag", "GLOBAL", "global"}));
    ASSERT_EQ(display[3].all.size(), 1u) << "built-ins hidden in GLOBAL only";
    EXPECT_EQ(display[3].all[0].name, "Hong Kong HK");
    EXPECT_EQ(display[4].all.size(), 1u);
    std::vector<std::string> order;
    for (const auto &m : display[0].all)
        order.push_back(m.name);
    EXPECT_EQ(order, (std::vector<std::string>{"FB", "UT", "Sel", "hk-01"}));

    const auto hk = f.c.read(filterGroupsStateProvider("HK")).value;
    EXPECT_EQ(names(hk), (std::vector<std::string>{"Proxy", "GLOBAL"}));
    EXPECT_EQ(hk[1].all.front().name, "Hong Kong HK");
    EXPECT_TRUE(f.c.read(filterGroupsStateProvider(" hk")).value.size() == 1u) << "blanks stay part of the text";

    struct Columns
    {
        double width;
        ProxiesLayout layout;
        int expected;
    };
    for (const auto &k : std::vector<Columns>{{0, ProxiesLayout::loose, 1},
                                              {1000, ProxiesLayout::standard, 4},
                                              {1001, ProxiesLayout::standard, 5},
                                              {300, ProxiesLayout::tight, 3}}) {
        f.c.notifier(viewSizeProvider).setState(QSizeF(k.width, 100));
        f.c.notifier(proxiesStyleSettingProvider).update([&](ProxiesStyleProps p) {
            p.layout = k.layout;
            return p;
        });
        EXPECT_EQ(f.c.read(getProxiesColumnsProvider), k.expected) << k.width;
    }
}

TEST(GroupDisplayState, NodeDomainsReplaceAddressesWhileDdnsIsOnAndNotPaused)
{
    CloudVersionStorage storage;
    CloudVersionData data;
    data.enableDdns = true;
    data.replaceNodeDomainProtocols = std::vector<std::string>{" SS ", "", "ss"};
    storage.model = CloudVersionModel{data};
    storage.ddnsDomainMap = {{"node.example", "1.2.3.4"}};
    bool paused = false;
    const auto savedPaused = ddnsReplacePausedForDisplay();
    ddnsReplacePausedForDisplay() = [&] { return paused; };

    ProviderContainer c({profilesProvider.overrideWithValue(std::vector<Profile>{}),
                         cloudVersionStorageProvider.overrideWithValue(&storage)});
    c.notifier(groupsProvider).setState({group("Proxy", {Proxy{"a", "ss", std::nullopt, std::string("1.2.3.4:443")}})});
    EXPECT_EQ(c.read(groupsForProxiesDisplayProvider)[0].all[0].server, "node.example:443");
    paused = true; // shows with the next change of the groups
    c.notifier(groupsProvider).setState({group("Proxy", {Proxy{"a", "ss", std::nullopt, std::string("1.2.3.4:443")}, member("b")})});
    EXPECT_EQ(c.read(groupsForProxiesDisplayProvider)[0].all[0].server, "1.2.3.4:443");

    ddnsReplacePausedForDisplay() = savedPaused;
}

TEST(GroupDisplayState, SelectionResolutionStopsAtACycleAndDrivesDescriptionsAndDelays)
{
    Profile profile;
    profile.id = 7;
    profile.selectedMap = {{"A", "B"}, {"B", "A"}, {"Self", "Self"}, {"Auto", ""}};
    Fixture f({profile});
    f.c.notifier(currentProfileIdProvider).setState(7);
    Group a = group("A", {member("B", "Selector")});
    Group b = group("B", {member("A", "Selector")});
    Group self = group("Self", {member("Self", "Selector")});
    Group autoGroup = group("Auto", {member("HK-01")}, false, "HK-01", GroupType::URLTest);
    autoGroup.testUrl = "http://auto";
    f.c.notifier(groupsProvider).setState({a, b, self, autoGroup});

    EXPECT_EQ(f.c.read(realSelectedProxyStateProvider("A")).proxyName, "A") << "A -> B -> A stops at the repeat";
    EXPECT_EQ(f.c.read(realSelectedProxyStateProvider("Self")).proxyName, "Self");
    EXPECT_EQ(f.c.read(getProxyDescProvider(member("Auto", "URLTest"))), "URLTest(HK-01)");
    EXPECT_EQ(f.c.read(getProxyDescProvider(member("Nope", "Selector"))), "Selector");
    EXPECT_EQ(f.c.read(getSelectedProxyNameProvider("Auto")), "HK-01");
    EXPECT_EQ(f.c.read(getSelectedProxyNameProvider("Missing")), std::nullopt);

    // Delay of a card: the group's own test URL counts first; the member's entry, then the reached proxy's.
    f.c.notifier(delayDataSourceProvider).setDelay({"HK-01", "http://auto", 80});
    EXPECT_EQ(f.c.read(getDelayProvider({"Auto", std::string("http://group")})), 80);
    f.c.notifier(delayDataSourceProvider).setDelay({"Plain", "http://group", 50});
    EXPECT_EQ(f.c.read(getDelayProvider({"Plain", std::string("http://group")})), 50);
    EXPECT_EQ(f.c.read(getDelayProvider({"Plain", std::string("  ")})), std::nullopt) << "blank: the app's test URL";

    // The delay table is edited in place: a watching card still hears of its own entry, and only of it.
    std::vector<std::optional<std::int64_t>> heard;
    auto sub = f.c.listen(getDelayProvider({"Plain", std::string("http://group")}),
                          [&](const std::optional<std::int64_t> &delay) { heard.push_back(delay); });
    f.c.notifier(delayDataSourceProvider).setDelay({"Other", "http://group", 70});
    f.c.flush();
    EXPECT_TRUE(heard.empty());
    f.c.notifier(delayDataSourceProvider).setDelays({{"Plain", "http://group", 0}, {"Other", "http://group", 0}});
    f.c.flush();
    f.c.notifier(delayDataSourceProvider).setDelay({"Plain", "http://group", 65});
    f.c.flush();
    EXPECT_EQ(heard, (std::vector<std::optional<std::int64_t>>{0, 65}));
}

TEST(ProfileState, ColumnsCurrentProfileAndUpdateParams)
{
    Profile profile;
    profile.id = 3;
    Fixture f({profile});
    auto sub = f.c.listen(profilesStateProvider, [](const ProfilesState &) {});
    for (const auto &[width, columns] : std::vector<std::pair<double, int>>{{200, 1}, {560, 2}, {839, 2}, {0, 1}}) {
        f.c.notifier(viewSizeProvider).setState(QSizeF(width, 10));
        EXPECT_EQ(f.c.read(profilesStateProvider).columns, columns) << width;
    }
    EXPECT_EQ(f.c.read(currentProfileProvider), std::nullopt);
    f.c.notifier(currentProfileIdProvider).setState(3);
    EXPECT_EQ(f.c.read(currentProfileProvider)->id, 3);

    int updates = 0;
    auto params = f.c.listen(updateParamsProvider, [&](const UpdateParams &) { ++updates; });
    f.c.notifier(networkSettingProvider).update([](NetworkProps n) {
        n.routeMode = RouteMode::bypassPrivate;
        return n;
    });
    f.c.notifier(patchClashConfigProvider).update([](ClashConfig k) {
        k.keepAliveInterval = 99;
        return k;
    });
    f.c.flush();
    EXPECT_EQ(updates, 0) << "route mode and unrelated kernel fields are no live update";
    f.c.notifier(patchClashConfigProvider).update([](ClashConfig k) {
        k.mixedPort = 7891;
        return k;
    });
    f.c.flush();
    EXPECT_EQ(updates, 1);
}

TEST(NavigationState, DestinationsFollowDataAccountAndWidth)
{
    Fixture f;
    f.mode(Mode::direct);
    auto labels = [&](const state::Provider<NavigationItemsState> &p) {
        std::vector<PageLabel> out;
        for (const auto &item : f.c.read(p).value)
            out.push_back(item.label);
        return out;
    };
    auto sub = f.c.listen(navigationStateProvider, [](const NavigationState &) {});
    f.c.notifier(viewSizeProvider).setState(QSizeF(600, 10));
    EXPECT_EQ(labels(currentNavigationItemsStateProvider), (std::vector<PageLabel>{PageLabel::dashboard, PageLabel::tools}));
    f.c.notifier(viewSizeProvider).setState(QSizeF(601, 10));
    f.c.notifier(groupsProvider).setState({group("Proxy", {member("HK")})});
    EXPECT_EQ(labels(currentNavigationItemsStateProvider), (std::vector<PageLabel>{PageLabel::dashboard, PageLabel::tools}))
        << "direct mode shows no groups";
    f.mode(Mode::rule);
    EXPECT_EQ(labels(currentNavigationItemsStateProvider),
              (std::vector<PageLabel>{PageLabel::dashboard, PageLabel::proxies, PageLabel::tools}));
    f.c.notifier(isCloudTestAccountProvider).setState(true);
    EXPECT_EQ(labels(navigationItemsStateProvider),
              (std::vector<PageLabel>{PageLabel::dashboard, PageLabel::proxies, PageLabel::profiles, PageLabel::tools}));
    f.c.notifier(currentPageLabelProvider).setState(PageLabel::tools);
    EXPECT_EQ(f.c.read(navigationStateProvider).currentIndex, 3);
    f.c.notifier(isCloudTestAccountProvider).setState(false);
    f.c.notifier(currentPageLabelProvider).setState(PageLabel::profiles);
    EXPECT_EQ(f.c.read(navigationStateProvider).currentIndex, 0);
    EXPECT_EQ(f.c.read(navigationStateProvider).viewMode, ViewMode::laptop);
    const auto tun = f.c.read(getHotKeyActionProvider(HotAction::tun));
    EXPECT_EQ(tun.action, HotAction::tun);
    EXPECT_FALSE(tun.key.has_value());
    EXPECT_TRUE(tun.modifiers.empty());
    EXPECT_EQ(f.c.read(overlayTopOffsetProvider), 96);
    f.c.notifier(sideWidthProvider).setState(700);
    EXPECT_EQ(f.c.read(contentWidthProvider), -99) << "passed on without clamping";
}

TEST(NavigationState, CheckIpTriggerFollowsTheDashboardCard)
{
    Fixture f;
    auto sub = f.c.listen(checkIpProvider, [](const VM3<bool, std::int64_t, bool> &) {});
    EXPECT_TRUE(f.c.read(checkIpProvider).c) << "the default cards include network detection";
    f.c.notifier(appSettingProvider).update([](AppSettingProps p) {
        p.dashboardWidgets = {DashboardWidget::networkSpeed};
        return p;
    });
    f.c.notifier(checkIpNumProvider).add();
    const auto trigger = f.c.read(checkIpProvider);
    EXPECT_FALSE(trigger.c);
    EXPECT_EQ(trigger.b, 1);
}

} // namespace
