/*
 * This adapter lets code that knows just the ProxyStore interface work on the live providers of
 * one container, which it is given at construction.
 */
#pragma once

#include "providers/proxy_store.h"
#include "state/provider_container.h"

// The groups, delays and external providers held in the application's providers of the same
// names.
class ProviderProxyStore final : public ProxyStore
{
public:
    explicit ProviderProxyStore(state::ProviderContainer &container) : m_container(container) {}

    std::vector<Group> groups() const override;
    void setGroups(std::vector<Group> groups) override;
    std::vector<Group> currentGroups() const override;
    DelayMap delayMap() const override;
    void setDelay(const Delay &delay) override;
    void setDelays(const std::vector<Delay> &delays) override;
    // Drops all results, unlike removeDelayNames, which keeps those of the names not given.
    void clearDelays() override;
    void removeDelayNames(const std::set<std::string> &names) override;
    std::int64_t addSortNum() override;
    ProxiesSortType proxiesSortType() const override;
    int proxiesColumns() const override;
    void setProviders(std::vector<ExternalProvider> providers) override;
    void setProvider(const std::optional<ExternalProvider> &provider) override;

private:
    // Not owned, so the container must outlive this store. Two stores on the same container share
    // their state.
    state::ProviderContainer &m_container;
};
