/*
 * Reduces a scan of network interfaces to a short list of connection types and renders such lists
 * as text. For example, a running ethernet eth0, a running tun0 and a loopback lo give "[ethernet,
 * vpn]".
 */
#include "connectivity.h"

#include <algorithm>

std::string connectionTypeName(ConnectionType type)
{
    switch (type) {
    case ConnectionType::wifi:
        return "wifi";
    case ConnectionType::ethernet:
        return "ethernet";
    case ConnectionType::mobile:
        return "mobile";
    case ConnectionType::vpn:
        return "vpn";
    case ConnectionType::bluetooth:
        return "bluetooth";
    case ConnectionType::other:
        return "other";
    case ConnectionType::none:
        break;
    }
    return "none";
}

std::string connectionTypesText(const std::vector<ConnectionType> &types)
{
    std::string text = "[";
    for (std::size_t i = 0; i < types.size(); ++i)
        text += (i ? ", " : "") + connectionTypeName(types[i]);
    return text + "]";
}

namespace {
bool isVpnName(const std::string &name)
{
    // Matches the start of the name only and is case-sensitive: "wg0" counts, "mywg0" does not.
    for (const char *prefix : {"tun", "wg", "ppp", "tap"})
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
}
} // namespace

std::vector<ConnectionType> connectionTypesOf(const std::vector<InterfaceState> &interfaces, bool reachable)
{
    std::vector<ConnectionType> types;
    if (reachable) {
        for (const auto &entry : interfaces) {
            if (!entry.running || entry.loopback)
                continue;
            ConnectionType type = ConnectionType::other;
            // The name is tested before the kind, so a tunnel that the system lists as ethernet
            // still counts as VPN.
            if (isVpnName(entry.name) || entry.kind == InterfaceState::Kind::ppp)
                type = ConnectionType::vpn;
            else if (entry.kind == InterfaceState::Kind::wifi)
                type = ConnectionType::wifi;
            else if (entry.kind == InterfaceState::Kind::ethernet)
                type = ConnectionType::ethernet;
            else if (entry.kind == InterfaceState::Kind::mobile)
                type = ConnectionType::mobile;
            if (std::find(types.begin(), types.end(), type) == types.end())
                types.push_back(type);
        }
    }
    // Sorts by the declaration order of ConnectionType, so the result does not depend on the scan
    // order; reordering the enum changes it.
    std::sort(types.begin(), types.end());
    if (types.empty())
        types.push_back(ConnectionType::none);
    return types;
}
