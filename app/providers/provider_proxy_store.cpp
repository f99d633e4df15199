/*
 * Groups, delays and external providers are read from and written to the container's providers,
 * with no copy held here. The getters return the value at the time of the call, so a caller that
 * needs later changes has to read again.
 */
#include "provider_proxy_store.h"

#include "providers/app_state_providers.h"
#include "providers/group_state_providers.h"
#include "providers/settings_providers.h"

std::vector<Group> ProviderProxyStore::groups() const { return m_container.read(groupsProvider); }
void ProviderProxyStore::setGroups(std::vector<Group> groups)
{
    // Replaces the whole list; nothing is merged with the groups held before.
    m_container.notifier(groupsProvider).setState(std::move(groups));
}
std::vector<Group> ProviderProxyStore::currentGroups() const
{
    // The provider holds a GroupsState record, so the list is taken out of its value field.
    return m_container.read(currentGroupsStateProvider).value;
}
DelayMap ProviderProxyStore::delayMap() const { return m_container.read(delayDataSourceProvider); }
void ProviderProxyStore::setDelay(const Delay &delay) { m_container.notifier(delayDataSourceProvider).setDelay(delay); }
void ProviderProxyStore::setDelays(const std::vector<Delay> &delays)
{
    // The batch goes over in one call; looping over setDelay would tell the watchers once per
    // result.
    m_container.notifier(delayDataSourceProvider).setDelays(delays);
}
// An empty map replaces the whole table, so the results of every test URL go at once.
void ProviderProxyStore::clearDelays() { m_container.notifier(delayDataSourceProvider).setState(DelayMap{}); }
void ProviderProxyStore::removeDelayNames(const std::set<std::string> &names)
{
    m_container.notifier(delayDataSourceProvider).removeDelayNames(names);
}
std::int64_t ProviderProxyStore::addSortNum() { return m_container.notifier(sortNumProvider).add(); }
ProxiesSortType ProviderProxyStore::proxiesSortType() const
{
    return m_container.read(proxiesStyleSettingProvider).sortType;
}
int ProviderProxyStore::proxiesColumns() const { return m_container.read(getProxiesColumnsProvider); }
void ProviderProxyStore::setProviders(std::vector<ExternalProvider> providers)
{
    m_container.notifier(providersProvider).setState(std::move(providers));
}
void ProviderProxyStore::setProvider(const std::optional<ExternalProvider> &provider)
{
    m_container.notifier(providersProvider).setProvider(provider);
}
