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

    // The interfaces of this machine now.
    static std::vector<InterfaceState> scanInterfaces();

private:
    void check();

    Listener m_listener;
    QTimer m_timer;
    std::vector<ConnectionType> m_last;
};
