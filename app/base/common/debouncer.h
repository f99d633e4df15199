#pragma once

#include <map>
#include <optional>

#include "enum/enums.h"
#include "guarded_action.h"
#include "scheduler.h"

// Runs an action only once calls for the same tag have stopped for a while; the last call wins.
// Bursty operations (re-applying the profile, saving settings, ...) go through the one instance.
class Debouncer
{
public:
    static constexpr Millis kDefaultDuration{600};

    // action may return a QCoro task; failures of either kind are logged, never passed on.
    template<typename F>
    void call(FunctionTag tag, F action, std::optional<Millis> duration = std::nullopt)
    {
        schedule(tag, detail::guardedAction(std::move(action), "Debouncer[" + enumToString(tag) + "]"),
                 duration.value_or(kDefaultDuration));
    }

    bool isPending(FunctionTag tag) const { return m_timers.contains(tag); }
    // Drops the pending action of one tag.
    void cancel(FunctionTag tag);
    // Drops every pending action (shutdown).
    void cancelAll();

private:
    void schedule(FunctionTag tag, std::function<void()> run, Millis duration);

    std::map<FunctionTag, TimerHandle> m_timers;
};

Debouncer &debouncer();
