/*
 * Checks how the controller starts, restarts, initialises and elevates the core, and what the user
 * is told when one of these steps fails. The scripted core takes its answers from fields set
 * beforehand and records its calls by name, so a test counts calls. Coroutines run through
 * f.drive(), then the store's status and the collected notices are compared. Answers have to be in
 * place before the coroutine is called, because a QCoro task runs up to its first wait at once.
 */
#include <gtest/gtest.h>

#include <QTcpServer>

#include "l10n/app_localizations.h"

#include "controller_fixture.h"

TEST(AppControllerCore, RestartIsSharedByConcurrentCallers)
{
    ControllerFixture f;
    f.store->runTime = 100; // proxying runs: it must run again after the restart
    std::vector<std::optional<bool>> results(3);
    // The lambda has a name because a coroutine reads captures from the closure object, which must
    // outlive all three tasks. The index is a parameter and so is copied into each coroutine's own
    // frame.
    auto caller = [&](int i) -> QCoro::Task<void> {
        results[i] = co_await f.controller->coreLifecycle().restartCore();
    };
    // QCoro tasks start when called, so the second and third callers arrive while the first
    // restart is still under way.
    auto first = caller(0);
    auto second = caller(1);
    auto third = caller(2);
    f.drive([&]() -> QCoro::Task<void> {
        co_await std::move(first);
        co_await std::move(second);
        co_await std::move(third);
    }());

    for (const auto &r : results)
        EXPECT_EQ(r, true);
    // Three callers, yet one shutdown, one preload and one init: the later callers wait for the
    // running restart and receive its result.
    EXPECT_EQ(f.core->count("shutdown(wait)"), 1);
    EXPECT_EQ(f.core->count("preload"), 1);
    EXPECT_EQ(f.core->count("init"), 1);
    EXPECT_EQ(f.store->status, CoreStatus::connected);
    // Restarted as started: one setup that started proxying once the request was sent.
    EXPECT_EQ(f.core->count("setupConfig"), 1);
    EXPECT_EQ(f.global->calls, std::vector<std::string>{"handleStart"});
    EXPECT_FALSE(f.global->pending);

    // The next restart is a new one.
    f.core->calls.clear();
    // With the record cleared, a count of 1 shows that a finished restart is not handed out again
    // to a later caller.
    EXPECT_TRUE(f.drive(f.controller->coreLifecycle().restartCore()));
    EXPECT_EQ(f.core->count("preload"), 1);
}

TEST(AppControllerCore, ConnectOutcomes)
{
    // An empty answer means the core started, any other text is the reason it did not. A value in
    // throws makes preload fail with an exception instead, whose text gets the "Core startup
    // failed: " prefix.
    struct Case
    {
        const char *name;
        std::string answer;
        std::optional<std::string> throws;
        bool mounted;
        bool connected;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases{
        {"started", "", std::nullopt, true, true, {}},
        {"refused", "Core startup failed: no executable", std::nullopt, true, false, {"Core startup failed: no executable"}},
        {"failed", "", "boom", true, false, {"Core startup failed: boom"}},
        {"unmounted", "Core startup failed: x", std::nullopt, false, false, {}},
    };
    for (const auto &c : cases) {
        ControllerFixture f;
        f.core->preloadAnswer = c.answer;
        f.core->preloadThrows = c.throws;
        f.global->mounted = c.mounted;
        // A run time is present beforehand, so the check below can tell a failed connect, which
        // clears it, from a successful one, which keeps it.
        f.store->runTime = 5;
        const auto begin = f.time->monotonicMs();
        EXPECT_EQ(f.drive(f.controller->coreLifecycle().connectCore(), Millis(10)), c.connected) << c.name;
        EXPECT_EQ(f.global->notices, c.notices) << c.name;
        EXPECT_EQ(f.store->status, c.connected ? CoreStatus::connected : CoreStatus::disconnected) << c.name;
        EXPECT_EQ(f.store->runTime.has_value(), c.connected) << c.name;
        if (c.connected) {
            EXPECT_GE(f.time->monotonicMs() - begin, 300) << c.name; // never reports before the pause
        }
    }
}

TEST(AppControllerCore, ConnectTimeOutShutsTheLateCoreDown)
{
    ControllerFixture f;
    // The held completer keeps preload unanswered, so connectCore() can end only by its own time
    // limit.
    f.core->preloadHold = std::make_shared<Completer<void>>();
    EXPECT_FALSE(f.drive(f.controller->coreLifecycle().connectCore(), Millis(500)));
    EXPECT_EQ(f.global->notices, std::vector<std::string>{"Core startup timed out after 15s"});
    EXPECT_EQ(f.store->status, CoreStatus::disconnected);
    // Giving up does not shut the core down by itself; the shutdown belongs to the late answer.
    EXPECT_EQ(f.core->count("shutdown"), 0);
    f.core->preloadHold->complete(); // the core connects late
    // Nothing is driven after complete(), so the shutdown has to be issued while the late answer
    // is being delivered.
    EXPECT_EQ(f.core->count("shutdown"), 1);
}

TEST(AppControllerCore, InitialisationRetriesThenReportsTheFailure)
{
    ControllerFixture f;
    // Starting from connected makes the drop to disconnected after the last failed attempt
    // visible.
    f.store->status = CoreStatus::connected;
    f.core->initAnswers = {false, false, false};
    EXPECT_FALSE(f.drive(f.controller->coreLifecycle().initCore(), Millis(10)));
    EXPECT_EQ(f.core->count("init"), 3);
    ASSERT_EQ(f.core->initTimes.size(), 3u);
    // The pause doubles: attempts fall at 0, 350 and 1050 ms after the first one.
    EXPECT_EQ(f.core->initTimes[1] - f.core->initTimes[0], 350);
    EXPECT_EQ(f.core->initTimes[2] - f.core->initTimes[1], 700);
    EXPECT_EQ(f.global->notices,
              std::vector<std::string>{"Core initialization failed: Core initialization failed after 3 attempts"});
    EXPECT_EQ(f.store->status, CoreStatus::disconnected);

    // Succeeding on the second attempt.
    ControllerFixture g;
    // The second answer ends the loop, and the failed first attempt leaves no notice behind.
    g.core->initAnswers = {false, true};
    EXPECT_TRUE(g.drive(g.controller->coreLifecycle().initCore(), Millis(10)));
    EXPECT_EQ(g.core->count("init"), 2);
    EXPECT_TRUE(g.global->notices.empty());

    // A core that kept its state: no initialisation, the groups are refreshed.
    ControllerFixture h;
    h.core->isInit = true;
    Group global;
    global.name = "GLOBAL";
    h.core->groups = {global};
    EXPECT_TRUE(h.drive(h.controller->coreLifecycle().initCore()));
    EXPECT_EQ(h.core->count("init"), 0);
    EXPECT_EQ(h.core->count("getProxiesGroups"), 1);
    EXPECT_EQ(h.store->groupList, h.core->groups);
}

TEST(AppControllerCore, TunAuthorisation)
{
    struct Case
    {
        const char *name;
        bool enable;
        bool realBefore;
        AuthorizeCode answer;
        bool restartFails;
        // An error with empty text is not a failure to report: the "just registered" row expects
        // it together with an active TUN, one restart and no notice.
        Result<bool> result;
        bool realAfter;
        bool patchTunAfter;
        std::vector<std::string> notices;
        int restarts;
    };
    const std::vector<Case> cases{
        {"switch on, already elevated", true, false, AuthorizeCode::none, false, Result<bool>::success(true), true, true, {}, 0},
        {"switch on, just registered", true, false, AuthorizeCode::success, false, Result<bool>::error(""), true, true, {}, 1},
        {"switch on, restart fails", true, false, AuthorizeCode::success, true, Result<bool>::error("TUN core restart failed"),
         false, false, {"TUN core restart failed"}, 1},
        {"switch on, refused", true, false, AuthorizeCode::error, false,
         Result<bool>::error("TUN authorization failed: Unable to register the Windows core service"), false, false,
         {"TUN authorization failed: Unable to register the Windows core service"}, 0},
        {"switch off", false, true, AuthorizeCode::error, false, Result<bool>::success(false), false, true, {}, 0},
    };
    for (const auto &c : cases) {
        ControllerFixture f;
        f.store->realTun = c.realBefore;
        // The setting starts switched on in each row, so false afterwards means requestAdmin()
        // took it back. Switching off leaves it alone: that row still expects true.
        f.store->patch.tun.enable = true;
        f.system.authorizeAnswer = c.answer;
        // The restart fails in its preload, after the old core was shut down, which is why that
        // row still counts one restart.
        if (c.restartFails)
            f.core->preloadAnswer = "Core startup failed: gone";
        EXPECT_EQ(f.drive(f.controller->coreLifecycle().requestAdmin(c.enable)), c.result) << c.name;
        EXPECT_EQ(f.store->realTun, c.realAfter) << c.name;
        EXPECT_EQ(f.store->patch.tun.enable, c.patchTunAfter) << c.name;
        std::vector<std::string> notices = f.global->notices;
        // A failed restart also tells the user why the core did not start.
        std::erase(notices, "Core startup failed: gone");
        EXPECT_EQ(notices, c.notices) << c.name;
        EXPECT_EQ(f.core->count("shutdown(wait)"), c.restarts) << c.name;
        // Authorisation is asked for when switching on and not when switching off, so the error
        // answer in the "switch off" row is never used.
        EXPECT_EQ(f.system.calls.size(), c.enable ? 1u : 0u) << c.name;
    }
}

// An attached core is left alone: the result is false and no call reaches it. A detached one is
// preloaded and proxying is started.
TEST(AppControllerCore, TryStartCoreOnlyRestartsADetachedCore)
{
    ControllerFixture f;
    f.core->attached = true;
    EXPECT_FALSE(f.drive(f.controller->coreLifecycle().tryStartCore()));
    EXPECT_TRUE(f.core->calls.empty());
    f.core->attached = false;
    EXPECT_TRUE(f.drive(f.controller->coreLifecycle().tryStartCore()));
    EXPECT_EQ(f.core->count("preload"), 1);
    EXPECT_EQ(f.global->calls, std::vector<std::string>{"handleStart"});
}

// The core answers a failed listener start with a bare "false": the user is told why proxying did not
// start, naming a port that another program holds (a real socket on 127.0.0.1 here).
TEST(AppControllerCore, AStartWhoseListenerCannotOpenSaysWhy)
{
    for (const bool portTaken : {true, false}) {
        ControllerFixture f;
        QTcpServer holder;
        // Port 0 lets the system pick a free port, so the test does not depend on a fixed one.
        ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
        const int port = holder.serverPort();
        // Closing the socket frees the same port number, which gives the second round a port that
        // nobody holds.
        if (!portTaken)
            holder.close();
        f.store->patch.mixedPort = port;
        f.store->init = true;
        f.core->attached = true;
        // The listener fails in both rounds, so the difference in the notice comes from the state
        // of the port alone.
        f.global->listenerFails = true;
        f.drive(f.controller->updateStatus(true));
        EXPECT_FALSE(f.global->start.has_value());
        const std::string n = std::to_string(port);
        const std::string expected =
            portTaken ? "Proxy not started: port " + n + " is already in use by another program. Close it or choose another port"
                      : "Proxy not started: the core could not listen on port " + n;
        EXPECT_EQ(f.global->notices, std::vector<std::string>{expected}) << portTaken;
        EXPECT_NE(expected.find(std::to_string(port)), std::string::npos);
    }
}
