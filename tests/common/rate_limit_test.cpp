/*
 * Checks the timing of delayed, rate-limited and render-pausing calls to the millisecond. Each
 * test installs a virtual clock first, so the objects it creates take their timers from it and
 * nothing fires until the test advances time. The usual pattern is to stop one millisecond before
 * a deadline, check that nothing happened, then step over it. Failing actions are observed through
 * captured log lines, and window effects through a recording target.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/completer.h"
#include "common/debouncer.h"
#include "common/render.h"
#include "common/scheduler.h"
#include "common/throttler.h"
#include "support/log_capture.h"

using namespace std::chrono_literals;

namespace {

// Keeps pause and resume requests in arrival order, so a test can detect a repeated or needless
// call as well as a missing one.
struct FakeWindow : RenderTarget
{
    std::vector<std::string> calls;
    void pauseFrames() override { calls.push_back("pause"); }
    void resumeFrames() override { calls.push_back("resume"); }
};

} // namespace

TEST(Debouncer, LastCallWinsAfterTheQuietPeriod)
{
    ScopedVirtualScheduler clock;
    Debouncer debouncer;
    std::vector<std::pair<qint64, std::string>> runs;
    for (const char *arg : {"first", "second", "third"}) {
        // Each call restarts the 600 ms default wait and replaces the stored action, so the
        // deadline moves from 600 to 700 to 800 ms.
        debouncer.call(FunctionTag::changeProxy, [&, arg] { runs.emplace_back(scheduler().monotonicMs(), arg); });
        clock->advance(100ms);
    }
    // Third call at 200 ms: the action runs once, at 800 ms, with the third call's arguments.
    clock->advance(499ms);
    // The loop left the clock at 300 ms, so this is 799 ms, one short of the deadline.
    EXPECT_TRUE(runs.empty());
    clock->advance(1ms);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::pair<qint64, std::string>{800, "third"}));
    EXPECT_FALSE(debouncer.isPending(FunctionTag::changeProxy));
    clock->advance(10s);
    EXPECT_EQ(runs.size(), 1u);
}

TEST(Debouncer, TagsAreIndependentAndDurationsHonoured)
{
    ScopedVirtualScheduler clock;
    Debouncer debouncer;
    std::vector<std::string> order;
    // The deadlines are 5000, 300 and, by default, 600 ms, so the expected order follows the
    // durations and not the order of the calls.
    debouncer.call(FunctionTag::updateDelay, [&] { order.push_back("delay"); }, 5s);
    debouncer.call(FunctionTag::updateStatus, [&] { order.push_back("status"); }, 300ms);
    debouncer.call(FunctionTag::savePreferences, [&] { order.push_back("save"); });
    clock->advance(5s);
    EXPECT_EQ(order, (std::vector<std::string>{"status", "save", "delay"}));
}

TEST(Debouncer, FailuresAreLoggedNeverPassedOn)
{
    ScopedVirtualScheduler clock;
    LogCapture log;
    Debouncer debouncer;
    debouncer.call(FunctionTag::applyProfile, [] { throw AppError("profile broken"); });
    // Holds the coroutine suspended after its timer has fired, which separates a failure at the
    // call from one that comes later.
    Completer<void> gate;
    // The message lives in the lambda's captures, read only after the timer dropped its copy.
    debouncer.call(FunctionTag::updateGroups, [future = gate.future(), message = std::string(64, 'x')]() -> QCoro::Task<void> {
        co_await future;
        throw AppError("core gone " + message.substr(0, 3));
    });
    EXPECT_NO_THROW(clock->advance(600ms));
    // Only the synchronous throw is logged so far; the coroutine has started but still waits on
    // the gate.
    ASSERT_EQ(log.lines.size(), 1u);
    // rfind with position 0 is a prefix test, so whatever follows the message in the log line does
    // not matter.
    EXPECT_EQ(log.lines[0].rfind("Debouncer[FunctionTag.applyProfile] failed: profile broken", 0), 0u);
    // Completing the gate resumes the coroutine without any clock advance, so its failure is
    // logged by the time the next line looks.
    gate.complete();
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1].rfind("Debouncer[FunctionTag.updateGroups] async failed: core gone xxx", 0), 0u);

    // The tag is free when the action runs: a failing action does not block the next call.
    int runs = 0;
    debouncer.call(FunctionTag::applyProfile, [&] { ++runs; });
    clock->advance(600ms);
    EXPECT_EQ(runs, 1);
}

TEST(Throttler, BusyTagIgnoresCallsUntilItsActionRan)
{
    ScopedVirtualScheduler clock;
    Throttler throttler;
    std::vector<std::string> runs;
    // The return value tells whether the call was ignored: false means the action was accepted,
    // true means the tag was busy.
    EXPECT_FALSE(throttler.call(FunctionTag::renderPause, [&] { runs.push_back("a"); }));
    EXPECT_TRUE(throttler.call(FunctionTag::renderPause, [&] { runs.push_back("b"); }));
    EXPECT_FALSE(throttler.call(FunctionTag::checkIp, [&] { runs.push_back("other tag"); }));
    clock->advance(600ms);
    // Unlike the debouncer, the first action wins: "b" is dropped for good, not queued for later.
    EXPECT_EQ(runs, (std::vector<std::string>{"a", "other tag"}));
    EXPECT_FALSE(throttler.call(FunctionTag::renderPause, [&] { runs.push_back("c"); }));
    clock->advance(600ms);
    EXPECT_EQ(runs.back(), "c");
}

TEST(Throttler, FireRunsAtOnceAndBlocksForTheDuration)
{
    ScopedVirtualScheduler clock;
    LogCapture log;
    Throttler throttler;
    int runs = 0;
    // With the last argument true the action runs inside the call, and the duration only sets how
    // long the tag stays blocked afterwards.
    EXPECT_FALSE(throttler.call(FunctionTag::updateConfig, [&] { ++runs; }, 1s, true));
    EXPECT_EQ(runs, 1);
    clock->advance(999ms);
    EXPECT_TRUE(throttler.call(FunctionTag::updateConfig, [&] { ++runs; }, 1s, true));
    clock->advance(1ms);
    // The block ended at exactly 1000 ms. The call is accepted, so it returns false even though
    // its action throws, and the error ends up in the log.
    EXPECT_FALSE(throttler.call(FunctionTag::updateConfig, [] { throw AppError("x"); }, 1s, true));
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("Throttler[FunctionTag.updateConfig] failed: x", 0), 0u);
}

TEST(Render, PauseTakesEffectFiveSecondsAfterTheFirstRequest)
{
    ScopedVirtualScheduler clock;
    Render render;
    FakeWindow window;
    render.setTarget(&window);

    render.pause();
    clock->advance(3s);
    render.pause(); // ignored: a pause is pending
    // 3000 + 1999 = 4999 ms since the first request. Had the second pause restarted the wait, the
    // pause would come at 8 s instead of 5 s.
    clock->advance(1999ms);
    EXPECT_FALSE(render.isPaused());
    clock->advance(1ms);
    EXPECT_TRUE(render.isPaused());
    EXPECT_EQ(window.calls, (std::vector<std::string>{"pause"}));

    render.resume();
    EXPECT_FALSE(render.isPaused());
    EXPECT_EQ(window.calls, (std::vector<std::string>{"pause", "resume"}));
    render.resume(); // already running: nothing
    EXPECT_EQ(window.calls.size(), 2u);
}

TEST(Render, ResumeDropsAPendingPauseAndActiveKeepsRenderingOn)
{
    ScopedVirtualScheduler clock;
    Render render;
    FakeWindow window;
    render.setTarget(&window);

    render.pause();
    clock->advance(4s);
    render.resume();
    clock->advance(10s);
    EXPECT_FALSE(render.isPaused());
    // The pause never took effect, so the window must not receive a resume without a matching
    // pause.
    EXPECT_TRUE(window.calls.empty());

    render.pause();
    clock->advance(4s);
    // The pending pause moves from 5 s to 9 s after the request.
    render.active(); // tray interaction: 5 more seconds from now
    clock->advance(4999ms);
    EXPECT_FALSE(render.isPaused());
    clock->advance(1ms);
    EXPECT_TRUE(render.isPaused());

    // A window that registers during a pause starts paused.
    FakeWindow late;
    render.setTarget(&late);
    EXPECT_EQ(late.calls, (std::vector<std::string>{"pause"}));
}
