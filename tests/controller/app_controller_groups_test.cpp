/*
 * Exercises the controller's handling of proxy groups against a scripted core and a virtual clock.
 * A test fills the core with answers, failures or holds, starts a controller call, and then reads
 * the result from the core's call log, the store and the notices. Coroutines begin to run when
 * they are called, so a test can look at the state between the call and its end; runTask or drive
 * then takes them to the end, and time->advance fires the timers. State such as the cached device
 * key and the random source is shared between tests and has to be set or put back by the test that
 * touches it.
 */
#include <gtest/gtest.h>

#include "common/private_files.h"
#include "core/group_building.h"
#include "profile/profile_storage.h"

#include "controller_fixture.h"

namespace {

// The type follows from the member's name, so a test can mix built-in entries and real proxies:
// {"DIRECT", "a"} gives one "Direct" and one "Shadowsocks". The optional fields stay empty, which
// is what lets a server from the stored document show up later.
Group makeGroup(const std::string &name, const std::vector<std::string> &members,
                std::optional<std::string> now = std::nullopt)
{
    Group group;
    group.name = name;
    group.now = std::move(now);
    for (const auto &member : members) {
        const std::string type = member == "DIRECT" ? "Direct" : member == "REJECT" ? "Reject" : "Shadowsocks";
        group.all.push_back(Proxy{member, type, std::nullopt, std::nullopt});
    }
    return group;
}

// Attached with a core that refused to start, then reported connected: the recovery timers may
// refresh.
void attachConnected(ControllerFixture &f)
{
    f.core->preloadAnswer = "no core here";
    f.drive(f.controller->attach());
    // A fatal assertion leaves only the function it stands in, so after a failure here the calling
    // test still goes on.
    ASSERT_TRUE(f.controller->isAttached());
    // Set after attaching, because the attach ran with a core that refused to start.
    f.store->status = CoreStatus::connected;
    // Counts in the tests begin after the attach, so the calls it made must not be in the log.
    f.core->calls.clear();
}

} // namespace

TEST(AppControllerGroups, RequestsDuringARefreshAddExactlyOnePass)
{
    ControllerFixture f;
    f.core->groups = {makeGroup("Proxy", {"a", "b"})};
    // While this completer is open the first fetch cannot end, so the later requests are sure to
    // arrive during a running pass.
    auto hold = std::make_shared<Completer<void>>();
    f.core->groupsHold = hold;

    auto first = f.controller->proxyGroups().updateGroups();
    std::vector<QCoro::Task<void>> joined;
    for (int i = 0; i < 3; ++i)
        joined.push_back(f.controller->proxyGroups().updateGroups());
    // The first call has already reached the core without being awaited, and none of the three
    // later ones has started a fetch.
    EXPECT_EQ(f.core->count("getProxiesGroups"), 1);

    hold->complete();
    runTask(std::move(first));
    for (auto &task : joined)
        runTask(std::move(task));
    // Four requests make two passes: the first one's own and a single one shared by the three that
    // came during it.
    EXPECT_EQ(f.core->count("getProxiesGroups"), 2);
    EXPECT_EQ(f.store->groupList, f.core->groups);

    // Idle again: the next request runs a pass of its own.
    runTask(f.controller->proxyGroups().updateGroups());
    EXPECT_EQ(f.core->count("getProxiesGroups"), 3);
}

TEST(AppControllerGroups, EmptyAnswersKeepTheShownGroupsAndArmThreeRecoveries)
{
    ControllerFixture f;
    // The profile matters here: without one, a failing pass empties the shown groups and counts no
    // recovery.
    f.store->profile = Profile::normal("main");
    const std::vector<Group> shown{makeGroup("Proxy", {"a"})};
    f.store->groupList = shown;
    f.core->groups.clear();
    attachConnected(f);

    // Start times are taken relative to this moment, as attaching may already have moved the
    // clock.
    const qint64 start = f.time->monotonicMs();
    auto pass = f.controller->proxyGroups().updateGroups();
    // The last pass ends 17200 ms after the start, so the rest of the minute would reveal a fourth
    // recovery if one were armed.
    f.time->advance(Millis(60000));
    runTask(std::move(pass));

    // Four passes of eight fetches 400 ms apart; the recoveries start 1, 2 and 3 s after the
    // first, second and third failing pass ended.
    ASSERT_EQ(f.core->groupFetchTimes.size(), 32u);
    std::vector<qint64> passStarts;
    // Steps from the first fetch of one pass to that of the next; the eighth fetch comes after
    // seven gaps, 7 * 400 = 2800 ms.
    for (std::size_t i = 0; i < 32; i += 8) {
        passStarts.push_back(f.core->groupFetchTimes[i] - start);
        EXPECT_EQ(f.core->groupFetchTimes[i + 7] - f.core->groupFetchTimes[i], 2800);
    }
    // Each start is the previous start plus 2800 ms of retries plus the growing delay: 0 + 2800 +
    // 1000 = 3800, 3800 + 2800 + 2000 = 8600, 8600 + 2800 + 3000 = 14400.
    EXPECT_EQ(passStarts, (std::vector<qint64>{0, 3800, 8600, 14400}));
    EXPECT_EQ(f.store->groupList, shown);
    // The fourth pass failed as well, yet the count stays at its limit of three.
    EXPECT_EQ(f.controller->proxyGroups().emptyGroupsRecoveryAttempts(), 3);

    // Groups again: stored, and the count starts over.
    f.core->groups = {makeGroup("Proxy", {"b"})};
    f.drive(f.controller->proxyGroups().updateGroups());
    EXPECT_EQ(f.store->groupList, f.core->groups);
    EXPECT_EQ(f.controller->proxyGroups().emptyGroupsRecoveryAttempts(), 0);
}

TEST(AppControllerGroups, RecoveryNeedsAnAttachedConnectedControllerAndANewSetupRestartsTheCount)
{
    ControllerFixture f;
    f.store->profile = Profile::normal("main");
    attachConnected(f);
    f.core->groupsThrow = true; // one fetch per pass: a failing fetch ends the retries
    f.drive(f.controller->proxyGroups().updateGroups());
    EXPECT_EQ(f.controller->proxyGroups().emptyGroupsRecoveryAttempts(), 1);

    // The recovery timer fires while the core is away: no refresh.
    f.store->status = CoreStatus::disconnected;
    // Well past the 1 s delay of the first recovery, so the timer has fired by now and found the
    // core disconnected.
    f.time->advance(Millis(5000));
    // Still the one fetch of the pass above.
    EXPECT_EQ(f.core->count("getProxiesGroups"), 1);

    // Another failing pass arms the next timer (2 s); a profile setup cancels it and starts the
    // count again.
    f.store->status = CoreStatus::connected;
    f.drive(f.controller->proxyGroups().updateGroups());
    // The timer that fired without refreshing did not reset the count, so this failure is the
    // second in a row.
    EXPECT_EQ(f.controller->proxyGroups().emptyGroupsRecoveryAttempts(), 2);
    f.core->groupsThrow = false;
    f.core->groups = {makeGroup("Proxy", {"a"})};
    // Emptied so that the zero at the end covers the setup and the time after it, not the failing
    // passes before.
    f.core->calls.clear();
    f.drive(f.controller->profileSetup().setupConfig());
    EXPECT_EQ(f.controller->proxyGroups().emptyGroupsRecoveryAttempts(), 0);
    // Longer than the 2 s delay of the cancelled timer; had it survived, its refresh would appear
    // as a fetch below.
    f.time->advance(Millis(5000));
    EXPECT_EQ(f.core->count("getProxiesGroups"), 0);
}

TEST(AppControllerGroups, FailedPassesWithoutAProfileEmptyTheGroupsAndArmNothing)
{
    // Each row runs one pass. Empty answers are retried up to eight fetches, a throwing fetch ends
    // the pass after one, and the loaded profile decides whether the shown groups stay and a
    // recovery is counted.
    struct Case
    {
        const char *name;
        bool withProfile;
        bool throws;
        bool groupsKept;
        int attempts;
        int fetches;
    };
    const Case cases[] = {
        {"empty answers, no profile", false, false, false, 0, 8},
        {"failing fetch, no profile", false, true, false, 0, 1},
        {"failing fetch, profile loaded", true, true, true, 1, 1},
    };
    for (const auto &c : cases) {
        // The controller is never attached in this test, so the attempt counted in the last row
        // shows that counting does not depend on being attached; that condition matters when the
        // timer fires.
        ControllerFixture f;
        if (c.withProfile)
            f.store->profile = Profile::normal("main");
        const std::vector<Group> shown{makeGroup("Proxy", {"a"})};
        f.store->groupList = shown;
        f.core->groups.clear();
        f.core->groupsThrow = c.throws;
        // The retries wait on the virtual clock, which drive moves forward; the row with eight
        // fetches needs 2800 ms of it.
        f.drive(f.controller->proxyGroups().updateGroups());
        EXPECT_EQ(f.store->groupList, c.groupsKept ? shown : std::vector<Group>{}) << c.name;
        EXPECT_EQ(f.controller->proxyGroups().emptyGroupsRecoveryAttempts(), c.attempts) << c.name;
        EXPECT_EQ(f.core->count("getProxiesGroups"), c.fetches) << c.name;
    }
}

TEST(AppControllerGroups, AFetchCarriesTheSelectionsDelaysSortTypeAndServersOfTheProfile)
{
    ScopedSecureStore secrets;
    // The device key is cached outside the fixture. Dropping it once the test's own secure store
    // is in place keeps a key from an earlier test out of this one.
    ProfileCipher::forgetKey();
    ControllerFixture f;
    Profile profile = Profile::normal("main");
    profile.selectedMap = {{"Proxy", "b"}};
    f.store->profile = profile;
    f.store->app.testUrl = "http://test.example/204";
    f.store->sortType = ProxiesSortType::delay;
    // Delays are keyed by test address first and proxy name second, so the address here is the
    // same as the test address set above.
    f.store->delays = {{"http://test.example/204", {{"a", 120}}}};
    // The document's file is found by the profile's id in decimal, so writing to this path is
    // enough for the refresh to pick it up.
    const QString path = runTask(appPath().getProfilePath(QString::number(profile.id)));
    runTask(ProfileStorage::writeProfile(path, "proxies:\n  - {name: a, type: ss, server: a.example, port: 8388}\n"
                                               "  - {name: b, type: ss, server: b.example, port: 443}\n"));
    Group group = makeGroup("Proxy", {"a", "b"});
    group.all.edit()[1].server = "given.example:1"; // the core's own value wins
    f.core->groups = {group};

    f.drive(f.controller->proxyGroups().updateGroups());
    // A non-empty answer ends the pass at its first fetch, so there is exactly one query to look
    // at.
    ASSERT_EQ(f.core->groupQueries.size(), 1u);
    const auto &query = f.core->groupQueries[0];
    EXPECT_EQ(query.testUrl, "http://test.example/204");
    EXPECT_EQ(query.selected, profile.selectedMap);
    EXPECT_EQ(query.delays, f.store->delays);
    EXPECT_EQ(query.sortType, ProxiesSortType::delay);
    ASSERT_EQ(f.store->groupList.size(), 1u);
    // The core left this server empty, so it is filled from the document as host and port:
    // a.example and 8388 become "a.example:8388".
    EXPECT_EQ(f.store->groupList[0].all[0].server, std::optional<std::string>("a.example:8388"));
    // The document would give "b.example:443" here, but it fills only the servers that are
    // missing.
    EXPECT_EQ(f.store->groupList[0].all[1].server, std::optional<std::string>("given.example:1"));

    // A new document's servers show in the next refresh.
    runTask(ProfileStorage::writeProfile(path, "proxies:\n  - {name: a, type: ss, server: c.example, port: 1}\n"));
    f.drive(f.controller->proxyGroups().updateGroups());
    EXPECT_EQ(f.store->groupList[0].all[0].server, std::optional<std::string>("c.example:1"));
}

TEST(AppControllerGroups, ARefreshAskedForWhileTheDocumentIsReadRunsAfterItWithTheNewDocument)
{
    ScopedSecureStore secrets;
    ProfileCipher::forgetKey();
    ControllerFixture f;
    const Profile profile = Profile::normal("main");
    f.store->profile = profile;
    const QString path = runTask(appPath().getProfilePath(QString::number(profile.id)));
    // Replaces the profile's document at once, in the sealed form in which profiles are stored.
    auto storeNow = [&](const std::string &text) {
        // Written without turning the event loop, so the refresh in flight stays in flight.
        const std::string sealed = ProfileCipher::encryptWithKey(ProfileCipher::deviceKey(), text);
        // The conversion goes by the string's length, so zero bytes in the sealed text would not
        // cut it short.
        PrivateFiles::replaceFile(path, QByteArray::fromStdString(sealed));
    };
    storeNow("proxies:\n  - {name: a, type: ss, server: old.example, port: 1}\n");
    f.core->groups = {makeGroup("Proxy", {"a"})};

    // The first refresh is reading and parsing the document on a worker when the document changes
    // and a second refresh is asked for: the second runs once after the first, on the new text.
    auto first = f.controller->proxyGroups().updateGroups();
    storeNow("proxies:\n  - {name: a, type: ss, server: new.example, port: 2}\n");
    auto second = f.controller->proxyGroups().updateGroups();
    // Both are awaited only now, after the second request is in, so the document really changed
    // while the first pass was under way.
    f.drive(std::move(first));
    f.drive(std::move(second));
    // The second request gets a pass of its own instead of sharing the result of the first.
    EXPECT_EQ(f.core->count("getProxiesGroups"), 2);
    ASSERT_EQ(f.store->groupList.size(), 1u);
    // "old.example:1" here would mean that the second pass reused what the first had read.
    EXPECT_EQ(f.store->groupList[0].all[0].server, std::optional<std::string>("new.example:2"));

    // A document that is not YAML leaves the servers empty; the refresh still shows the groups.
    storeNow("proxies: [\n");
    f.drive(f.controller->proxyGroups().updateGroups());
    ASSERT_EQ(f.store->groupList.size(), 1u);
    // The server is empty and not "new.example:2": nothing is carried over from the groups shown
    // before.
    EXPECT_EQ(f.store->groupList[0].all[0].server, std::nullopt);
}

TEST(AppControllerGroups, GlobalModeKeepsARealProxySelected)
{
    // The stored field is the profile's entry for GLOBAL and now is the choice the core reports;
    // which of the two names a real member of the group decides what happens.
    struct Case
    {
        const char *name;
        std::optional<std::string> stored;
        std::optional<std::string> now;
        bool expectCoreChange;
        std::optional<std::string> expectStored; // none: a picked default
    };
    // A valid stored choice wins. With nothing stored, a real choice of the core is only
    // remembered. In the last row the core already reports the real proxy "a", yet the stored name
    // is not in the group, so a default is still picked and sent.
    const Case cases[] = {
        {"stored DIRECT: a default is picked and sent", "DIRECT", "DIRECT", true, std::nullopt},
        {"stored valid choice: nothing is sent", "b", "b", false, "b"},
        {"nothing stored, the core's choice is real: remembered", std::nullopt, "c", false, "c"},
        {"stored name that is not in the group: a default", "gone", "a", true, std::nullopt},
    };
    // This is a reference to a shared function object, so the replacement acts on the whole
    // process and has to be undone at the end of the test.
    auto &random = defaultLineRandom();
    const auto previousRandom = random;
    // Index 0 is valid for any non-empty list and makes the pick repeatable.
    random = [](std::size_t) { return std::size_t(0); };
    for (const auto &c : cases) {
        ControllerFixture f;
        Profile profile = Profile::normal("main");
        if (c.stored)
            profile.selectedMap = {{"GLOBAL", *c.stored}};
        f.store->profile = profile;
        f.store->patch.mode = Mode::global;
        f.core->groups = {makeGroup("GLOBAL", {"DIRECT", "REJECT", "a", "b", "c"}, c.now)};

        f.drive(f.controller->proxyGroups().updateGroups());
        std::vector<std::string> changes;
        for (const auto &call : f.core->calls)
            if (call.rfind("changeProxy(", 0) == 0)
                changes.push_back(call);
        // Throws when nothing is stored for GLOBAL, so a missing entry fails the test in every
        // row.
        const auto stored = f.store->profile->selectedMap.at("GLOBAL");
        if (c.expectCoreChange) {
            // The name sent to the core and the name stored in the profile must be the same, and
            // it must be sent exactly once.
            EXPECT_EQ(changes, std::vector<std::string>{"changeProxy(GLOBAL," + stored + ")"}) << c.name;
            // Any real member will do; what counts is that neither DIRECT nor REJECT was picked.
            EXPECT_TRUE(stored == "a" || stored == "b" || stored == "c") << c.name << ": " << stored;
        } else {
            EXPECT_TRUE(changes.empty()) << c.name;
            EXPECT_EQ(stored, *c.expectStored) << c.name;
        }
    }
    // The assertions in the loop are not fatal, so a failing row still reaches this line and later
    // tests get the real source back.
    random = previousRandom;
}

TEST(AppControllerGroups, ChangeProxyStoresOnlyWhatTheCoreConfirmed)
{
    ControllerFixture f;
    Profile profile = Profile::normal("main");
    profile.selectedMap = {{"Proxy", "a"}};
    f.store->profile = profile;

    f.store->app.closeConnections = false;
    // A non-empty answer is the core's reason for refusing the change; an empty one means it was
    // made.
    f.core->changeProxyAnswer = "proxy not found";
    EXPECT_FALSE(runTask(f.controller->proxyGroups().changeProxy("Proxy", "b")));
    EXPECT_EQ(f.global->notices, std::vector<std::string>{"proxy not found"});
    // The whole profile is compared, so a refused change may not touch the current group name
    // either.
    EXPECT_EQ(f.store->profile, profile);
    // Connections made through the old proxy are left alone when the switch did not happen.
    EXPECT_EQ(f.core->count("resetConnections") + f.core->count("closeConnections"), 0);
    EXPECT_EQ(f.store->checkIpNum, 0);

    f.core->changeProxyAnswer.clear();
    EXPECT_TRUE(runTask(f.controller->proxyGroups().changeProxy("Proxy", "b")));
    EXPECT_EQ(f.store->profile->selectedMap.at("Proxy"), "b");
    EXPECT_EQ(f.store->profile->currentGroupName, std::optional<std::string>("Proxy"));
    EXPECT_EQ(f.core->count("resetConnections"), 1);
    EXPECT_EQ(f.store->checkIpNum, 1);

    // With "close connections" on, the switch closes them instead.
    f.store->app.closeConnections = true;
    EXPECT_TRUE(runTask(f.controller->proxyGroups().changeProxy("Proxy", "a")));
    EXPECT_EQ(f.core->count("closeConnections"), 1);
    // Still the one reset from the change before: closing takes the place of resetting and is not
    // added to it.
    EXPECT_EQ(f.core->count("resetConnections"), 1);
}

// Each click restarts a 600 ms wait. The clicks come at 0, 300 and 600 ms, so the change is due at
// 1200 ms and only the last name is sent.
TEST(AppControllerGroups, ClicksWithinTheDebounceTimeEndInOneChangeToTheLast)
{
    ControllerFixture f;
    f.store->profile = Profile::normal("main");
    f.store->app.closeConnections = false;
    f.core->groups = {makeGroup("Proxy", {"a", "b", "c"})};
    f.controller->proxyGroups().changeProxyDebounce("Proxy", "a");
    f.time->advance(Millis(300));
    f.controller->proxyGroups().changeProxyDebounce("Proxy", "b");
    f.time->advance(Millis(300));
    f.controller->proxyGroups().changeProxyDebounce("Proxy", "c");
    // 1199 ms after the first click and 599 ms after the last: a wait counted from the first click
    // would have ended long ago.
    f.time->advance(Millis(599));
    EXPECT_TRUE(f.core->calls.empty());
    f.time->advance(Millis(1));
    EXPECT_EQ(f.core->calls, (std::vector<std::string>{"changeProxy(Proxy,c)", "resetConnections"}));
    EXPECT_EQ(f.store->profile->selectedMap.at("Proxy"), "c");
    // The refresh follows, debounced as well.
    f.time->advance(Millis(600));
    EXPECT_EQ(f.core->count("getProxiesGroups"), 1);
}

TEST(AppControllerGroups, ProviderUpdateAlwaysClearsItsUpdatingFlag)
{
    ExternalProvider provider;
    provider.name = "rules";
    provider.count = 1;
    // The count tells the two versions apart: 1 is the entry as first listed, 42 the one the core
    // returns when asked again.
    ExternalProvider reread = provider;
    reread.count = 42;

    ControllerFixture f;
    f.core->externalProviders = {provider};
    runTask(f.controller->proxyGroups().updateProviders());
    EXPECT_EQ(f.store->providers, f.core->externalProviders);

    // Refused: the core's text, the list unchanged.
    f.store->isUpdating[provider.updatingKey()] = true;
    f.core->updateProviderAnswer = "download failed";
    f.core->rereadProvider = reread;
    EXPECT_EQ(runTask(f.controller->proxyGroups().updateProvider(provider)), "download failed");
    // The key is spelled out to pin its form, "provider_" plus the name; at() also requires the
    // entry to remain, set to false.
    EXPECT_FALSE(f.store->isUpdating.at("provider_rules"));
    EXPECT_EQ(f.store->providers[0].count, 1);
    // After a refusal the provider is not read again, which is why the count stayed at 1.
    EXPECT_EQ(f.core->count("getExternalProvider(rules)"), 0);

    // Done: the provider as the core now reports it.
    f.store->isUpdating[provider.updatingKey()] = true;
    f.core->updateProviderAnswer.clear();
    EXPECT_EQ(runTask(f.controller->proxyGroups().updateProvider(provider)), "");
    EXPECT_FALSE(f.store->isUpdating.at("provider_rules"));
    EXPECT_EQ(f.store->providers[0].count, 42);

    // The call itself failing: the flag is cleared and the failure passed on.
    f.store->isUpdating[provider.updatingKey()] = true;
    f.core->updateProviderThrows = true;
    EXPECT_THROW(runTask(f.controller->proxyGroups().updateProvider(provider)), AppError);
    EXPECT_FALSE(f.store->isUpdating.at("provider_rules"));
}

TEST(AppControllerGroups, LocalProxyIsUsableOnlyOnceAttachedConnectedAndStarted)
{
    ControllerFixture f;
    f.core->preloadAnswer = "no core here";
    // Holds the core's start open, so attach stays suspended halfway and its intermediate state
    // can be checked.
    f.core->preloadHold = std::make_shared<Completer<void>>();
    auto attaching = f.controller->attach();
    // Connected and started while start-up still runs: not yet.
    f.store->status = CoreStatus::connected;
    f.store->runTime = 1;
    EXPECT_FALSE(f.controller->canUseLocalProxy());
    f.core->preloadHold->complete();
    f.drive(std::move(attaching));

    // Both are set again so that the check does not depend on what the refused start left in them.
    f.store->status = CoreStatus::connected;
    f.store->runTime = 1;
    EXPECT_TRUE(f.controller->canUseLocalProxy());
    // An empty run time means not started. From here one condition at a time is taken away, and
    // each alone is enough to refuse.
    f.store->runTime.reset();
    EXPECT_FALSE(f.controller->canUseLocalProxy());
    f.store->runTime = 1;
    f.store->status = CoreStatus::disconnected;
    EXPECT_FALSE(f.controller->canUseLocalProxy());
}

TEST(AppControllerGroups, UserAgentFallsBackToThePackageDefault)
{
    // An absent and a blank setting both give the default, and a real one is trimmed: " custom/1.0
    // " becomes "custom/1.0".
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "OV/v6.6.0 clash-verge Platform/windows"},
        {"   ", "OV/v6.6.0 clash-verge Platform/windows"},
        {" custom/1.0 ", "custom/1.0"},
    };
    for (const auto &[globalUa, expected] : cases) {
        ControllerFixture f;
        f.store->patch.globalUa = globalUa;
        EXPECT_EQ(f.controller->ua(), expected) << globalUa.value_or("<none>");
    }
}

TEST(AppControllerGroups, SwitchingToGlobalSelectsARealProxyBeforeTheAddressCheck)
{
    ControllerFixture f;
    f.store->profile = Profile::normal("main");
    f.store->app.closeConnections = false;
    // Placed in the store and not in the core, as the mode switch works from the groups already
    // shown. With "a" as the only real member the pick is certain without fixing the random
    // source.
    f.store->groupList = {makeGroup("GLOBAL", {"DIRECT", "a"}, "DIRECT")};
    f.controller->changeMode(Mode::global);
    // The log is complete: the switch changes the proxy without fetching the groups first.
    EXPECT_EQ(f.core->calls, (std::vector<std::string>{"changeProxy(GLOBAL,a)", "resetConnections"}));
    EXPECT_EQ(f.store->profile->currentGroupName, std::optional<std::string>("GLOBAL"));
    EXPECT_EQ(f.store->profile->selectedMap.at("GLOBAL"), "a");
    EXPECT_EQ(f.store->checkIpNum, 1); // the confirmed change
    // The switch's own check comes later than the call, so it runs with the real proxy already
    // selected.
    f.time->advance(Millis(800));
    EXPECT_EQ(f.store->checkIpNum, 2); // the mode switch's own check
}
