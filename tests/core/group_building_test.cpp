#include <gtest/gtest.h>

#include "core/group_building.h"
#include "support/async_test.h"

namespace {

Json proxy(const std::string &name, const std::string &type = "Shadowsocks")
{
    return Json{{"name", name}, {"type", type}};
}

Json group(const std::string &name, const std::string &type, std::vector<std::string> members,
           std::optional<std::string> now = {}, std::optional<std::string> testUrl = {})
{
    Json g{{"name", name}, {"type", type}, {"all", members}};
    if (now)
        g["now"] = *now;
    if (testUrl)
        g["testUrl"] = *testUrl;
    return g;
}

std::vector<std::string> memberNames(const Group &g)
{
    std::vector<std::string> names;
    for (const auto &p : g.all)
        names.push_back(p.name);
    return names;
}

Group makeGroup(const std::string &name, GroupType type, std::vector<std::string> members,
                std::optional<std::string> now = {}, std::optional<std::string> testUrl = {})
{
    Group g;
    g.name = name;
    g.type = type;
    for (const auto &m : members)
        g.all.push_back(Proxy{m, "Shadowsocks", std::nullopt, std::nullopt});
    g.now = now;
    g.testUrl = testUrl;
    return g;
}

} // namespace

TEST(GroupBuilding, KeepsCoreOrderSkipsUnknownEntriesAndSortsOnAWorker)
{
    ComputeGroupsState state;
    state.proxiesData.proxies = {
        {"GLOBAL", group("GLOBAL", "Selector", {"DIRECT", "REJECT", "Proxy"})},
        {"Proxy", group("Proxy", "Selector", {"b", "A", "ghost", "a"})},
        {"Auto", group("Auto", "URLTest", {"a"})},
        {"DIRECT", proxy("DIRECT", "Direct")},
        {"REJECT", proxy("REJECT", "Reject")},
        {"a", proxy("a")}, {"A", proxy("A")}, {"b", proxy("b")},
    };
    state.proxiesData.all = {"Proxy", "Missing", "a", "GLOBAL", "Auto"};
    state.sortType = ProxiesSortType::name;

    const auto groups = runTask(toGroupsTask(state));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].name, "Proxy");
    EXPECT_EQ(memberNames(groups[0]), (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_EQ(groups[1].name, "GLOBAL");
    EXPECT_EQ(groups[2].type, GroupType::URLTest);
    EXPECT_TRUE(toGroups(ComputeGroupsState{}).empty());
}

TEST(GroupBuilding, DelaySortPutsMeasuredFirstThenUntestedThenFailed)
{
    const std::string url = "http://test/";
    auto proxyGroup = makeGroup("Proxy", GroupType::Selector, {"p35", "p0", "pfail", "p120", "inner"});
    auto inner = makeGroup("inner", GroupType::Selector, {"fast"}, std::nullopt, std::string("http://inner/"));
    DelayMap delays{{url, {{"p35", 35}, {"p0", std::nullopt}, {"pfail", -1}, {"p120", 120}, {"fast", 500}}},
                    {"http://inner/", {{"fast", 10}}}};
    const SelectedMap selected{{"inner", "fast"}};
    const auto sorted = computeSort(url, delays, {proxyGroup, inner}, selected, ProxiesSortType::delay);
    // "inner" resolves to "fast", measured under the inner group's own test URL.
    EXPECT_EQ(memberNames(sorted[0]), (std::vector<std::string>{"inner", "p35", "p120", "p0", "pfail"}));
    EXPECT_EQ(memberNames(computeSort(url, delays, {proxyGroup}, selected, ProxiesSortType::none)[0]),
              memberNames(proxyGroup));
}

TEST(GroupBuilding, ResolutionFollowsSelectionsAndStopsOnCycles)
{
    const std::vector<Group> groups = {
        makeGroup("Outer", GroupType::Selector, {"Middle"}, std::nullopt, std::string("http://outer/")),
        makeGroup("Middle", GroupType::Selector, {"leaf"}, std::string("leaf"), std::string("http://middle/")),
        makeGroup("Auto", GroupType::URLTest, {"x", "y"}, std::string("")),
        makeGroup("Self", GroupType::Selector, {"Self"}),
        makeGroup("A", GroupType::Selector, {"B"}),
        makeGroup("B", GroupType::Selector, {"A"}),
        makeGroup("Empty", GroupType::Selector, {}),
    };
    const SelectedMap selected{{"Outer", "Middle"}, {"Auto", "y"}, {"Self", "Self"}, {"A", "B"}, {"B", "A"}};
    struct Case
    {
        std::string name;
        SelectedProxyState expected;
    };
    const Case cases[] = {
        {"", {"", false, std::nullopt}},
        {"plain", {"plain", true, std::nullopt}},
        {"Outer", {"leaf", true, std::string("http://middle/")}},
        {"Auto", {"y", true, std::nullopt}},
        {"Self", {"Self", true, std::nullopt}},
        {"A", {"A", true, std::nullopt}},
        {"Empty", {"Empty", true, std::nullopt}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toString(computeRealSelectedProxyState(c.name, groups, selected)), toString(c.expected)) << c.name;
}

TEST(GroupBuilding, DefaultLineTakesTheMiddleThirdOfOrdinaryProxies)
{
    auto members = [](std::vector<std::pair<std::string, std::string>> list) {
        std::vector<Proxy> out;
        for (auto &[name, type] : list)
            out.push_back(Proxy{name, type, std::nullopt, std::nullopt});
        return out;
    };
    std::vector<std::size_t> bounds;
    auto saved = defaultLineRandom();
    defaultLineRandom() = [&](std::size_t bound) {
        bounds.push_back(bound);
        return bound - 1;
    };

    EXPECT_EQ(pickDefaultMiddleLineName(members({{"DIRECT", "Direct"}, {"REJECT", "Reject"}, {"hk", "Vmess"}}), "GLOBAL"), "hk");
    EXPECT_EQ(pickDefaultMiddleLineName(members({{"剩余流量：10G", "Vmess"}, {"Auto", "URLTest"}, {"Sel", "Selector"}}), "Proxy"), "剩余流量：10G");
    EXPECT_EQ(pickDefaultMiddleLineName(members({{"Auto", "URLTest"}, {"Sel", "Selector"}}), "Proxy"), "Sel");
    EXPECT_EQ(pickDefaultMiddleLineName(members({{"Auto", "Fallback"}}), "Proxy"), std::nullopt);
    bounds.clear();
    EXPECT_EQ(pickDefaultMiddleLineName(members({{"1", "ss"}, {"2", "ss"}, {"3", "ss"}, {"4", "ss"}, {"5", "ss"}}), "P"), "4");
    EXPECT_EQ(bounds, (std::vector<std::size_t>{3}));
    EXPECT_EQ(pickDefaultMiddleLineName(members({{"1", "ss"}, {"2", "ss"}, {"3", "ss"}}), "P"), "2");
    EXPECT_EQ(pickDefaultMiddleLineName(members({{"1", "ss"}, {"2", "ss"}}), "P"), "2");
    defaultLineRandom() = saved;
}

TEST(GroupBuilding, TypePredicates)
{
    EXPECT_TRUE(isComputedProxyType(" URL-Test "));
    EXPECT_TRUE(isComputedProxyType("Fallback"));
    EXPECT_FALSE(isComputedProxyType("Selector"));
    EXPECT_TRUE(isGroupReferenceProxyType("LoadBalance"));
    EXPECT_TRUE(isGroupReferenceProxyType("relay"));
    EXPECT_TRUE(isHiddenGlobalBuiltInProxy("GLOBAL", " direct "));
    EXPECT_FALSE(isHiddenGlobalBuiltInProxy("Proxy", "DIRECT"));
}
