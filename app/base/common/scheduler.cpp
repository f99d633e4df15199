/*
 * Runs callbacks after a delay, once or repeatedly, on Qt timers or on a virtual clock that moves
 * only when told to. scheduler() gives the installed replacement or else the real one. Each timer
 * shares a State with its handle: `active` says whether the callback may still run, and the
 * `cancel` hook removes the timer. periodic chains calls of singleShot, so it works on either
 * clock.
 */
#include "scheduler.h"

#include <atomic>
#include <map>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "common/completer.h"
#include "common/scheduler_generation.h"

void TimerHandle::cancel()
{
    if (!m_state || !m_state->active)
        return;
    // Cleared before the hook runs, so a second cancel does nothing.
    m_state->active = false;
    if (auto cancel = std::move(m_state->cancel))
        cancel();
}

TimerHandle Scheduler::periodic(Millis interval, std::function<void()> fn)
{
    // One shared state for the whole series, so cancelling the handle stops the next tick.
    auto series = std::make_shared<TimerHandle::State>();
    auto current = std::make_shared<TimerHandle>();
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [this, interval, fn = std::move(fn), series, current, weakTick = std::weak_ptr(tick)]() {
        if (!series->active)
            return;
        // Captured weakly, since a strong capture would make the function own itself and outlive
        // even a cancel.
        auto self = weakTick.lock();
        *current = singleShot(interval, [self]() { (*self)(); });
        // The next shot is already armed, so fn may cancel the series and that shot goes with it.
        fn();
    };
    *current = singleShot(interval, [tick]() { (*tick)(); });
    series->cancel = [current, tick]() mutable {
        current->cancel();
        tick.reset();
    };
    return TimerHandle(series);
}

namespace {
Scheduler *g_schedulerOverride = nullptr;
std::atomic<std::uint64_t> g_generation{0};
} // namespace

Scheduler &scheduler()
{
    if (g_schedulerOverride)
        return *g_schedulerOverride;
    static RealScheduler real;
    return real;
}

void setScheduler(Scheduler *replacement)
{
    g_schedulerOverride = replacement;
    // Counts installing and removing alike, so a changed generation shows that the scheduler was
    // swapped.
    g_generation.fetch_add(1);
}

std::uint64_t schedulerGeneration()
{
    return g_generation.load();
}

QCoro::Task<void> sleepFor(Millis delay)
{
    Completer<void> done;
    scheduler().singleShot(delay, [done]() mutable { done.complete(); });
    co_await done.future();
}

// --- RealScheduler ---

namespace {
qint64 steadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

RealScheduler::RealScheduler() : m_origin(steadyMs()), m_epochAtOrigin(QDateTime::currentMSecsSinceEpoch()) {}

qint64 RealScheduler::stampMs() const
{
    // Wall time at construction plus steady time since: if the system clock is set back an hour,
    // now() follows but this keeps rising.
    return m_epochAtOrigin + monotonicMs();
}

QDateTime RealScheduler::now() const
{
    return QDateTime::currentDateTime();
}

qint64 RealScheduler::monotonicMs() const
{
    return steadyMs() - m_origin;
}

TimerHandle RealScheduler::singleShot(Millis delay, std::function<void()> fn)
{
    auto state = std::make_shared<TimerHandle::State>();
    auto *timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    if (auto *app = QCoreApplication::instance())
        timer->moveToThread(app->thread());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, state, fn = std::move(fn)]() {
        timer->deleteLater();
        if (!state->active)
            return;
        // Marked done before fn runs, so cancelling the handle from inside fn has no effect.
        state->active = false;
        state->cancel = nullptr;
        fn();
    });
    // Becomes null once the timer is deleted, so a late cancel does not touch it.
    QPointer<QTimer> guard(timer);
    state->cancel = [guard]() {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    };
    timer->start(std::max<qint64>(0, delay.count()));
    return TimerHandle(state);
}

// --- VirtualScheduler ---

namespace {
// Whether each virtual clock still exists. A handle may outlive its clock (a process-wide object
// keeps one into the next test): cancelling it then must not touch the clock that is gone.
std::map<const VirtualScheduler *, std::shared_ptr<bool>> &liveVirtualClocks()
{
    static std::map<const VirtualScheduler *, std::shared_ptr<bool>> clocks;
    return clocks;
}
} // namespace

VirtualScheduler::VirtualScheduler(QDateTime start) : m_start(std::move(start)) {}

QDateTime VirtualScheduler::now() const
{
    return m_start.addMSecs(m_elapsed + m_wallOffset).toLocalTime();
}

void VirtualScheduler::setWallClock(QDateTime time)
{
    // With 5000 ms elapsed and a time 60000 ms after the start, the offset is 55000 and now()
    // gives that time. Due times use m_elapsed alone, so pending timers do not shift.
    m_wallOffset = m_start.msecsTo(time) - m_elapsed;
}

TimerHandle VirtualScheduler::singleShot(Millis delay, std::function<void()> fn)
{
    auto state = std::make_shared<TimerHandle::State>();
    Key key{m_elapsed + std::max<qint64>(0, delay.count()), m_seq++};
    m_timers.emplace(key, Entry{std::move(fn), state});
    const auto live = liveVirtualClocks().find(this);
    // Null for a clock that was never registered; the cancel hook then treats the clock as alive.
    std::shared_ptr<bool> alive = live != liveVirtualClocks().end() ? live->second : nullptr;
    state->cancel = [this, key, alive]() {
        if (!alive || *alive)
            m_timers.erase(key);
    };
    return TimerHandle(state);
}

bool VirtualScheduler::fireNext(qint64 until)
{
    if (m_timers.empty() || m_timers.begin()->first.due > until)
        return false;
    // Taken out of the map before its callback runs, so the callback may add or cancel timers
    // freely.
    auto node = m_timers.extract(m_timers.begin());
    m_elapsed = std::max(m_elapsed, node.key().due);
    Entry entry = std::move(node.mapped());
    entry.state->active = false;
    entry.state->cancel = nullptr;
    entry.fn();
    return true;
}

void VirtualScheduler::advance(Millis by)
{
    const qint64 target = m_elapsed + by.count();
    // Timers added by callbacks fire too if due by the target: a 300 ms series advanced by 1000
    // ticks at 300, 600 and 900.
    while (fireNext(target)) {
    }
    m_elapsed = target;
}

Millis VirtualScheduler::runUntilIdle(Millis limit)
{
    const qint64 begin = m_elapsed;
    const qint64 target = m_elapsed + limit.count();
    // Unlike advance, the clock stays at the last timer fired: that same series with a limit of
    // 1000 returns 900.
    while (fireNext(target)) {
    }
    return Millis(m_elapsed - begin);
}

ScopedVirtualScheduler::ScopedVirtualScheduler()
{
    // Registered before it is installed, so timers made through scheduler() find the flag.
    liveVirtualClocks()[&m_scheduler] = std::make_shared<bool>(true);
    setScheduler(&m_scheduler);
}

ScopedVirtualScheduler::~ScopedVirtualScheduler()
{
    setScheduler(nullptr);
    // Timers still pending never fire; their handles cancel as a no-op from now on.
    if (auto live = liveVirtualClocks().find(&m_scheduler); live != liveVirtualClocks().end()) {
        *live->second = false;
        liveVirtualClocks().erase(live);
    }
}
