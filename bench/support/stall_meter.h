#pragma once

// The event loop's stalls, measured by a 1 ms heartbeat timer, each split by the kernel's own
// accounting of the loop's thread into the time it ran, waited for a processor and slept. A stall
// the thread spent running is the program's own work; one spent waiting for a processor is the
// machine (other programs on a shared machine); one spent asleep is a blocking call on the loop
// (a write, an fsync) or the wait for the next beat.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "support/stall_watchdog.h"

// The calling thread's time on a processor and waiting for one, both in nanoseconds.
struct ThreadTimes
{
    qint64 runNs = 0;
    qint64 queuedNs = 0;

    static ThreadTimes now(int schedstat)
    {
        ThreadTimes t;
        timespec cpu{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        t.runNs = qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
        // "<run ns> <run-queue wait ns> <slices>"; the wait is settled whenever the thread is put
        // on a processor, so it is exact while the thread runs.
        char text[96];
        const ssize_t n = schedstat >= 0 ? ::pread(schedstat, text, sizeof text - 1, 0) : -1;
        if (n > 0) {
            text[n] = 0;
            unsigned long long run = 0, queued = 0;
            if (std::sscanf(text, "%llu %llu", &run, &queued) == 2)
                t.queuedNs = qint64(queued);
        }
        return t;
    }
};

// The gaps between two beats of a 1 ms timer since the last reset: the longest, split into the
// time the loop's thread ran, waited for a processor and slept during it, and the longest time
// the thread ran within any one gap (the longest piece of our own work, whatever else stalled).
class StallMeter
{
public:
    struct Worst
    {
        double stallMs = 0;
        double runMs = 0;    // of the longest stall
        double queuedMs = 0; // of the longest stall
        double asleepMs = 0; // of the longest stall
        double maxRunMs = 0; // of any gap

        Worst widenedBy(const Worst &o) const
        {
            Worst w = o.stallMs > stallMs ? o : *this;
            w.maxRunMs = std::max(maxRunMs, o.maxRunMs);
            return w;
        }
        // As Google Benchmark counters.
        template<typename Counters>
        void report(Counters &counters) const
        {
            counters["max_stall_ms"] = stallMs;
            counters["stall_run_ms"] = runMs;
            counters["stall_queued_ms"] = queuedMs;
            counters["stall_asleep_ms"] = asleepMs;
            counters["max_run_ms"] = maxRunMs;
        }
    };

    // ORVANE_STALL_TRACE=<ms> prints every gap in which the loop's thread ran at least that long,
    // with its CLOCK_MONOTONIC bounds, so a profile recorded on that clock (`perf record -k
    // monotonic`) can be cut to the samples of exactly those gaps.
    StallMeter()
        : m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)),
          m_traceRunNs(std::getenv("ORVANE_STALL_TRACE") ? qint64(std::atof(std::getenv("ORVANE_STALL_TRACE")) * 1e6) : 0)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_timer.start(1);
        reset();
    }
    ~StallMeter()
    {
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }
    void reset()
    {
        m_worst = {};
        m_sinceBeat.restart();
        m_last = ThreadTimes::now(m_schedstat);
        if (m_watchdog) {
            m_watchdog->beat();
            StallWatchdog::mark("reset");
        }
    }
    Worst worst()
    {
        beat();
        if (m_watchdog)
            StallWatchdog::mark("worst");
        return m_worst;
    }

private:
    void beat()
    {
        const qint64 gap = m_sinceBeat.nsecsElapsed();
        m_sinceBeat.restart();
        if (m_watchdog)
            m_watchdog->beat();
        const ThreadTimes times = ThreadTimes::now(m_schedstat);
        const qint64 run = times.runNs - m_last.runNs;
        const qint64 queued = times.queuedNs - m_last.queuedNs;
        m_last = times;
        const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
        m_worst.maxRunMs = std::max(m_worst.maxRunMs, ms(run));
        if (m_traceRunNs > 0 && run >= m_traceRunNs) {
            timespec end{};
            ::clock_gettime(CLOCK_MONOTONIC, &end);
            const double endS = double(end.tv_sec) + double(end.tv_nsec) / 1e9;
            std::fprintf(stderr, "stall-trace from=%.6f to=%.6f run_ms=%.2f gap_ms=%.2f\n", endS - double(gap) / 1e9,
                         endS, ms(run), ms(gap));
        }
        if (ms(gap) > m_worst.stallMs) {
            m_worst.stallMs = ms(gap);
            m_worst.runMs = ms(run);
            m_worst.queuedMs = ms(queued);
            m_worst.asleepMs = ms(std::max<qint64>(0, gap - run - queued));
        }
    }
    int m_schedstat;
    qint64 m_traceRunNs;
    QTimer m_timer;
    QElapsedTimer m_sinceBeat;
    ThreadTimes m_last;
    Worst m_worst;
    // ORVANE_STALL_WATCH=<ms>: what the thread does while a beat is that late (stall_watchdog.h).
    std::unique_ptr<StallWatchdog> m_watchdog = StallWatchdog::fromEnvironment();
};
