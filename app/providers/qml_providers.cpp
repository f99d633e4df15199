/*
 * Providers are entered in one process-wide registry, from which QML finds them by name. Single
 * providers, read-only families and writable families each have their own call. Registration has
 * to come before the first lookup from QML, and a provider that screens newly need must be added
 * here as well as defined.
 */
#include "providers/qml_providers.h"

#include "providers/app_state_providers.h"
#include "providers/family_providers.h"
#include "providers/group_state_providers.h"
#include "providers/navigation_state_providers.h"
#include "providers/network_detection.h"
#include "providers/profile_state_providers.h"
#include "providers/provider_json.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "state/provider_registry.h"

void registerAppProviders()
{
    // Bound by reference: the entries must go into the shared instance and not into a local copy.
    auto &r = state::ProviderRegistry::instance();
    // Run-time state.
    r.add(initProvider);
    r.add(currentPageLabelProvider);
    r.add(viewSizeProvider);
    r.add(sideWidthProvider);
    r.add(groupsProvider);
    r.add(runTimeProvider);
    r.add(localIpProvider);
    r.add(totalTrafficProvider);
    r.add(realTunEnableProvider);
    r.add(coreStatusProvider);
    r.add(systemBrightnessProvider);
    r.add(coreStatusActionVisibleProvider);
    r.add(ddnsSmartDetectionProvider);
    r.add(startupSubscriptionUpdatingProvider);
    r.add(dashboardLineSelectReturnProvider);
    r.add(networkDetectionProvider);
    // Families and view classes.
    r.addFamily(loadingProvider);
    // These two families are registered as writable; the other families use addFamily. A family is
    // entered once as a whole, and a member still needs its argument.
    r.addWritableFamily(queryProvider);
    r.addWritableFamily(selectedItemProvider);
    r.addFamily(isUpdatingProvider);
    r.add(viewWidthProvider);
    r.add(viewModeProvider);
    r.add(isMobileViewProvider);
    // Settings.
    r.add(appSettingProvider);
    r.add(networkSettingProvider);
    r.add(vpnSettingProvider);
    r.add(themeSettingProvider);
    r.add(proxiesStyleSettingProvider);
    r.add(patchClashConfigProvider);
    r.add(currentProfileIdProvider);
    r.add(overrideDnsProvider);
    r.add(hotKeyActionsProvider);
    // Derived screen state.
    r.add(currentProfileProvider);
    // Records such as this one reach QML in their JSON form, for which provider_json.h has the
    // toJson overloads.
    r.add(profilesStateProvider);
    r.add(currentGroupsStateProvider);
    r.addFamily(filterGroupsStateProvider);
    r.add(getProxiesColumnsProvider);
    r.add(proxiesListStateProvider);
    r.add(proxiesTabStateProvider);
    r.addFamily(getProxyNameProvider);
    r.addFamily(getSelectedProxyNameProvider);
    r.addFamily(realTestUrlProvider);
    r.addFamily(getProxyDescProvider);
    r.add(contentWidthProvider);
    r.add(overlayTopOffsetProvider);
    r.add(navigationItemsStateProvider);
    r.add(currentNavigationItemsStateProvider);
    r.add(navigationStateProvider);
    r.add(dashboardStateProvider);
    r.addFamily(getHotKeyActionProvider);
    r.add(isStartProvider);
}
