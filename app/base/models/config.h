#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "models/app_setting_props.h"
#include "models/clash_config.h"
#include "models/dav_props.h"
#include "models/hot_key_action.h"
#include "models/network_props.h"
#include "models/proxies_style_props.h"
#include "models/theme_props.h"
#include "models/window_props.h"

// The one persisted settings document (preference key "config"). It has no copy-with: the
// settings state rebuilds it from its parts after every change.
struct Config
{
    // A Snowflake id beyond the exact range of a double: read and written as an exact integer.
    std::optional<std::int64_t> currentProfileId;
    bool overrideDns = false;
    std::vector<HotKeyAction> hotKeyActions;
    AppSettingProps appSettingProps;
    std::optional<DAVProps> davProps;
    NetworkProps networkProps;
    VpnProps vpnProps;
    ThemeProps themeProps = defaultThemeProps();
    ProxiesStyleProps proxiesStyleProps;
    WindowProps windowProps;
    ClashConfig patchClashConfig;

    bool operator==(const Config &) const = default;

    // Reads the stored document: null gives the default document. The application settings and
    // the theme fall back to their defaults when damaged; damage anywhere else throws AppError
    // and no partial document is produced.
    static Config realFromJson(const Json &json);
};

// Every part under its key, in field order; the WebDAV password is written as "".
Json toJson(const Config &config);
std::string toString(const Config &config);

template <>
struct std::hash<Config>
{
    std::size_t operator()(const Config &config) const noexcept;
};
