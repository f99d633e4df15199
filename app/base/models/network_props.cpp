/*
 * Converts the system proxy, VPN and per-application access records to and from JSON, and into
 * text and hashes. Each reader starts from a record with the header's default values and
 * overwrites just the fields whose keys are present, so an empty object reads as a default record.
 * The VPN conversions contain the access control ones, so a value of the wrong type in the nested
 * object fails the whole VPN read.
 */
#include "models/network_props.h"

#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

// Builds a new list at each call, so a caller can change its copy without affecting later
// defaults.
std::vector<std::string> defaultBypassDomain()
{
    // "172.2*" (no dot) covers 172.20-29 in one pattern.
    return {"localhost", "*.local",  "127.*",    "10.*",     "172.16.*", "172.17.*",
            "172.18.*",  "172.19.*", "172.2*",   "172.30.*", "172.31.*", "192.168.*"};
}

template <>
NetworkProps fromJson<NetworkProps>(const Json &json)
{
    const Json &object = JsonRead::object(json, "NetworkProps");
    NetworkProps props;
    JsonRead::get(object, "systemProxy", props.systemProxy);
    // A stored list replaces the defaults and isn't merged with them: ["*.test"] leaves that one
    // pattern, [] leaves none, and an absent or null key keeps all twelve.
    JsonRead::get(object, "bypassDomain", props.bypassDomain);
    JsonRead::get(object, "routeMode", props.routeMode);
    JsonRead::get(object, "autoSetSystemDns", props.autoSetSystemDns);
    JsonRead::get(object, "appendSystemDns", props.appendSystemDns);
    return props;
}

template <>
AccessControlProps fromJson<AccessControlProps>(const Json &json)
{
    const Json &object = JsonRead::object(json, "AccessControlProps");
    AccessControlProps props;
    JsonRead::get(object, "enable", props.enable);
    JsonRead::get(object, "mode", props.mode);
    // Both lists are read whatever the mode is, so the stored entries of each survive a change of
    // mode.
    JsonRead::get(object, "acceptList", props.acceptList);
    JsonRead::get(object, "rejectList", props.rejectList);
    JsonRead::get(object, "sort", props.sort);
    JsonRead::get(object, "isFilterSystemApp", props.isFilterSystemApp);
    JsonRead::get(object, "isFilterNonInternetApp", props.isFilterNonInternetApp);
    return props;
}

template <>
VpnProps fromJson<VpnProps>(const Json &json)
{
    const Json &object = JsonRead::object(json, "VpnProps");
    VpnProps props;
    JsonRead::get(object, "enable", props.enable);
    JsonRead::get(object, "systemProxy", props.systemProxy);
    JsonRead::get(object, "ipv6", props.ipv6);
    JsonRead::get(object, "allowBypass", props.allowBypass);
    JsonRead::get(object, "dnsHijacking", props.dnsHijacking);
    // The nested object may be partial: {"enable": true} turns access control on and keeps
    // rejectSelected and the other defaults. A value that isn't an object throws.
    JsonRead::get(object, "accessControlProps", props.accessControlProps);
    return props;
}

Json toJson(const NetworkProps &p)
{
    using JsonWrite::value;
    // These names must match the ones the reader asks for. The reader ignores unknown keys, so a
    // mismatch would give no error and the field would return to its default at the next load.
    return {
        {"systemProxy", p.systemProxy},   {"bypassDomain", value(p.bypassDomain)},
        {"routeMode", value(p.routeMode)}, {"autoSetSystemDns", p.autoSetSystemDns},
        {"appendSystemDns", p.appendSystemDns},
    };
}

Json toJson(const AccessControlProps &p)
{
    using JsonWrite::value;
    return {
        {"enable", p.enable},
        {"mode", value(p.mode)},
        {"acceptList", value(p.acceptList)},
        {"rejectList", value(p.rejectList)},
        {"sort", value(p.sort)},
        {"isFilterSystemApp", p.isFilterSystemApp},
        {"isFilterNonInternetApp", p.isFilterNonInternetApp},
    };
}

Json toJson(const VpnProps &p)
{
    // The nested record is always written in full, even when access control is off, so its lists
    // aren't lost while it is disabled.
    return {
        {"enable", p.enable},
        {"systemProxy", p.systemProxy},
        {"ipv6", p.ipv6},
        {"allowBypass", p.allowBypass},
        {"dnsHijacking", p.dnsHijacking},
        {"accessControlProps", toJson(p.accessControlProps)},
    };
}

std::string toString(const NetworkProps &p)
{
    return RecordText::Builder("NetworkProps")
        .field("systemProxy", p.systemProxy)
        .field("bypassDomain", p.bypassDomain)
        .field("routeMode", p.routeMode)
        .field("autoSetSystemDns", p.autoSetSystemDns)
        .field("appendSystemDns", p.appendSystemDns)
        .str();
}

std::string toString(const AccessControlProps &p)
{
    return RecordText::Builder("AccessControlProps")
        .field("enable", p.enable)
        .field("mode", p.mode)
        .field("acceptList", p.acceptList)
        .field("rejectList", p.rejectList)
        .field("sort", p.sort)
        .field("isFilterSystemApp", p.isFilterSystemApp)
        .field("isFilterNonInternetApp", p.isFilterNonInternetApp)
        .str();
}

std::string toString(const VpnProps &p)
{
    return RecordText::Builder("VpnProps")
        .field("enable", p.enable)
        .field("systemProxy", p.systemProxy)
        .field("ipv6", p.ipv6)
        .field("allowBypass", p.allowBypass)
        .field("dnsHijacking", p.dnsHijacking)
        .field("accessControlProps", p.accessControlProps)
        .str();
}

// A new field enters the defaulted equality by itself, but has to be added by hand here and in the
// reader, toJson and toString.
std::size_t std::hash<NetworkProps>::operator()(const NetworkProps &p) const noexcept
{
    return RecordHash::of(p.systemProxy, p.bypassDomain, p.routeMode, p.autoSetSystemDns, p.appendSystemDns);
}

std::size_t std::hash<AccessControlProps>::operator()(const AccessControlProps &p) const noexcept
{
    return RecordHash::of(p.enable, p.mode, p.acceptList, p.rejectList, p.sort, p.isFilterSystemApp,
                          p.isFilterNonInternetApp);
}

std::size_t std::hash<VpnProps>::operator()(const VpnProps &p) const noexcept
{
    return RecordHash::of(p.enable, p.systemProxy, p.ipv6, p.allowBypass, p.dnsHijacking, p.accessControlProps);
}
