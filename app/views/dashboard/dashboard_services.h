#pragma once

#include <functional>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

class AppController;
class CloudToast;
class CloudVersionStorage;
class Debouncer;
class LoginState;
namespace state {
class ProviderContainer;
}

// What the dashboard's view-models use of the running program. The screens take it from the
// running services (current()); tests build one over a real container and controller.
struct DashboardServices
{
    state::ProviderContainer *container = nullptr;
    AppController *controller = nullptr;
    // The debouncer of the start and stop presses (the shared one when null).
    Debouncer *debouncer = nullptr;
    // Asks the user (title, message): true only when confirmed; nothing when dismissed.
    std::function<QCoro::Task<std::optional<bool>>(std::string title, std::string message)> confirm;
    // A short message at the bottom of the window.
    std::function<void(const std::string &text)> notify;
    // The run's sign-in state (the plan loads once per sign-in); the owner outlives the screens.
    LoginState *loginState = nullptr;
    // The cloud pages' notices and loading overlay; none outside the running program.
    CloudToast *cloudToast = nullptr;
    // The run's remote configuration and DDNS map; the owner outlives the screens.
    CloudVersionStorage *cloudVersionStorage = nullptr;

    bool ready() const { return container && controller; }
    Debouncer &startDebouncer() const;

    // The services of the running program (AppServices::current() and the global state), or the
    // ones a test installed; empty (not ready) when nothing runs.
    static DashboardServices current();
    // Tests: the services every view-model created afterwards takes (nullopt restores).
    static void install(std::optional<DashboardServices> services);
};
