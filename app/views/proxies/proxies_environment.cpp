#include "views/proxies/proxies_environment.h"

#include "cloud/cloud_request.h"
#include "shell/app_services.h"
#include "views/proxies/delay_test_runner.h"

namespace {

std::optional<ProxiesEnvironment> &installed()
{
    static std::optional<ProxiesEnvironment> environment;
    return environment;
}

} // namespace

ProxiesEnvironment ProxiesEnvironment::current()
{
    if (installed())
        return *installed();
    ProxiesEnvironment environment;
    AppServices *services = AppServices::current();
    if (!services || !services->isLoaded())
        return environment;
    environment.container = &services->container();
    environment.controller = &services->controller();
    environment.runner = delayTestRunner();
    environment.providers = ProvidersScreen::applicationDependencies();
    environment.fetchDdnsAfterDisplayed = [] {
        auto run = CloudRequest::instance().fetchDdnsAfterProxyLinesDisplayed();
        Q_UNUSED(run);
    };
    return environment;
}

ScopedProxiesEnvironment::ScopedProxiesEnvironment(ProxiesEnvironment environment) : m_previous(installed())
{
    installed() = std::move(environment);
}

ScopedProxiesEnvironment::~ScopedProxiesEnvironment()
{
    installed() = m_previous;
}
