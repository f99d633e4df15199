#pragma once

#include <map>
#include <optional>

#include "enum/enums.h"
#include "guarded_action.h"
#include "scheduler.h"

// Runs an action only once calls for the same tag have stopped for a while; the last call wins.
// Bursty operations (re-applying the profile, saving settings, ...) go through the run's instance.
class Debouncer
{
public:
    static constexpr Millis kDefaultDuration{600};

    Debouncer() = default;
    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;
    // A pending action would run on a debouncer that is gone.
    ~Debouncer() { cancelAll(); }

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

// The run's instance: the application services install theirs for their life (tests install
// their own); throws when none is installed.
Debouncer &debouncer();
// Installs an instance (nullptr removes it) and returns the one it replaces. The caller keeps
// ownership.
Debouncer *setDebouncer(Debouncer *debouncer);
