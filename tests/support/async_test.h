#pragma once

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// Runs a task to its end; `turn` runs each time round while it waits (turning the event loop,
// moving virtual time). Unlike QCoro::waitFor it copes with tasks that are already finished.
template<typename T>
T driveTask(QCoro::Task<T> &&task, const std::function<void()> &turn)
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done = false;
    auto driver = [](QCoro::Task<T> t, std::optional<Stored> &v, std::exception_ptr &e, bool &d) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                v.emplace();
            } else {
                v.emplace(co_await std::move(t));
            }
        } catch (...) {
            e = std::current_exception();
        }
        d = true;
    }(std::move(task), value, error, done);
    while (!done)
        turn();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// One turn of the event loop that sleeps until an event comes, at most `limit`.
// QCoreApplication::processEvents(flags, ms) drops WaitForMoreEvents, so a loop around it kept a
// processor busy for the whole of every wait.
inline void waitForEvents(std::chrono::milliseconds limit)
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(limit);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs a task to completion on a nested event loop (real sockets and processes keep working).
template<typename T>
T runTask(QCoro::Task<T> &&task)
{
    return driveTask(std::move(task), [] { waitForEvents(std::chrono::milliseconds(50)); });
}

// Calls `turn` until the condition holds or the real-time limit passes; returns the condition's
// last value. A fixture's turn decides what moves meanwhile (the event loop, virtual time).
inline bool turnUntil(const std::function<bool()> &condition, const std::function<void()> &turn,
                      std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit.count());
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        turn();
    }
    return true;
}

// Spins the event loop until the condition holds or the real-time limit passes; returns the
// condition's last value. For waits on real processes and sockets, never for the app's own timers
// (those run on virtual time).
inline bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    return turnUntil(condition, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }, limit);
}

// Runs a task and sets `done` once it finished: a test can then turn the loop while it waits.
inline QCoro::Task<void> markDone(QCoro::Task<void> task, bool &done)
{
    co_await std::move(task);
    done = true;
}
