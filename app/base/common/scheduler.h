#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

using Millis = std::chrono::milliseconds;

// A timer started through the scheduler. Copies refer to the same timer; cancelling an already
// fired or cancelled timer does nothing. Dropping the handle does not cancel the timer.
class TimerHandle
{
public:
    struct State
    {
        bool active = true;
        std::function<void()> cancel;
    };

    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    void cancel();
    bool isActive() const { return m_state && m_state->active; }

private:
    std::shared_ptr<State> m_state;
};

// Every timer and every reading of the clock in the application goes through the scheduler, so
// tests can run the application's waits on virtual time.
class Scheduler
{
public:
    virtual ~Scheduler() = default;

    // Wall-clock time (records, start times, ages).
    virtual QDateTime now() const = 0;
    // Milliseconds since the epoch of the wall clock.
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    // The same without a calendar conversion, for stamps taken many times a second (ids): the real
    // scheduler counts on a steady clock from one reading of the wall clock.
    virtual qint64 stampMs() const { return nowMs(); }
    // A clock that never goes back, for measuring durations.
    virtual qint64 monotonicMs() const = 0;

    // Runs fn once after delay on the application's event loop.
    virtual TimerHandle singleShot(Millis delay, std::function<void()> fn) = 0;
    // Runs fn every interval until the handle is cancelled.
    TimerHandle periodic(Millis interval, std::function<void()> fn);
};

// The scheduler in force; a real one unless a test installed another.
Scheduler &scheduler();
// Installs a scheduler (nullptr restores the real one). The caller keeps ownership.
void setScheduler(Scheduler *replacement);

// Suspends the calling coroutine for the given time on the scheduler in force.
QCoro::Task<void> sleepFor(Millis delay);

class RealScheduler final : public Scheduler
{
public:
    RealScheduler();
    QDateTime now() const override;
    qint64 monotonicMs() const override;
    qint64 stampMs() const override;
    TimerHandle singleShot(Millis delay, std::function<void()> fn) override;

private:
    qint64 m_origin;
    qint64 m_epochAtOrigin;
};

// Virtual time for tests: nothing fires until advance() moves the clock. Timers due at the same
// moment fire in the order they were started. Timers started by a firing timer fire within the
// same advance() when they fall due inside it.
class VirtualScheduler final : public Scheduler
{
public:
    explicit VirtualScheduler(QDateTime start = QDateTime::fromString("2026-01-01T00:00:00Z", Qt::ISODate));

    QDateTime now() const override;
    qint64 monotonicMs() const override { return m_elapsed; }
    TimerHandle singleShot(Millis delay, std::function<void()> fn) override;

    // Moves the clock forward, firing every timer that falls due on the way.
    void advance(Millis by);
    // Fires timers until none is pending or the limit is reached; returns the time moved.
    Millis runUntilIdle(Millis limit = std::chrono::hours(24));
    std::size_t pendingTimers() const { return m_timers.size(); }
    // Moves the wall clock alone (a user changing the system time); timers keep their schedule.
    void setWallClock(QDateTime time);

private:
    struct Key
    {
        qint64 due;
        std::uint64_t seq;
        bool operator<(const Key &o) const { return due != o.due ? due < o.due : seq < o.seq; }
    };
    struct Entry
    {
        std::function<void()> fn;
        std::shared_ptr<TimerHandle::State> state;
    };
    bool fireNext(qint64 until);

    QDateTime m_start;
    qint64 m_wallOffset = 0;
    qint64 m_elapsed = 0;
    std::uint64_t m_seq = 0;
    std::map<Key, Entry> m_timers;
};

// Installs a virtual scheduler for the lifetime of the object (tests).
class ScopedVirtualScheduler
{
public:
    ScopedVirtualScheduler();
    ~ScopedVirtualScheduler();
    VirtualScheduler &operator*() { return m_scheduler; }
    VirtualScheduler *operator->() { return &m_scheduler; }

private:
    VirtualScheduler m_scheduler;
};
