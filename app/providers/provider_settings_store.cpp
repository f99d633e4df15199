/*
 * Settings are read from the container as whole records and changed through an update function
 * given to the owning notifier. The function maps the present record to the new one, so a caller
 * can change one field and carry the others over. The values of updateParams and config are
 * derived from the settings and have no update method.
 */
#include "provider_settings_store.h"

#include "providers/group_state_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"

ClashConfig ProviderSettingsStore::patchClashConfig() const { return m_container.read(patchClashConfigProvider); }
void ProviderSettingsStore::updatePatchClashConfig(const std::function<ClashConfig(const ClashConfig &)> &update)
{
    m_container.notifier(patchClashConfigProvider).update(update);
}
AppSettingProps ProviderSettingsStore::appSetting() const { return m_container.read(appSettingProvider); }
void ProviderSettingsStore::updateAppSetting(const std::function<AppSettingProps(const AppSettingProps &)> &update)
{
    m_container.notifier(appSettingProvider).update(update);
}
NetworkProps ProviderSettingsStore::networkSetting() const { return m_container.read(networkSettingProvider); }
void ProviderSettingsStore::updateNetworkSetting(const std::function<NetworkProps(const NetworkProps &)> &update)
{
    m_container.notifier(networkSettingProvider).update(update);
}
bool ProviderSettingsStore::overrideDns() const { return m_container.read(overrideDnsProvider); }
UpdateParams ProviderSettingsStore::updateParams() const { return m_container.read(updateParamsProvider); }
// Gathers all the settings into one record; changing the returned copy does not change the
// settings.
Config ProviderSettingsStore::config() const { return m_container.read(configProvider); }
std::string ProviderSettingsStore::realTestUrl(const std::optional<std::string> &url) const
{
    // Each URL has its own family member, and an absent URL is a key of its own.
    return m_container.read(realTestUrlProvider(url));
}
