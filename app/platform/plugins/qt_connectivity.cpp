/*
 * Funnels timer ticks, reachability changes and direct requests into one check, which scans the
 * interfaces, combines them with the reachability and tells the listener when the resulting list
 * differs from the last. Setting a listener starts the timer and checks at once; removing it stops
 * the timer, and checks then do nothing.
 */
#include "qt_connectivity.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

QtConnectivity::QtConnectivity(int scanIntervalMs)
{
    m_timer.setInterval(scanIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
}

void QtConnectivity::watchReachability()
{
    if (m_watching)
        return;
    // Set before the load, so a backend that fails to load is not tried again and the signal is
    // connected at most once.
    m_watching = true;
    if (QNetworkInformation::loadDefaultBackend()) {
        if (auto *info = QNetworkInformation::instance())
            QObject::connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { check(); });
    }
    check();
}

void QtConnectivity::setListener(Listener listener)
{
    m_listener = std::move(listener);
    // Forgetting the last list lets a new listener hear the current state at once, even if the
    // previous one already had it. An empty list equals this cleared state and is not reported.
    m_last.clear();
    if (m_listener) {
        m_timer.start();
        check();
    } else
        m_timer.stop();
}

std::vector<InterfaceState> QtConnectivity::scanInterfaces()
{
    std::vector<InterfaceState> result;
    for (const auto &iface : QNetworkInterface::allInterfaces()) {
        InterfaceState info;
        info.name = iface.name().toStdString();
        const auto flags = iface.flags();
        info.running = flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning);
        info.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        switch (iface.type()) {
        case QNetworkInterface::Wifi:
            info.kind = InterfaceState::Kind::wifi;
            break;
        case QNetworkInterface::Ethernet:
            info.kind = InterfaceState::Kind::ethernet;
            break;
        case QNetworkInterface::Ppp:
            info.kind = InterfaceState::Kind::ppp;
            break;
        case QNetworkInterface::Ieee80216:
        case QNetworkInterface::Phonet:
            info.kind = InterfaceState::Kind::mobile;
            break;
        default:
            info.kind = InterfaceState::Kind::other;
            break;
        }
        // Overrides the kind chosen above: a point-to-point tunnel whose type fell to `other`
        // becomes `ppp`. Loopback keeps its kind.
        if (flags.testFlag(QNetworkInterface::IsPointToPoint) && !info.loopback)
            info.kind = InterfaceState::Kind::ppp;
        result.push_back(std::move(info));
    }
    return result;
}

void QtConnectivity::check()
{
    if (!m_listener)
        return;
    bool reachable = true;
    // Without a loaded backend the instance is null and the network counts as reachable. With one,
    // only Disconnected counts as offline; Unknown does not.
    if (auto *info = QNetworkInformation::instance())
        reachable = info->reachability() != QNetworkInformation::Reachability::Disconnected;
    auto types = connectionTypesOf(scanInterfaces(), reachable);
    if (types == m_last)
        return;
    m_last = types;
    // Remembered and copied before the call, because the listener may call setListener, which
    // would otherwise replace the function while it runs.
    auto listener = m_listener;
    listener(types);
}
