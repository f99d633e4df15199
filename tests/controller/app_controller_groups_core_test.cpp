#include <gtest/gtest.h>

#include "support/async_test.h"
#include "controller/channel_core_gateway.h"
#include "controller/provider_stores.h"
#include "core/core_client.h"
#include "core/core_event_hub.h"
#include "core/core_channel.h"
#include "core/group_building.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "profile/profile_storage.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "support/subscription_profile.h"

#include "core_app_fixture.h"
#include "support/controller_wiring.h"

namespace {

// The controller on the real stand-in core, driven with real waits.
struct CoreGroupsFixture : CoreAppFixture
{
    using CoreAppFixture::CoreAppFixture;

    // Real waits for the core, with the app's own clock moving a little on every turn in which
    // the core owes no answer. Turns come far faster than real milliseconds, so a clock that
    // also ran while the core worked passed the app's 15 s deadline in about a second of real
    // time, and a slow core (a loaded machine, the sanitizer build) lost its calls.
    template<typename T>
    T drive(QCoro::Task<T> &&task)
    {
        // This limit counts real time, since the app's clock may stand still: a core that never
        // answers ends the test with an exception after 20 s instead of hanging it.
        QElapsedTimer real;
        real.start();
        return driveTask(std::move(task), [&] {
            if (real.elapsed() > 20000)
                throw std::runtime_error("task did not finish");
            waitForEvents(std::chrono::milliseconds(5));
            // At 2 ms a turn, the 15 s deadline is 7500 idle turns away, and turns with an
            // unanswered request do not count towards it.
            if (service->pendingRequestCount() == 0)
                time->advance(Millis(2));
        });
    }

    std::optional<Group> group(const std::string &name)
    {
        // Flushing first lets pending provider changes settle, so the groups read next are
        // current.
        container->flush();
        return GroupsExt::getGroup(container->read(groupsProvider), name);
    }
};

} // namespace

TEST(AppControllerGroupsOnTheCore, ARealRefreshAndSelectionReachTheGroupsAndTheStoredProfile)
{
    SubscriptionProfile document;
    document.proxyCount = 3;
    document.autoMembers = 0;
    CoreGroupsFixture f(document.document());
    ASSERT_EQ(runTask(f.service->preload()), "");
    // preload() is called on the service directly and not through connectCore(), so the test has
    // to set the connected status itself.
    f.stores.runState->setCoreStatus(CoreStatus::connected);
    ASSERT_TRUE(f.drive(f.controller->coreLifecycle().initCore()));
    f.drive(f.controller->applyProfile(true));
    // The streamed part is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(f.global->notices.empty()) << f.global->notices.front();

    // The applied profile's groups, with the core's own selection.
    auto proxy = f.group("Proxy");
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->all.size(), 3u);
    EXPECT_EQ(proxy->now, std::optional<std::string>("node-0001"));
    EXPECT_EQ(proxy->all[2].server, std::optional<std::string>("127.0.0.1"));
    ASSERT_TRUE(f.group("GLOBAL").has_value());

    // A selection the core confirmed shows in the next refresh and is remembered.
    EXPECT_TRUE(f.drive(f.controller->proxyGroups().changeProxy("Proxy", "node-0003")));
    // The refresh reads the groups back from the core, so the new selection seen below is the
    // core's and not just a local change.
    f.drive(f.controller->proxyGroups().updateGroups());
    EXPECT_EQ(f.group("Proxy")->now, std::optional<std::string>("node-0003"));
    EXPECT_EQ(f.controller->proxyGroups().getCurrentGroupName(), std::optional<std::string>("Proxy"));
    // The stored row is written in the background, hence the wait. The size is checked first
    // because rows[0] needs a row.
    EXPECT_TRUE(waitUntil([&] {
        const auto rows = runTask(f.db.profilesDao().all().get());
        return rows.size() == 1 && rows[0].selectedMap == SelectedMap{{"Proxy", "node-0003"}};
    }));

    // One the core refuses: its text as a notice, nothing stored.
    EXPECT_FALSE(f.drive(f.controller->proxyGroups().changeProxy("Proxy", "node-9999")));
    // Comparing the whole list also shows that the accepted change before this one raised no
    // notice.
    EXPECT_EQ(f.global->notices, std::vector<std::string>{"proxy node-9999 is not in group Proxy"});
    EXPECT_EQ(f.stores.profiles->currentProfile()->selectedMap, (SelectedMap{{"Proxy", "node-0003"}}));

    // Global mode: the core's GLOBAL starts on DIRECT, so a real proxy is chosen and sent.
    auto &random = defaultLineRandom();
    const auto previousRandom = random;
    random = [](std::size_t) { return std::size_t(0); };
    // The state is handed over as const, so the change is made on a copy, which becomes the new
    // state.
    f.container->notifier(patchClashConfigProvider).update([](const ClashConfig &patch) {
        auto next = patch;
        next.mode = Mode::global;
        return next;
    });
    f.drive(f.controller->proxyGroups().updateGroups());
    random = previousRandom;
    // at() throws when no choice was remembered for GLOBAL, which fails the test here.
    const std::string chosen = f.stores.profiles->currentProfile()->selectedMap.at("GLOBAL");
    EXPECT_EQ(chosen, "node-0002"); // the middle of the three nodes
    // A second refresh asks the core again, which proves that the choice was sent to it and not
    // merely remembered.
    f.drive(f.controller->proxyGroups().updateGroups());
    EXPECT_EQ(f.group("GLOBAL")->now, std::optional<std::string>(chosen));
}

TEST(AppControllerGroupsOnTheProviders, DelaysProvidersSortingAndRememberedChoicesReachTheState)
{
    CoreGroupsFixture f(SubscriptionProfile{}.document());
    auto scripted = std::make_shared<ScriptedCore>();
    AppController::Dependencies deps;
    deps.core = scripted;
    // The second controller shares the fixture's stores, so what it changes can be read through
    // the fixture's container and database.
    deps.stores = f.stores;
    deps.global = f.global;
    deps.defaultUA = "UA";
    AppController controller(withInstalledPreferences(std::move(deps)));
    auto &c = *f.container;

    controller.proxyGroups().setDelay(Delay{"a", "http://t.test/", 120});
    controller.proxyGroups().setDelay(Delay{"b", "http://t.test/", -1});
    controller.proxyGroups().setDelay(Delay{"a", "http://u.test/", 80});
    controller.proxyGroups().clearDelayNames({"a"});
    EXPECT_EQ(c.read(delayDataSourceProvider), (DelayMap{{"http://t.test/", {{"b", -1}}}}));
    // The old value is returned and the stored one goes up: 0, then 1, which leaves 2.
    EXPECT_EQ(controller.proxyGroups().addSortNum(), 0);
    EXPECT_EQ(controller.proxyGroups().addSortNum(), 1);
    EXPECT_EQ(c.read(sortNumProvider), 2);

    // Providers: a known name is replaced, an unknown one or none changes nothing; an update's
    // flag is cleared whatever the core answered.
    ExternalProvider rules;
    rules.name = "rules";
    scripted->externalProviders = {rules};
    runTask(controller.proxyGroups().updateProviders());
    EXPECT_EQ(c.read(providersProvider), std::vector<ExternalProvider>{rules});
    ExternalProvider stranger;
    stranger.name = "other";
    controller.proxyGroups().setProvider(stranger);
    controller.proxyGroups().setProvider(std::nullopt);
    EXPECT_EQ(c.read(providersProvider), std::vector<ExternalProvider>{rules});
    auto keepFlag = c.listen(isUpdatingProvider(rules.updatingKey()), [](const bool &) {});
    // The refusal has to come first: it must leave the count at 0, and after the successful round
    // the stored count is 9.
    for (const std::string answer : {"refused", ""}) {
        // The flag is raised by the test itself, so finding it false afterwards shows that
        // updateProvider() lowered it.
        c.notifier(isUpdatingProvider(rules.updatingKey())).setState(true);
        ExternalProvider updated = rules;
        updated.count = 9;
        scripted->updateProviderAnswer = answer;
        scripted->rereadProvider = updated;
        EXPECT_EQ(runTask(controller.proxyGroups().updateProvider(rules)), answer);
        EXPECT_FALSE(c.read(isUpdatingProvider(rules.updatingKey()))) << answer;
        EXPECT_EQ(c.read(providersProvider)[0].count, answer.empty() ? 9 : 0) << answer;
    }

    // Remembered choices: an unchanged selection writes nothing; the others persist.
    int published = 0;
    auto watch = c.listen(profilesProvider, [&](const std::vector<Profile> &) { ++published; });
    controller.proxyGroups().updateCurrentSelectedMap("Proxy", "node-0002");
    controller.proxyGroups().updateCurrentSelectedMap("Proxy", "node-0002");
    controller.proxyGroups().updateCurrentGroupName("Proxy");
    controller.proxyGroups().updateCurrentGroupName("Proxy");
    controller.proxyGroups().updateCurrentUnfoldSet({"Proxy", "Auto"});
    // Five calls, three publications: the repeated proxy and the repeated group name change
    // nothing and are not published.
    EXPECT_EQ(published, 3);
    Group proxyGroup;
    proxyGroup.name = "Proxy";
    proxyGroup.all = {Proxy{"node-0001", "Shadowsocks", std::nullopt, std::nullopt},
                      Proxy{"node-0002", "Shadowsocks", std::nullopt, std::nullopt}};
    f.stores.proxies->setGroups({proxyGroup});
    EXPECT_EQ(controller.groups(), std::vector<Group>{proxyGroup});
    // The group carries no selection of its own here, so the name comes from the choice remembered
    // in the profile.
    EXPECT_EQ(controller.proxyGroups().getSelectedProxyName("Proxy"), std::optional<std::string>("node-0002"));
    EXPECT_EQ(controller.proxyGroups().getCurrentGroupName(), std::optional<std::string>("Proxy"));
    EXPECT_TRUE(waitUntil([&] {
        const auto rows = runTask(f.db.profilesDao().all().get());
        return rows.size() == 1 && rows[0].selectedMap == SelectedMap{{"Proxy", "node-0002"}} &&
               rows[0].currentGroupName == std::optional<std::string>("Proxy") &&
               rows[0].unfoldSet == std::set<std::string>{"Auto", "Proxy"};
    }));
    EXPECT_EQ(controller.currentProfileId(), std::optional<std::int64_t>(f.profile.id));
    EXPECT_EQ(controller.profileList().profiles().size(), 1u);
    // Without an address the one from the settings is used; a given address is returned unchanged.
    EXPECT_EQ(controller.proxyGroups().getRealTestUrl(std::nullopt), controller.config().appSettingProps.testUrl);
    EXPECT_EQ(controller.proxyGroups().getRealTestUrl("https://check.test/204"), "https://check.test/204");
}

TEST(AppControllerGroupsOnTheCore, AChangeTheCoreNeverConfirmsShowsItsNoticeAndStoresNothing)
{
    SubscriptionProfile document;
    document.proxyCount = 2;
    document.autoMembers = 0;
    CoreGroupsFixture f(document.document());
    // The core holds its answer to the switch until the next request comes.
    qputenv("VANTOR_STANDIN_MODE", "late=changeProxy\n");
    // The mode has to be in the environment when the core starts, and is removed straight
    // afterwards so that a core started later does not inherit it.
    ASSERT_EQ(runTask(f.service->preload()), "");
    qunsetenv("VANTOR_STANDIN_MODE");
    f.stores.runState->setCoreStatus(CoreStatus::connected);
    ASSERT_TRUE(f.drive(f.controller->coreLifecycle().initCore()));
    f.drive(f.controller->applyProfile(true));
    ASSERT_TRUE(f.group("Proxy").has_value());

    bool done = false;
    // It starts as true, so the false expected below can come only from changeProxy().
    bool confirmed = true;
    // drive() would not do here: its clock stops while a request is unanswered, so the deadline
    // would never come and the 20 s real limit would throw.
    auto change = [&]() -> QCoro::Task<void> {
        confirmed = co_await f.controller->proxyGroups().changeProxy("Proxy", "node-0002");
        done = true;
    };
    auto running = change();
    // The condition is never true, so this simply runs the event loop for 100 ms of real time.
    waitUntil([] { return false; }, std::chrono::milliseconds(100)); // the request goes out
    EXPECT_FALSE(done);
    // The app's clock jumps over the whole 15 s deadline at once, while the core is still holding
    // its answer.
    f.time->advance(Millis(15000));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(f.global->notices, std::vector<std::string>{"Core did not confirm proxy change"});
    EXPECT_TRUE(f.stores.profiles->currentProfile()->selectedMap.empty());
    EXPECT_EQ(f.controller->proxyGroups().getCurrentGroupName(), std::nullopt);
}

TEST(AppControllerGroupsOnTheCore, TheSilentDelayTestMeasuresOnTheCoreAndRescuesWhenTheSelectedNodeIsDown)
{
    SubscriptionProfile document;
    document.proxyCount = 3;
    document.autoMembers = 0;
    CoreGroupsFixture f(document.document());
    // node-0001 (the group's selection) never answers a latency test; node-0002 answers 42 ms.
    qputenv("VANTOR_STANDIN_MODE", "delay-timeout=node-0001\ndelay-value=node-0002:42\n");
    ASSERT_EQ(runTask(f.service->preload()), "");
    qunsetenv("VANTOR_STANDIN_MODE");
    f.stores.runState->setCoreStatus(CoreStatus::connected);
    ASSERT_TRUE(f.drive(f.controller->coreLifecycle().initCore()));
    f.drive(f.controller->applyProfile(true));
    // The rescue depends on this: the selected node must be the one that never answers.
    ASSERT_EQ(f.group("Proxy")->now, std::optional<std::string>("node-0001"));

    // node-0002 is passed as changed and node-0001 is tested as the current selection. node-0003
    // is neither, so it gets no delay entry.
    f.controller->ddns()._triggerSilentDelayTestAfterDdnsReplace({"node-0002"}, f.profile.id);
    // The test is due after exactly 8 s: at 7999 ms it is still pending, and one more millisecond
    // sets it off.
    f.time->advance(Millis(7'999));
    EXPECT_TRUE(f.controller->ddns().ddnsSilentTestPending());
    f.time->advance(Millis(1));
    ASSERT_TRUE(waitUntil(
        [&] {
            // The condition does the driving itself: it lets the core's answers in, then moves the
            // app's clock by 2 ms. The sole selected node times out, so all selected nodes have
            // failed and one rescue is counted.
            waitForEvents(std::chrono::milliseconds(5));
            f.time->advance(Millis(2));
            return f.controller->ddns().ddnsRescueCount() == 1;
        },
        std::chrono::seconds(20)));
    const std::string url = f.stores.settings->realTestUrl(std::nullopt);
    const DelayMap delays = f.stores.proxies->delayMap();
    // Asserted first, because at() below would throw if nothing had been recorded for this
    // address.
    ASSERT_TRUE(delays.count(url));
    // A timeout is recorded as -1 and not left out, so it can be told apart from a node that was
    // not tested.
    EXPECT_EQ(delays.at(url).at("node-0001"), std::optional<std::int64_t>(-1));
    EXPECT_EQ(delays.at(url).at("node-0002"), std::optional<std::int64_t>(42));
    EXPECT_FALSE(delays.at(url).count("node-0003"));
}
