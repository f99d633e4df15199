/*
 * Gathers the parts of the running program that the dashboard's view-models use, and lets a test
 * replace the whole set. An installed set wins; otherwise the set is filled from AppServices in
 * two stages, so it becomes ready only once the program has loaded.
 */
#include "dashboard_services.h"

#include "common/debouncer.h"
#include "controller/global_state.h"
#include "shell/app_services.h"

namespace {
// A function-local static is created on first use, so it does not depend on the initialisation
// order of other globals.
std::optional<DashboardServices> &installed()
{
    static std::optional<DashboardServices> services;
    return services;
}
} // namespace

Debouncer &DashboardServices::startDebouncer() const
{
    // The leading :: is needed because the member of the same name hides the global function.
    return debouncer ? *debouncer : ::debouncer();
}

DashboardServices DashboardServices::current()
{
    if (installed())
        return *installed();
    DashboardServices services;
    AppServices *app = AppServices::current();
    if (!app)
        return services;
    // Before the load as well: the sign-in page needs them before the rest is built.
    services.loginState = &app->loginState();
    services.cloudToast = &app->cloudToast();
    services.cloudVersionStorage = &app->cloudVersionStorage();
    if (!app->isLoaded())
        return services;
    services.container = &app->container();
    services.controller = &app->controller();
    services.confirm = [](std::string title, std::string message) -> QCoro::Task<std::optional<bool>> {
        // The argument order differs: confirm takes the title first, showMessage the message.
        auto asking = globalState().showMessage(std::move(message), std::move(title));
        co_return co_await std::move(asking);
    };
    services.notify = [](const std::string &text) { globalState().showNotifier(text); };
    return services;
}

void DashboardServices::install(std::optional<DashboardServices> services)
{
    // Affects later calls of current() only; sets already handed out are separate copies.
    installed() = std::move(services);
}
