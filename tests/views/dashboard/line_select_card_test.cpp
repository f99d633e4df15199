// The line card's state machine on the real controller and providers, on virtual time.
#include <gtest/gtest.h>

#include "dashboard_fixture.h"
#include "l10n/fixed_texts.h"
#include "providers/app_state_providers.h"
#include "providers/profile_state_providers.h"
#include "views/dashboard/dashboard_keys.h"
#include "views/dashboard/line_select_card_logic.h"

namespace {

// Runs LineSelectCardLogic on provider state set by hand and checks which line it applies, what
// text it shows and how long it waits. A test usually calls ready, puts groups into
// groupsProvider, starts the card and advances time so that its retries and limits fall due. An
// applied line shows up as a changeProxy entry in the scripted core's calls, counted here by
// prefix, and as a flag stored per profile. The last test needs no world: it calls the group rules
// directly.
int changeProxyCalls(const ScriptedCore &core)
{
    return int(std::count_if(core.calls.begin(), core.calls.end(),
                             [](const std::string &call) { return call.rfind("changeProxy(", 0) == 0; }));
}

// Changes the mode in a copy of the configuration, leaving its other fields as they were.
void setMode(DashboardWorld &world, Mode mode)
{
    world.container->notifier(patchClashConfigProvider).update([mode](const ClashConfig &c) {
        auto next = c;
        next.mode = mode;
        return next;
    });
}

// Marks the app as initialised and the core as connected. Groups are left to each test, because
// missing groups are a case of their own.
void ready(DashboardWorld &world)
{
    world.container->notifier(initProvider).setState(true);
    world.container->notifier(coreStatusProvider).setState(CoreStatus::connected);
}

// Six names split evenly into thirds: indices 2 and 3, jp-1 and jp-2, are the middle one that the
// default is taken from.
const std::vector<std::string> kLines{"hk-1", "hk-2", "jp-1", "jp-2", "sg-1", "us-1"};

TEST(LineSelectCard, WithoutASelectableGroupNothingIsAppliedAndNothingSpins)
{
    struct Case
    {
        const char *name;
        Mode mode;
        std::vector<Group> groups;
    };
    // Direct mode has a usable selector and must still be left alone. In the second case the
    // groups are there but are computed ones, URLTest and Fallback.
    const std::vector<Case> cases{
        {"direct mode", Mode::direct, {selectorGroup("Proxy", kLines)}},
        {"only computed groups", Mode::rule,
         {selectorGroup("Auto", kLines, "hk-1", GroupType::URLTest),
          selectorGroup("Fallback", kLines, "hk-1", GroupType::Fallback)}},
        {"no groups yet", Mode::rule, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no flag or attempt count carries over.
        DashboardWorld world(Profile::normal("main"));
        ready(world);
        setMode(world, c.mode);
        world.container->notifier(groupsProvider).setState(c.groups);
        LineSelectCardLogic card(world.services);
        card.start();
        world.advance(Millis(60000), Millis(250));
        EXPECT_EQ(changeProxyCalls(*world.core), 0);
        // 1 s doubling to 30 s: the first attempt and at most six retries in a minute.
        EXPECT_GE(card.attempts(), 2);
        // Delays of 1, 2, 4, 8 and 16 s put retries near 1, 3, 7, 15 and 31 s, and the next one,
        // capped at 30 s, near 61 s. The upper bound leaves room for one more, yet still fails if
        // the card retries at a fixed short interval.
        EXPECT_LE(card.attempts(), 7);
        // The flag has to stay absent: once set, it would keep this profile from getting its
        // default when a selectable group does arrive.
        EXPECT_FALSE(world.preferenceStore().getBool(dashboardLineDefaultAppliedKeyForProfile(
            world.container->read(currentProfileIdProvider).value_or(0))).has_value());
    }
}

TEST(LineSelectCard, TheDefaultLineIsAppliedOncePerProfile)
{
    const Profile profile = Profile::normal("main");
    DashboardWorld world(profile);
    ready(world);
    // GLOBAL comes first but lists DIRECT, REJECT and another group. The default must go to Proxy,
    // the group that holds real lines.
    world.container->notifier(groupsProvider).setState({selectorGroup("GLOBAL", {"DIRECT", "REJECT", "Proxy"}),
                                                        selectorGroup("Proxy", kLines)});
    LineSelectCardLogic card(world.services);
    card.start();
    world.advance(Millis(2000));
    ASSERT_EQ(changeProxyCalls(*world.core), 1);
    // From the middle third of the six lines.
    const auto chosen = world.container->read(currentProfileProvider)->selectedMap.at("Proxy");
    // Either line of the middle third passes, so the test does not depend on how the card picks
    // between them.
    EXPECT_TRUE(chosen == "jp-1" || chosen == "jp-2") << chosen;
    EXPECT_TRUE(world.preferenceStore().getBool(dashboardLineDefaultAppliedKeyForProfile(profile.id)).value_or(false));
    EXPECT_EQ(card.lineName(), chosen);
    EXPECT_EQ(card.text(), chosen);

    // New groups with the selection still valid: nothing more.
    world.container->notifier(groupsProvider).setState({selectorGroup("GLOBAL", {"DIRECT", "REJECT", "Proxy"}),
                                                        selectorGroup("Proxy", kLines, chosen)});
    // A further minute covers the whole back-off range, so a retry still scheduled after the
    // success would show up in the count.
    world.advance(Millis(60000), Millis(500));
    EXPECT_EQ(changeProxyCalls(*world.core), 1);
}

TEST(LineSelectCard, AStoredChoiceCountsAsAppliedAndAFailedChangeIsRetried)
{
    Profile chosen = Profile::normal("main");
    // us-1 lies outside the middle third, so seeing it below proves that the stored choice was
    // kept and no default was picked.
    chosen.selectedMap = {{"Proxy", "us-1"}};
    {
        DashboardWorld world(chosen);
        ready(world);
        world.container->notifier(groupsProvider).setState({selectorGroup("Proxy", kLines)});
        LineSelectCardLogic card(world.services);
        card.start();
        world.advance(Millis(1000));
        EXPECT_EQ(changeProxyCalls(*world.core), 0);
        // The flag is set although the core was never called: an existing choice settles the
        // matter for this profile.
        EXPECT_TRUE(world.preferenceStore().getBool(dashboardLineDefaultAppliedKeyForProfile(chosen.id)).value_or(false));
        EXPECT_EQ(card.text(), "us-1");
    }
    {
        const Profile fresh = Profile::normal("fresh");
        DashboardWorld world(fresh);
        ready(world);
        // A non-empty answer stands for a refusal by the core; clearing it further down makes
        // changes succeed again.
        world.core->changeProxyAnswer = "proxy not found";
        world.container->notifier(groupsProvider).setState({selectorGroup("Proxy", kLines)});
        LineSelectCardLogic card(world.services);
        card.start();
        world.advance(Millis(500));
        // Half a second is shorter than the first retry delay of 1 s, so exactly one attempt can
        // have been made.
        EXPECT_EQ(changeProxyCalls(*world.core), 1);
        EXPECT_FALSE(world.preferenceStore().getBool(dashboardLineDefaultAppliedKeyForProfile(fresh.id)).has_value());
        // The core accepts again: the next back-off attempt applies the line.
        world.core->changeProxyAnswer.clear();
        world.advance(Millis(5000), Millis(250));
        // At least the refused call and the accepted one. The flag follows only from the accepted
        // one, as it was absent after the refusal.
        EXPECT_GE(changeProxyCalls(*world.core), 2);
        EXPECT_TRUE(world.preferenceStore().getBool(dashboardLineDefaultAppliedKeyForProfile(fresh.id)).value_or(false));
    }
}

TEST(LineSelectCard, EmptyGroupsShowTheLoadingTextForSixtySecondsThenTheEmptyText)
{
    DashboardWorld world(Profile::normal("main"));
    ready(world);
    LineSelectCardLogic card(world.services);
    card.start();
    EXPECT_EQ(card.text(), FixedText::dashboardLinesLoading);
    world.advance(Millis(59000), Millis(500));
    EXPECT_TRUE(card.loading());
    // The last second completes the minute exactly: at 60 s loading must already be over, not one
    // step later.
    world.advance(Millis(1000), Millis(500));
    EXPECT_FALSE(card.loading());
    EXPECT_EQ(card.text(), "Proxies cannot be empty");

    // A start-up subscription update keeps it waiting past the minute.
    world.container->notifier(startupSubscriptionUpdatingProvider).setState(true);
    // The minute has already run out here, so the running update alone brings the loading state
    // back.
    world.advance(Millis(100));
    EXPECT_TRUE(card.loading());
    world.container->notifier(startupSubscriptionUpdatingProvider).setState(false);
    // The end of the update starts a new minute: 30 s later the card still loads, and at 61 s it
    // has stopped. Counting on from the card's start would end the loading at once.
    world.advance(Millis(30000), Millis(500));
    EXPECT_TRUE(card.loading());
    world.advance(Millis(31000), Millis(500));
    EXPECT_FALSE(card.loading());
}

TEST(LineSelectCard, ATapOpensTheProxiesPageAndRemembersToComeBack)
{
    {
        DashboardWorld world;
        ready(world);
        LineSelectCardLogic card(world.services);
        // Without a profile the tap must leave both the return flag and the current page
        // untouched, since the page would have no lines to show.
        EXPECT_FALSE(card.tap()) << "no profile: nothing happens";
        EXPECT_FALSE(world.container->read(dashboardLineSelectReturnProvider));
        EXPECT_EQ(world.container->read(currentPageLabelProvider), PageLabel::dashboard);
    }
    DashboardWorld world(Profile::normal("main"));
    ready(world);
    LineSelectCardLogic card(world.services);
    // start() was not called on this card: a tap has to work without it.
    EXPECT_TRUE(card.tap());
    EXPECT_TRUE(world.container->read(dashboardLineSelectReturnProvider));
    EXPECT_EQ(world.container->read(currentPageLabelProvider), PageLabel::proxies);
    // Groups were missing: the proxies page shows its loading flag until they come.
    EXPECT_TRUE(world.container->read(loadingProvider(LoadingTag::proxies)));
    EXPECT_EQ(card.text(), FixedText::dashboardLinesLoading);
    world.container->notifier(groupsProvider).setState({selectorGroup("Proxy", kLines, "hk-1")});
    // Time must pass after the groups arrive; the loading flag is not expected to drop at once.
    world.advance(Millis(1500));
    EXPECT_FALSE(world.container->read(loadingProvider(LoadingTag::proxies)));
}

TEST(LineSelectCard, MainGroupAndSelectableGroups)
{
    // The computed group stands first on purpose, so that simply taking the first entry would give
    // Auto and fail.
    const std::vector<Group> groups{selectorGroup("Auto", kLines, "hk-1", GroupType::URLTest),
                                    selectorGroup("GLOBAL", {"DIRECT"}), selectorGroup("Media", kLines),
                                    selectorGroup("Proxy", kLines)};
    Profile profile = Profile::normal("p");
    // The profile names no current group, so the first group that is not computed wins.
    EXPECT_EQ(LineSelectCardLogic::resolveGroup(profile, groups)->name, "GLOBAL");
    profile.currentGroupName = "Proxy";
    EXPECT_EQ(LineSelectCardLogic::resolveGroup(profile, groups)->name, "Proxy");
    profile.currentGroupName = "Auto";
    EXPECT_EQ(LineSelectCardLogic::resolveGroup(profile, groups)->name, "GLOBAL") << "a computed group is skipped";
    // With nothing but a computed group in the list, that group is returned after all. Only the
    // empty list below gives no group.
    EXPECT_EQ(LineSelectCardLogic::resolveGroup(profile, {groups[0]})->name, "Auto");
    EXPECT_FALSE(LineSelectCardLogic::resolveGroup(profile, {}));

    auto hidden = selectorGroup("Hidden", kLines);
    hidden.hidden = true;
    auto with = groups;
    with.push_back(hidden);
    EXPECT_TRUE(GroupsExt::shownInMode(with, Mode::direct).empty());
    // Global mode returns the whole list, GLOBAL and the hidden group included. Rule mode below
    // drops those two and keeps the order of the rest.
    EXPECT_EQ(GroupsExt::shownInMode(with, Mode::global).size(), 5u);
    std::vector<std::string> names;
    for (const auto &g : GroupsExt::shownInMode(with, Mode::rule))
        names.push_back(g.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Auto", "Media", "Proxy"}));
}

} // namespace
