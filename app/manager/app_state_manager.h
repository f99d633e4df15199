#pragma once

#include <functional>
#include <optional>

#include "common/scheduler.h"
#include "models/selector_states.h"
#include "state/provider_container.h"
#include "state/subscription.h"

class AppController;

// The application's place in its lifecycle, as the desktop reports it.
enum class AppLifecycle { resumed, inactive, hidden, paused, detached };

// Keeps the application's state in step with its lifecycle and its derived states: the proxy
// groups are refreshed when the proxies page needs it, the public-address check starts when the dashboard shows it, launch at
// login follows its setting (debounced), rendering resumes on return and on pointer activity, and
// a return from the background checks the address again and runs the resume callback.
class AppStateManager
{
public:
    struct Dependencies
    {
        state::ProviderContainer *container = nullptr;
        AppController *controller = nullptr;
        // Run after a return from hidden or paused (the DDNS detection's resume hook).
        std::function<void()> onResumed;
        // Only with a main window is the automatic system DNS state watched.
        bool hasWindow = true;
    };

    explicit AppStateManager(Dependencies deps);
    ~AppStateManager();
    AppStateManager(const AppStateManager &) = delete;
    AppStateManager &operator=(const AppStateManager &) = delete;

    void onLifecycle(AppLifecycle state);
    void onBrightnessChanged();
    void onPointerActivity();

    // The lifecycle a window and application state amount to: hidden while the window is not
    // shown or minimised, resumed while the application is active, inactive otherwise.
    static AppLifecycle lifecycleOf(bool windowVisible, bool minimised, bool applicationActive);

private:
    Dependencies m_deps;
    bool m_wasHidden = false;
    std::optional<VM3<bool, std::int64_t, bool>> m_checkIp;
    std::optional<VM3<bool, std::int64_t, ProxiesSortType>> m_groups;
    bool m_autoLaunch = false;
    TimerHandle m_resumeTimer;
    std::vector<state::Subscription> m_subscriptions;
};
