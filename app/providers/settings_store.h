#pragma once

#include <functional>
#include <optional>
#include <string>

#include "models/app_setting_props.h"
#include "models/clash_config.h"
#include "models/config.h"
#include "models/core_messages.h"
#include "models/network_props.h"

// The settings the controller and the DDNS rewrite read and change. The provider container
// implements it with the settings providers of the same names.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    virtual ClashConfig patchClashConfig() const = 0;
    virtual void updatePatchClashConfig(const std::function<ClashConfig(const ClashConfig &)> &update) = 0;
    virtual AppSettingProps appSetting() const = 0;
    virtual void updateAppSetting(const std::function<AppSettingProps(const AppSettingProps &)> &update) = 0;
    virtual NetworkProps networkSetting() const = 0;
    virtual void updateNetworkSetting(const std::function<NetworkProps(const NetworkProps &)> &update) = 0;
    virtual bool overrideDns() const = 0;
    // What a running core is told when the settings change.
    virtual UpdateParams updateParams() const = 0;
    // The whole settings document as it is now.
    virtual Config config() const = 0;
    // The given address when valid, else the settings' test URL.
    virtual std::string realTestUrl(const std::optional<std::string> &url) const = 0;
};
