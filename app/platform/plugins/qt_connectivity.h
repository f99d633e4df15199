#pragma once

#include <QObject>
#include <QTimer>

#include "connectivity.h"

// Connectivity on this machine: the system's reachability (QNetworkInformation, when a backend
// loads) plus a scan of the network interfaces, repeated every few seconds because interfaces
// come and go without a reachability change (a VPN tunnel opening). A listener hears the list
// whenever it differs from the last one it heard.
class QtConnectivity final : public QObject, public Connectivity
{
public:
    explicit QtConnectivity(int scanIntervalMs = 3000);

    void setListener(Listener listener) override;
    // Loads the system's reachability backend (once) and checks again. Until then the network
    // counts as reachable and the interface scan alone decides. Loading the backends (GLib's
    // network monitor, NetworkManager over the system bus) holds the event loop for tens of
    // milliseconds, so the host does it once the window shows.
    void watchReachability();

    // The interfaces of this machine now.
    static std::vector<InterfaceState> scanInterfaces();

private:
    void check();

    Listener m_listener;
    QTimer m_timer;
    bool m_watching = false;
    std::vector<ConnectionType> m_last;
};
