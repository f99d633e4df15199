/*
 * Runs the controller's settings actions against the fixture's core, store, system and clock, then
 * reads the effects back from their counters and fields. The debounce and re-check delays pass on
 * the fixture's clock, while waitUntil covers work that finishes in real time. Each test builds
 * its own fixture, so the counters start afresh; the window is the exception, being registered
 * globally.
 */
#include <gtest/gtest.h>

#include "plugins/recording_window.h"

#include "controller_fixture.h"

TEST(AppControllerSettings, LiveUpdateIsDebouncedAndWaitsForTunAuthorisation)
{
    ControllerFixture f;
    f.controller->updateConfigDebounce();
    f.drive(sleepFor(Millis(100)), Millis(100));
    // The second call comes 100 ms into the first wait and restarts it. At 100 + 599 = 699 ms
    // nothing has been sent, though the first wait alone would have ended at 600; one more
    // millisecond sends a single update for both calls.
    f.controller->updateConfigDebounce();
    f.drive(sleepFor(Millis(599)), Millis(599));
    EXPECT_EQ(f.core->count("updateConfig"), 0);
    f.drive(sleepFor(Millis(1)), Millis(1));
    EXPECT_EQ(f.core->count("updateConfig"), 1);

    // Switching TUN on while registering the helper is refused: nothing is sent, the user is told.
    f.store->patch.tun.enable = true;
    f.system.authorizeAnswer = AuthorizeCode::error;
    f.controller->updateConfigDebounce();
    f.drive(sleepFor(Millis(600)), Millis(600));
    EXPECT_EQ(f.core->count("updateConfig"), 1);
    EXPECT_FALSE(f.store->patch.tun.enable);
    EXPECT_EQ(f.global->notices,
              std::vector<std::string>{"TUN authorization failed: Unable to register the Windows core service"});
}

TEST(AppControllerSettings, OutboundMode)
{
    ControllerFixture f;
    f.store->profile = Profile::normal("main");
    f.controller->changeMode(Mode::global);
    EXPECT_EQ(f.store->patch.mode, Mode::global);
    EXPECT_EQ(f.store->profile->currentGroupName, "GLOBAL");
    EXPECT_EQ(f.store->checkIpNum, 0);
    f.time->advance(Millis(800));
    EXPECT_EQ(f.store->checkIpNum, 1);

    // Left global again within the 800 ms: no re-check for it; direct asks at once.
    f.controller->changeMode(Mode::global);
    f.controller->changeMode(Mode::direct);
    // The step from 1 to 2 comes from direct alone. Had the pending check for global survived the
    // switch, the next 800 ms would raise the count to 3.
    EXPECT_EQ(f.store->checkIpNum, 2);
    f.time->advance(Millis(800));
    EXPECT_EQ(f.store->checkIpNum, 2);

    f.controller->updateMode(); // direct -> rule, no re-check
    EXPECT_EQ(f.store->patch.mode, Mode::rule);
    EXPECT_EQ(f.store->checkIpNum, 2);
}

TEST(AppControllerSettings, FullSetupOnlyAfterStartUp)
{
    ControllerFixture f;
    f.controller->fullSetup();
    EXPECT_TRUE(f.store->resets.empty());
    f.store->init = true;
    f.controller->fullSetup();
    EXPECT_EQ(f.store->resets, std::vector<std::size_t>{500});
    EXPECT_TRUE(waitUntil([&] { return f.core->count("setupConfig") == 1; }));
}

TEST(AppControllerSettings, VisibilityToggleAndQuickSwitches)
{
    // An unknown visibility counts as visible, so the toggle hides the window.
    for (const auto &[visible, call] : std::vector<std::pair<std::optional<bool>, std::string>>{
             {true, "hide"}, {false, "show"}, {std::nullopt, "hide"}}) {
        ControllerFixture f;
        RecordingWindow w;
        w.visible = visible;
        setWindow(&w);
        f.drive(f.controller->updateVisible());
        // Unregister while w is still alive: it is local to this pass, and the global pointer
        // would dangle afterwards.
        setWindow(nullptr);
        EXPECT_EQ(w.calls, std::vector<std::string>{call});
    }
    ControllerFixture f;
    f.controller->updateTun();
    f.controller->updateSystemProxy();
    f.controller->updateAutoLaunch();
    EXPECT_TRUE(f.store->patch.tun.enable);
    EXPECT_FALSE(f.store->network.systemProxy);
    EXPECT_TRUE(f.store->app.autoLaunch);
}
