/*
 * Passes the controller's reads and writes on to the state providers in m_container. A read
 * returns the provider's present value, while a write goes through the provider's notifier, which
 * either replaces the state, applies a function to it or runs an operation of its own. The methods
 * keep no copies, so they affect one another only through the providers they share: the delays,
 * for instance, are read, set singly or in bulk, and emptied through the same one. Only the setup
 * state is waited for; the other calls finish without suspending.
 */
#include "provider_controller_store.h"

#include <memory>

#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/group_state_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "state/ref.h"

CoreStatus ProviderControllerStore::coreStatus() const { return m_container.read(coreStatusProvider); }
void ProviderControllerStore::setCoreStatus(CoreStatus status) { m_container.notifier(coreStatusProvider).setState(status); }
// An empty optional is passed on as the new state like a number is, so it replaces the run time
// held before.
void ProviderControllerStore::setRunTime(std::optional<std::int64_t> runTime)
{
    m_container.notifier(runTimeProvider).setState(runTime);
}
bool ProviderControllerStore::isStart() const { return m_container.read(isStartProvider); }
bool ProviderControllerStore::realTunEnable() const { return m_container.read(realTunEnableProvider); }
void ProviderControllerStore::setRealTunEnable(bool enable) { m_container.notifier(realTunEnableProvider).setState(enable); }
bool ProviderControllerStore::isInit() const { return m_container.read(initProvider); }
void ProviderControllerStore::setInit(bool init) { m_container.notifier(initProvider).setState(init); }
std::int64_t ProviderControllerStore::version() const { return m_container.read(versionProvider); }

ClashConfig ProviderControllerStore::patchClashConfig() const { return m_container.read(patchClashConfigProvider); }
// The caller's function gets the present settings and returns the complete replacement, so fields
// it does not mean to change must be copied over from its argument.
void ProviderControllerStore::updatePatchClashConfig(const std::function<ClashConfig(const ClashConfig &)> &update)
{
    m_container.notifier(patchClashConfigProvider).update(update);
}
// Returned by value: a caller holding the result across a suspension keeps the old settings and
// has to read again to see a later change.
AppSettingProps ProviderControllerStore::appSetting() const { return m_container.read(appSettingProvider); }
NetworkProps ProviderControllerStore::networkSetting() const { return m_container.read(networkSettingProvider); }
bool ProviderControllerStore::overrideDns() const { return m_container.read(overrideDnsProvider); }

std::optional<Profile> ProviderControllerStore::currentProfile() const { return m_container.read(currentProfileProvider); }
QCoro::Task<void> ProviderControllerStore::putProfile(Profile profile)
{
    // A QCoro task starts running when it is called, so the profile is already put when the caller
    // receives the task; awaiting it adds no delay.
    m_container.notifier(profilesProvider).put(profile);
    co_return;
}
std::map<std::string, std::string> ProviderControllerStore::selectedMap() const
{
    return m_container.read(selectedMapProvider);
}

// The provider is chosen by the profile id, and an empty id is passed on as well, which is how a
// setup without a current profile asks for its state.
QCoro::Task<SetupState> ProviderControllerStore::setupState(std::optional<std::int64_t> profileId)
{
    // This state may not be ready yet, so it is awaited through dataOf instead of being read
    // directly like the others. A failure while waiting reaches the caller.
    auto waiting = state::dataOf(m_container, setupStateProvider(profileId));
    co_return co_await std::move(waiting);
}

void ProviderControllerStore::addTraffic(Traffic traffic) { m_container.notifier(trafficsProvider).addTraffic(traffic); }
void ProviderControllerStore::clearTraffics() { m_container.notifier(trafficsProvider).clear(); }
void ProviderControllerStore::setTotalTraffic(Traffic traffic) { m_container.notifier(totalTrafficProvider).setState(traffic); }
// The tag selects the loading state, so start and stop must be given the same tag to act on the
// same indicator.
void ProviderControllerStore::startLoading(LoadingTag tag) { m_container.notifier(loadingProvider(tag)).start(); }
void ProviderControllerStore::stopLoading(LoadingTag tag) { m_container.notifier(loadingProvider(tag)).stop(); }
void ProviderControllerStore::addCheckIp() { m_container.notifier(checkIpNumProvider).add(); }
TrayState ProviderControllerStore::trayState() const { return m_container.read(trayStateProvider); }
UpdateParams ProviderControllerStore::updateParams() const { return m_container.read(updateParamsProvider); }
void ProviderControllerStore::updateAppSetting(const std::function<AppSettingProps(const AppSettingProps &)> &update)
{
    m_container.notifier(appSettingProvider).update(update);
}
void ProviderControllerStore::updateNetworkSetting(const std::function<NetworkProps(const NetworkProps &)> &update)
{
    m_container.notifier(networkSettingProvider).update(update);
}
// Replaces the three states with new empty ones. The bound goes to both lists: with 500, logs and
// requests each get their own FixedList built with 500, while the delay map takes no bound.
void ProviderControllerStore::resetDelaysLogsAndRequests(std::size_t bound)
{
    m_container.notifier(delayDataSourceProvider).setState(DelayMap{});
    m_container.notifier(logsProvider).setState(FixedList<Log>(bound));
    m_container.notifier(requestsProvider).setState(FixedList<TrackerInfo>(bound));
}

// ----- groups and proxies
std::vector<Group> ProviderControllerStore::groups() const { return m_container.read(groupsProvider); }
void ProviderControllerStore::setGroups(std::vector<Group> groups)
{
    // The vector is taken by value and moved on, so a caller that moves its list in avoids copying
    // the groups.
    m_container.notifier(groupsProvider).setState(std::move(groups));
}
DelayMap ProviderControllerStore::delayMap() const { return m_container.read(delayDataSourceProvider); }
// Goes to the provider that delayMap reads and resetDelaysLogsAndRequests empties, so a delay
// arriving after a reset is entered into the new map.
void ProviderControllerStore::setDelay(const Delay &delay) { m_container.notifier(delayDataSourceProvider).setDelay(delay); }
void ProviderControllerStore::setDelays(const std::vector<Delay> &delays)
{
    m_container.notifier(delayDataSourceProvider).setDelays(delays);
}
std::int64_t ProviderControllerStore::addSortNum() { return m_container.notifier(sortNumProvider).add(); }
ProxiesSortType ProviderControllerStore::proxiesSortType() const
{
    // Only the sort type is taken out of the style settings, so callers do not depend on the rest
    // of them.
    return m_container.read(proxiesStyleSettingProvider).sortType;
}
void ProviderControllerStore::setProviders(std::vector<ExternalProvider> providers)
{
    m_container.notifier(providersProvider).setState(std::move(providers));
}
// Hands a single provider to the same notifier whose whole list setProviders replaces. An empty
// optional is forwarded unchecked, leaving that case to the notifier.
void ProviderControllerStore::setProvider(const std::optional<ExternalProvider> &provider)
{
    m_container.notifier(providersProvider).setProvider(provider);
}
bool ProviderControllerStore::isMobile() const { return m_container.read(isMobileViewProvider); }
std::vector<Group> ProviderControllerStore::currentGroups() const
{
    // The state wraps the list, so value is unpacked here and callers get a plain vector, as they
    // do from groups.
    return m_container.read(currentGroupsStateProvider).value;
}
std::optional<std::string> ProviderControllerStore::selectedProxyName(const std::string &groupName) const
{
    // Looked up per group name; an empty result means the provider has no name to give for that
    // group.
    return m_container.read(getSelectedProxyNameProvider(groupName));
}
int ProviderControllerStore::proxiesColumns() const { return m_container.read(getProxiesColumnsProvider); }
std::string ProviderControllerStore::realTestUrl(const std::optional<std::string> &url) const
{
    // An absent URL is forwarded as it is, so which test URL applies then is decided in the
    // provider and not by the callers.
    return m_container.read(realTestUrlProvider(url));
}
