#pragma once

#include <memory>
#include <optional>

#include "models/selector_states.h"
#include "state/provider_container.h"
#include "state/subscription.h"

#include <qcoro/qcorotask.h>

class ProxyPlugin;

// Keeps the operating system's proxy in step with the application: pointed at the local mixed port
// (with the bypass list) while proxying runs and the system-proxy setting is on, cleared otherwise.
// It acts once per real change of the system-proxy state, and once at creation, so a proxy left
// behind by an earlier run is cleared at start-up. Updates run one after another: a change made
// while the system is still answering waits, and of the changes that waited only the newest is
// applied, so the last requested state is always the one applied last.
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

    struct Chain
    {
        bool running = false;
        std::optional<ProxyState> pending;
    };
    static QCoro::Task<void> drain(ProxyPlugin *plugin, std::shared_ptr<Chain> chain);

    ProxyPlugin *m_plugin;
    std::optional<ProxyState> m_previous;
    // Shared with the running update, which may outlive the manager.
    std::shared_ptr<Chain> m_chain = std::make_shared<Chain>();
    state::Subscription m_subscription;
};
