#include "app_state_manager.h"

#include "common/debouncer.h"
#include "common/render.h"
#include "common/scheduler.h"
#include "controller/app_controller.h"
#include "plugins/auto_launch.h"
#include "providers/group_state_providers.h"
#include "providers/network_detection.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"

AppStateManager::AppStateManager(Dependencies deps) : m_deps(std::move(deps))
{
    auto &container = *m_deps.container;
    AppController *controller = m_deps.controller;
    // None of the listeners fires for the value the manager finds.
    m_checkIp = container.read(checkIpProvider);
    m_subscriptions.push_back(container.listen(checkIpProvider, [this](const VM3<bool, std::int64_t, bool> &next) {
        if (m_checkIp == next)
            return;
        m_checkIp = next;
        if (next.a && next.c)
            m_deps.container->notifier(networkDetectionProvider).startCheck();
    }));
    m_groups = container.read(needUpdateGroupsProvider);
    m_subscriptions.push_back(container.listen(needUpdateGroupsProvider,
                                               [this, controller](const VM3<bool, std::int64_t, ProxiesSortType> &next) {
                                                   if (m_groups == next)
                                                       return;
                                                   m_groups = next;
                                                   controller->proxyGroups().updateGroupsDebounce();
                                               }));
    // The tray and the settings page change only the wish; the desktop's entry follows it here,
    // once a burst of toggles has settled, so only the last value is applied.
    m_autoLaunch = container.read(appSettingProvider).autoLaunch;
    m_subscriptions.push_back(container.listen(appSettingProvider, [this](const AppSettingProps &next) {
        if (m_autoLaunch == next.autoLaunch)
            return;
        m_autoLaunch = next.autoLaunch;
        debouncer().call(FunctionTag::autoLaunch, [wanted = next.autoLaunch]() -> QCoro::Task<void> {
            if (auto *launch = autoLaunch())
                co_await launch->updateStatus(wanted);
        });
    }));
    // Watched so it stays computed for the window; a change needs no action on this desktop.
    if (m_deps.hasWindow)
        m_subscriptions.push_back(container.listen(autoSetSystemDnsStateProvider, [](const VM2<bool, bool> &) {}));
}

AppLifecycle AppStateManager::lifecycleOf(bool windowVisible, bool minimised, bool applicationActive)
{
    if (!windowVisible || minimised)
        return AppLifecycle::hidden;
    return applicationActive ? AppLifecycle::resumed : AppLifecycle::inactive;
}

void AppStateManager::onLifecycle(AppLifecycle state)
{
    switch (state) {
    case AppLifecycle::hidden:
    case AppLifecycle::paused:
        m_wasHidden = true;
        return;
    case AppLifecycle::inactive:
    case AppLifecycle::detached:
        return;
    case AppLifecycle::resumed:
        break;
    }
    render().resume();
    const bool wasHidden = m_wasHidden;
    m_wasHidden = false;
    AppController *controller = m_deps.controller;
    auto onResumed = m_deps.onResumed;
    // "After the next frame": the event that reported the return ends first.
    m_resumeTimer.cancel();
    m_resumeTimer = scheduler().singleShot(Millis(0), [controller, onResumed, wasHidden] {
        controller->tryCheckIp();
        if (wasHidden && onResumed)
            onResumed();
    });
}

AppStateManager::~AppStateManager()
{
    m_resumeTimer.cancel();
}

void AppStateManager::onBrightnessChanged()
{
    m_deps.controller->updateBrightness();
}

void AppStateManager::onPointerActivity()
{
    render().resume();
}
