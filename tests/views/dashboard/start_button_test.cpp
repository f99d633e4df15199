// The start button's press rules on the real controller and providers, on virtual time.
#include <gtest/gtest.h>

#include "dashboard_fixture.h"
#include "providers/tray_state_providers.h"
#include "views/dashboard/start_button_logic.h"

namespace {

// Runs StartButtonLogic inside a DashboardWorld, whose clock, provider container and debouncer the
// tests steer by hand. A press changes the button's own flag at once, while the real start or stop
// waits behind a debounced updateStatus call. Tests therefore advance the clock or pump with
// until, watch isStartProvider for the real state, and count exact entries in the recorded calls.
// Where the real state matters more than the press, the tests write the status and run time
// providers directly.
int count(const std::vector<std::string> &calls, const std::string &call)
{
    return int(std::count(calls.begin(), calls.end(), call));
}

TEST(StartButton, ABurstOfPressesGivesOneStatusUpdateWithTheFinalFlag)
{
    DashboardWorld world(Profile::normal("main"));
    world.connect();
    StartButtonLogic button(world.services, false);
    ASSERT_FALSE(button.isStart());

    button.press();
    world.advance(Millis(100));
    button.press();
    world.advance(Millis(100));
    button.press();
    // Every press aims at the opposite of the real state: the flag stays on.
    EXPECT_TRUE(button.isStart());
    // The last press came at 200 ms, so its 300 ms wait ends at 500. Still pending at 499 means
    // each press restarted the wait; measured from the first press it would have ended at 300.
    world.time->advance(Millis(299));
    EXPECT_TRUE(world.debounce.isPending(FunctionTag::updateStatus));
    EXPECT_EQ(count(world.global->calls, "handleStart"), 0);
    world.time->advance(Millis(1));
    EXPECT_FALSE(world.debounce.isPending(FunctionTag::updateStatus)) << "one call, 300 ms after the last press";
    ASSERT_TRUE(world.until([&] { return world.container->read(isStartProvider); }));
    // Longer than the debounce wait, so a second updateStatus left over from the burst would have
    // fired before the count is taken.
    world.advance(Millis(500));
    EXPECT_EQ(count(world.global->calls, "handleStart"), 1);
    EXPECT_TRUE(button.isStart());

    // One press stops it again.
    button.press();
    // The real state is now on, so this press aims at off, and the flag shows it before
    // isStartProvider changes.
    EXPECT_FALSE(button.isStart());
    ASSERT_TRUE(world.until([&] { return !world.container->read(isStartProvider); }));
    EXPECT_EQ(count(world.global->calls, "handleStop"), 1);
}

TEST(StartButton, PressesWhileConnectingDoNothingAndAPendingCallStillFires)
{
    DashboardWorld world(Profile::normal("main"));
    world.connect();
    StartButtonLogic button(world.services, false);
    button.press();
    // The first press has already queued updateStatus. The change to connecting does not cancel
    // it, and it gives the single handleStart counted below.
    world.container->notifier(coreStatusProvider).setState(CoreStatus::connecting);
    button.press();
    button.press();
    EXPECT_TRUE(button.isStart());
    EXPECT_EQ(button.runTimeText(), "00:00:00");
    world.container->notifier(coreStatusProvider).setState(CoreStatus::connected);
    ASSERT_TRUE(world.until([&] { return world.container->read(isStartProvider); }));
    EXPECT_EQ(count(world.global->calls, "handleStart"), 1);

    // Nothing pending: a press while connecting starts no timer at all.
    world.container->notifier(coreStatusProvider).setState(CoreStatus::connecting);
    button.press();
    // The earlier call had fired before isStartProvider turned on, so a pending entry here could
    // only come from this press.
    EXPECT_FALSE(world.debounce.isPending(FunctionTag::updateStatus));
}

TEST(StartButton, TheSimpleFormSwitchesTheSystemProxyOnAtOnceTheProfessionalOneNever)
{
    struct Case
    {
        bool autoSystemProxy;
        bool systemProxyAfterStart;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        DashboardWorld world(Profile::normal("main"));
        world.connect();
        // Starts from a known off, so a true after the press can only come from the press. The
        // update changes a copy, which keeps the other network settings.
        world.container->notifier(networkSettingProvider).update([](const NetworkProps &p) {
            auto next = p;
            next.systemProxy = false;
            return next;
        });
        StartButtonLogic button(world.services, c.autoSystemProxy);
        button.press();
        // Before the debounced start: the setting flips at once.
        EXPECT_EQ(world.container->read(networkSettingProvider).systemProxy, c.systemProxyAfterStart);
        ASSERT_TRUE(world.until([&] { return world.container->read(isStartProvider); }))
            << ::testing::PrintToString(world.global->calls) << ::testing::PrintToString(world.core->calls);
        // In the {true, true} case the proxy is on at this point, so a stop that reset it would
        // show up in the check below.
        button.press();
        ASSERT_TRUE(world.until([&] { return !world.container->read(isStartProvider); }));
        EXPECT_EQ(world.container->read(networkSettingProvider).systemProxy, c.systemProxyAfterStart)
            << "stopping never switches the system proxy off";
    }
}

TEST(StartButton, RunTimeTextAndTheFlagFollowTheRealState)
{
    DashboardWorld world(Profile::normal("main"));
    StartButtonLogic button(world.services, true);
    int changes = 0;
    button.onChanged = [&] { ++changes; };
    EXPECT_TRUE(button.visible());

    struct Case
    {
        CoreStatus status;
        std::optional<std::int64_t> runTime;
        const char *text;
    };
    // The text needs both a connected core and a run time: 3723000 ms is 3600 + 120 + 3 seconds,
    // hence 01:02:03, and zeros otherwise. The connected row with a run time must stay last,
    // because the checks after the loop rely on the state it leaves.
    for (const Case c : {Case{CoreStatus::connected, std::nullopt, "00:00:00"},
                         Case{CoreStatus::connecting, 3723000, "00:00:00"},
                         Case{CoreStatus::disconnected, 3723000, "00:00:00"},
                         Case{CoreStatus::connected, 3723000, "01:02:03"}}) {
        world.container->notifier(coreStatusProvider).setState(c.status);
        world.container->notifier(runTimeProvider).setState(c.runTime);
        world.container->flush();
        EXPECT_EQ(button.runTimeText(), c.text);
    }
    // Started from elsewhere (a run time appears), then stopped: the flag follows without a press.
    EXPECT_TRUE(button.isStart());
    EXPECT_TRUE(button.active());
    // The status stays connected, so clearing the run time is enough to turn the flag off.
    world.container->notifier(runTimeProvider).setState(std::nullopt);
    world.container->flush();
    EXPECT_FALSE(button.isStart());
    EXPECT_FALSE(button.active());
    EXPECT_GT(changes, 0);
}

TEST(StartButton, AbsentWithoutAProfile)
{
    // The button gets the same arguments as in the test above, where it is visible; only the
    // profile is left out.
    DashboardWorld world;
    StartButtonLogic button(world.services, true);
    EXPECT_FALSE(button.visible());
}

} // namespace
