/*
 * Builds the six feature stores over one container and returns them together as shared pointers in
 * a single bundle.
 */
#include "provider_stores.h"

#include "controller/provider_run_state_store.h"
#include "controller/provider_view_store.h"
#include "ddns/provider_ddns_status_store.h"
#include "providers/provider_profile_store.h"
#include "providers/provider_proxy_store.h"
#include "providers/provider_settings_store.h"

ControllerStores providerStores(state::ProviderContainer &container)
{
    // A store later added to ControllerStores needs its own line below, or its member stays as
    // default construction left it.
    ControllerStores stores;
    stores.runState = std::make_shared<ProviderRunStateStore>(container);
    stores.settings = std::make_shared<ProviderSettingsStore>(container);
    stores.profiles = std::make_shared<ProviderProfileStore>(container);
    stores.proxies = std::make_shared<ProviderProxyStore>(container);
    stores.view = std::make_shared<ProviderViewStore>(container);
    stores.ddnsStatus = std::make_shared<ProviderDdnsStatusStore>(container);
    return stores;
}
