#pragma once

#include <functional>
#include <vector>

#include "plugins/connectivity.h"

class AppController;

// Hands every connectivity change of the platform to a callback while it lives.
class ConnectivityManager
{
public:
    using Callback = std::function<void(const std::vector<ConnectionType> &)>;

    // `source` null: no connectivity facility, nothing is reported.
    ConnectivityManager(Connectivity *source, Callback callback);
    ~ConnectivityManager();
    ConnectivityManager(const ConnectivityManager &) = delete;
    ConnectivityManager &operator=(const ConnectivityManager &) = delete;

private:
    Connectivity *m_source;
};

// The root application's answer to a change: the local address is refreshed every time; a new
// public-address check is asked for only when VPN presence is the same as at the previous change
// (no VPN before the first one), since an address checked while a tunnel comes or goes is stale.
class ConnectivityCallback
{
public:
    ConnectivityCallback(std::function<void()> refreshLocalAddress, std::function<void()> requestAddressCheck);
    static ConnectivityCallback forController(AppController &controller);

    void operator()(const std::vector<ConnectionType> &types);

private:
    std::function<void()> m_refreshLocalAddress;
    std::function<void()> m_requestAddressCheck;
    bool m_previousVpn = false;
};
