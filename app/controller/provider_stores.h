#pragma once

#include "controller/controller_stores.h"
#include "state/provider_container.h"

// Every feature's store on the application's providers of one container: what the running
// application hands the controller.
ControllerStores providerStores(state::ProviderContainer &container);
