/*
 * Supplies the proxies views with their container, controller, test runner and provider functions.
 * An installed environment takes precedence over the one of() builds from the ScreenServices of
 * the given object. ScopedProxiesEnvironment installs one for its lifetime.
 */
#include "views/proxies/proxies_environment.h"

#include "cloud/cloud_request.h"
#include "screen_services/screen_services.h"

namespace {

std::optional<ProxiesEnvironment> &installed()
{
    // One slot for the whole process, created on first use and empty until a scope fills it.
    static std::optional<ProxiesEnvironment> environment;
    return environment;
}

} // namespace

ProxiesEnvironment ProxiesEnvironment::of(const QObject *viewModel)
{
    if (installed())
        return *installed();
    ProxiesEnvironment environment;
    const ScreenServices services = ScreenServices::of(viewModel);
    // Until the services are ready the caller gets a default environment.
    if (!services.ready())
        return environment;
    environment.container = services.container;
    environment.controller = services.controller;
    environment.runner = services.delayTestRunner;
    std::function<void(std::vector<UpdatingMessage>)> showResults;
    // Without a dialog function showResults stays empty, and runUpdateAll() then skips it.
    if (auto show = services.showAllUpdatingMessagesDialog) {
        showResults = [show](std::vector<UpdatingMessage> messages) {
            auto dialog = show(std::move(messages));
            Q_UNUSED(dialog);
        };
    }
    environment.providers = ProvidersLogic::applicationDependencies(*services.controller, services.core, std::move(showResults));
    if (CloudRequest *cloud = services.cloudRequest) {
        environment.fetchDdnsAfterDisplayed = [cloud] {
            auto run = cloud->fetchDdnsAfterProxyLinesDisplayed();
            Q_UNUSED(run);
        };
    }
    return environment;
}

ScopedProxiesEnvironment::ScopedProxiesEnvironment(ProxiesEnvironment environment) : m_previous(installed())
{
    installed() = std::move(environment);
}

ScopedProxiesEnvironment::~ScopedProxiesEnvironment()
{
    // Puts back what was installed before, so nested scopes must end in reverse order.
    installed() = m_previous;
}
