#pragma once

#include <functional>
#include <string>
#include <vector>

// The kinds of network connection that can be up.
enum class ConnectionType { wifi, ethernet, mobile, vpn, bluetooth, other, none };

std::string connectionTypeName(ConnectionType type);
// "[wifi, vpn]"
std::string connectionTypesText(const std::vector<ConnectionType> &types);

// One network interface as the scan sees it.
struct InterfaceState
{
    enum class Kind { wifi, ethernet, ppp, mobile, other };

    std::string name;
    Kind kind = Kind::other;
    bool running = false;
    bool loopback = false;
};

// The connection types of a scan: every running interface but loopback, tun/wg/ppp/tap ones (and
// point-to-point links) counted as VPN, each type once, in a fixed order; `none` alone when
// nothing is up or the system says the network is unreachable.
std::vector<ConnectionType> connectionTypesOf(const std::vector<InterfaceState> &interfaces, bool reachable = true);

// The platform's connectivity facility: reports the list of connection types on every change.
class Connectivity
{
public:
    using Listener = std::function<void(const std::vector<ConnectionType> &)>;
    virtual ~Connectivity() = default;
    // One listener; an empty one unsubscribes.
    virtual void setListener(Listener listener) = 0;
};

// The installed facility, or nullptr (nothing is reported). The caller keeps ownership.
Connectivity *connectivity();
void setConnectivity(Connectivity *source);
