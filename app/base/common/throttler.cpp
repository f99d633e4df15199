#include "throttler.h"

bool Throttler::accept(FunctionTag tag, std::function<void()> run, Millis duration, bool fire)
{
    if (m_timers.contains(tag))
        return true;
    if (fire) {
        // The tag is busy before the action runs, so the action cannot slip in a second run.
        m_timers[tag] = scheduler().singleShot(duration, [this, tag]() { m_timers.erase(tag); });
        run();
    } else {
        m_timers[tag] = scheduler().singleShot(duration, [this, tag, run = std::move(run)]() {
            run();
            m_timers.erase(tag);
        });
    }
    return false;
}

void Throttler::cancel()
{
    if (auto it = m_timers.find(FunctionTag::renderPause); it != m_timers.end()) {
        it->second.cancel();
        m_timers.erase(it);
    }
}
