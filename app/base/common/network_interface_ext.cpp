/*
 * Lists the machine's interfaces as plain values and classifies them by address range or by
 * display name. The name checks are substring matches on lower-cased text, so their word lists
 * must be lower case too. They are independent of each other, and one interface can satisfy
 * several.
 */
#include "network_interface_ext.h"

#include <QNetworkInterface>

namespace {

QString lowerName(const NetworkInterfaceInfo &info)
{
    return QString::fromStdString(info.name).toLower();
}

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (text.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

} // namespace

std::vector<NetworkInterfaceInfo> listNetworkInterfaces()
{
    std::vector<NetworkInterfaceInfo> result;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        NetworkInterfaceInfo info;
        info.name = iface.humanReadableName().toStdString();
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (!entry.ip().isLoopback())
                info.addresses.push_back(entry.ip());
        }
        // An interface left without addresses, such as the loopback one, is not reported.
        if (!info.addresses.empty())
            result.push_back(std::move(info));
    }
    return result;
}

namespace InternetAddressExt {

bool isApipa(const QHostAddress &address)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    return (address.toIPv4Address() >> 16) == ((169u << 8) | 254u);
}

bool isPrivateLanIPv4(const QHostAddress &address)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol || isApipa(address))
        return false;
    const quint32 ip = address.toIPv4Address();
    const quint32 first = ip >> 24;
    const quint32 second = (ip >> 16) & 0xFF;
    return first == 10 || (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168);
}

} // namespace InternetAddressExt

namespace NetworkInterfaceExt {

bool includesIPv4(const NetworkInterfaceInfo &info)
{
    for (const auto &address : info.addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return true;
    }
    return false;
}

bool isWifi(const NetworkInterfaceInfo &info)
{
    const QString name = lowerName(info);
    // The short names must match whole, so "eth0" counts but "eth01" does not.
    return containsAny(name, {"wlan", "wi-fi"}) || name == "en0" || name == "eth0";
}

// "vEthernet" contains "ethernet", so such an adapter passes here and in isLikelyVirtual; a caller
// that wants physical adapters has to ask both.
bool isPreferredLanInterface(const NetworkInterfaceInfo &info)
{
    const QString name = lowerName(info);
    // The system's wording: a Chinese Windows names its wired adapter "以太网".
    return containsAny(name, {"wlan", "wi-fi", "wi fi", "ethernet", "以太网"}) || name == "en0" || name == "eth0";
}

bool isLikelyVirtual(const NetworkInterfaceInfo &info)
{
    // "virtual " keeps its trailing space and so needs a following word, while "tun" matches
    // anywhere in a name.
    return containsAny(lowerName(info), {"vethernet", "hyper-v", "vmware", "virtualbox", "vbox", "virtual ", "wsl",
                                         "docker", "tailscale", "zerotier", "npcap", "bluetooth", "nordlynx",
                                         "nordvpn", "tap-windows", "tun"});
}

} // namespace NetworkInterfaceExt
