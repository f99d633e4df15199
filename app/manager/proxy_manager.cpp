#include "proxy_manager.h"

#include <exception>
#include <string>

#include <qcoro/qcorotask.h>

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/uncaught_errors.h"
#include "plugins/proxy_platform.h"
#include "providers/tray_state_providers.h"

namespace {

// Owns copies of everything it reads, so a manager that goes away meanwhile does not matter.
QCoro::Task<void> applyProxyState(ProxyPlugin *plugin, ProxyState state)
{
    std::exception_ptr failure;
    try {
        if (state.isStart && state.systemProxy) {
            auto start = plugin->startProxy(state.port, state.bassDomain);
            const std::optional<bool> answer = co_await std::move(start);
            if (answer == false)
                commonPrint().log("[ProxyManager] the system refused the proxy on port " + std::to_string(state.port));
        } else {
            auto stop = plugin->stopProxy();
            co_await std::move(stop);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing may escape into the event loop from a detached task: an error of the platform goes
    // to the handler of uncaught errors, a refusal only to the log.
    if (failure) {
        commonPrint().log("[ProxyManager] system proxy update failed: " + describeException(failure));
        UncaughtErrors::report(failure);
    }
}

} // namespace

ProxyManager::ProxyManager(state::ProviderContainer &container)
    : ProxyManager(container, &proxyPlugin())
{}

ProxyManager::ProxyManager(state::ProviderContainer &container, ProxyPlugin *plugin)
    : m_plugin(plugin)
{
    m_subscription = container.listen(
        proxyStateProvider, [this](const ProxyState &next) { onProxyState(next); }, true);
}

void ProxyManager::onProxyState(const ProxyState &next)
{
    if (m_previous == next)
        return;
    m_previous = next;
    if (!m_plugin)
        return;
    // A slow "set" answering after a later "clear" would leave the system pointing at a stopped
    // core: the newest state waits for the update in flight instead.
    m_chain->pending = next;
    if (m_chain->running)
        return;
    auto task = drain(m_plugin, m_chain);
    (void)task;
}

QCoro::Task<void> ProxyManager::drain(ProxyPlugin *plugin, std::shared_ptr<Chain> chain)
{
    chain->running = true;
    while (chain->pending) {
        const ProxyState state = std::move(*chain->pending);
        chain->pending.reset();
        co_await applyProxyState(plugin, state);
    }
    chain->running = false;
}
