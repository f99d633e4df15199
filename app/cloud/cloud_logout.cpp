/*
 * Signs the user out in two parts. performCloudLogout clears the stored keys and the sign-in state
 * itself, then starts runCleanup, which removes local profiles and settings in the background. The
 * clean-up reads the sign-in state again between its stages and stops once someone has signed in.
 * One shared slot holds the latest clean-up, and waitForCloudLogoutCleanup waits on its future.
 */
#include "cloud_logout.h"

#include <optional>

#include "cloud/cloud_request.h"
#include "cloud/login_state.h"
#include "common/common_print.h"
#include "common/completer.h"
#include "common/preferences.h"
#include "common/scheduler.h"

namespace {

struct PendingCleanup
{
    std::uint64_t id = 0;
    Future<void> done;
};

std::optional<PendingCleanup> &pendingCleanup()
{
    static std::optional<PendingCleanup> slot;
    return slot;
}

std::uint64_t g_nextCleanup = 1;

QCoro::Task<void> runCleanup(LoginState &login, std::shared_ptr<CloudLogoutEnvironment> environment,
                             Completer<void> done, std::uint64_t id)
{
    // Exceptions from the stages are caught and logged in there, so the lines below still run and
    // waiters are released.
    co_await _cloudLogoutApplyAndCleanup(login, environment);
    auto &slot = pendingCleanup();
    // A later logout may have taken the slot: if clean-up 1 ends after 2 has started, the ids
    // differ and the entry of 2 stays.
    if (slot && slot->id == id)
        slot.reset();
    done.complete();
}

} // namespace

QCoro::Task<void> performCloudLogout(LoginState &login, CloudRequest &cloud,
                                     std::shared_ptr<CloudLogoutEnvironment> environment)
{
    if (auto store = co_await preferences().getInstance()) {
        store->setString("token", "");
        store->setString("authData", "");
        store->setString("accountEmail", "");
        store->setString("vip_list", "");
        store->setString("invite", "");
        store->setString("expired", "");
        store->setBool("announcement_read", false);
        store->remove("dashboard_intranet_ip_visible_v1");
    }
    co_await cloud.clearDdnsState();

    login.notifyListeners();
    login.setAccountEmail("");
    login.setValue(false);
    login.reset();

    // After the next frame: the sign-in page is built before the pages above it go.
    scheduler().singleShot(Millis(0), [environment] { environment->popToFirstRoute(); });

    Completer<void> done;
    const std::uint64_t id = g_nextCleanup++;
    // Filled before the start, because a QCoro task runs at once up to its first wait: a clean-up
    // that finishes straight away must find its own entry to clear.
    pendingCleanup() = PendingCleanup{id, done.future()};
    // Dropping the returned task does not stop the coroutine, which keeps its own copies of
    // environment and done.
    runCleanup(login, environment, done, id);
}

QCoro::Task<void> waitForCloudLogoutCleanup()
{
    if (!pendingCleanup())
        co_return;
    // Copied out of the slot, since runCleanup resets the slot before it completes the future.
    const Future<void> pending = pendingCleanup()->done;
    co_await pending;
}

QCoro::Task<void> _cloudLogoutApplyAndCleanup(LoginState &login, std::shared_ptr<CloudLogoutEnvironment> environment)
{
    const auto signedIn = [&login] { return login.value(); };
    std::exception_ptr failure;
    try {
        // Each stage checks for a new sign-in: its profiles must not be removed.
        if (!environment->controllerAttached() || signedIn())
            co_return;
        if (environment->isStart())
            co_await environment->stopProxying();
        // Stopping the proxy may take a while, and a sign-in during that wait shows up only here.
        if (signedIn())
            co_return;
        // Taken before clearProfiles empties the list, as clearEffect needs the ids afterwards.
        const std::vector<std::int64_t> ids = environment->profileIds();
        environment->clearProfiles();
        environment->clearCurrentProfileId();
        environment->showFirstPage();
        if (signedIn())
            co_return;
        for (const auto id : ids)
            environment->clearEffect(id);
        if (signedIn())
            co_return;
        if (auto store = co_await preferences().getInstance()) {
            store->remove("config");
            store->remove("clash_config");
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        commonPrint().log("cloud logout cleanup failed: " + describeException(failure) + "\n");
}
