#include "providers/app_container.h"

#include "providers/app_state_providers.h"
#include "providers/settings_providers.h"

std::unique_ptr<state::ProviderContainer> createAppContainer(std::vector<state::Override> overrides)
{
    auto container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->keepAlive(configProvider);
    // The real TUN state is assigned by the controller and read by the next setup; nothing needs to
    // watch it in between (the proxy may be stopped), so the container holds it like the settings.
    container->keepAlive(realTunEnableProvider);
    return container;
}
