/*
 * Checks how one IPv4 address is chosen to stand for this machine on its local network. The
 * address and interface-name tests are checked on their own first, then a table feeds made-up
 * interfaces to the chooser. The last test reads the real interfaces, whose number and addresses
 * vary by machine, so it checks just what must hold on any of them.
 */
#include <gtest/gtest.h>

#include "common/network_interface_ext.h"
#include "common/utils.h"

namespace {

NetworkInterfaceInfo iface(std::string name, std::initializer_list<const char *> addresses)
{
    NetworkInterfaceInfo info{std::move(name), {}};
    for (const char *address : addresses)
        info.addresses.emplace_back(QString::fromLatin1(address));
    return info;
}

} // namespace

TEST(LocalIp, AddressTests)
{
    for (const char *yes : {"10.1.2.3", "172.16.0.1", "172.31.255.1", "192.168.1.1"})
        EXPECT_TRUE(InternetAddressExt::isPrivateLanIPv4(QHostAddress(yes))) << yes;
    for (const char *no : {"172.32.0.1", "172.15.0.1", "169.254.1.1", "8.8.8.8", "fe80::1", "fd00::1", "::ffff:192.168.1.1"})
        EXPECT_FALSE(InternetAddressExt::isPrivateLanIPv4(QHostAddress(no))) << no;
    EXPECT_TRUE(InternetAddressExt::isApipa(QHostAddress("169.254.9.9")));
    EXPECT_FALSE(InternetAddressExt::isApipa(QHostAddress("169.255.9.9")));
}

TEST(LocalIp, InterfaceNameTests)
{
    using namespace NetworkInterfaceExt;
    EXPECT_TRUE(isLikelyVirtual(iface("vEthernet (WSL)", {})));
    EXPECT_TRUE(isLikelyVirtual(iface("Tunnel adapter", {})));
    EXPECT_TRUE(isLikelyVirtual(iface("VirtualBox Host-Only Network", {})));
    EXPECT_FALSE(isLikelyVirtual(iface("Wi-Fi", {})));
    EXPECT_FALSE(isLikelyVirtual(iface("Ethernet 2", {})));
    EXPECT_TRUE(isPreferredLanInterface(iface("以太网", {})));
    EXPECT_TRUE(isPreferredLanInterface(iface("Wi Fi", {})));
    // The two name tests accept different spellings: "Wi Fi" with a space is a preferred interface
    // without counting as Wi-Fi.
    EXPECT_FALSE(isWifi(iface("Wi Fi", {})));
    EXPECT_TRUE(isWifi(iface("eth0", {})));
    EXPECT_FALSE(isWifi(iface("eth1", {})));
    EXPECT_TRUE(includesIPv4(iface("x", {"fe80::1", "10.0.0.1"})));
    EXPECT_FALSE(includesIPv4(iface("x", {"fe80::1"})));
}

TEST(LocalIp, ChoosesTheLikeliestLanAddress)
{
    struct Case
    {
        const char *what;
        std::vector<NetworkInterfaceInfo> interfaces;
        std::string expected;
    };
    const Case cases[] = {
        {"virtual adapter loses to Wi-Fi (scores -95 and 115)",
         {iface("vEthernet (WSL)", {"172.20.0.1"}), iface("Wi-Fi", {"192.168.1.5"})},
         "192.168.1.5"},
        {"private addresses of one interface are taken in text order",
         {iface("Ethernet", {"fe80::1", "192.168.9.2", "10.0.0.7"})},
         "10.0.0.7"},
        {"APIPA is never chosen, a public address is the second choice",
         {iface("Ethernet", {"169.254.3.3"}), iface("Modem", {"203.0.113.4"})},
         "203.0.113.4"},
        {"a private address on any interface beats a public one on a preferred interface",
         {iface("Ethernet", {"203.0.113.4"}), iface("vEthernet (Default Switch)", {"172.17.0.1"})},
         "172.17.0.1"},
        {"nothing usable", {iface("Ethernet", {"169.254.1.1", "fe80::1"})}, ""},
        {"no interfaces", {}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utils::getLocalIpAddress(c.interfaces), c.expected) << c.what;
}

TEST(LocalIp, ListsThisMachineWithoutLoopback)
{
    for (const auto &info : listNetworkInterfaces()) {
        for (const auto &address : info.addresses)
            EXPECT_FALSE(address.isLoopback()) << info.name;
    }
    const auto chosen = Utils::getLocalIpAddress();
    // An empty result is valid on a machine without a usable network, so the protocol is checked
    // just when an address was found.
    if (!chosen.empty()) {
        EXPECT_EQ(QHostAddress(QString::fromStdString(chosen)).protocol(), QAbstractSocket::IPv4Protocol);
    }
}
