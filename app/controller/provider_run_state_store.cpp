/*
 * Serves the run's state by forwarding to providers of one shared container, reading values
 * directly and changing them through notifiers. Nothing is cached in the object, so other stores
 * over the same container see the same state. The started flag, the version and the tray state can
 * only be read through this class; their values are produced elsewhere.
 */
#include "provider_run_state_store.h"

#include "providers/app_state_providers.h"
#include "providers/family_providers.h"
#include "providers/tray_state_providers.h"

CoreStatus ProviderRunStateStore::coreStatus() const { return m_container.read(coreStatusProvider); }
void ProviderRunStateStore::setCoreStatus(CoreStatus status) { m_container.notifier(coreStatusProvider).setState(status); }
void ProviderRunStateStore::setRunTime(std::optional<std::int64_t> runTime)
{
    m_container.notifier(runTimeProvider).setState(runTime);
}
bool ProviderRunStateStore::isStart() const { return m_container.read(isStartProvider); }
bool ProviderRunStateStore::realTunEnable() const { return m_container.read(realTunEnableProvider); }
void ProviderRunStateStore::setRealTunEnable(bool enable) { m_container.notifier(realTunEnableProvider).setState(enable); }
bool ProviderRunStateStore::isInit() const { return m_container.read(initProvider); }
void ProviderRunStateStore::setInit(bool init) { m_container.notifier(initProvider).setState(init); }
std::int64_t ProviderRunStateStore::version() const { return m_container.read(versionProvider); }
TrayState ProviderRunStateStore::trayState() const { return m_container.read(trayStateProvider); }
// Adds one sample to those already held, while setTotalTraffic replaces a single value.
void ProviderRunStateStore::addTraffic(Traffic traffic) { m_container.notifier(trafficsProvider).addTraffic(traffic); }
void ProviderRunStateStore::clearTraffics() { m_container.notifier(trafficsProvider).clear(); }
void ProviderRunStateStore::setTotalTraffic(Traffic traffic) { m_container.notifier(totalTrafficProvider).setState(traffic); }
// The tag picks the loading mark, so a stopLoading must use the same tag as its start.
void ProviderRunStateStore::startLoading(LoadingTag tag) { m_container.notifier(loadingProvider(tag)).start(); }
void ProviderRunStateStore::stopLoading(LoadingTag tag) { m_container.notifier(loadingProvider(tag)).stop(); }
// Replaces the contents instead of trimming them: old logs and requests are dropped, and both
// lists are built anew from the same bound. The three writes are separate steps, with the delays
// going first.
void ProviderRunStateStore::resetDelaysLogsAndRequests(std::size_t bound)
{
    m_container.notifier(delayDataSourceProvider).setState(DelayMap{});
    m_container.notifier(logsProvider).setState(FixedList<Log>(bound));
    m_container.notifier(requestsProvider).setState(FixedList<TrackerInfo>(bound));
}
void ProviderRunStateStore::addCheckIp() { m_container.notifier(checkIpNumProvider).add(); }
