#include <gtest/gtest.h>

#include <QObject>

#include "common/app_error.h"

#include "controller_fixture.h"

// The runners are awaited by screen tasks that end right after them, so the awaiting task's frame
// is freed inside the runner's last step. These tests drive them that way, with actions that own
// heap memory, so a double destruction shows as a wrong count here and as an error under valgrind.

namespace {

// A capture that counts its live copies and owns a heap buffer.
struct Owned
{
    static inline int live = 0;
    std::string text = std::string(100, 'o');
    Owned() { ++live; }
    Owned(const Owned &other) : text(other.text) { ++live; }
    Owned(Owned &&other) noexcept : text(std::move(other.text)) { ++live; }
    Owned &operator=(const Owned &) = default;
    ~Owned() { --live; }
};

// An action type that owns memory, as a lambda with a string capture does.
template<typename R>
struct OwningAction
{
    std::string text;
    QCoro::Task<R> operator()() const;
};
// An action type whose copies need no destructor, as [this] or [&] lambdas.
struct PlainAction
{
    int *target = nullptr;
    QCoro::Task<int> operator()() const;
};

template<typename F>
concept SafeRunTakes = requires(AppController &c, F &&f) { c.safeRun<int>(std::forward<F>(f)); };
template<typename F>
concept SafeRunVoidTakes = requires(AppController &c, F &&f) { c.safeRunVoid(std::forward<F>(f)); };
template<typename F>
concept LoadingRunTakes = requires(AppController &c, F &&f) { c.loadingRun(std::forward<F>(f), std::nullopt); };

// Handed over as a temporary inside `co_await runner(...)`, g++ 12 destroys such an action twice:
// the runners refuse it. Named first (an lvalue or a std::function) it is destroyed once.
static_assert(!SafeRunTakes<OwningAction<int>>);
static_assert(!SafeRunVoidTakes<OwningAction<void>>);
static_assert(!LoadingRunTakes<OwningAction<void>>);
static_assert(SafeRunTakes<OwningAction<int> &>);
static_assert(SafeRunVoidTakes<OwningAction<void> &>);
static_assert(LoadingRunTakes<OwningAction<void> &>);
static_assert(SafeRunTakes<std::function<QCoro::Task<int>()>>);
static_assert(SafeRunVoidTakes<std::function<QCoro::Task<void>()>>);
static_assert(SafeRunTakes<PlainAction>);

enum class Finish { sync, async, throws };
enum class Driver { driveTask, connect };

// Awaits the runner and ends right after it, as the screens' tasks do.
QCoro::Task<std::optional<int>> runAndEnd(AppController &controller, Finish finish)
{
    std::function<QCoro::Task<int>()> action = [owned = Owned(), finish]() -> QCoro::Task<int> {
        if (finish == Finish::async)
            co_await sleepFor(Millis(200));
        if (finish == Finish::throws)
            throw AppError("the action failed");
        co_return int(owned.text.size());
    };
    co_return co_await controller.safeRun<int>(std::move(action));
}

QCoro::Task<bool> runVoidAndEnd(AppController &controller, Finish finish)
{
    std::function<QCoro::Task<void>()> action = [owned = Owned(), finish]() -> QCoro::Task<void> {
        if (finish == Finish::async)
            co_await sleepFor(Millis(200));
        if (finish == Finish::throws)
            throw AppError("the action failed");
        if (owned.text.size() != 100)
            throw AppError("capture damaged");
    };
    co_return co_await controller.safeRunVoid(std::move(action));
}

template<typename T>
std::optional<T> runWith(ControllerFixture &f, Driver driver, QCoro::Task<T> &&task)
{
    if (driver == Driver::driveTask)
        return f.drive(std::move(task));
    std::optional<T> result;
    QObject context;
    QCoro::connect(std::move(task), &context, [&result](T value) { result = std::move(value); });
    for (int turns = 0; !result && turns < 1000; ++turns) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        f.time->advance(Millis(50));
    }
    return result;
}

} // namespace

TEST(AppControllerRunners, AwaitingTaskEndsRightAfterTheRunner)
{
    for (const Driver driver : {Driver::driveTask, Driver::connect}) {
        for (const Finish finish : {Finish::sync, Finish::async, Finish::throws}) {
            SCOPED_TRACE(std::string(driver == Driver::driveTask ? "driveTask, " : "connect, ")
                         + (finish == Finish::sync ? "sync" : finish == Finish::async ? "async" : "throws"));
            const bool fails = finish == Finish::throws;
            {
                ControllerFixture f;
                const std::optional<std::optional<int>> value = runWith(f, driver, runAndEnd(*f.controller, finish));
                ASSERT_TRUE(value.has_value());
                EXPECT_EQ(*value, fails ? std::nullopt : std::optional<int>(100));
                EXPECT_EQ(f.global->notices, fails ? std::vector<std::string>{"the action failed"}
                                                   : std::vector<std::string>{});
                EXPECT_EQ(Owned::live, 0);
            }
            {
                ControllerFixture f;
                const std::optional<bool> done = runWith(f, driver, runVoidAndEnd(*f.controller, finish));
                ASSERT_TRUE(done.has_value());
                EXPECT_EQ(*done, !fails);
                EXPECT_EQ(f.global->notices.size(), fails ? 1u : 0u);
                EXPECT_EQ(Owned::live, 0);
            }
        }
    }
}
