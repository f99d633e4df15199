/*
 * Runs the controller's exit and core-crash paths on virtual time and checks which calls were
 * made, in what order and at what moment. The exit tests build on a fixture that notes the virtual
 * time of each exit callback, and they plug in a proxy platform or a core whose stop never
 * completes, so that the time limits show up as exact numbers. The crash test follows the store's
 * status through a crash, a repeated crash, a new start and a crash during connecting. Proxy
 * platforms and trays are handed over as plain pointers to local objects or members, so each one
 * is unset again before its object goes away.
 */
#include <gtest/gtest.h>

#include "plugins/recording_proxy_platform.h"
#include "plugins/recording_tray.h"

#include "controller_fixture.h"
#include "support/controller_wiring.h"

namespace {

// A desktop whose proxy setting fails or never answers.
class StuckProxyPlatform final : public ProxyPlatform
{
public:
    QCoro::Task<std::optional<bool>> startProxy(int, std::vector<std::string>) override { co_return true; }
    QCoro::Task<std::optional<bool>> stopProxy() override
    {
        calls.push_back("StopProxy()");
        // Thrown after the call is recorded, so a failing stop still shows up in `calls`.
        if (fails)
            throw AppError("gsettings failed");
        auto wait = never.future();
        // No test completes `never`, so the coroutine stays suspended here and only a time limit
        // on the caller's side gets past it.
        co_await wait;
        co_return true;
    }
    bool fails = false;
    Completer<void> never;
    std::vector<std::string> calls;
};

struct ExitFixture : ControllerFixture
{
    RecordingTray recordingTray;
    std::vector<std::string> order;
    ExitFixture()
    {
        setTray(&recordingTray);
        // Entries hold the time passed since the fixture was built, so an exit after a two-second
        // timeout reads "exit at 2000" whatever the clock started from.
        system.onExit = [this] { order.push_back("exit at " + std::to_string(time->monotonicMs() - begin)); };
    }
    // The tray is a member of this class and dies before the base fixture does, so the pointer is
    // withdrawn first; the base destructor still turns the event loop afterwards.
    ~ExitFixture() { setTray(nullptr); }
    // Initialised once the base class has set up the virtual clock and before the constructor body
    // runs, so the callback installed there can rely on it.
    qint64 begin = time->monotonicMs();
};

} // namespace

// Each case makes the proxy stop end differently and then expects the same cleanup: core
// destroyed, started cores killed, tray destroyed, one exit. Only the error text and the exit time
// may differ between the cases.
TEST(AppControllerExit, CoreIsShutDownWhateverClearingTheProxyDidAndTheProcessEndsInTime)
{
    struct Case
    {
        const char *name;
        int platform; // 0 answers, 1 fails, 2 never answers
        // The text handleExit() must throw; empty means it has to finish without an exception.
        std::string failure;
        std::string exitAt;
    };
    const std::vector<Case> cases{
        {"clean", 0, "", "exit at 0"},
        {"proxy clearing fails", 1, "gsettings failed", "exit at 0"},
        {"proxy clearing hangs", 2, "Clearing the system proxy timed out", "exit at 2000"},
    };
    for (const auto &c : cases) {
        ExitFixture f;
        RecordingProxyPlatform answering;
        StuckProxyPlatform stuck;
        // Stays false for platform 2, which makes the stop wait for ever instead of throwing.
        stuck.fails = c.platform == 1;
        if (c.platform == 0)
            setProxyPlatform(&answering);
        else
            setProxyPlatform(&stuck);
        // Starts as attached so that the check further down proves the exit cleared it; false is
        // the default and would prove nothing.
        f.core->attached = true;

        std::string failure;
        try {
            // The clock moves in steps of 100 ms, so the hanging case needs twenty of them to
            // reach its timeout at 2000 ms.
            f.drive(f.controller->handleExit(), Millis(100));
        } catch (const std::exception &e) {
            // Kept rather than rethrown: a failed proxy stop reaches the caller, and the cleanup
            // must have happened all the same.
            failure = e.what();
        }
        EXPECT_EQ(failure, c.failure) << c.name;
        // Compares the whole list, so an extra shutdown or a second destroy would fail here too.
        EXPECT_EQ(f.core->calls, std::vector<std::string>{"destroy"}) << c.name;
        // Kills are counted apart from `calls`, so this shows that the started cores are killed
        // once even when destroy() came back normally.
        EXPECT_EQ(f.core->coreKills, 1) << c.name;
        EXPECT_FALSE(f.core->attached) << c.name;
        EXPECT_EQ(f.recordingTray.calls, std::vector<std::string>{"destroy"}) << c.name;
        if (c.platform == 0) {
            EXPECT_EQ(answering.calls, std::vector<std::string>{"StopProxy()"}) << c.name;
        }
        // The exit timer finds the process ended already: exit happens once.
        f.time->advance(Millis(5000));
        // A single entry after 5000 more milliseconds, which is well past the three-second limit
        // the next test measures.
        EXPECT_EQ(f.order, std::vector<std::string>{c.exitAt}) << c.name;
        setProxyPlatform(nullptr);
    }
}

// Holds up the core's destroy() instead of the proxy stop. The limit for the whole exit then has
// to act: nothing may happen at 2999 ms, and at 3000 ms the kill comes before the exit.
TEST(AppControllerExit, AHangingCoreShutdownStillEndsTheProcessAfterThreeSeconds)
{
    ExitFixture f;
    RecordingProxyPlatform answering;
    setProxyPlatform(&answering);
    // A core whose shutdown never completes.
    class HangingCore final : public CoreGateway
    {
    public:
        // The methods other than destroy() return at once with empty or neutral values, so nothing
        // else in this core can hold up the exit.
        bool isCompleted() const override { return true; }
        QCoro::Task<std::string> preload() override { co_return std::string(); }
        QCoro::Task<void> shutdown(bool) override { co_return; }
        QCoro::Task<void> destroy() override
        {
            auto wait = never.future();
            co_await wait;
        }
        QCoro::Task<bool> getIsInit() override { co_return true; }
        QCoro::Task<bool> init(std::int64_t) override { co_return true; }
        QCoro::Task<Json> getConfig(std::int64_t) override { co_return Json::object(); }
        QCoro::Task<std::optional<std::string>> setupConfig(SetupParams, PreloadInvoke) override { co_return std::string(); }
        QCoro::Task<std::string> updateConfig(UpdateParams) override { co_return std::string(); }
        QCoro::Task<void> resetTraffic() override { co_return; }
        QCoro::Task<Traffic> getTraffic(bool) override { co_return Traffic{}; }
        QCoro::Task<Traffic> getTotalTraffic(bool) override { co_return Traffic{}; }
        QCoro::Task<std::string> deleteFile(QString) override { co_return std::string(); }
        QCoro::Task<Profile> updateProfileDocument(Profile p, bool) override { co_return p; }
        QCoro::Task<Profile> saveProfileDocument(Profile p, QByteArray, bool) override { co_return p; }
        QCoro::Task<std::vector<Group>> getProxiesGroups(std::string, DelayMap, SelectedMap, ProxiesSortType) override
        {
            co_return std::vector<Group>{};
        }
        QCoro::Task<std::string> changeProxy(ChangeProxyParams) override { co_return std::string(); }
        void closeConnections() override {}
        void resetConnections() override {}
        QCoro::Task<std::vector<ExternalProvider>> getExternalProviders() override
        {
            co_return std::vector<ExternalProvider>{};
        }
        QCoro::Task<std::optional<ExternalProvider>> getExternalProvider(std::string) override { co_return std::nullopt; }
        QCoro::Task<std::string> updateExternalProvider(std::string) override { co_return std::string(); }
        QCoro::Task<std::string> validateConfigWithData(std::string) override { co_return std::string(); }
        QCoro::Task<Delay> getDelay(std::string url, std::string name) override { co_return Delay{name, url, -1}; }
        // Writes to the same list as the fixture's exit callback, which is what lets the test
        // compare the order of the two.
        void killStartedCores() override { (*order).push_back("kill"); }
        Completer<void> never;
        // Has to be set before the controller can reach killStartedCores(), which uses it without
        // a check.
        std::vector<std::string> *order = nullptr;
    };
    auto hanging = std::make_shared<HangingCore>();
    hanging->order = &f.order;
    // The fixture's own controller is wired to the scripted core, so a second one is built around
    // the hanging core; it shares the fixture's store and global state.
    AppController::Dependencies deps;
    deps.core = hanging;
    deps.stores = f.store;
    deps.global = f.global;
    deps.defaultUA = "UA";
    AppController controller(withInstalledPreferences(std::move(deps)));
    // A QCoro task starts running when it is called, so the exit is already under way here. The
    // clock is then moved by hand to either side of the limit: 2999 ms, then 1 ms more.
    auto exit = controller.handleExit();
    f.time->advance(Millis(2999));
    EXPECT_TRUE(f.order.empty());
    f.time->advance(Millis(1));
    // The stop that never ended is cut short: what we started is killed before the process ends.
    EXPECT_EQ(f.order, (std::vector<std::string>{"kill", "exit at 3000"}));
    setProxyPlatform(nullptr);
}

TEST(AppControllerCrash, ACrashWhileConnectedStopsEverythingOnceAndTheNextStartWorks)
{
    ControllerFixture f;
    RecordingProxyPlatform platform;
    setProxyPlatform(&platform);
    // Sets up a running session in the core, the store and the global state, so each of the three
    // has something to lose in the crash.
    f.core->attached = true;
    f.store->status = CoreStatus::connected;
    f.store->runTime = 12000;
    f.global->start = 1;

    f.drive(f.controller->handleCoreCrash("socket done"));
    f.drive(f.controller->handleCoreCrash("socket done")); // the second finds it disconnected
    EXPECT_EQ(f.store->status, CoreStatus::disconnected);
    EXPECT_FALSE(f.store->runTime.has_value());
    // The user reads what happened, never the channel's own words.
    EXPECT_EQ(f.global->notices,
              std::vector<std::string>{"The proxy core stopped unexpectedly, so proxying is off. Start it again to "
                                       "reconnect"});
    EXPECT_EQ(f.global->calls, std::vector<std::string>{"handleCrashStop"});
    EXPECT_EQ(platform.calls, std::vector<std::string>{"StopProxy()"});
    // The scripted core writes "shutdown(wait)" when asked to wait, so this entry also proves that
    // the crash path does not wait. One entry after two reports shows that the second did nothing.
    EXPECT_EQ(f.core->calls, std::vector<std::string>{"shutdown"});

    // Start again: the core is restarted and proxying runs.
    f.store->init = true;
    f.drive(f.controller->updateStatus(true));
    EXPECT_EQ(f.store->status, CoreStatus::connected);
    // The shutdown cleared `attached`, so the new start has to preload the core again, and does so
    // once.
    EXPECT_EQ(f.core->count("preload"), 1);
    EXPECT_TRUE(f.store->runTime.has_value());

    // While connecting, a crash changes nothing.
    ControllerFixture g;
    // A fresh fixture has an empty call list, so the check below catches even a single call to the
    // core.
    g.store->status = CoreStatus::connecting;
    g.drive(g.controller->handleCoreCrash("crash"));
    EXPECT_EQ(g.store->status, CoreStatus::connecting);
    EXPECT_TRUE(g.core->calls.empty());
    setProxyPlatform(nullptr);
}
