// Starting and stopping proxying and applying the current profile.
#include "app_controller.h"

#include <QTcpServer>

#include "common/common_print.h"
#include "common/debouncer.h"
#include "common/scheduler.h"
#include "l10n/app_localizations.h"

QCoro::Task<void> AppController::updateStatus(bool start, bool isInit)
{
    // The user's own start or stop replaces a start that start-up could not make yet.
    m_setup.dropDeferredStart();
    if (!start) {
        co_await m_deps.global->handleStop();
        // Not awaited: the figures shown below are cleared without waiting for the core.
        auto reset = m_deps.core->resetTraffic();
        (void)reset;
        // Cleared after handleStop() has ended, so a traffic sample that arrived during that wait
        // is wiped as well.
        m_deps.stores.runState->clearTraffics();
        m_deps.stores.runState->setTotalTraffic(Traffic{});
        m_deps.stores.runState->setRunTime(std::nullopt);
        m_deps.stores.runState->addCheckIp();
        co_return;
    }
    // Handed to handleStart() through startListening(); both start paths below use the same list.
    const std::vector<ControllerGlobal::UpdateTask> tasks{
        [this]() -> QCoro::Task<void> {
            updateRunTime();
            co_return;
        },
        [this]() -> QCoro::Task<void> { co_await updateTraffic(); },
    };
    if (isInit) {
        // Cleared before the first wait, because initStatus() leaves proxying alone once this flag
        // is down.
        m_deps.global->setInitialStartPending(false);
        // Shared because startProxying is copied on its way to the core: whichever copy runs, this
        // function sees the flag. It goes up before listening is tried, so it records that the
        // callback was reached, not that the port opened.
        auto handedToCore = std::make_shared<bool>(false);
        CoreGateway::PreloadInvoke startProxying = [this, tasks, handedToCore]() -> QCoro::Task<void> {
            *handedToCore = true;
            auto started = startListening(tasks);
            co_await std::move(started);
        };
        auto applied = applyProfile(true, false, startProxying);
        co_await std::move(applied);
        // applyProfile() returns nothing about a failed setup, so the flag decides. Still false
        // means the callback never ran, and it is kept for a later setup; the next updateStatus()
        // call drops it.
        if (!*handedToCore) {
            commonPrint().log("The first setup did not reach the core; proxying starts with the next one");
            m_setup.deferStart(std::move(startProxying));
        }
        co_return;
    }
    // True ends this call without listening here; only false goes on to the steps below.
    if (co_await m_lifecycle.tryStartCore())
        co_return;
    if (!m_deps.stores.runState->isInit())
        co_return;
    auto started = startListening(tasks);
    co_await std::move(started);
    // Listening comes first and the profile follows through the debouncer: forced, without the
    // loading mark, and not awaited here.
    applyProfileDebounce(std::nullopt, true);
}

QCoro::Task<void> AppController::startListening(std::vector<ControllerGlobal::UpdateTask> tasks)
{
    auto started = m_deps.global->handleStart(std::move(tasks));
    co_await std::move(started);
    // Success is read from the start time, not from a return value: without one after
    // handleStart(), the start counts as failed.
    if (m_deps.global->startTime())
        co_return;
    // The core gives no reason; a port another program holds is the usual one and worth naming.
    const int port = static_cast<int>(m_deps.stores.settings->patchClashConfig().mixedPort);
    QTcpServer probe;
    // Tries to take the port itself. Only an address-in-use error gives the "in use" text; a
    // successful listen, or a failure of another kind, gives the "not opened" text. The probe
    // gives the port back when it is destroyed at the end of this coroutine.
    const bool inUse = !probe.listen(QHostAddress::LocalHost, quint16(port)) &&
                       probe.serverError() == QAbstractSocket::AddressInUseError;
    const std::string portText = std::to_string(port);
    const std::string text =
        inUse ? appLocalizations().mixedPortInUse(portText) : appLocalizations().mixedPortNotOpened(portText);
    commonPrint().log(text);
    m_deps.global->notifyWhileMounted(text);
}

QCoro::Task<void> AppController::applyProfile(bool force, bool silence, CoreGateway::PreloadInvoke preloadInvoke)
{
    // With force set, the right side is not evaluated, so no setup state is read.
    if (!force && !co_await needSetup())
        co_return;
    // The order matters: groups and providers are fetched only after the setup has ended, and an
    // exception from one step skips those after it.
    std::function<QCoro::Task<void>()> job = [this, preloadInvoke]() -> QCoro::Task<void> {
        auto setup = m_setup.setupConfig(preloadInvoke);
        co_await std::move(setup);
        auto groups = m_groups.updateGroups();
        co_await std::move(groups);
        auto providers = m_groups.updateProviders();
        co_await std::move(providers);
    };
    // A silent run has no tag, so loadingRun() leaves the loading state alone. The true passed
    // below is loadingRun()'s own silence argument and does not depend on this one.
    const auto tag = silence ? std::nullopt : std::optional<LoadingTag>(LoadingTag::proxies);
    auto run = loadingRun(std::move(job), tag, true);
    co_await std::move(run);
}

void AppController::applyProfileDebounce(std::optional<Millis> duration, bool force)
{
    // needSetup() is asked when the timer fires, so an unforced call judges the profile current at
    // that moment.
    debouncer().call(
        FunctionTag::applyProfile, [this, force]() -> QCoro::Task<void> { co_await applyProfile(force, true); },
        duration);
}

QCoro::Task<bool> AppController::needSetup()
{
    const auto profile = m_deps.stores.profiles->currentProfile();
    // Without a current profile there is nothing to set up.
    if (!profile)
        co_return false;
    const auto state = co_await m_deps.stores.profiles->setupState(profile->id);
    // Compares what the profile would need now with what the last setup used.
    co_return state.needSetup(m_deps.global->lastSetupState());
}

QCoro::Task<void> AppController::updateTraffic()
{
    // Read once, so both figures of a round use the same filter even if the setting changes
    // between the two waits.
    const bool onlyProxy = m_deps.stores.settings->appSetting().onlyStatisticsProxy;
    m_deps.stores.runState->addTraffic(co_await m_deps.core->getTraffic(onlyProxy));
    m_deps.stores.runState->setTotalTraffic(co_await m_deps.core->getTotalTraffic(onlyProxy));
}

void AppController::updateRunTime()
{
    const auto startTime = m_deps.global->startTime();
    if (!startTime) {
        m_deps.stores.runState->setRunTime(std::nullopt);
        return;
    }
    // Elapsed milliseconds: a start at 1000 and a clock at 61000 give 60000.
    m_deps.stores.runState->setRunTime(scheduler().nowMs() - *startTime);
}

QCoro::Task<bool> AppController::loadingRun(std::function<QCoro::Task<void>()> action, std::optional<LoadingTag> tag,
                                            bool silence, std::optional<std::string> title)
{
    if (tag)
        m_deps.stores.runState->startLoading(*tag);
    auto run = safeRunVoid(std::move(action), silence, std::move(title));
    const bool ok = co_await std::move(run);
    // Reached for a false result too, so a failure reported that way does not leave the loading
    // mark on.
    if (tag)
        m_deps.stores.runState->stopLoading(*tag);
    co_return ok;
}
