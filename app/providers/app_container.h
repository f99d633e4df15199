#pragma once

#include <memory>
#include <vector>

#include "state/provider_container.h"

// The application's one provider container: created with the start-up overrides (app state first,
// then the settings) and holding the settings document (configProvider, which watches all eleven
// settings parts) for its whole life. Without that hold, a settings part changed before any screen
// or manager watches it (the reconciled current profile id at start-up) could be dropped and
// rebuilt from the loaded document. The real TUN state is held the same way: the controller
// assigns it and the next setup reads it, with nothing watching it while the proxy is stopped.
std::unique_ptr<state::ProviderContainer> createAppContainer(std::vector<state::Override> overrides);
