#include <gtest/gtest.h>

#include <algorithm>

#include <QThreadPool>

#include "common/debouncer.h"
#include "controller/controller_fixture.h"
#include "controller/provider_stores.h"
#include "core/core_client.h"
#include "core/core_event_hub.h"
#include "core/core_channel.h"
#include "database/database.h"
#include "l10n/app_localizations.h"
#include "desktop_fixture.h"
#include "manager/core_manager.h"
#include "models/copy_with.h"
#include "plugins/proxy_platform.h"
#include "plugins/recording_proxy_platform.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "state/provider_container.h"
#include "support/controller_wiring.h"
#include "support/standin_core.h"

namespace {

std::size_t count(const std::vector<std::string> &list, const std::string &item)
{
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), item));
}

// The manager on the application's real providers and a real database file, its events from the
// real stand-in core through a channel of its own. The controller behind it talks to a scripted
// core, so what the crash path does to "the core" is recorded.
class CoreManagerTest : public ::testing::Test, protected ControllerOnRealProviders
{
protected:
    void SetUp() override
    {
        qunsetenv("VANTOR_STANDIN_MODE");
        setProxyPlatform(&proxy);
        scripted->configPath = env.home() + "/config.yaml";
        wire();
        CoreChannel::Dependencies channel;
        channel.corePath = [] { return standinCorePath(); };
        channel.events = &events;
        service = std::make_unique<CoreChannel>(std::move(channel));
        core = std::make_unique<CoreClient>(*service);
    }

    void TearDown() override
    {
        manager.reset();
        debounce.cancelAll();
        debouncer().cancelAll();
        if (service)
            runTask(service->shutdown(false));
        // A setup still encoding its document on a worker must come back while the controller
        // lives; delivered later it would resume inside the next test's event loop.
        for (int turn = 0; turn < 5; ++turn) {
            QThreadPool::globalInstance()->waitForDone(10000);
            QCoreApplication::processEvents();
        }
        setProxyPlatform(nullptr);
        qunsetenv("VANTOR_STANDIN_MODE");
    }

    void makeManager()
    {
        CoreManager::Dependencies deps;
        deps.container = container.get();
        deps.controller = controller.get();
        deps.core = core.get();
        deps.events = &events;
        deps.debouncer = &debounce;
        deps.isForeground = [this] { return foreground; };
        if (countLogSwitches)
            deps.switchLog = [this](bool on) { logSwitches.push_back(on); };
        manager = std::make_unique<CoreManager>(std::move(deps));
    }

    void startCore(const std::vector<std::string> &modes = {})
    {
        std::string joined;
        for (const auto &mode : modes)
            joined += mode + "\n";
        qputenv("VANTOR_STANDIN_MODE", QByteArray::fromStdString(joined));
        ASSERT_EQ(runTask(service->preload()), "");
    }

    // Lets queued event deliveries run without moving the clock.
    void settle() { waitUntil([] { return false; }, std::chrono::milliseconds(50)); }

    void advance(Millis by)
    {
        for (Millis done{0}; done < by; done += Millis(50)) {
            QCoreApplication::processEvents();
            time->advance(Millis(50));
        }
        QCoreApplication::processEvents();
    }

    CoreEventHub events;
    std::unique_ptr<CoreChannel> service;
    std::unique_ptr<CoreClient> core;
    Debouncer debounce;
    bool foreground = true;
    bool countLogSwitches = true;
    std::vector<bool> logSwitches;
    std::unique_ptr<CoreManager> manager;
};

TEST_F(CoreManagerTest, EventsOfTheRealCoreReachTheState)
{
    ExternalProvider known;
    known.name = "remote";
    known.type = "Proxy";
    container->notifier(providersProvider).setState({known});
    makeManager();
    startCore({
        R"(event={"type":"log","data":{"LogLevel":"error","Payload":"dial failed"}})",
        // An error without text is kept but shows no notice.
        R"(event={"type":"log","data":{"LogLevel":"error","Payload":""}})",
        R"(event={"type":"log","data":{"LogLevel":"info","Payload":"fine"}})",
        R"(event={"type":"delay","data":{"name":"hk","url":"http://t.test/","value":42}})",
        R"(event={"type":"request","data":{"id":"c1","upload":1,"download":2,"start":"2026-01-01T00:00:00Z","metadata":{"network":"tcp","type":"HTTP","sourceIP":"127.0.0.1","sourcePort":"5","destinationIP":"","destinationPort":"80","host":"a.test"},"chains":["DIRECT"],"rule":"Match","rulePayload":""}})",
        // A provider the core does not know: the list stays, the groups are still refreshed.
        R"(event={"type":"loaded","data":"gone"})",
    });
    ASSERT_TRUE(waitUntil([&] { return read(requestsProvider).size() == 1 && read(logsProvider).size() == 3; }));
    const auto logs = read(logsProvider).list();
    EXPECT_EQ(logs[0].payload, "dial failed");
    EXPECT_EQ(logs[1].payload, "");
    EXPECT_EQ(global->notices, std::vector<std::string>{"dial failed"});
    EXPECT_EQ(read(delayDataSourceProvider).at("http://t.test/").at("hk"), 42);
    EXPECT_EQ(read(requestsProvider).list()[0].metadata.host, "a.test");

    ASSERT_TRUE(waitUntil([&] { return debounce.isPending(FunctionTag::loadedProvider); }));
    EXPECT_EQ(read(providersProvider).size(), 1u);
    EXPECT_EQ(read(providersProvider)[0].name, "remote");
    // Quiet for 5 s, then the group refresh's own debounce.
    advance(Millis(5500));
    EXPECT_EQ(scripted->groupRefreshes(), 0);
    advance(Millis(200));
    EXPECT_EQ(scripted->groupRefreshes(), 1);
}

TEST_F(CoreManagerTest, TheLogSwitchReachesTheRealCore)
{
    countLogSwitches = false;
    startCore();
    makeManager();
    container->notifier(appSettingProvider).update([](const AppSettingProps &a) {
        return copyWith(a, [](AppSettingProps &p) { p.openLogs = true; });
    });
    // With the stream on, the stand-in reports every request it serves as a log line.
    ASSERT_TRUE(waitUntil([&] {
        runTask(core->getMemory());
        settle();
        return !read(logsProvider).list().empty();
    }));
    container->notifier(appSettingProvider).update([](const AppSettingProps &a) {
        return copyWith(a, [](AppSettingProps &p) { p.openLogs = false; });
    });
    settle();
    runTask(core->getMemory());
    settle();
    const auto seen = read(logsProvider).size();
    runTask(core->getMemory());
    settle();
    EXPECT_EQ(read(logsProvider).size(), seen);
}

TEST_F(CoreManagerTest, TheLogSwitchIsSentOncePerChange)
{
    makeManager();
    // At once for the current value.
    EXPECT_EQ(logSwitches, std::vector<bool>{false});
    auto set = [&](std::function<void(AppSettingProps &)> edit) {
        container->notifier(appSettingProvider).update([&](const AppSettingProps &a) { return copyWith(a, edit); });
    };
    set([](AppSettingProps &p) { p.openLogs = true; });
    set([](AppSettingProps &p) { p.autoRun = true; }); // another field: nothing to send
    set([](AppSettingProps &p) { p.openLogs = false; });
    set([](AppSettingProps &p) { p.openLogs = true; });
    EXPECT_EQ(logSwitches, (std::vector<bool>{false, true, false, true}));
}

// The crash path runs only from a connected core; then it stops proxying once, clears the system
// proxy and shuts the core down.
TEST_F(CoreManagerTest, CrashStopsProxyingOnlyWhenConnected)
{
    struct Case
    {
        CoreStatus status;
        bool stops;
    };
    for (const Case &c : {Case{CoreStatus::connecting, false}, Case{CoreStatus::disconnected, false},
                          Case{CoreStatus::connected, true}}) {
        SCOPED_TRACE(enumToString(c.status));
        global->calls.clear();
        scripted->calls.clear();
        proxy.calls.clear();
        makeManager();
        stores.runState->setCoreStatus(c.status);
        stores.runState->setRunTime(1234);
        events.sendEvent(CoreEvent{CoreEventType::crash, "core panicked"});
        events.sendEvent(CoreEvent{CoreEventType::crash, "core panicked"});
        settle();
        EXPECT_EQ(count(global->calls, "handleCrashStop"), c.stops ? 1u : 0u);
        EXPECT_EQ(count(scripted->calls, "shutdown"), c.stops ? 1u : 0u);
        EXPECT_EQ(count(proxy.calls, "StopProxy()"), c.stops ? 1u : 0u);
        EXPECT_EQ(read(runTimeProvider).has_value(), !c.stops);
        if (c.stops)
            EXPECT_EQ(read(coreStatusProvider), CoreStatus::disconnected);
        else
            EXPECT_EQ(read(coreStatusProvider), c.status);
        manager.reset();
    }
}

TEST_F(CoreManagerTest, ACoreThatDiesTakesTheCrashPathAndTheNoticeOnlyInTheForeground)
{
    for (bool inForeground : {true, false}) {
        SCOPED_TRACE(inForeground);
        foreground = inForeground;
        global->notices.clear();
        global->calls.clear();
        proxy.calls.clear();
        makeManager();
        startCore();
        stores.runState->setCoreStatus(CoreStatus::connected);
        stores.runState->setRunTime(1);
        // The stand-in answers, then ends its side of the channel and exits.
        runTask(core->crash());
        ASSERT_TRUE(waitUntil([&] { return count(global->calls, "handleCrashStop") == 1; }));
        EXPECT_EQ(read(coreStatusProvider), CoreStatus::disconnected);
        EXPECT_FALSE(read(runTimeProvider).has_value());
        EXPECT_EQ(proxy.calls, std::vector<std::string>{"StopProxy()"});
        const std::vector<std::string> shown{appLocalizations().coreStoppedUnexpectedly()};
        EXPECT_EQ(global->notices, inForeground ? shown : std::vector<std::string>{});
        manager.reset();
        runTask(service->shutdown(false));
    }
}

TEST_F(CoreManagerTest, TwentyDelaysInTwoSecondsAreStoredAndRefreshTheGroupsOnce)
{
    makeManager();
    for (int i = 0; i < 20; ++i) {
        runTask(manager->onDelay(Delay{"p" + std::to_string(i), "http://t.test/", i}));
        advance(Millis(100));
    }
    EXPECT_EQ(read(delayDataSourceProvider).at("http://t.test/").size(), 20u);
    // The last delay came 100 ms ago: the refresh follows about 5.6 s after it.
    advance(Millis(5400));
    EXPECT_EQ(scripted->groupRefreshes(), 0);
    advance(Millis(200));
    EXPECT_EQ(scripted->groupRefreshes(), 1);
    advance(Millis(10000));
    EXPECT_EQ(scripted->groupRefreshes(), 1);
}

TEST_F(CoreManagerTest, DnsChangesReapplyOnlyWithTheOverrideOnAndAfterStartUp)
{
    makeManager();
    auto changeDns = [&](const std::string &server) {
        container->notifier(patchClashConfigProvider).update([&](const ClashConfig &c) {
            return copyWith(c, [&](ClashConfig &p) { p.dns.nameserver = {server}; });
        });
    };
    // Before the controller's start-up nothing is re-applied (its first apply takes the change).
    container->notifier(overrideDnsProvider).setState(true);
    changeDns("1.1.1.1");
    EXPECT_FALSE(debouncer().isPending(FunctionTag::applyProfile));

    stores.runState->setInit(true);
    container->notifier(overrideDnsProvider).setState(false);
    EXPECT_TRUE(debouncer().isPending(FunctionTag::applyProfile)); // the override switch itself
    debouncer().cancelAll();
    changeDns("8.8.8.8");
    EXPECT_FALSE(debouncer().isPending(FunctionTag::applyProfile));

    container->notifier(overrideDnsProvider).setState(true);
    debouncer().cancelAll();
    changeDns("9.9.9.9");
    changeDns("9.9.9.10");
    EXPECT_TRUE(debouncer().isPending(FunctionTag::applyProfile));
    // Other kernel settings are not a DNS change.
    debouncer().cancelAll();
    container->notifier(patchClashConfigProvider).update([](const ClashConfig &c) {
        return copyWith(c, [](ClashConfig &p) { p.allowLan = !p.allowLan; });
    });
    EXPECT_FALSE(debouncer().isPending(FunctionTag::applyProfile));
    // ... but they are live settings for the core.
    container->flush();
    EXPECT_TRUE(debouncer().isPending(FunctionTag::updateConfig));
}

// Full setups are counted by the fresh, empty lists of the smaller bound that each one starts with.
TEST_F(CoreManagerTest, AnotherCurrentProfileGetsOneFullSetup)
{
    stores.runState->setInit(true);
    int fullSetups = 0;
    auto counting = container->listen(logsProvider, [&](const FixedList<Log> &logs) {
        fullSetups += logs.empty() && logs.maxLength() == AppController::kFullSetupListBound;
    });
    makeManager();
    auto stateIs = [&](std::optional<std::int64_t> id) {
        return waitUntil([&] {
            container->flush();
            const auto s = container->read(currentSetupStateProvider);
            return s && s->profileId == id;
        });
    };
    // The first setup state known (computed after the start-up) is no change of profile.
    ASSERT_TRUE(stateIs(std::nullopt));
    EXPECT_EQ(fullSetups, 0);

    // A - (no state while B's is computed) - B: one full setup.
    container->notifier(currentProfileIdProvider).setState(1);
    ASSERT_TRUE(stateIs(1));
    EXPECT_EQ(fullSetups, 1);

    container->notifier(logsProvider).addLog(Log{LogLevel::info, "kept", ""});
    // A new setup state of the same profile is no new profile.
    container->notifier(overrideDnsProvider).setState(true);
    ASSERT_TRUE(waitUntil([&] {
        container->flush();
        const auto s = container->read(currentSetupStateProvider);
        return s && s->overrideDns;
    }));
    EXPECT_EQ(read(logsProvider).size(), 1u);
    EXPECT_EQ(fullSetups, 1);

    container->notifier(currentProfileIdProvider).setState(2);
    ASSERT_TRUE(stateIs(2));
    EXPECT_TRUE(read(logsProvider).empty());
    EXPECT_EQ(fullSetups, 2);
}

} // namespace
