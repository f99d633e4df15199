// A whole proxying session on the harness: start, the one-second loop with real traffic, a proxy
// change, latency tests against loopback nodes, stop; a core that dies under the running
// application; concurrent restarts; the initialisation retry; a configuration the core refuses and
// a proxy change it does not confirm; a port change a full disk cannot store.
#include <cerrno>
#include <functional>
#include <set>

#include <QFile>

#include <gtest/gtest.h>

#include "common/common_print.h"
#include "common/disk_full_error.h"
#include "common/preference_file_store.h"
#include "common/private_files.h"
#include "controller/global_state.h"
#include "e2e_support.h"
#include "harness.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "support/subscription_profile.h"

namespace {

using Calls = std::vector<std::string>;

const std::vector<std::string> kBypass = {"localhost", "*.lan"};

// A small subscription whose nodes alternate between a live loopback listener and a closed port.
SubscriptionProfile loopbackNodes(quint16 open, quint16 closed, int count = 4)
{
    SubscriptionProfile profile;
    profile.proxyCount = count;
    profile.ports = {open, closed};
    profile.autoMembers = 0;
    return profile;
}

// Harness with a recording screen and the system-proxy switch on, booted on a served profile.
struct Session
{
    explicit Session(const std::string &document, bool systemProxy = true,
                     const std::function<void(Harness &)> &prepare = {})
    {
        if (prepare)
            prepare(h);
        seedStoredProfile(h, h.serveSubscription("/sub", document), document);
        h.editSettings([systemProxy](Config &c) {
            c.networkProps.systemProxy = systemProxy;
            c.networkProps.bypassDomain = kBypass;
        });
        h.load();
        h.app().global().setScreenHost(&screen);
        h.start();
    }
    quint16 mixedPort() { return static_cast<quint16>(h.read(patchClashConfigProvider).mixedPort); }
    std::string startCall() { return "StartProxy(" + std::to_string(mixedPort()) + ", localhost, *.lan)"; }
    void start()
    {
        h.drive(h.controller().updateStatus(true));
        ASSERT_TRUE(h.until([&] { return h.read(isStartProvider); }));
    }

    // Declared first: the application, which points at it, goes before it.
    RecordingScreenHost screen;
    Harness h;
};
} // namespace

TEST(ProxyingCycle, StartTicksTrafficChangeProxyLatencyAndStopDriveTheSystemProxy)
{
    EchoServer echo;
    const quint16 closed = freePort();
    Session s(loopbackNodes(echo.port(), closed).document());
    Harness &h = s.h;
    EXPECT_EQ(h.proxyPlatform.calls, Calls{"StopProxy()"}) << "start-up clears what an earlier run left";
    EXPECT_FALSE(h.read(isStartProvider));

    s.start();
    EXPECT_EQ(h.proxyPlatform.calls, (Calls{"StopProxy()", s.startCall()}));

    // The one-second loop: run time follows the clock, traffic samples carry the real bytes.
    const std::int64_t startRun = h.read(runTimeProvider).value_or(-1);
    ASSERT_GE(startRun, 0);
    constexpr int kBytes = 64 * 1024;
    ASSERT_TRUE(echoThroughMixedPort(s.mixedPort(), echo.port(), kBytes));
    h.advance(std::chrono::seconds(3));
    const std::int64_t laterRun = h.read(runTimeProvider).value_or(-1);
    EXPECT_GE(laterRun, startRun + 2000);
    EXPECT_LE(laterRun, startRun + 3000 + Harness::kStep.count());
    const auto samples = h.read(trafficsProvider).list();
    ASSERT_GE(samples.size(), 2u);
    double up = 0, down = 0;
    for (const auto &sample : samples) {
        up += sample.up;
        down += sample.down;
    }
    EXPECT_GE(up, kBytes);
    EXPECT_GE(down, kBytes);
    EXPECT_EQ(samples.back(), Traffic{}) << "a quiet second after the transfer";
    const Traffic total = h.read(totalTrafficProvider);
    EXPECT_GE(total.up, kBytes);
    EXPECT_GE(total.down, kBytes);
    EXPECT_EQ(h.proxyPlatform.calls.size(), 2u) << "ticks do not touch the system proxy";

    // Change proxy: the core confirms, the current profile remembers the choice, the core routes
    // the group through it. A choice the core refuses shows the core's text and changes nothing.
    const std::string closedNode = SubscriptionProfile::nodeName(1);
    ASSERT_TRUE(h.drive(h.controller().proxyGroups().changeProxy("Proxy", closedNode)));
    EXPECT_EQ(h.read(currentProfileProvider)->selectedMap.at("Proxy"), closedNode);
    EXPECT_EQ(h.drive(h.app().coreClient().getProxies()).proxies.at("Proxy").value("now", ""), closedNode);
    EXPECT_FALSE(h.drive(h.controller().proxyGroups().changeProxy("Proxy", "node-9999")));
    EXPECT_EQ(s.screen.notices, std::vector<std::string>{"proxy node-9999 is not in group Proxy"});
    EXPECT_EQ(h.read(currentProfileProvider)->selectedMap.at("Proxy"), closedNode);
    EXPECT_EQ(h.drive(h.app().coreClient().getProxies()).proxies.at("Proxy").value("now", ""), closedNode);

    // Latency test of the group, as the proxies screen runs it: the group and every member at once,
    // after any setup in flight. Live nodes measure, closed ports fail, the group follows its
    // choice; the results reach the state.
    h.drive(h.controller().profileSetup().waitForProfileSetup());
    const std::string testUrl = h.read(appSettingProvider).testUrl;
    std::vector<QCoro::Task<Delay>> tests;
    tests.push_back(h.app().coreClient().getDelay(testUrl, "Proxy"));
    for (int i = 0; i < 4; ++i)
        tests.push_back(h.app().coreClient().getDelay(testUrl, SubscriptionProfile::nodeName(i)));
    std::map<std::string, std::int64_t> measured;
    for (auto &test : tests) {
        const Delay delay = h.drive(std::move(test));
        measured[delay.name] = delay.value.value_or(0);
    }
    ASSERT_EQ(measured.size(), 5u);
    EXPECT_EQ(measured["Proxy"], -1) << "the group goes through the closed node chosen above";
    for (int i = 0; i < 4; ++i) {
        const std::string name = SubscriptionProfile::nodeName(i);
        if (i % 2 == 0)
            EXPECT_GT(measured[name], 0) << name;
        else
            EXPECT_EQ(measured[name], -1) << name;
    }
    ASSERT_TRUE(h.until([&] {
        const DelayMap delays = h.read(delayDataSourceProvider);
        auto it = delays.find(testUrl);
        return it != delays.end() && it->second.size() == 5;
    }));
    const auto stored = h.read(delayDataSourceProvider).at(testUrl);
    for (const auto &[name, value] : measured)
        EXPECT_EQ(stored.at(name), value) << name;

    h.drive(h.controller().updateStatus(false));
    ASSERT_TRUE(h.until([&] { return !h.read(isStartProvider); }));
    EXPECT_EQ(h.read(runTimeProvider), std::nullopt);
    EXPECT_EQ(h.proxyPlatform.calls, (Calls{"StopProxy()", s.startCall(), "StopProxy()"}));
    h.advance(std::chrono::seconds(2));
    EXPECT_EQ(h.proxyPlatform.calls.size(), 3u);
}

TEST(ProxyingCycle, AKilledCoreRunsTheCrashPathOnceClearsTheSystemProxyAndTheNextStartWorks)
{
    EchoServer echo;
    Session s(loopbackNodes(echo.port(), freePort()).document());
    Harness &h = s.h;
    s.start();
    const std::string started = s.startCall();
    const qint64 first = h.corePid();
    ASSERT_NE(first, 0);
    std::vector<CoreStatus> statuses;
    auto watch = h.container().listen(coreStatusProvider, [&](const CoreStatus &status) { statuses.push_back(status); });

    ASSERT_TRUE(h.killCore());
    ASSERT_TRUE(h.until([&] { return h.read(coreStatusProvider) == CoreStatus::disconnected; }));
    h.advance(std::chrono::seconds(5));
    EXPECT_FALSE(h.read(isStartProvider)) << "stopped, not running on a dead core";
    EXPECT_EQ(h.read(runTimeProvider), std::nullopt);
    EXPECT_EQ(statuses, std::vector<CoreStatus>{CoreStatus::disconnected}) << "the crash path ran once";
    ASSERT_GE(h.proxyPlatform.calls.size(), 3u);
    EXPECT_EQ(h.proxyPlatform.calls[1], started);
    EXPECT_EQ(h.proxyPlatform.calls.back(), "StopProxy()");
    for (std::size_t i = 2; i < h.proxyPlatform.calls.size(); ++i)
        EXPECT_EQ(h.proxyPlatform.calls[i], "StopProxy()") << "nothing points the system at the dead core";

    // The next start brings up a new core and proxies through it.
    h.proxyPlatform.calls.clear();
    s.start();
    EXPECT_EQ(h.read(coreStatusProvider), CoreStatus::connected);
    EXPECT_NE(h.corePid(), first);
    EXPECT_TRUE(h.coreAlive());
    ASSERT_FALSE(h.proxyPlatform.calls.empty());
    EXPECT_EQ(h.proxyPlatform.calls.back(), started);
    EXPECT_TRUE(echoThroughMixedPort(s.mixedPort(), echo.port(), 1024));
}

TEST(ProxyingCycle, ConcurrentRestartsShareOneRestart)
{
    Session s(loopbackNodes(freePort(), freePort()).document(), false);
    Harness &h = s.h;
    s.start();
    const qint64 first = h.corePid();
    std::vector<CoreStatus> statuses;
    auto watch = h.container().listen(coreStatusProvider, [&](const CoreStatus &status) { statuses.push_back(status); });
    std::set<qint64> pids;
    auto restarts = std::vector<QCoro::Task<bool>>{};
    for (int i = 0; i < 3; ++i)
        restarts.push_back(h.controller().coreLifecycle().restartCore());
    for (auto &restart : restarts) {
        EXPECT_TRUE(h.drive(std::move(restart)));
        pids.insert(h.corePid());
    }
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), CoreStatus::connecting), 1)
        << "one connect for all three callers";
    EXPECT_EQ(pids.size(), 1u);
    EXPECT_NE(*pids.begin(), first);
    EXPECT_FALSE(harnessProcessAlive(first));
    EXPECT_TRUE(h.coreAlive());
    EXPECT_TRUE(h.until([&] { return h.read(isStartProvider); })) << "proxying resumes after the restart";
}

TEST(ProxyingCycle, ARefusedSetupReachesTheUserAsANoticeWithTheCoresText)
{
    const std::string refusal = "listen on mixed port 1 failed: permission denied";
    qputenv("VANTOR_STANDIN_MODE", QByteArray::fromStdString("refuse-setup=" + refusal + "\n"));
    Session s(loopbackNodes(freePort(), freePort()).document());
    qunsetenv("VANTOR_STANDIN_MODE");
    Harness &h = s.h;
    EXPECT_EQ(h.read(coreStatusProvider), CoreStatus::connected);
    // The start-up apply (run again when its inputs changed meanwhile) was refused.
    ASSERT_FALSE(s.screen.notices.empty());
    EXPECT_EQ(s.screen.noticesContaining(refusal), static_cast<int>(s.screen.notices.size()));
    h.advance(std::chrono::seconds(2));
    h.drive(h.controller().profileSetup().waitForProfileSetup());
    const std::size_t afterStartUp = s.screen.notices.size();

    h.drive(h.controller().applyProfile(true));
    ASSERT_EQ(s.screen.notices.size(), afterStartUp + 1);
    EXPECT_EQ(s.screen.notices.back(), refusal);
    EXPECT_TRUE(s.screen.dialogs.empty());
    EXPECT_FALSE(h.read(isStartProvider));
}

TEST(ProxyingCycle, AProxyChangeTheCoreDoesNotConfirmShowsItsNotice)
{
    qputenv("VANTOR_STANDIN_MODE", "wrong-kind=changeProxy\n");
    Session s(loopbackNodes(freePort(), freePort()).document(), false,
              [](Harness &h) { h.expectNoAnswer("changeProxy"); });
    qunsetenv("VANTOR_STANDIN_MODE");
    Harness &h = s.h;
    const auto before = h.read(currentProfileProvider)->selectedMap;
    EXPECT_FALSE(h.drive(h.controller().proxyGroups().changeProxy("Proxy", SubscriptionProfile::nodeName(1))));
    EXPECT_EQ(s.screen.notices, std::vector<std::string>{"Core did not confirm proxy change"});
    EXPECT_EQ(h.read(currentProfileProvider)->selectedMap, before);
}

TEST(ProxyingCycle, TheInitialisationIsRetriedWhenTheCoreDoesNotAnswerInTime)
{
    // The stand-in holds its answer to "initClash" until the next request: the first attempt times
    // out, the second finds the core initialised.
    std::vector<std::string> lines;
    auto previous = commonPrint().setSink([&](const std::string &line) { lines.push_back(line); });
    qputenv("VANTOR_STANDIN_MODE", "late=initClash\n");
    {
        Session s(loopbackNodes(freePort(), freePort()).document(), false,
                  [](Harness &h) { h.expectNoAnswer("initClash", 1); });
        qunsetenv("VANTOR_STANDIN_MODE");
        Harness &h = s.h;
        EXPECT_EQ(h.read(coreStatusProvider), CoreStatus::connected);
        EXPECT_TRUE(h.read(initProvider));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Core initialization attempt 1/3 returned false"), 1);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string &l) { return l.find("attempt 2/3") != std::string::npos; }),
                  0);
        EXPECT_TRUE(s.screen.notices.empty());
        s.start();
        EXPECT_TRUE(h.coreAlive());
    }
    commonPrint().setSink(previous);
}

namespace {
// The mixed port of the settings document as the preference file holds it.
int storedMixedPort(Harness &h)
{
    PreferenceFileStore::waitForSharedWrites();
    QFile file(*h.app().preferences()._primaryPreferencesFile());
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const auto values = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    const std::string key = std::string(PreferenceFileStore::kPrefix) + "config";
    if (!values.is_object() || !values.contains(key))
        return -1;
    const auto config = nlohmann::ordered_json::parse(values[key].get<std::string>(), nullptr, false);
    return config.value("patchClashConfig", nlohmann::ordered_json::object()).value("mixed-port", -1);
}

void setMixedPort(Harness &h, quint16 port)
{
    h.container().notifier(patchClashConfigProvider).update([port](const ClashConfig &config) {
        return copyWith(config, [port](ClashConfig &c) { c.mixedPort = port; });
    });
}
} // namespace

// A port change the full disk cannot store does not look applied: the user is told the disk is
// full, and the screens, the controller, the core and the system proxy are back on the stored
// port. With room again the same change is stored and applied.
TEST(ProxyingCycle, APortChangeAFullDiskCannotStoreFallsBackToTheStoredPort)
{
    EchoServer echo;
    Session s(loopbackNodes(echo.port(), freePort()).document());
    Harness &h = s.h;
    s.start();
    const quint16 stored = s.mixedPort();
    ASSERT_EQ(storedMixedPort(h), stored);
    ASSERT_TRUE(echoThroughMixedPort(stored, echo.port(), 1024));
    const std::string diskFull = DiskFullError().what();
    struct Room
    {
        ~Room() { PrivateFiles::setWriteFailure(0); }
    } room;

    PrivateFiles::setWriteFailure(ENOSPC);
    const quint16 wanted = freePort();
    setMixedPort(h, wanted);
    ASSERT_TRUE(h.until([&] { return s.screen.noticesContaining(diskFull) > 0; })) << "told by name";
    // The debounced save and core update that follow the fallback have run. The setup the change
    // started cannot write the core's configuration file either and says so too.
    h.advance(std::chrono::seconds(3));
    h.drive(h.controller().profileSetup().waitForProfileSetup());
    const std::size_t told = s.screen.notices.size();
    EXPECT_EQ(s.screen.noticesContaining(diskFull), static_cast<int>(told));
    h.advance(std::chrono::seconds(5));
    EXPECT_EQ(s.screen.notices.size(), told) << "the fallback writes nothing that fails again";
    EXPECT_EQ(s.mixedPort(), stored);
    EXPECT_EQ(h.controller().config().patchClashConfig.mixedPort, stored);
    EXPECT_EQ(storedMixedPort(h), stored);
    EXPECT_TRUE(echoThroughMixedPort(stored, echo.port(), 1024)) << "the core is on the stored port";
    EXPECT_EQ(h.proxyPlatform.calls.back(), s.startCall());

    PrivateFiles::setWriteFailure(0);
    setMixedPort(h, wanted);
    h.advance(std::chrono::seconds(3));
    h.drive(h.controller().profileSetup().waitForProfileSetup());
    EXPECT_EQ(s.screen.notices.size(), told);
    EXPECT_EQ(s.mixedPort(), wanted);
    EXPECT_EQ(storedMixedPort(h), wanted);
    EXPECT_TRUE(echoThroughMixedPort(wanted, echo.port(), 1024));
    EXPECT_EQ(h.proxyPlatform.calls.back(), "StartProxy(" + std::to_string(wanted) + ", localhost, *.lan)");
}
