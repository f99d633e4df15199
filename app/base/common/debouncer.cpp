/*
 * Keeps at most one pending timer per tag and runs its action when the timer fires. The instance
 * pointer here is borrowed, so whoever installs a debouncer must remove it before destroying it.
 */
#include "debouncer.h"

#include <utility>

#include "app_error.h"

namespace {
Debouncer *g_debouncer = nullptr;
}

void Debouncer::schedule(FunctionTag tag, std::function<void()> run, Millis duration)
{
    // Dropping the earlier timer makes the wait start over: calls at 0 ms and 500 ms with a 600 ms
    // duration run once, at 1100 ms.
    if (auto it = m_timers.find(tag); it != m_timers.end()) {
        it->second.cancel();
        m_timers.erase(it);
    }
    m_timers[tag] = scheduler().singleShot(duration, [this, tag, run = std::move(run)]() {
        // The tag is free again before the action runs, so the action may debounce itself anew.
        m_timers.erase(tag);
        run();
    });
}

void Debouncer::cancel(FunctionTag tag)
{
    if (auto it = m_timers.find(tag); it != m_timers.end()) {
        it->second.cancel();
        m_timers.erase(it);
    }
}

void Debouncer::cancelAll()
{
    for (auto &[tag, timer] : m_timers)
        timer.cancel();
    m_timers.clear();
}

Debouncer &debouncer()
{
    if (!g_debouncer)
        throw AppError("No debouncer is installed");
    return *g_debouncer;
}

Debouncer *setDebouncer(Debouncer *debouncer)
{
    return std::exchange(g_debouncer, debouncer);
}
