/*
 * Connects the platform's connectivity reports to the application's address checks. The manager
 * only installs and removes the listener; the callback object holds the decision and remembers VPN
 * presence between calls.
 */
#include "connectivity_manager.h"

#include <algorithm>
#include <exception>

#include "common/app_error.h"
#include "common/common_print.h"
#include "controller/app_controller.h"

ConnectivityManager::ConnectivityManager(Connectivity *source, Callback callback) : m_source(source)
{
    if (m_source)
        m_source->setListener(std::move(callback));
}

ConnectivityManager::~ConnectivityManager()
{
    // Clears the listener so no report reaches the callback after this; the source must therefore
    // outlive the manager.
    if (m_source)
        m_source->setListener({});
}

ConnectivityCallback::ConnectivityCallback(std::function<void()> refreshLocalAddress,
                                           std::function<void()> requestAddressCheck)
    : m_refreshLocalAddress(std::move(refreshLocalAddress)), m_requestAddressCheck(std::move(requestAddressCheck))
{
}

ConnectivityCallback ConnectivityCallback::forController(AppController &controller)
{
    AppController *c = &controller;
    return ConnectivityCallback(
        [c] {
            // The controller is passed as a parameter, which the coroutine keeps across
            // suspension, rather than captured in this short-lived lambda. Errors are caught
            // inside because nobody awaits the task.
            auto refresh = [](AppController *controller) -> QCoro::Task<void> {
                try {
                    co_await controller->updateLocalIp();
                } catch (...) {
                    commonPrint().log("updateLocalIp failed: " + describeException(std::current_exception()));
                }
            };
            auto running = refresh(c);
            (void)running;
        },
        [c] { c->addCheckIp(); });
}

void ConnectivityCallback::operator()(const std::vector<ConnectionType> &types)
{
    commonPrint().log("connectivityChanged " + connectionTypesText(types));
    if (m_refreshLocalAddress)
        m_refreshLocalAddress();
    const bool vpn = std::find(types.begin(), types.end(), ConnectionType::vpn) != types.end();
    // Starting without a VPN, reports of none, VPN, VPN ask, skip, ask.
    if (vpn == m_previousVpn && m_requestAddressCheck)
        m_requestAddressCheck();
    m_previousVpn = vpn;
}
