#include "core_manager.h"

#include "common/common_print.h"
#include "common/debouncer.h"
#include "controller/app_controller.h"
#include "core/core_client.h"
#include "core/core_event_hub.h"
#include "providers/app_state_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "state/provider_container.h"

CoreManager::CoreManager(Dependencies dependencies) : m_deps(std::move(dependencies))
{
    if (!m_deps.container || !m_deps.controller || !m_deps.core || !m_deps.events || !m_deps.debouncer)
        throw AppError("CoreManager needs the provider container, the controller, the core, its events and a debouncer");
    events().addListener(this);
    watchSettings();
}

CoreManager::~CoreManager()
{
    *m_alive = false;
    // Pending refreshes would reach a controller that may be gone with this manager.
    debounce().cancel(FunctionTag::updateDelay);
    debounce().cancel(FunctionTag::loadedProvider);
    events().removeListener(this);
}

CoreEventHub &CoreManager::events()
{
    return *m_deps.events;
}

Debouncer &CoreManager::debounce()
{
    return *m_deps.debouncer;
}

void CoreManager::watchSettings()
{
    auto &c = *m_deps.container;

    // A different current profile (not a new setup state of the same one) needs a full setup.
    // While a profile's setup state is first being computed there is none: that gap is no change
    // of profile (else a switch from A to B would set up twice, through "none", and a start-up whose
    // state arrives after the first apply would clear the lists and apply once more).
    auto noteSetupState = [this](const std::optional<SetupState> &next, bool act) {
        if (!next)
            return;
        if (m_setupStateSeen && next->profileId == m_setupProfileId)
            return;
        const bool changed = m_setupStateSeen;
        m_setupStateSeen = true;
        m_setupProfileId = next->profileId;
        if (changed && act)
            m_deps.controller->fullSetup();
    };
    m_watches.push_back(c.listen(currentSetupStateProvider, [noteSetupState](const std::optional<SetupState> &next) {
        noteSetupState(next, true);
    }));
    noteSetupState(c.read(currentSetupStateProvider), false);

    // The provider publishes only when the parameters differ by value.
    m_watches.push_back(c.listen(updateParamsProvider, [this](const UpdateParams &) {
        m_deps.controller->updateConfigDebounce();
    }));

    m_watches.push_back(c.listen(overrideDnsProvider, [this](const bool &) { applyProfileForDnsChange(); }));

    m_watches.push_back(c.listen(patchClashConfigProvider, [this](const ClashConfig &next) {
        if (next.dns == m_dns)
            return;
        m_dns = next.dns;
        if (m_deps.container->read(overrideDnsProvider))
            applyProfileForDnsChange();
    }));
    m_dns = c.read(patchClashConfigProvider).dns;

    // The log switch acts at once too, so the core's log stream follows the setting from the start.
    auto openLogs = std::make_shared<std::optional<bool>>();
    m_watches.push_back(c.listen(
        appSettingProvider,
        [this, openLogs](const AppSettingProps &next) {
            if (*openLogs == next.openLogs)
                return;
            *openLogs = next.openLogs;
            switchLogStream(next.openLogs);
        },
        true));
}

void CoreManager::switchLogStream(bool on)
{
    if (m_deps.switchLog)
        m_deps.switchLog(on);
    else if (on)
        m_deps.core->startLog();
    else
        m_deps.core->stopLog();
}

void CoreManager::applyProfileForDnsChange()
{
    // Before the controller's start-up the first apply is still to come and picks the change up.
    if (m_deps.container->read(initProvider))
        m_deps.controller->applyProfileDebounce();
}

QCoro::Task<void> CoreManager::onLog(Log log)
{
    m_deps.container->notifier(logsProvider).addLog(log);
    if (log.logLevel == LogLevel::error && !log.payload.empty())
        m_deps.controller->global().showNotifier(log.payload);
    co_return;
}

QCoro::Task<void> CoreManager::onDelay(Delay delay)
{
    m_deps.controller->proxyGroups().setDelay(delay);
    AppController *controller = m_deps.controller;
    debounce().call(
        FunctionTag::updateDelay, [controller] { controller->proxyGroups().updateGroupsDebounce(); },
        kGroupRefreshQuiet);
    co_return;
}

QCoro::Task<void> CoreManager::onRequest(TrackerInfo connection)
{
    m_deps.container->notifier(requestsProvider).addRequest(connection);
    co_return;
}

QCoro::Task<void> CoreManager::onLoaded(std::string providerName)
{
    auto alive = m_alive;
    auto lookup = m_deps.core->getExternalProvider(providerName);
    const auto provider = co_await std::move(lookup);
    if (!*alive)
        co_return;
    m_deps.controller->proxyGroups().setProvider(provider);
    AppController *controller = m_deps.controller;
    debounce().call(
        FunctionTag::loadedProvider, [controller] { controller->proxyGroups().updateGroupsDebounce(); },
        kGroupRefreshQuiet);
}

QCoro::Task<void> CoreManager::onCrash(std::string message)
{
    const bool foreground = !m_deps.isForeground || m_deps.isForeground();
    auto crash = m_deps.controller->handleCoreCrash(std::move(message), foreground);
    co_await std::move(crash);
}
