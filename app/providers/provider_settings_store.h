/*
 * Code that knows just the SettingsStore interface reads and changes the settings of one container
 * through this adapter, and so works on the same values as the screens.
 */
#pragma once

#include "providers/settings_store.h"
#include "state/provider_container.h"

// The settings held in the application's settings providers of the same names.
class ProviderSettingsStore final : public SettingsStore
{
public:
    explicit ProviderSettingsStore(state::ProviderContainer &container) : m_container(container) {}

    ClashConfig patchClashConfig() const override;
    // The function must return a complete record, because its result stands for the whole setting
    // and not for a partial change.
    void updatePatchClashConfig(const std::function<ClashConfig(const ClashConfig &)> &update) override;
    AppSettingProps appSetting() const override;
    void updateAppSetting(const std::function<AppSettingProps(const AppSettingProps &)> &update) override;
    NetworkProps networkSetting() const override;
    void updateNetworkSetting(const std::function<NetworkProps(const NetworkProps &)> &update) override;
    bool overrideDns() const override;
    UpdateParams updateParams() const override;
    Config config() const override;
    std::string realTestUrl(const std::optional<std::string> &url) const override;

private:
    // Not owned: the container must outlive this store.
    state::ProviderContainer &m_container;
};
