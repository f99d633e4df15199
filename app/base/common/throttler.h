#pragma once

#include <map>

#include "enum/enums.h"
#include "guarded_action.h"
#include "scheduler.h"

// At most one pending action per tag: calls while one is pending are ignored.
class Throttler
{
public:
    static constexpr Millis kDefaultDuration{600};

    // Returns true when the call was ignored because the tag is busy. Without fire the action
    // runs when duration has passed; with fire it runs now and the tag stays busy for duration.
    template<typename F>
    bool call(FunctionTag tag, F action, Millis duration = kDefaultDuration, bool fire = false)
    {
        return accept(tag, detail::guardedAction(std::move(action), "Throttler[" + enumToString(tag) + "]"),
                      duration, fire);
    }

    // Drops the pending render pause and frees its tag.
    void cancel();

    bool isPending(FunctionTag tag) const { return m_timers.contains(tag); }

private:
    bool accept(FunctionTag tag, std::function<void()> run, Millis duration, bool fire);

    std::map<FunctionTag, TimerHandle> m_timers;
};
