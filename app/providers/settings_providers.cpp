/*
 * Each setting has its own notifier provider, and configProvider gathers them into one Config. The
 * way back has two forms: buildConfigOverrides turns a Config into overrides for a container, and
 * restoreStoredSettings writes one into a container that already exists. A new setting therefore
 * needs its provider, a line in configProvider and one in each function that should carry it.
 */
#include "providers/settings_providers.h"

using state::Lifetime;
using state::NotifierProvider;
using state::Ref;

const NotifierProvider<notifiers::AppSetting> appSettingProvider("appSettingProvider", Lifetime::autoDispose);
// The window setting is the one kept alive here; the others are autoDispose and depend on being
// watched to keep their value.
const NotifierProvider<notifiers::WindowSetting> windowSettingProvider("windowSettingProvider", Lifetime::keepAlive);
const NotifierProvider<notifiers::VpnSetting> vpnSettingProvider("vpnSettingProvider", Lifetime::autoDispose);
const NotifierProvider<notifiers::NetworkSetting> networkSettingProvider("networkSettingProvider", Lifetime::autoDispose);
const NotifierProvider<notifiers::ThemeSetting> themeSettingProvider("themeSettingProvider", Lifetime::autoDispose);
const NotifierProvider<notifiers::CurrentProfileId> currentProfileIdProvider("currentProfileIdProvider",
                                                                            Lifetime::autoDispose);
const NotifierProvider<notifiers::DavSetting> davSettingProvider("davSettingProvider", Lifetime::autoDispose);
const NotifierProvider<notifiers::OverrideDns> overrideDnsProvider("overrideDnsProvider", Lifetime::autoDispose);
const NotifierProvider<notifiers::HotKeyActions> hotKeyActionsProvider("hotKeyActionsProvider", Lifetime::autoDispose);
const NotifierProvider<notifiers::ProxiesStyleSetting> proxiesStyleSettingProvider("proxiesStyleSettingProvider",
                                                                                  Lifetime::autoDispose);
const NotifierProvider<notifiers::PatchClashConfig> patchClashConfigProvider("patchClashConfigProvider",
                                                                            Lifetime::autoDispose);

// Watching every setting makes a change in any of them produce a new Config. It also gives the
// autoDispose settings a watcher for as long as this provider is itself in use.
const state::Provider<Config> configProvider("configProvider", [](Ref &ref) {
    Config config;
    config.appSettingProps = ref.watch(appSettingProvider);
    config.windowProps = ref.watch(windowSettingProvider);
    config.vpnProps = ref.watch(vpnSettingProvider);
    config.networkProps = ref.watch(networkSettingProvider);
    config.themeProps = ref.watch(themeSettingProvider);
    config.currentProfileId = ref.watch(currentProfileIdProvider);
    config.davProps = ref.watch(davSettingProvider);
    config.overrideDns = ref.watch(overrideDnsProvider);
    config.hotKeyActions = ref.watch(hotKeyActionsProvider);
    config.proxiesStyleProps = ref.watch(proxiesStyleSettingProvider);
    config.patchClashConfig = ref.watch(patchClashConfigProvider);
    return config;
});

// The reverse of configProvider: each field it fills is taken back to the provider it came from.
// The overrides hold the values of the given Config, so later changes to that object need a new
// list.
std::vector<state::Override> buildConfigOverrides(const Config &config)
{
    return {
        appSettingProvider.overrideWithValue(config.appSettingProps),
        windowSettingProvider.overrideWithValue(config.windowProps),
        vpnSettingProvider.overrideWithValue(config.vpnProps),
        networkSettingProvider.overrideWithValue(config.networkProps),
        themeSettingProvider.overrideWithValue(config.themeProps),
        currentProfileIdProvider.overrideWithValue(config.currentProfileId),
        davSettingProvider.overrideWithValue(config.davProps),
        overrideDnsProvider.overrideWithValue(config.overrideDns),
        hotKeyActionsProvider.overrideWithValue(config.hotKeyActions),
        proxiesStyleSettingProvider.overrideWithValue(config.proxiesStyleProps),
        patchClashConfigProvider.overrideWithValue(config.patchClashConfig),
    };
}

// Works on a live container through the notifiers, where buildConfigOverrides only prepares
// overrides. The current profile id is not written, so the container keeps the one it has, even if
// the stored Config names another.
void restoreStoredSettings(state::ProviderContainer &container, const Config &stored)
{
    // The settings are replaced one after another and not as a unit: after this line the
    // application settings are the stored ones while the rest still have their earlier values.
    // Code that reacts to a single setting can therefore see such a mixture until the last call is
    // done.
    container.notifier(appSettingProvider).setState(stored.appSettingProps);
    container.notifier(windowSettingProvider).setState(stored.windowProps);
    container.notifier(vpnSettingProvider).setState(stored.vpnProps);
    container.notifier(networkSettingProvider).setState(stored.networkProps);
    container.notifier(themeSettingProvider).setState(stored.themeProps);
    container.notifier(davSettingProvider).setState(stored.davProps);
    container.notifier(overrideDnsProvider).setState(stored.overrideDns);
    container.notifier(hotKeyActionsProvider).setState(stored.hotKeyActions);
    container.notifier(proxiesStyleSettingProvider).setState(stored.proxiesStyleProps);
    // The core configuration comes last, so whatever reacts to it finds the network and DNS
    // override settings already restored.
    container.notifier(patchClashConfigProvider).setState(stored.patchClashConfig);
}
