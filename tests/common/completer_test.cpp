#include <string>

#include <gtest/gtest.h>

#include "common/future_ext.h"
#include "support/async_test.h"

using namespace std::chrono_literals;

TEST(Completer, EveryWaiterGetsTheValueAndASecondCompleteThrows)
{
    Completer<int> completer;
    std::vector<int> seen;
    auto wait = [&]() -> QCoro::Task<void> { seen.push_back(co_await completer.future()); };
    auto a = wait();
    auto b = wait();
    EXPECT_TRUE(seen.empty());
    completer.complete(7);
    EXPECT_EQ(seen, (std::vector<int>{7, 7}));
    EXPECT_THROW(completer.complete(8), AppError);
    completer.safeComplete(); // already completed: nothing happens
    EXPECT_EQ(runTask(completer.future().task()), 7);
}

// The task form keeps the shared state alive and counted right, however often it is taken: a
// miscounted state is freed while the completer still holds it.
TEST(Completer, TheTaskFormCanBeTakenAgainAndAgain)
{
    Completer<std::string> completer;
    const std::string value(100, 'v');
    completer.complete(value);
    for (int round = 0; round < 4; ++round)
        EXPECT_EQ(runTask(completer.future().task()), value) << round;
    EXPECT_TRUE(completer.future().isCompleted());
}

TEST(Completer, ErrorsReachEveryWaiter)
{
    Completer<void> completer;
    completer.completeError(std::make_exception_ptr(AppError("boom")));
    try {
        runTask(completer.future().task());
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_STREQ(e.what(), "boom");
    }
}

TEST(Completer, SafeCompleterGivesNoValue)
{
    Completer<std::optional<std::string>> completer;
    CompleterExt::safeCompleter(completer);
    EXPECT_EQ(runTask(completer.future().task()), std::nullopt);
}

class WithTimeout : public ::testing::Test
{
protected:
    // Waits up to a second for the source: -1 when the time runs out; `late` counts the runs of
    // the function called when the source answers after that.
    QCoro::Task<void> waitForSource()
    {
        got = co_await FutureExt::withTimeout<int>(source.future(), 1000ms, [] { return -1; }, [this] { ++late; });
    }

    ScopedVirtualScheduler clock;
    Completer<int> source;
    int late = 0;
    std::optional<int> got;
};

TEST_F(WithTimeout, ResultInTimeWinsAndLateFunctionStillRuns)
{
    auto task = waitForSource();
    clock->advance(500ms);
    source.complete(5);
    EXPECT_EQ(got, 5);
    clock->advance(799ms);
    EXPECT_EQ(late, 0);
    clock->advance(1ms);
    EXPECT_EQ(late, 1);
}

TEST_F(WithTimeout, TimeoutValueWinsAndTheLateAnswerIsIgnored)
{
    auto task = waitForSource();
    clock->advance(1000ms);
    EXPECT_EQ(got, -1);
    source.complete(5);
    EXPECT_EQ(got, -1);
    clock->advance(300ms);
    EXPECT_EQ(late, 1);
}

TEST_F(WithTimeout, SourceErrorPassesThrough)
{
    std::string error;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            co_await FutureExt::withTimeout<int>(source.future(), 1000ms, [] { return -1; });
        } catch (const AppError &e) {
            error = e.what();
        }
    };
    auto task = body();
    source.completeError(std::make_exception_ptr(AppError("refused")));
    EXPECT_EQ(error, "refused");
}
