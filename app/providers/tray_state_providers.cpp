/*
 * Combines run state, settings and view state into small value records. Settings are read through
 * selections that pick just the fields used, so an edit elsewhere in a settings part does not
 * rebuild a record. The started flag is derived once from the run time and feeds the proxy, tray
 * and system DNS records.
 */
#include "providers/tray_state_providers.h"

#include <algorithm>
#include <tuple>

#include "providers/app_state_providers.h"
#include "providers/group_state_providers.h"
#include "providers/navigation_state_providers.h"
#include "providers/settings_providers.h"

using state::Ref;

const state::Provider<bool> isStartProvider("isStartProvider", [](Ref &ref) {
    // A run time going from 1 to 2 gives true both times, so only starting and stopping pass on.
    return ref.watch(runTimeProvider, [](const std::optional<std::int64_t> &t) { return t.has_value(); });
});

const state::Provider<ProxyState> proxyStateProvider("proxyStateProvider", [](Ref &ref) {
    ProxyState s;
    s.isStart = ref.watch(isStartProvider);
    std::tie(s.systemProxy, s.bassDomain) = ref.watch(networkSettingProvider, [](const NetworkProps &n) {
        return std::make_pair(n.systemProxy, n.bypassDomain);
    });
    s.port = int(ref.watch(patchClashConfigProvider, [](const ClashConfig &c) { return c.mixedPort; }));
    return s;
});

const state::Provider<TrayState> trayStateProvider("trayStateProvider", [](Ref &ref) {
    TrayState s;
    s.isStart = ref.watch(isStartProvider);
    s.systemProxy = ref.watch(networkSettingProvider, [](const NetworkProps &n) { return n.systemProxy; });
    // The three fields are compared together as one tuple, so changing any of them rebuilds the
    // record, while other kernel settings do not.
    const auto kernel = ref.watch(patchClashConfigProvider, [](const ClashConfig &c) {
        return std::make_tuple(c.mode, c.mixedPort, c.tun.enable);
    });
    s.mode = std::get<0>(kernel);
    s.port = int(std::get<1>(kernel));
    s.tunEnable = std::get<2>(kernel);
    const auto app = ref.watch(appSettingProvider, [](const AppSettingProps &p) {
        return std::make_tuple(p.autoLaunch, p.locale, p.showTrayTitle);
    });
    s.autoLaunch = std::get<0>(app);
    s.locale = std::get<1>(app);
    s.showTrayTitle = std::get<2>(app);
    s.groups = ref.watch(currentGroupsStateProvider).value;
    s.brightness = ref.watch(systemBrightnessProvider);
    s.selectedMap = ref.watch(selectedMapProvider);
    return s;
});

const state::Provider<VM3<bool, std::int64_t, bool>> checkIpProvider("checkIpProvider", [](Ref &ref) {
    // Adding or moving another card leaves this flag as it was, so such an edit does not rebuild
    // the record.
    const bool hasCard = ref.watch(dashboardStateProvider, [](const DashboardState &s) {
        return std::find(s.dashboardWidgets.begin(), s.dashboardWidgets.end(), DashboardWidget::networkDetection) !=
               s.dashboardWidgets.end();
    });
    return VM3<bool, std::int64_t, bool>{ref.watch(initProvider), ref.watch(checkIpNumProvider), hasCard};
});

const state::Provider<VM2<bool, bool>> autoSetSystemDnsStateProvider("autoSetSystemDnsStateProvider", [](Ref &ref) {
    // While not started, && skips the second watch, so tun changes do not rebuild this record
    // until the start.
    const bool active = ref.watch(isStartProvider) && ref.watch(realTunEnableProvider);
    return VM2<bool, bool>{active, ref.watch(networkSettingProvider, [](const NetworkProps &n) { return n.autoSetSystemDns; })};
});
