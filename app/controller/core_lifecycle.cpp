// The core lifecycle: connecting, initialising, the shared restart and TUN authorisation.
#include "core_lifecycle.h"

#include "common/common_print.h"
#include "common/future_ext.h"
#include "common/scheduler.h"
#include "models/copy_with.h"
#include "plugins/system_facade.h"

CoreLifecycle::CoreLifecycle(Dependencies dependencies) : m_deps(std::move(dependencies)) {}

// True says that a restart was attempted, not that it succeeded: a false result is dropped and an
// exception is only logged. The restart is asked to start proxying afterwards, whatever the state
// was before.
QCoro::Task<bool> CoreLifecycle::tryStartCore()
{
    if (m_deps.core->isCompleted())
        co_return false;
    try {
        co_await restartCore(true);
    } catch (...) {
        commonPrint().log("Restart on start failed: " + describeException(std::current_exception()));
    }
    co_return true;
}

QCoro::Task<bool> CoreLifecycle::restartCore(bool startAfterRestart)
{
    // A joining caller gets the outcome of the running restart, exception included; its own
    // startAfterRestart has no effect on it.
    if (m_restartCore) {
        commonPrint().log("Core restart already running, joining it");
        auto running = m_restartCore->future();
        co_return co_await running;
    }
    auto completer = std::make_shared<Completer<bool>>();
    // Set before the first await, so a call arriving while the restart is suspended finds it and
    // joins.
    m_restartCore = completer;
    try {
        const bool restarted = co_await runRestart(startAfterRestart);
        // Cleared before the completer is completed: a joined caller that resumes and asks for
        // another restart then begins a new one instead of joining the finished one. The
        // comparison leaves a different restart's completer alone.
        if (m_restartCore == completer)
            m_restartCore.reset();
        completer->complete(restarted);
        co_return restarted;
    } catch (...) {
        if (m_restartCore == completer)
            m_restartCore.reset();
        // Joined callers receive the exception through the completer, the caller that began the
        // restart through the rethrow.
        completer->completeError(std::current_exception());
        throw;
    }
}

QCoro::Task<bool> CoreLifecycle::runRestart(bool startAfterRestart)
{
    // Read before markCoreDisconnected clears the run time, so the choice at the end rests on the
    // state before the restart.
    const bool startAfter = startAfterRestart || m_deps.runState->isStart();
    markCoreDisconnected();
    co_await m_deps.core->shutdown(true);
    if (!co_await connectCore())
        co_return false;
    // Both connectCore and initCore have already set the status and told the user when they give
    // false. A core that connected but did not initialise is still attached, hence the extra
    // shutdown.
    if (!co_await initCore()) {
        co_await m_deps.core->shutdown(false);
        co_return false;
    }
    if (startAfter)
        co_await m_deps.startProxying();
    else
        co_await m_deps.applyProfile();
    co_return true;
}

namespace {

// The preload runs on its own; its outcome lands in a completer so both the bounded wait and the
// clean-up after a time-out can await it.
QCoro::Task<void> forwardPreload(std::shared_ptr<CoreGateway> core, Completer<std::string> done)
{
    // Nobody awaits this task, so an exception has to end up in the completer; otherwise the
    // waiting side would only see a time-out.
    try {
        auto text = co_await core->preload();
        done.complete(std::move(text));
    } catch (...) {
        done.completeError(std::current_exception());
    }
}

QCoro::Task<std::optional<std::string>> preloadAfterPause(Future<std::string> preload, Millis pause)
{
    // The preload is already running during the pause, so the two overlap: one done after 100 ms
    // is reported at 300 ms, one that takes 1000 ms at about 1000 ms, not 1300.
    co_await sleepFor(pause);
    co_return co_await preload;
}

} // namespace

QCoro::Task<bool> CoreLifecycle::connectCore()
{
    m_deps.runState->setCoreStatus(CoreStatus::connecting);
    try {
        Completer<std::string> preload;
        // Deliberately not awaited: a QCoro task starts running when it is called, and the result
        // is collected through the completer's future.
        forwardPreload(m_deps.core, preload);
        // Both the preload and a fixed pause, together bounded.
        auto bounded = FutureExt::withTimeout<std::optional<std::string>>(
            preloadAfterPause(preload.future(), kConnectPause), kConnectLimit,
            [] { return std::optional<std::string>(); });
        const auto answer = co_await std::move(bounded);
        // Three outcomes: no value means the limit passed, a non-empty text is the core's error
        // message, and an empty text means connected.
        if (!answer) {
            commonPrint().log("Connect core timed out after " + std::to_string(kConnectLimit.count() / 1000)
                              + "s: timeout\n");
            // Also not awaited, so the caller learns of the time-out at once while the clean-up
            // waits for the late preload.
            cleanupAfterConnectTimeout(preload.future());
            markCoreDisconnected();
            m_deps.global->notifyWhileMounted("Core startup timed out after "
                                              + std::to_string(kConnectLimit.count() / 1000) + "s");
            co_return false;
        }
        if (!answer->empty()) {
            markCoreDisconnected();
            m_deps.global->notifyWhileMounted(*answer);
            co_return false;
        }
        m_deps.runState->setCoreStatus(CoreStatus::connected);
        co_return true;
    } catch (...) {
        const auto text = describeException(std::current_exception());
        commonPrint().log("Connect core failed: " + text + "\n");
        markCoreDisconnected();
        m_deps.global->notifyWhileMounted("Core startup failed: " + text);
        co_return false;
    }
}

// Waits for the preload to end in either way before the shutdown, so that the core is not shut
// down in the middle of starting. Its result no longer matters, as the connection has already been
// reported as failed.
QCoro::Task<void> CoreLifecycle::cleanupAfterConnectTimeout(Future<std::string> preload)
{
    try {
        co_await preload;
    } catch (...) {
    }
    try {
        co_await m_deps.core->shutdown(false);
    } catch (...) {
        commonPrint().log("Core cleanup after connect timeout failed: " + describeException(std::current_exception())
                          + "\n");
    }
}

// Each attempt asks again whether the core is initialised, so one that became ready during the
// pause is accepted without another init. Only a false answer is retried; an exception, also one
// from updating the groups, ends the loop at once.
QCoro::Task<bool> CoreLifecycle::initCore()
{
    try {
        const auto version = m_deps.runState->version();
        for (int attempt = 1; attempt <= kInitAttempts; ++attempt) {
            if (co_await m_deps.core->getIsInit()) {
                // A core that kept its state (the helper's) only needs its groups again.
                co_await m_deps.updateGroups();
                co_return true;
            }
            if (co_await m_deps.core->init(version))
                co_return true;
            commonPrint().log("Core initialization attempt " + std::to_string(attempt) + "/"
                              + std::to_string(kInitAttempts) + " returned false");
            // The pause grows with the attempt: 350 ms after the first, 700 ms after the second,
            // none after the third.
            if (attempt < kInitAttempts)
                co_await sleepFor(kInitRetryStep * attempt);
        }
        // Thrown to reach the handler below, so running out of attempts is logged, shown and
        // marked like any other failure.
        throw AppError("Core initialization failed after " + std::to_string(kInitAttempts) + " attempts");
    } catch (...) {
        const auto text = describeException(std::current_exception());
        commonPrint().log("Init core failed: " + text + "\n");
        markCoreDisconnected();
        m_deps.global->notifyWhileMounted("Core initialization failed: " + text);
    }
    co_return false;
}

void CoreLifecycle::markCoreDisconnected()
{
    m_deps.runState->setCoreStatus(CoreStatus::disconnected);
    m_deps.runState->setRunTime(std::nullopt);
}

void CoreLifecycle::switchTunOff()
{
    m_deps.runState->setRealTunEnable(false);
    m_deps.settings->updatePatchClashConfig([](const ClashConfig &patch) {
        return copyWith(patch, [](ClashConfig &c) { c.tun.enable = false; });
    });
}

QCoro::Task<Result<bool>> CoreLifecycle::requestAdmin(bool enable)
{
    const bool real = m_deps.runState->realTunEnable();
    // True only when TUN goes from off to on; switching it off or repeating the current state
    // needs no authorisation and goes straight to the end.
    if (enable != real && !real) {
        AuthorizeCode code = AuthorizeCode::error;
        auto *system = systemFacade();
        try {
            code = system ? co_await system->authorizeCore() : AuthorizeCode::error;
        } catch (...) {
            commonPrint().log("TUN authorization failed unexpectedly: " + describeException(std::current_exception())
                              + "\n");
            code = AuthorizeCode::error;
        }
        // Without a system facade the code is also error, and the message then carries no reason.
        if (code == AuthorizeCode::error) {
            switchTunOff();
            const auto reason = system ? system->lastAuthorizeError().value_or("") : std::string();
            const std::string message = reason.empty() ? "TUN authorization failed" : "TUN authorization failed: " + reason;
            commonPrint().log(message);
            m_deps.global->showNotifier(message);
            co_return Result<bool>::error(message);
        }
        if (code == AuthorizeCode::success) {
            // Set before the restart so that the setup done during it already sees TUN as enabled;
            // switchTunOff takes it back if the restart gives false.
            m_deps.runState->setRealTunEnable(true);
            if (co_await restartCore()) {
                // The restart set the core up with TUN already; no live update is needed.
                co_return Result<bool>::error("");
            }
            switchTunOff();
            m_deps.global->showNotifier("TUN core restart failed");
            co_return Result<bool>::error("TUN core restart failed");
        }
    }
    // Also reached when authorisation gave neither error nor success: the switch is then recorded
    // without a restart.
    m_deps.runState->setRealTunEnable(enable);
    co_return Result<bool>::success(enable);
}

// Brings the TUN flag in line with the saved setting without restarting the core. Any code but
// error keeps TUN on; a refusal or an exception turns off both the flag and the setting, and is
// only logged, with no notice.
QCoro::Task<void> CoreLifecycle::restoreTunStateBeforeCoreStart()
{
    if (!m_deps.settings->patchClashConfig().tun.enable) {
        m_deps.runState->setRealTunEnable(false);
        co_return;
    }
    try {
        auto *system = systemFacade();
        const auto code = system ? co_await system->authorizeCore() : AuthorizeCode::error;
        if (code == AuthorizeCode::error) {
            switchTunOff();
            commonPrint().log("TUN is not authorised: switched off for this start");
        } else {
            m_deps.runState->setRealTunEnable(true);
        }
    } catch (...) {
        commonPrint().log("Restore TUN state during startup failed: " + describeException(std::current_exception())
                          + "\n");
        switchTunOff();
    }
}
