#pragma once

#include <optional>
#include <vector>

#include "models/config.h"
#include "state/state.h"

// The settings document split into its parts, one notifier each; configProvider puts them back
// together. At run time every part is seeded from the loaded document (buildConfigOverrides).
namespace notifiers {

template<typename T>
class SettingPart : public state::Notifier<T>
{
protected:
    T build(state::Ref &) override { return T{}; }
};

class AppSetting final : public SettingPart<AppSettingProps>
{};
class WindowSetting final : public SettingPart<WindowProps>
{};
class VpnSetting final : public SettingPart<VpnProps>
{};
class NetworkSetting final : public SettingPart<NetworkProps>
{};
class ThemeSetting final : public state::Notifier<ThemeProps>
{
protected:
    ThemeProps build(state::Ref &) override { return defaultThemeProps(); }
};
class CurrentProfileId final : public SettingPart<std::optional<std::int64_t>>
{};
class DavSetting final : public SettingPart<std::optional<DAVProps>>
{};
class OverrideDns final : public SettingPart<bool>
{};
class HotKeyActions final : public SettingPart<std::vector<HotKeyAction>>
{};
class ProxiesStyleSetting final : public SettingPart<ProxiesStyleProps>
{};
// Its update functions may yield no value, which leaves the kernel settings unchanged.
class PatchClashConfig final : public SettingPart<ClashConfig>
{};

} // namespace notifiers

extern const state::NotifierProvider<notifiers::AppSetting> appSettingProvider;
extern const state::NotifierProvider<notifiers::WindowSetting> windowSettingProvider;
extern const state::NotifierProvider<notifiers::VpnSetting> vpnSettingProvider;
extern const state::NotifierProvider<notifiers::NetworkSetting> networkSettingProvider;
extern const state::NotifierProvider<notifiers::ThemeSetting> themeSettingProvider;
extern const state::NotifierProvider<notifiers::CurrentProfileId> currentProfileIdProvider;
extern const state::NotifierProvider<notifiers::DavSetting> davSettingProvider;
extern const state::NotifierProvider<notifiers::OverrideDns> overrideDnsProvider;
extern const state::NotifierProvider<notifiers::HotKeyActions> hotKeyActionsProvider;
extern const state::NotifierProvider<notifiers::ProxiesStyleSetting> proxiesStyleSettingProvider;
extern const state::NotifierProvider<notifiers::PatchClashConfig> patchClashConfigProvider;

// The whole document rebuilt from the eleven parts.
extern const state::Provider<Config> configProvider;

// Seeds the eleven parts from the loaded document, in their fixed order.
std::vector<state::Override> buildConfigOverrides(const Config &config);

// Puts the parts back to a stored document (what a new start would read) when a change could not
// be stored. The current profile stays: the profile list decides it, not the document. Parts that
// equal the stored ones are not touched.
void restoreStoredSettings(state::ProviderContainer &container, const Config &stored);
