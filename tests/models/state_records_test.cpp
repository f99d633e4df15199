/*
 * Covers the value records that hold application state. SetupState::needSetup compares a current
 * state with an earlier one, and a table of single edits shows which differences count. The
 * selector records are checked for equality and hashing by content, two static helpers for their
 * edge values, and AppState for its start values and the limits on its lists. Copies are taken and
 * then edited in several places, so the tests rely on a copy being independent of its source.
 */
#include <gtest/gtest.h>

#include "models/app_state.h"
#include "models/selector_states.h"
#include "models/setup_state.h"

namespace {

// Fills both addedRules and script, so a case can change either one while the other is the one in
// force.
SetupState baseState()
{
    SetupState state;
    state.profileId = 9007199254740993;
    state.profileLastUpdateDate = 1700000000000;
    state.addedRules = {Rule{1, "DOMAIN,a.com,DIRECT", "a0"}};
    state.script = Script{5, "s", QDateTime(QDate(2026, 1, 1), QTime(0, 0))};
    return state;
}

TEST(SetupState, NeedSetupTable)
{
    using Edit = std::function<void(SetupState &)>;
    struct Case
    {
        const char *name;
        OverwriteType kind;
        Edit edit;
        bool expected;
    };
    // The kind is set in both states, the edit only in the current one. Under standard the added
    // rules are compared, order key included; under script the script is compared instead. A
    // change to the side not in force gives false: a new script label does not matter under
    // standard, but one second on lastUpdateTime does under script. A change of kind counts in
    // both directions.
    const Case cases[] = {
        {"nothing changed", OverwriteType::standard, [](SetupState &) {}, false},
        {"other profile", OverwriteType::standard, [](SetupState &s) { s.profileId = 7; }, true},
        {"profile updated", OverwriteType::standard, [](SetupState &s) { s.profileLastUpdateDate = 1700000000001; }, true},
        {"update date gone", OverwriteType::script, [](SetupState &s) { s.profileLastUpdateDate.reset(); }, true},
        {"standard: rules changed", OverwriteType::standard, [](SetupState &s) { s.addedRules[0].value = "MATCH,DIRECT"; }, true},
        {"standard: rule order key changed", OverwriteType::standard, [](SetupState &s) { s.addedRules[0].order = "a1"; }, true},
        {"standard: script changed", OverwriteType::standard, [](SetupState &s) { s.script->label = "t"; }, false},
        {"script: rules changed", OverwriteType::script, [](SetupState &s) { s.addedRules.clear(); }, false},
        {"script: script changed", OverwriteType::script, [](SetupState &s) { s.script->lastUpdateTime = s.script->lastUpdateTime.addSecs(1); }, true},
        {"script: script removed", OverwriteType::script, [](SetupState &s) { s.script.reset(); }, true},
        {"override kind alone changed", OverwriteType::standard, [](SetupState &s) { s.overwriteType = OverwriteType::script; }, true},
        {"override kind back to rules", OverwriteType::script, [](SetupState &s) { s.overwriteType = OverwriteType::standard; }, true},
        {"dns changed, override off", OverwriteType::standard, [](SetupState &s) { s.dns.ipv6 = true; }, false},
        {"override switched on", OverwriteType::standard, [](SetupState &s) { s.overrideDns = true; }, true},
    };
    for (const Case &c : cases) {
        SetupState last = baseState();
        last.overwriteType = c.kind;
        // The copy is made after the kind is set; otherwise that difference alone would give true.
        SetupState current = last;
        c.edit(current);
        EXPECT_EQ(current.needSetup(last), c.expected) << c.name;
    }

    // DNS settings count only while overrideDns is on. It has to be on in both states here, since
    // switching it on in one is already a difference, as the last row shows.
    SetupState last = baseState();
    last.overrideDns = true;
    SetupState current = last;
    current.dns.ipv6 = true;
    EXPECT_TRUE(current.needSetup(last)) << "dns changed, override on";

    SetupState other = baseState();
    other.profileId = 1;
    // With no earlier state there is nothing to compare, and the answer is false.
    EXPECT_FALSE(other.needSetup(std::nullopt));
}

TEST(SelectorStates, EqualContentMeansEqualRecordsAndHashes)
{
    Group group;
    group.name = "Proxy";
    group.all = {Proxy{"HK", "Shadowsocks", std::nullopt, "hk.example"}};
    GroupsState a{{group}};
    GroupsState b{std::vector<Group>{group}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<GroupsState>{}(a), std::hash<GroupsState>{}(b));
    // The same group was copied into both records, so this write through edit() must reach b
    // alone; if a saw it too, the two would still be equal.
    b.value[0].all.edit()[0].now = "x";
    EXPECT_NE(a, b);

    VM2<bool, std::vector<std::string>> first{true, {"localhost"}};
    VM2<bool, std::vector<std::string>> second{true, std::vector<std::string>{"localhost"}};
    EXPECT_EQ(first, second);
    CommonMessage message;
    EXPECT_EQ(message.duration, std::chrono::seconds(3));
}

TEST(SelectorStates, ProfileColumnsAndNavigationIndex)
{
    // The figures fit whole columns of 280 with at least one column: 279 still gives 1, 560 gives
    // 2, and 1119.9 stays just short of a fourth.
    const std::pair<double, int> widths[] = {{0, 1}, {279, 1}, {560, 2}, {840, 3}, {1119.9, 3}};
    for (const auto &[width, columns] : widths)
        EXPECT_EQ(ProfilesState::columnsFor(width), columns) << width;

    std::vector<NavigationItem> items(3);
    items[0].label = PageLabel::dashboard;
    items[1].label = PageLabel::tools;
    items[2].label = PageLabel::tools;
    // When a label occurs twice the later index wins, so tools gives 2 and not 1. A label that is
    // not in the list gives 0, the same result as a match on the first item.
    EXPECT_EQ(NavigationState::currentIndexOf(items, PageLabel::tools), 2);
    EXPECT_EQ(NavigationState::currentIndexOf(items, PageLabel::dashboard), 0);
    EXPECT_EQ(NavigationState::currentIndexOf(items, PageLabel::profiles), 0);
}

TEST(AppState, StartValuesAndBoundedLists)
{
    AppState state = AppState::initial(Brightness::dark);
    EXPECT_FALSE(state.isInit);
    EXPECT_EQ(state.pageLabel, PageLabel::dashboard);
    EXPECT_EQ(state.coreStatus, CoreStatus::connecting);
    EXPECT_EQ(state.version, 10);
    EXPECT_EQ(state.brightness, Brightness::dark);
    EXPECT_EQ(state.runTime, std::nullopt);
    EXPECT_EQ(state.viewSize, QSizeF(0, 0));
    EXPECT_EQ(state.totalTraffic, Traffic{});
    EXPECT_EQ(state.requests.maxLength(), 1000u);
    EXPECT_EQ(state.logs.maxLength(), 1000u);
    EXPECT_EQ(state.traffics.maxLength(), 30u);

    // One sample more than the list holds: the values 0 to 30 go in, 0 is dropped as the oldest,
    // and index 0 then holds 1.
    for (int i = 0; i < 31; ++i)
        state.traffics.add(Traffic{double(i), 0});
    EXPECT_EQ(state.traffics.size(), 30u);
    EXPECT_EQ(state.traffics[0].up, 1);

    // A published snapshot never changes when the live state moves on.
    AppState snapshot = state;
    state.logs.add(Log{LogLevel::info, "line", "2026-01-01 00:00:00"});
    EXPECT_TRUE(snapshot.logs.empty());
    EXPECT_NE(snapshot, state);
}

} // namespace
