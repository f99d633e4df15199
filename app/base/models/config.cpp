/*
 * Reads, writes, prints and hashes the settings document held in Config. Reading goes through
 * realFromJson, which fromJson merely forwards to, and fills a default Config part by part. The
 * writer, the text form and the hash each list the fields by hand, so a new field has to be added
 * to the reader and to all three lists.
 */
#include "models/config.h"

#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

Config Config::realFromJson(const Json &json)
{
    Config config;
    if (json.is_null())
        return config;
    const Json &object = JsonRead::object(json, "Config");
    // The parts read with get are the strict ones: an exception from any of them leaves this
    // function, and the half-filled local config is dropped.
    JsonRead::get(object, "currentProfileId", config.currentProfileId);
    JsonRead::get(object, "overrideDns", config.overrideDns);
    JsonRead::get(object, "hotKeyActions", config.hotKeyActions);
    // Without a stored value the default already in config stays; safeFromJson is called only when
    // there is something to read.
    if (const Json *app = JsonRead::find(object, "appSettingProps"))
        config.appSettingProps = AppSettingProps::safeFromJson(app);
    JsonRead::get(object, "davProps", config.davProps);
    JsonRead::get(object, "networkProps", config.networkProps);
    JsonRead::get(object, "vpnProps", config.vpnProps);
    // Here the pointer is passed on even when the key is absent, so ThemeProps::safeFromJson must
    // accept null, and its result replaces the initial theme in either case.
    config.themeProps = ThemeProps::safeFromJson(JsonRead::find(object, "themeProps"));
    JsonRead::get(object, "proxiesStyleProps", config.proxiesStyleProps);
    JsonRead::get(object, "windowProps", config.windowProps);
    JsonRead::get(object, "patchClashConfig", config.patchClashConfig);
    return config;
}

template <>
Config fromJson<Config>(const Json &json)
{
    return Config::realFromJson(json);
}

Json toJson(const Config &c)
{
    using JsonWrite::value;
    // The JSON library turns this list into an object only because every entry is a pair that
    // starts with a text. One entry of another shape would make the whole result an array.
    return {
        {"currentProfileId", value(c.currentProfileId)},
        {"overrideDns", c.overrideDns},
        {"hotKeyActions", value(c.hotKeyActions)},
        {"appSettingProps", toJson(c.appSettingProps)},
        {"davProps", value(c.davProps)},
        {"networkProps", toJson(c.networkProps)},
        {"vpnProps", toJson(c.vpnProps)},
        {"themeProps", toJson(c.themeProps)},
        {"proxiesStyleProps", toJson(c.proxiesStyleProps)},
        {"windowProps", toJson(c.windowProps)},
        {"patchClashConfig", toJson(c.patchClashConfig)},
    };
}

std::string toString(const Config &c)
{
    return RecordText::Builder("Config")
        .field("currentProfileId", c.currentProfileId)
        .field("overrideDns", c.overrideDns)
        .field("hotKeyActions", c.hotKeyActions)
        .field("appSettingProps", c.appSettingProps)
        .field("davProps", c.davProps)
        .field("networkProps", c.networkProps)
        .field("vpnProps", c.vpnProps)
        .field("themeProps", c.themeProps)
        .field("proxiesStyleProps", c.proxiesStyleProps)
        .field("windowProps", c.windowProps)
        .field("patchClashConfig", c.patchClashConfig)
        .str();
}

// Covers the same fields as the defaulted operator==, so equal documents hash alike. As the
// function is noexcept, an exception thrown while hashing a part would end the program.
std::size_t std::hash<Config>::operator()(const Config &c) const noexcept
{
    return RecordHash::of(c.currentProfileId, c.overrideDns, c.hotKeyActions, c.appSettingProps, c.davProps,
                          c.networkProps, c.vpnProps, c.themeProps, c.proxiesStyleProps, c.windowProps,
                          c.patchClashConfig);
}
