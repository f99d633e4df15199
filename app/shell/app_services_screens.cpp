/*
 * Fills the bundle of pointers and callbacks that the screens work from, in two stages: a small
 * part at any time, the rest only once the services are loaded.
 */
#include "app_services.h"

#include "controller/global_state.h"
#include "views/proxies/delay_test_runner.h"

ScreenServices AppServices::screenServices()
{
    ScreenServices services;
    // Before the load as well: the sign-in page needs them before the rest is built.
    services.loginState = &m_loginState;
    services.cloudToast = &m_cloudToast;
    services.cloudVersionStorage = &m_cloudVersionStorage;
    services.cloudRequest = &m_cloudRequest;
    services.packageInfo = &m_global.packageInfo;
    if (!isLoaded())
        return services;
    services.container = m_container.get();
    services.controller = m_controller.get();
    services.debouncer = &m_debouncer;
    services.askThrough(m_global);
    services.logout = [this] { return logout(); };
    // Built on the first call after the load and then kept, so later calls hand out the same
    // runner.
    if (!m_delayTestRunner)
        m_delayTestRunner = std::make_unique<DelayTestRunner>(*m_controller);
    services.delayTestRunner = m_delayTestRunner.get();
    services.core = &coreClient();
    return services;
}
