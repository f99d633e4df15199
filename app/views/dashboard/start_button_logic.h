#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/scheduler.h"
#include "screen_services/screen_services.h"
#include "state/subscription.h"

// The start button's rules: which way a press goes, the debounced status change, the local
// target flag that drives the look (and follows starts and stops made elsewhere), and the run
// time text.
class StartButtonLogic
{
public:
    static constexpr Millis kDebounce{300};
    static constexpr const char *kZeroRunTime = "00:00:00";

    // simpleStyle: the large round form of the simple layout; it also switches the system proxy on
    // (autoSystemProxy) when a press starts proxying.
    StartButtonLogic(ScreenServices services, bool autoSystemProxy);
    ~StartButtonLogic();
    StartButtonLogic(const StartButtonLogic &) = delete;
    StartButtonLogic &operator=(const StartButtonLogic &) = delete;

    // Called after any shown value changed.
    std::function<void()> onChanged;

    void press();

    // The local target flag (true: started or about to start).
    bool isStart() const;
    bool connecting() const;
    // Started and connected: the large form is coloured.
    bool active() const;
    // Hidden while no profile exists.
    bool visible() const;
    std::string runTimeText() const;

private:
    void changed();

    struct Shared;
    ScreenServices m_services;
    bool m_autoSystemProxy = false;
    std::shared_ptr<Shared> m_shared;
    state::Subscription m_isStart;
    state::Subscription m_status;
    state::Subscription m_runTime;
    state::Subscription m_profiles;
};
