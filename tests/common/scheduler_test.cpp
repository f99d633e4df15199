/*
 * Pins down the timer rules that other virtual-time tests rely on: firing order, nested and
 * periodic timers, cancellation, coroutine sleeps and the wall clock. ScopedVirtualScheduler
 * replaces what scheduler() returns while it lives, and advance() fires the timers that fall due
 * on the way. The last test installs no virtual clock and so waits in real time on the event loop.
 */
#include <vector>

#include <gtest/gtest.h>

#include "common/scheduler.h"
#include "support/async_test.h"

using namespace std::chrono_literals;

TEST(VirtualScheduler, FiresInDueOrderAndKeepsStartOrderForTies)
{
    ScopedVirtualScheduler clock;
    std::vector<std::string> fired;
    // The returned handle is dropped here, and the timer still fires: only an explicit cancel
    // stops it.
    scheduler().singleShot(300ms, [&] { fired.push_back("b"); });
    scheduler().singleShot(100ms, [&] { fired.push_back("a"); });
    scheduler().singleShot(300ms, [&] { fired.push_back("c"); });
    auto cancelled = scheduler().singleShot(200ms, [&] { fired.push_back("x"); });
    cancelled.cancel();

    clock->advance(299ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
    clock->advance(1ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(cancelled.isActive());
    EXPECT_EQ(clock->monotonicMs(), 300);
}

TEST(VirtualScheduler, TimersStartedWhileFiringRunInsideTheSameAdvance)
{
    ScopedVirtualScheduler clock;
    qint64 innerAt = -1;
    // The inner timer starts at 100 ms and is due at 150, inside the advance to 200. During a
    // callback the clock shows that timer's due time, not the end of the advance.
    scheduler().singleShot(100ms, [&] { scheduler().singleShot(50ms, [&] { innerAt = scheduler().monotonicMs(); }); });
    clock->advance(200ms);
    EXPECT_EQ(innerAt, 150);
}

TEST(VirtualScheduler, PeriodicTicksUntilCancelledEvenFromInsideATick)
{
    ScopedVirtualScheduler clock;
    int ticks = 0;
    // Declared before the timer starts so that the callback can capture it by reference and cancel
    // its own timer. Ten ticks would fit into the advance; the third one ends them.
    TimerHandle handle;
    handle = scheduler().periodic(1s, [&] {
        if (++ticks == 3)
            handle.cancel();
    });
    clock->advance(10s);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(clock->pendingTimers(), 0u);
}

TEST(VirtualScheduler, SleepForResumesAtTheVirtualDeadline)
{
    ScopedVirtualScheduler clock;
    bool woke = false;
    auto body = [&]() -> QCoro::Task<void> {
        co_await sleepFor(12s);
        woke = true;
    };
    // The body runs up to the sleep as soon as it is called, so the 12 s count from virtual time
    // 0.
    auto task = body();
    clock->advance(11999ms);
    EXPECT_FALSE(woke);
    clock->advance(1ms);
    EXPECT_TRUE(woke);
}

TEST(VirtualScheduler, WallClockFollowsVirtualTime)
{
    ScopedVirtualScheduler clock;
    const auto start = scheduler().now();
    clock->advance(90s);
    EXPECT_EQ(start.msecsTo(scheduler().now()), 90000);
}

TEST(VirtualScheduler, HandlesOutlivingTheClockCancelAsANoOp)
{
    // Lives outside the inner block so that it outlasts the clock its timer belonged to.
    TimerHandle kept;
    bool fired = false;
    {
        ScopedVirtualScheduler clock;
        kept = scheduler().singleShot(3s, [&] { fired = true; });
        EXPECT_TRUE(kept.isActive());
    }
    // Likely at the address of the first: the handle must not reach into it.
    ScopedVirtualScheduler next;
    bool nextFired = false;
    scheduler().singleShot(3s, [&] { nextFired = true; });
    kept.cancel();
    // The new clock's only timer must survive the cancel through the old handle.
    EXPECT_EQ(next->pendingTimers(), 1u);
    next->advance(10s);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(nextFired);
}

TEST(RealScheduler, SingleShotFiresOnTheEventLoopAndCancelStopsIt)
{
    bool fired = false, cancelledFired = false;
    scheduler().singleShot(5ms, [&] { fired = true; });
    auto other = scheduler().singleShot(5ms, [&] { cancelledFired = true; });
    other.cancel();
    EXPECT_TRUE(waitUntil([&] { return fired; }, 2s));
    // The condition is never true, so this just keeps the event loop running for 30 ms, long
    // enough for a 5 ms timer that was not really cancelled to show itself.
    waitUntil([] { return false; }, 30ms);
    EXPECT_FALSE(cancelledFired);
}
