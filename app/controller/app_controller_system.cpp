// Ending the application and reacting to a core that went away.
#include "app_controller.h"

#include "common/common_print.h"
#include "l10n/app_localizations.h"
#include "common/future_ext.h"
#include "common/preference_file_store.h"
#include "common/scheduler.h"
#include "plugins/proxy_platform.h"
#include "plugins/system_facade.h"
#include "plugins/tray.h"

namespace {

QCoro::Task<void> clearSystemProxy()
{
    auto stop = proxyPlugin().stopProxy();
    co_await std::move(stop);
}

QCoro::Task<void> removeTray()
{
    if (auto *t = tray()) {
        auto destroy = t->destroy();
        co_await std::move(destroy);
    }
}

// Both clean-ups at once; the first failure is passed on after both ended.
QCoro::Task<void> clearProxyAndTray()
{
    auto proxy = clearSystemProxy();
    auto trayRemoval = removeTray();
    std::exception_ptr failure;
    try {
        co_await std::move(proxy);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await std::move(trayRemoval);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QCoro::Task<void> AppController::handleExit()
{
    m_exitStarted = true;
    auto exited = std::make_shared<bool>(false);
    auto exitOnce = [exited, core = m_deps.core] {
        if (*exited)
            return;
        *exited = true;
        // Also when the time limit cut the core's stop short: a core that ignores the request
        // to end would otherwise outlive us and keep the mixed port.
        core->killStartedCores();
        // The preference file is written behind the changes: its last write ends before we do.
        PreferenceFileStore::waitForSharedWrites();
        if (auto *system = systemFacade()) {
            auto exit = system->exit();
            (void)exit;
        }
    };
    scheduler().singleShot(kExitLimit, exitOnce);

    std::exception_ptr failure;
    try {
        auto cleanup = FutureExt::withTimeout<void>(clearProxyAndTray(), kExitCleanupLimit, [] {
            throw AppError("Clearing the system proxy timed out");
        });
        co_await std::move(cleanup);
    } catch (...) {
        failure = std::current_exception();
        commonPrint().log("Exit clean-up failed: " + describeException(failure));
    }
    // Whatever the clearing did: a core left running would keep serving a proxy nobody manages.
    try {
        auto destroy = m_deps.core->destroy();
        co_await std::move(destroy);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
        commonPrint().log("Core shutdown at exit failed: " + describeException(std::current_exception()));
    }
    commonPrint().log("Exit: clean-up done");
    exitOnce();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AppController::handleCoreCrash(std::string message, bool showNotice)
{
    if (m_deps.stores.runState->coreStatus() != CoreStatus::connected)
        co_return;
    m_lifecycle.markCoreDisconnected();
    // The channel's and the core's own words ("socket done", a panic text) are for the log; the
    // user reads what happened and what to do.
    commonPrint().log("The core stopped: " + message);
    if (showNotice)
        m_deps.global->notifyWhileMounted(appLocalizations().coreStoppedUnexpectedly());
    try {
        auto stop = m_deps.global->handleCrashStop();
        co_await std::move(stop);
    } catch (...) {
        commonPrint().log("Crash stop failed: " + describeException(std::current_exception()));
    }
    // The system proxy must not point at a port nobody serves any more.
    try {
        co_await clearSystemProxy();
    } catch (...) {
        commonPrint().log("Clearing the system proxy after a crash failed: "
                          + describeException(std::current_exception()));
    }
    auto shutdown = m_deps.core->shutdown(false);
    co_await std::move(shutdown);
}
