#include "providers/app_container.h"

#include "providers/settings_providers.h"

std::unique_ptr<state::ProviderContainer> createAppContainer(std::vector<state::Override> overrides)
{
    auto container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->keepAlive(configProvider);
    return container;
}
