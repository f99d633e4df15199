/*
 * Checks how often a task is repeated, how long the waits between attempts are, and what ends the
 * loop early. Each test passes retry a coroutine that records its runs and hands the resulting
 * task to runOnVirtualTime, which moves the virtual clock until the task finishes. The waits
 * therefore cost no real time, and start times can be compared exactly.
 */
#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/retry.h"
#include "common/scheduler.h"
#include "support/async_test.h"

using namespace std::chrono_literals;

namespace {

// Drives a task on virtual time: advances the clock until the task is done.
template<typename T>
T runOnVirtualTime(VirtualScheduler &clock, QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    // Catches the outcome in locals, since an exception has to wait here until the clock loop
    // ends. The lambda captures them by reference, so it and they must outlive the coroutine.
    auto driver = [&](QCoro::Task<T> t) -> QCoro::Task<void> {
        try {
            value = co_await std::move(t);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = driver(std::move(task));
    // At most 1000 steps of 10 ms, or 10 s of virtual time, so a task that never finishes cannot
    // hang the test run.
    for (int i = 0; !done && i < 1000; ++i)
        clock.advance(10ms);
    if (error)
        std::rethrow_exception(error);
    EXPECT_TRUE(done);
    return *value;
}

} // namespace

TEST(Retry, RepeatsWhileThePredicateAsksWithWaitsBetween)
{
    ScopedVirtualScheduler clock;
    std::vector<qint64> startedAt;
    auto task = [&]() -> QCoro::Task<int> {
        startedAt.push_back(scheduler().monotonicMs());
        co_return int(startedAt.size());
    };
    // The predicate always asks for more, so the default limit of three attempts ends it, and the
    // last result is returned.
    const int result = runOnVirtualTime(*clock, retry([](int) { return true; }, task));
    EXPECT_EQ(result, 3);
    EXPECT_EQ(startedAt, (std::vector<qint64>{0, 200, 400}));

    startedAt.clear();
    // The first run returns 1, which asks for another; the second returns 2 and stops, well below
    // the limit of 8.
    const int stopped = runOnVirtualTime(*clock, retry([](int n) { return n < 2; }, task, 8, 400ms));
    EXPECT_EQ(stopped, 2);
    ASSERT_EQ(startedAt.size(), 2u);
    EXPECT_EQ(startedAt[1] - startedAt[0], 400);
}

TEST(Retry, RejectsNonPositiveAttemptsBeforeRunning)
{
    ScopedVirtualScheduler clock;
    int runs = 0;
    auto task = [&]() -> QCoro::Task<int> {
        ++runs;
        co_return 0;
    };
    try {
        runOnVirtualTime(*clock, retry([](int) { return true; }, task, 0));
        FAIL();
    } catch (const AppError &e) {
        EXPECT_NE(std::string(e.what()).find("must be positive"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("maxAttempts"), std::string::npos);
    }
    EXPECT_EQ(runs, 0);
}

TEST(Retry, AThrowingTaskEndsAtOnce)
{
    ScopedVirtualScheduler clock;
    int runs = 0;
    auto task = [&]() -> QCoro::Task<int> {
        ++runs;
        throw AppError("bind failed");
        // Never reached, but it makes the lambda a coroutine. Without it the throw would escape
        // from the call itself instead of being delivered through the task.
        co_return 0;
    };
    EXPECT_THROW(runOnVirtualTime(*clock, retry([](int) { return true; }, task)), AppError);
    EXPECT_EQ(runs, 1);
}
