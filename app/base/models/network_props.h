/*
 * Holds the settings of the system proxy, the VPN mode and per-application access as plain value
 * records, with their JSON, text and hash functions. The member initializers are also what a
 * reader keeps for a key the document lacks, so changing one changes how partial documents load.
 */
#pragma once

#include <string>
#include <vector>

#include "enum/enums.h"
#include "models/json_reader.h"

// Host patterns the system proxy leaves out by default: this machine and the private ranges.
std::vector<std::string> defaultBypassDomain();

// System proxy and DNS of the computer.
struct NetworkProps
{
    bool systemProxy = true;
    std::vector<std::string> bypassDomain = defaultBypassDomain();
    RouteMode routeMode = RouteMode::config;
    bool autoSetSystemDns = true;
    bool appendSystemDns = false;

    // Lists compare element by element, so the same patterns in another order make a different
    // record.
    bool operator==(const NetworkProps &) const = default;
};

// Per-application access control of the VPN mode.
struct AccessControlProps
{
    bool enable = false;
    AccessControlMode mode = AccessControlMode::rejectSelected;
    std::vector<std::string> acceptList;
    std::vector<std::string> rejectList;
    AccessSortType sort = AccessSortType::none;
    bool isFilterSystemApp = true;
    bool isFilterNonInternetApp = true;

    bool operator==(const AccessControlProps &) const = default;
};

struct VpnProps
{
    bool enable = true;
    bool systemProxy = true;
    bool ipv6 = false;
    bool allowBypass = true;
    bool dnsHijacking = false;
    // Held by value, so copying a VpnProps copies both application lists too.
    AccessControlProps accessControlProps;

    bool operator==(const VpnProps &) const = default;
};

Json toJson(const NetworkProps &props);
Json toJson(const AccessControlProps &props);
Json toJson(const VpnProps &props);
std::string toString(const NetworkProps &props);
std::string toString(const AccessControlProps &props);
std::string toString(const VpnProps &props);

// The specialisation must be declared before code uses the record as a key in an unordered
// container.
template <>
struct std::hash<NetworkProps>
{
    std::size_t operator()(const NetworkProps &props) const noexcept;
};

template <>
struct std::hash<AccessControlProps>
{
    std::size_t operator()(const AccessControlProps &props) const noexcept;
};

template <>
struct std::hash<VpnProps>
{
    std::size_t operator()(const VpnProps &props) const noexcept;
};
