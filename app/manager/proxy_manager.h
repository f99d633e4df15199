#pragma once

#include <optional>

#include "models/selector_states.h"
#include "state/provider_container.h"
#include "state/subscription.h"

class ProxyPlugin;

// Keeps the operating system's proxy in step with the application: pointed at the local mixed port
// (with the bypass list) while proxying runs and the system-proxy setting is on, cleared otherwise.
// It acts once per real change of the system-proxy state, and once at creation, so a proxy left
// behind by an earlier run is cleared at start-up.
class ProxyManager
{
public:
    // `plugin` null: no system proxy on this platform, nothing is done.
    ProxyManager(state::ProviderContainer &container, ProxyPlugin *plugin);
    explicit ProxyManager(state::ProviderContainer &container);
    ProxyManager(const ProxyManager &) = delete;
    ProxyManager &operator=(const ProxyManager &) = delete;

private:
    void onProxyState(const ProxyState &next);

    ProxyPlugin *m_plugin;
    std::optional<ProxyState> m_previous;
    state::Subscription m_subscription;
};
