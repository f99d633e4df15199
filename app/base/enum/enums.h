#pragma once

#include "enum/enum_traits.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The shared enumerations, their stored texts and the few that carry data per value.
// A value name that is a C++ keyword gets a trailing underscore (ChipType::delete_); its
// name and text stay "delete".

#define ORVANE_ENUM_TRAITS(Type, ...)                                                    \
    template <>                                                                          \
    struct EnumTraits<Type>                                                              \
    {                                                                                    \
        static constexpr std::string_view typeName = #Type;                              \
        static constexpr std::array names = std::to_array<std::string_view>(__VA_ARGS__); \
    }

// ---- kernel settings ------------------------------------------------------------------------

enum class Mode { rule, global, direct };
ORVANE_ENUM_TRAITS(Mode, {"rule", "global", "direct"});

enum class LogLevel { debug, info, warning, error, silent };
ORVANE_ENUM_TRAITS(LogLevel, {"debug", "info", "warning", "error", "silent"});

enum class FindProcessMode { always, off };
ORVANE_ENUM_TRAITS(FindProcessMode, {"always", "off"});

enum class TunStack { gvisor, system, mixed };
ORVANE_ENUM_TRAITS(TunStack, {"gvisor", "system", "mixed"});

enum class DnsMode { normal, fakeIp, redirHost, hosts };
template <>
struct EnumTraits<DnsMode>
{
    static constexpr std::string_view typeName = "DnsMode";
    static constexpr std::array names = std::to_array<std::string_view>({"normal", "fakeIp", "redirHost", "hosts"});
    static constexpr std::array texts = std::to_array<std::string_view>({"normal", "fake-ip", "redir-host", "hosts"});
};

enum class GeodataLoader { standard, memconservative };
ORVANE_ENUM_TRAITS(GeodataLoader, {"standard", "memconservative"});

// The stored text doubles as the kernel's external-controller address.
enum class ExternalControllerStatus { close, open };
template <>
struct EnumTraits<ExternalControllerStatus>
{
    static constexpr std::string_view typeName = "ExternalControllerStatus";
    static constexpr std::array names = std::to_array<std::string_view>({"close", "open"});
    static constexpr std::array texts = std::to_array<std::string_view>({"", "127.0.0.1:9090"});
};

enum class RouteMode { bypassPrivate, config };
ORVANE_ENUM_TRAITS(RouteMode, {"bypassPrivate", "config"});

enum class GroupType { Selector, URLTest, Fallback, LoadBalance, Relay };
ORVANE_ENUM_TRAITS(GroupType, {"Selector", "URLTest", "Fallback", "LoadBalance", "Relay"});

// Each action carries the kernel's rule type text, which is also its stored text.
enum class RuleAction {
    DOMAIN, DOMAIN_SUFFIX, DOMAIN_KEYWORD, DOMAIN_REGEX, GEOSITE, IP_CIDR, IP_CIDR6, IP_SUFFIX, IP_ASN,
    GEOIP, SRC_GEOIP, SRC_IP_ASN, SRC_IP_CIDR, SRC_IP_SUFFIX, DST_PORT, SRC_PORT, IN_PORT, IN_TYPE,
    IN_USER, IN_NAME, PROCESS_PATH, PROCESS_PATH_REGEX, PROCESS_NAME, PROCESS_NAME_REGEX, UID, NETWORK,
    DSCP, RULE_SET, AND, OR, NOT, SUB_RULE, MATCH
};
template <>
struct EnumTraits<RuleAction>
{
    static constexpr std::string_view typeName = "RuleAction";
    static constexpr std::array names = std::to_array<std::string_view>({
        "DOMAIN", "DOMAIN_SUFFIX", "DOMAIN_KEYWORD", "DOMAIN_REGEX", "GEOSITE", "IP_CIDR", "IP_CIDR6",
        "IP_SUFFIX", "IP_ASN", "GEOIP", "SRC_GEOIP", "SRC_IP_ASN", "SRC_IP_CIDR", "SRC_IP_SUFFIX",
        "DST_PORT", "SRC_PORT", "IN_PORT", "IN_TYPE", "IN_USER", "IN_NAME", "PROCESS_PATH",
        "PROCESS_PATH_REGEX", "PROCESS_NAME", "PROCESS_NAME_REGEX", "UID", "NETWORK", "DSCP", "RULE_SET",
        "AND", "OR", "NOT", "SUB_RULE", "MATCH"});
    static constexpr std::array texts = std::to_array<std::string_view>({
        "DOMAIN", "DOMAIN-SUFFIX", "DOMAIN-KEYWORD", "DOMAIN-REGEX", "GEOSITE", "IP-CIDR", "IP-CIDR6",
        "IP-SUFFIX", "IP-ASN", "GEOIP", "SRC-GEOIP", "SRC-IP-ASN", "SRC-IP-CIDR", "SRC-IP-SUFFIX",
        "DST-PORT", "SRC-PORT", "IN-PORT", "IN-TYPE", "IN-USER", "IN-NAME", "PROCESS-PATH",
        "PROCESS-PATH-REGEX", "PROCESS-NAME", "PROCESS-NAME-REGEX", "UID", "NETWORK", "DSCP", "RULE-SET",
        "AND", "OR", "NOT", "SUB-RULE", "MATCH"});
};

enum class RuleTarget { DIRECT, REJECT, MATCH };
ORVANE_ENUM_TRAITS(RuleTarget, {"DIRECT", "REJECT", "MATCH"});

// ---- core and process -----------------------------------------------------------------------

enum class ActionMethod {
    message, initClash, getIsInit, forceGc, shutdown, validateConfig, updateConfig, getConfig, getProxies,
    changeProxy, getTraffic, getTotalTraffic, resetTraffic, asyncTestDelay, getConnections, closeConnections,
    resetConnections, closeConnection, getExternalProviders, getExternalProvider, updateGeoData,
    updateExternalProvider, sideLoadExternalProvider, startLog, stopLog, startListener, stopListener,
    getCountryCode, getMemory, crash, setupConfig, deleteFile, setState, startTun, stopTun, getRunTime,
    updateDns, getAndroidVpnOptions, getCurrentProfileName
};
ORVANE_ENUM_TRAITS(ActionMethod,
                   {"message", "initClash", "getIsInit", "forceGc", "shutdown", "validateConfig", "updateConfig",
                    "getConfig", "getProxies", "changeProxy", "getTraffic", "getTotalTraffic", "resetTraffic",
                    "asyncTestDelay", "getConnections", "closeConnections", "resetConnections", "closeConnection",
                    "getExternalProviders", "getExternalProvider", "updateGeoData", "updateExternalProvider",
                    "sideLoadExternalProvider", "startLog", "stopLog", "startListener", "stopListener",
                    "getCountryCode", "getMemory", "crash", "setupConfig", "deleteFile", "setState", "startTun",
                    "stopTun", "getRunTime", "updateDns", "getAndroidVpnOptions", "getCurrentProfileName"});

// Written as the numbers 0 and -1.
enum class ResultType { success, error };
template <>
struct EnumTraits<ResultType>
{
    static constexpr std::string_view typeName = "ResultType";
    static constexpr std::array names = std::to_array<std::string_view>({"success", "error"});
    static constexpr std::array codes = std::to_array<int>({0, -1});
};

enum class CoreEventType { log, delay, request, loaded, crash };
ORVANE_ENUM_TRAITS(CoreEventType, {"log", "delay", "request", "loaded", "crash"});

enum class CoreStatus { connecting, connected, disconnected };
ORVANE_ENUM_TRAITS(CoreStatus, {"connecting", "connected", "disconnected"});

enum class AuthorizeCode { none, success, error };
ORVANE_ENUM_TRAITS(AuthorizeCode, {"none", "success", "error"});

enum class WindowsHelperServiceStatus { none, presence, running };
ORVANE_ENUM_TRAITS(WindowsHelperServiceStatus, {"none", "presence", "running"});

enum class DdnsDetectionStatus { checking, success, failed };
ORVANE_ENUM_TRAITS(DdnsDetectionStatus, {"checking", "success", "failed"});

// ---- profiles, rules, backup ----------------------------------------------------------------

enum class ProfileType { file, url };
ORVANE_ENUM_TRAITS(ProfileType, {"file", "url"});

enum class OverwriteType { standard, script };
ORVANE_ENUM_TRAITS(OverwriteType, {"standard", "script"});

enum class RuleScene { added, disabled, custom };
ORVANE_ENUM_TRAITS(RuleScene, {"added", "disabled", "custom"});

enum class RestoreStrategy { compatible, override };
ORVANE_ENUM_TRAITS(RestoreStrategy, {"compatible", "override"});

// ---- settings and presentation --------------------------------------------------------------

enum class ProxiesType { tab, list };
ORVANE_ENUM_TRAITS(ProxiesType, {"tab", "list"});

enum class ProxiesSortType { none, delay, name };
ORVANE_ENUM_TRAITS(ProxiesSortType, {"none", "delay", "name"});

enum class ProxiesLayout { loose, standard, tight };
ORVANE_ENUM_TRAITS(ProxiesLayout, {"loose", "standard", "tight"});

enum class ProxiesIconStyle { none, standard, icon };
ORVANE_ENUM_TRAITS(ProxiesIconStyle, {"none", "standard", "icon"});

enum class ProxyCardType { expand, shrink, min };
ORVANE_ENUM_TRAITS(ProxyCardType, {"expand", "shrink", "min"});

enum class AccessControlMode { acceptSelected, rejectSelected };
ORVANE_ENUM_TRAITS(AccessControlMode, {"acceptSelected", "rejectSelected"});

enum class AccessSortType { none, name, time };
ORVANE_ENUM_TRAITS(AccessSortType, {"none", "name", "time"});

enum class DashboardWidget {
    networkSpeed, outboundModeV2, outboundMode, trafficUsage, networkDetection, tunButton, vpnButton,
    systemProxyButton, intranetIp, memoryInfo
};
ORVANE_ENUM_TRAITS(DashboardWidget,
                   {"networkSpeed", "outboundModeV2", "outboundMode", "trafficUsage", "networkDetection",
                    "tunButton", "vpnButton", "systemProxyButton", "intranetIp", "memoryInfo"});

enum class HotAction { start, view, mode, proxy, tun };
ORVANE_ENUM_TRAITS(HotAction, {"start", "view", "mode", "proxy", "tun"});

enum class KeyboardModifier { alt, capsLock, control, fn, meta, shift };
ORVANE_ENUM_TRAITS(KeyboardModifier, {"alt", "capsLock", "control", "fn", "meta", "shift"});

enum class ThemeAccentTypographyKind { system, barlowCondensedSakura, ralewayGod, zcoolKuaiLeAnime, zenMaruJapanese };
ORVANE_ENUM_TRAITS(ThemeAccentTypographyKind,
                   {"system", "barlowCondensedSakura", "ralewayGod", "zcoolKuaiLeAnime", "zenMaruJapanese"});

// ---- view and bookkeeping -------------------------------------------------------------------

enum class SupportPlatform { Windows };
ORVANE_ENUM_TRAITS(SupportPlatform, {"Windows"});

enum class ViewMode { mobile, laptop, desktop };
ORVANE_ENUM_TRAITS(ViewMode, {"mobile", "laptop", "desktop"});

enum class NavigationItemMode { mobile, desktop, more };
ORVANE_ENUM_TRAITS(NavigationItemMode, {"mobile", "desktop", "more"});

enum class PageLabel { dashboard, proxies, profiles, tools };
ORVANE_ENUM_TRAITS(PageLabel, {"dashboard", "proxies", "profiles", "tools"});

// Ordered: the index is the power of 1024.
enum class TrafficUnit { B, KB, MB, GB, TB };
ORVANE_ENUM_TRAITS(TrafficUnit, {"B", "KB", "MB", "GB", "TB"});

enum class ChipType { action, delete_ };
ORVANE_ENUM_TRAITS(ChipType, {"action", "delete"});

enum class CommonCardType { plain, filled };
ORVANE_ENUM_TRAITS(CommonCardType, {"plain", "filled"});

enum class Language { yaml, javaScript, json };
ORVANE_ENUM_TRAITS(Language, {"yaml", "javaScript", "json"});

enum class QueryTag { proxies, access };
ORVANE_ENUM_TRAITS(QueryTag, {"proxies", "access"});

enum class LoadingTag { profiles, proxies };
ORVANE_ENUM_TRAITS(LoadingTag, {"profiles", "proxies"});

enum class FunctionTag {
    updateConfig, savePreferences, changeProxy, checkIp, renderPause, updateDelay, updateGroups, applyProfile,
    autoLaunch, updateStatus, loadedProvider
};
ORVANE_ENUM_TRAITS(FunctionTag,
                   {"updateConfig", "savePreferences", "changeProxy", "checkIp", "renderPause", "updateDelay",
                    "updateGroups", "applyProfile", "autoLaunch", "updateStatus", "loadedProvider"});

#undef ORVANE_ENUM_TRAITS

// ---- operations of single enumerations ------------------------------------------------------

// The next outbound mode for the hot key: rule -> global -> direct -> rule.
Mode nextMode(Mode mode);

// Group types as the kernel configuration writes them ("select", "url-test", ...).
// parseProfileType throws for any other text, the JSON names included.
GroupType parseProfileType(std::string_view text);
std::string_view groupTypeProfileText(GroupType type);
// The kernel picks the current member of these groups itself.
bool isComputedSelected(GroupType type);
// "Selector", "URLTest", ...: tells group entries from proxies in what the core reports.
std::vector<std::string> groupTypeValueList();

// The kernel's rule type text ("DOMAIN-SUFFIX").
std::string_view ruleActionText(RuleAction action);
// Actions after which the flags "src" and "no-resolve" are written.
bool hasParams(RuleAction action);
// What a user may pick for an added rule: everything but MATCH, RULE_SET and SUB_RULE.
std::vector<RuleAction> addedRuleActions();

// The kernel's external-controller address: "" when closed.
std::string_view externalControllerText(ExternalControllerStatus status);

SupportPlatform currentPlatform();

// Number of dashboard grid columns the card spans, and where it is offered.
int dashboardWidgetColumnSpan(DashboardWidget widget);
std::vector<SupportPlatform> dashboardWidgetPlatforms(DashboardWidget widget);
bool dashboardWidgetSupported(DashboardWidget widget, SupportPlatform platform = currentPlatform());
std::vector<DashboardWidget> defaultDashboardWidgets();

// Physical keys are USB HID usage codes with the usage page in the upper 16 bits (keyboard
// page 0x07). Fn has no standard usage; it gets a code outside the keyboard page.
namespace PhysicalKeys {
constexpr std::uint32_t fn = 0x00000012;
constexpr std::uint32_t capsLock = 0x00070039;
constexpr std::uint32_t controlLeft = 0x000700e0;
constexpr std::uint32_t shiftLeft = 0x000700e1;
constexpr std::uint32_t altLeft = 0x000700e2;
constexpr std::uint32_t metaLeft = 0x000700e3;
constexpr std::uint32_t controlRight = 0x000700e4;
constexpr std::uint32_t shiftRight = 0x000700e5;
constexpr std::uint32_t altRight = 0x000700e6;
constexpr std::uint32_t metaRight = 0x000700e7;
} // namespace PhysicalKeys

// Never empty; the first key gives the label shown for the modifier.
std::vector<std::uint32_t> modifierPhysicalKeys(KeyboardModifier modifier);

// mobile up to 600 logical pixels, laptop up to 840, desktop above.
ViewMode viewModeForWidth(double width);
