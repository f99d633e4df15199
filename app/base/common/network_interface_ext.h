#pragma once

#include <string>
#include <vector>

#include <QHostAddress>

// One network interface as the local-address choice sees it: its display name and its
// non-loopback addresses. A plain value, so tests can describe any machine.
struct NetworkInterfaceInfo
{
    std::string name;
    std::vector<QHostAddress> addresses;

    bool operator==(const NetworkInterfaceInfo &) const = default;
};

// The machine's interfaces, without loopback addresses.
std::vector<NetworkInterfaceInfo> listNetworkInterfaces();

namespace InternetAddressExt {
// 169.254.0.0/16, the address Windows gives itself when DHCP fails.
bool isApipa(const QHostAddress &address);
// 10/8, 172.16/12 or 192.168/16.
bool isPrivateLanIPv4(const QHostAddress &address);
} // namespace InternetAddressExt

namespace NetworkInterfaceExt {
bool includesIPv4(const NetworkInterfaceInfo &info);
bool isWifi(const NetworkInterfaceInfo &info);
bool isPreferredLanInterface(const NetworkInterfaceInfo &info);
// Adapters of hypervisors, containers, VPNs and tunnels, whose addresses the user cannot reach
// from another machine.
bool isLikelyVirtual(const NetworkInterfaceInfo &info);
} // namespace NetworkInterfaceExt
