/*
 * Checks application state held in providers: each test writes through a notifier, then looks at
 * the value read back and often at how many times a listener was told. Time-dependent providers
 * run on a virtual scheduler, so their limits are tested to the millisecond without waiting.
 * Several tests depend on lifetime: a subscription object keeps its provider observed, and after
 * it ends, flush() lets the container drop state that nobody watches. The last test builds the
 * container the way the application does, from start-up overrides followed by settings overrides.
 */
#include <gtest/gtest.h>

#include "common/scheduler.h"
#include "providers/app_container.h"
#include "providers/app_state_providers.h"
#include "providers/family_providers.h"
#include "providers/settings_providers.h"

using namespace std::chrono_literals;
using state::ProviderContainer;

namespace {

TEST(AppStateProviders, CountersGiveThePreviousValue)
{
    ProviderContainer c;
    EXPECT_EQ(c.notifier(sortNumProvider).add(), 0);
    EXPECT_EQ(c.read(sortNumProvider), 1);
    // The two counters are independent: sortNum already stands at 1, yet this one still starts
    // from 0.
    EXPECT_EQ(c.notifier(checkIpNumProvider).add(), 0);
    EXPECT_EQ(c.notifier(checkIpNumProvider).add(), 1);
}

TEST(AppStateProviders, DelayTableChangesOnlyOnARealChange)
{
    // The steps share one container, so each starts from the table the previous one left and their
    // order matters. The field after is the whole expected table, not just the changed entry.
    struct Step
    {
        const char *what;
        std::function<void(notifiers::DelayDataSource &)> op;
        bool publishes;
        DelayMap after;
    };
    const std::string u = "http://t", v = "http://v";
    // An absent latency is ignored for an unknown name, but for a stored name it replaces the
    // value and the name stays, as HK shows. Removing the last name under a url removes the url as
    // well: v disappears once JP and US are gone.
    const std::vector<Step> steps = {
        {"new url", [&](auto &n) { n.setDelay({"HK", u, 100}); }, true, {{u, {{"HK", 100}}}}},
        {"same value", [&](auto &n) { n.setDelay({"HK", u, 100}); }, false, {{u, {{"HK", 100}}}}},
        {"none for a missing name", [&](auto &n) { n.setDelay({"JP", u, std::nullopt}); }, false, {{u, {{"HK", 100}}}}},
        {"none for a stored latency", [&](auto &n) { n.setDelay({"HK", u, std::nullopt}); }, true, {{u, {{"HK", std::nullopt}}}}},
        {"second url", [&](auto &n) { n.setDelay({"JP", v, 5}); }, true, {{u, {{"HK", std::nullopt}}}, {v, {{"JP", 5}}}}},
        {"remove nothing", [&](auto &n) { n.removeDelayNames({}); }, false, {{u, {{"HK", std::nullopt}}}, {v, {{"JP", 5}}}}},
        {"remove unknown", [&](auto &n) { n.removeDelayNames({"US"}); }, false, {{u, {{"HK", std::nullopt}}}, {v, {{"JP", 5}}}}},
        {"a batch publishes once", [&](auto &n) { n.setDelays({{"SG", v, 0}, {"US", v, 0}, {"JP", v, 5}}); }, true,
         {{u, {{"HK", std::nullopt}}}, {v, {{"JP", 5}, {"SG", 0}, {"US", 0}}}}},
        {"a batch with nothing new", [&](auto &n) { n.setDelays({{"JP", v, 5}, {"KR", v, std::nullopt}}); }, false,
         {{u, {{"HK", std::nullopt}}}, {v, {{"JP", 5}, {"SG", 0}, {"US", 0}}}}},
        {"an empty batch", [&](auto &n) { n.setDelays({}); }, false, {{u, {{"HK", std::nullopt}}}, {v, {{"JP", 5}, {"SG", 0}, {"US", 0}}}}},
        {"remove one name of a url", [&](auto &n) { n.removeDelayNames({"SG"}); }, true, {{u, {{"HK", std::nullopt}}}, {v, {{"JP", 5}, {"US", 0}}}}},
        {"remove every name of a url", [&](auto &n) { n.removeDelayNames({"JP", "US"}); }, true, {{u, {{"HK", std::nullopt}}}}},
    };
    ProviderContainer c;
    int published = 0;
    auto sub = c.listen(delayDataSourceProvider, [&](const DelayMap &) { ++published; });
    for (const auto &step : steps) {
        // Counting from here isolates the step: a batch with two new names and one unchanged must
        // raise the count by 1, not by 2 or 3.
        const int before = published;
        step.op(c.notifier(delayDataSourceProvider));
        EXPECT_EQ(published - before, step.publishes ? 1 : 0) << step.what;
        EXPECT_EQ(c.read(delayDataSourceProvider), step.after) << step.what;
    }
}

TEST(AppStateProviders, SetProviderReplacesOnlyAKnownName)
{
    ExternalProvider a, b;
    a.name = "geo";
    a.count = 1;
    b.name = "other";
    ProviderContainer c({providersProvider.overrideWithValue({a})});
    int published = 0;
    auto sub = c.listen(providersProvider, [&](const std::vector<ExternalProvider> &) { ++published; });
    // Neither an absent provider nor one whose name is not in the list may add an entry or notify.
    c.notifier(providersProvider).setProvider(std::nullopt);
    c.notifier(providersProvider).setProvider(b);
    EXPECT_EQ(published, 0);
    // The container was seeded with a copy holding count 1, so this edit does not reach it;
    // setProvider then sees a real difference under the known name geo.
    a.count = 2;
    c.notifier(providersProvider).setProvider(a);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(c.read(providersProvider), std::vector<ExternalProvider>{a});
}

TEST(AppStateProviders, BoundedHistoriesDropTheOldestAndPublishEveryAppend)
{
    ProviderContainer c({logsProvider.overrideWithValue(FixedList<Log>(1000)),
                         trafficsProvider.overrideWithValue(FixedList<Traffic>(30))});
    int published = 0;
    auto sub = c.listen(logsProvider, [&](const FixedList<Log> &) { ++published; });
    // One append more than the limit: entry 0 is dropped, entry 1 becomes the oldest, and the
    // append that drops something still publishes, giving 1001.
    for (int i = 0; i < 1001; ++i)
        c.notifier(logsProvider).addLog(Log{LogLevel::info, std::to_string(i), ""});
    EXPECT_EQ(published, 1001);
    EXPECT_EQ(c.read(logsProvider).size(), 1000u);
    EXPECT_EQ(c.read(logsProvider)[0].payload, "1");
    // After a full set-up the controller assigns a list bounded at 500.
    c.notifier(logsProvider).setState(FixedList<Log>(500));
    // Payload 1 at the front shows that both content and limit were replaced. With the old list
    // still in place the front would be 502, and with an empty list still bounded at 1000 it would
    // be 0.
    for (int i = 0; i < 501; ++i)
        c.notifier(logsProvider).addLog(Log{LogLevel::info, std::to_string(i), ""});
    EXPECT_EQ(c.read(logsProvider)[0].payload, "1");

    // Taken while the list is empty, so the append below would show up here if a published value
    // were modified in place.
    const auto before = c.read(trafficsProvider);
    c.notifier(trafficsProvider).addTraffic(Traffic{1, 2});
    c.notifier(trafficsProvider).clear();
    EXPECT_TRUE(c.read(trafficsProvider).empty());
    // Clearing drops the entries but must keep the limit; otherwise later appends would no longer
    // be bounded at 30.
    EXPECT_EQ(c.read(trafficsProvider).maxLength(), 30u);
    EXPECT_TRUE(before.empty()) << "an earlier snapshot never changes";
}

TEST(AppStateProviders, RealTunEnableFallsBackToTheSeedOnceUnobserved)
{
    ProviderContainer c({realTunEnableProvider.overrideWithValue(false)});
    {
        // The subscription lives until the closing brace. While it exists the written value holds.
        auto sub = c.listen(realTunEnableProvider, [](const bool &) {});
        c.notifier(realTunEnableProvider).setState(true);
        EXPECT_TRUE(c.read(realTunEnableProvider));
    }
    // The unobserved provider is dropped during the flush, so the next read builds it again from
    // the override, which is false.
    c.flush();
    EXPECT_FALSE(c.read(realTunEnableProvider));
}

TEST(AppStateProviders, CoreStatusChipHidesThreeSecondsAfterConnecting)
{
    // Declared before the container so that it is destroyed after it, and timers are still valid
    // while the providers go away.
    ScopedVirtualScheduler clock;
    ProviderContainer c;
    auto visible = [&] { return c.read(coreStatusActionVisibleProvider); };
    c.notifier(coreStatusProvider).setState(CoreStatus::connecting);
    // This read also builds the visibility provider before the connection is made, so it sees the
    // change to connected and starts its countdown there.
    EXPECT_TRUE(visible());
    c.notifier(coreStatusProvider).setState(CoreStatus::connected);
    clock->advance(2999ms);
    EXPECT_TRUE(visible());
    clock->advance(1ms);
    EXPECT_FALSE(visible());

    // Lost again within the 3 seconds: stays visible, no hide.
    c.notifier(coreStatusProvider).setState(CoreStatus::disconnected);
    c.notifier(coreStatusProvider).setState(CoreStatus::connected);
    clock->advance(1000ms);
    c.notifier(coreStatusProvider).setState(CoreStatus::disconnected);
    // This ends 6 seconds after the second connect, well past its 3-second mark, so a hide that
    // had not been cancelled would show.
    clock->advance(5000ms);
    EXPECT_TRUE(visible());

    // First read while already connected: hides 3 seconds after that read.
    ProviderContainer late;
    late.notifier(coreStatusProvider).setState(CoreStatus::connected);
    // The 10 seconds do not count, since the visibility provider does not exist until the first
    // read below.
    clock->advance(10s);
    EXPECT_TRUE(late.read(coreStatusActionVisibleProvider));
    clock->advance(3s);
    EXPECT_FALSE(late.read(coreStatusActionVisibleProvider));
}

TEST(AppStateProviders, DdnsDetectionPublishesEveryUpdate)
{
    ProviderContainer c;
    EXPECT_EQ(c.read(ddnsSmartDetectionProvider).message, "正在检查智能检测模式");
    int published = 0;
    auto sub = c.listen(ddnsSmartDetectionProvider, [&](const DdnsDetectionState &) { ++published; });
    c.notifier(ddnsSmartDetectionProvider).update(DdnsDetectionStatus::failed, "x");
    // An identical second update must still notify, unlike the delay table, which stays silent
    // when nothing changes.
    c.notifier(ddnsSmartDetectionProvider).update(DdnsDetectionStatus::failed, "x");
    EXPECT_EQ(published, 2);
}

TEST(FamilyProviders, LoadingStaysOnForAtLeastOneSecond)
{
    // Times are measured from the start of the case, not from the previous entry. They must
    // ascend, with checkAt no earlier than the last one, because the loop advances the clock by
    // the differences.
    struct Case
    {
        const char *what;
        std::vector<std::pair<Millis, const char *>> script; // at, start|stop
        Millis checkAt;
        bool expected;
    };
    // Loading ends at the later of the stop and start + 1000 ms. A stop at 200 leaves 800 ms to
    // wait and ends at 1000; a stop at 1500 is already past the minimum and ends at once. A second
    // stop does not extend the wait.
    const std::vector<Case> cases = {
        {"stop after 200 ms: still on at 999", {{0ms, "start"}, {200ms, "stop"}}, 999ms, true},
        {"stop after 200 ms: off at 1000", {{0ms, "start"}, {200ms, "stop"}}, 1000ms, false},
        {"stop after 1500 ms: off at once", {{0ms, "start"}, {1500ms, "stop"}}, 1500ms, false},
        {"restart cancels the pending stop", {{0ms, "start"}, {100ms, "stop"}, {300ms, "start"}}, 5000ms, true},
        {"two stops both end at 1000", {{0ms, "start"}, {100ms, "stop"}, {200ms, "stop"}}, 1000ms, false},
        {"two stops: still on at 999", {{0ms, "start"}, {100ms, "stop"}, {200ms, "stop"}}, 999ms, true},
        {"stop without start", {{0ms, "stop"}}, 0ms, false},
    };
    for (const auto &k : cases) {
        ScopedVirtualScheduler clock;
        // Held by pointer so the container can be destroyed before the clock, whose remaining
        // timers are then counted.
        auto c = std::make_unique<ProviderContainer>();
        auto member = loadingProvider(LoadingTag::profiles);
        Millis now = 0ms;
        for (const auto &[at, op] : k.script) {
            clock->advance(at - now);
            now = at;
            auto &n = c->notifier(member);
            std::string(op) == "start" ? n.start() : n.stop();
        }
        clock->advance(k.checkAt - now);
        EXPECT_EQ(c->read(member), k.expected) << k.what;
        // A timer left behind would fire into the destroyed notifier.
        c.reset();
        // The cases checked at 999 ms matter most here: their switch-off at 1000 is still pending
        // when the container goes, and must be cancelled with it.
        EXPECT_EQ(clock->pendingTimers(), 0u) << k.what;
    }
}

TEST(FamilyProviders, ViewModeThresholdsAndMemberIdentity)
{
    // The upper limits are inclusive: 600 is still mobile and 840 still laptop. NaN compares false
    // with any number, so it fails both limits and ends up as desktop.
    const std::vector<std::pair<double, ViewMode>> widths = {
        {0, ViewMode::mobile}, {600, ViewMode::mobile}, {600.5, ViewMode::laptop}, {840, ViewMode::laptop},
        {840.5, ViewMode::desktop}, {std::nan(""), ViewMode::desktop}};
    ProviderContainer c;
    for (const auto &[w, mode] : widths) {
        c.notifier(viewSizeProvider).setState(QSizeF(w, 500));
        EXPECT_EQ(c.read(viewModeProvider), mode) << w;
        EXPECT_EQ(c.read(isMobileViewProvider), mode == ViewMode::mobile) << w;
    }
    // Separate calls with the same argument must give equal keys, because callers build the
    // provider anew at each use and still have to reach the same state.
    EXPECT_EQ(isUpdatingProvider("profile_1").key(), isUpdatingProvider("profile_1").key());
    EXPECT_NE(isUpdatingProvider("profile_1").key(), isUpdatingProvider("profile_2").key());
    EXPECT_EQ(loadingProvider(LoadingTag::proxies).name(), "loadingProvider(proxies)");
}

TEST(FamilyProviders, AQueryStartsEmptyAgainAfterItsWatchersAreGone)
{
    ProviderContainer c;
    {
        auto sub = c.listen(queryProvider(QueryTag::proxies), [](const std::string &) {});
        c.notifier(queryProvider(QueryTag::proxies)).setState("HK");
        EXPECT_EQ(c.read(queryProvider(QueryTag::proxies)), "HK");
    }
    // Without the flush the dropped query would not yet be gone, and HK could still be read.
    c.flush();
    EXPECT_EQ(c.read(queryProvider(QueryTag::proxies)), "");
    // A selection update that yields none keeps the selection.
    auto sub = c.listen(selectedItemProvider("scripts"), [](const std::optional<std::string> &) {});
    c.notifier(selectedItemProvider("scripts")).setState("1");
    // The result is a nested optional: the outer one says whether to change anything, the inner
    // one is the new selection, which may itself be none. Here the outer one is empty, so 1 stays
    // selected.
    c.notifier(selectedItemProvider("scripts")).update([](const std::optional<std::string> &) -> std::optional<std::optional<std::string>> {
        return std::nullopt;
    });
    EXPECT_EQ(c.read(selectedItemProvider("scripts")), "1");
}

} // namespace

// The names are compared as a sequence, so adding, removing or moving an override fails here and
// the list has to be updated with it.
TEST(AppStateProviders, StartUpRecordSeedsTwentyTwoProvidersInTheirFixedOrderAheadOfTheSettings)
{
    AppState seed = AppState::initial(Brightness::dark, 11);
    seed.isInit = true;
    seed.sortNum = 3;
    seed.localIp = "192.168.1.5";
    seed.runTime = 1234;
    seed.realTunEnable = true;
    seed.coreStatus = CoreStatus::connected;
    seed.logs.add(Log{});

    auto overrides = buildAppStateOverrides(seed);
    std::vector<std::string> names;
    for (const auto &o : overrides)
        names.push_back(o.providerName());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "initProvider", "backBlockProvider", "currentPageLabelProvider", "packagesProvider",
                         "sortNumProvider", "viewSizeProvider", "sideWidthProvider", "delayDataSourceProvider",
                         "groupsProvider", "checkIpNumProvider", "systemBrightnessProvider", "runTimeProvider",
                         "providersProvider", "localIpProvider", "requestsProvider", "versionProvider", "logsProvider",
                         "trafficsProvider", "totalTrafficProvider", "realTunEnableProvider",
                         "systemUiOverlayStyleStateProvider", "coreStatusProvider"}));

    const auto settings = buildConfigOverrides(Config{});
    // Appending keeps the state overrides ahead of the settings ones in the combined list given to
    // the container.
    overrides.insert(overrides.end(), settings.begin(), settings.end());
    auto container = createAppContainer(overrides);
    auto &c = *container;
    EXPECT_TRUE(c.read(initProvider));
    EXPECT_EQ(c.read(sortNumProvider), 3);
    EXPECT_EQ(c.read(versionProvider), 11);
    EXPECT_EQ(c.read(systemBrightnessProvider), Brightness::dark);
    EXPECT_EQ(c.read(localIpProvider), std::optional<std::string>("192.168.1.5"));
    EXPECT_EQ(c.read(runTimeProvider), std::optional<std::int64_t>(1234));
    EXPECT_EQ(c.read(coreStatusProvider), CoreStatus::connected);
    EXPECT_EQ(c.read(logsProvider).list().size(), 1u);
    EXPECT_EQ(c.read(systemUiOverlayStyleStateProvider), SystemUiOverlayStyleState{});

    // The one auto-dispose provider is held by the application's container: what the controller's
    // TUN handling assigns must reach the next setup even while nothing watches it (proxy stopped).
    EXPECT_TRUE(c.read(realTunEnableProvider));
    // Starting from the seeded true, each value differs from the one before it. The false rounds
    // are the telling ones: a provider that was dropped and rebuilt from its seed would read true.
    for (const bool value : {false, true, false}) {
        {
            // A watcher that comes and goes leaves the provider unobserved, which in a plain
            // container would make it fall back to its seed at the next flush.
            auto sub = c.listen(realTunEnableProvider, [](bool) {});
        }
        c.notifier(realTunEnableProvider).setState(value);
        c.flush();
        EXPECT_EQ(c.read(realTunEnableProvider), value);
        // Flushed again after the read, so that exists() reports whether the provider outlives a
        // flush with no watcher rather than merely reflecting the read.
        c.flush();
        EXPECT_TRUE(c.exists(realTunEnableProvider));
    }
}
