// The profile list, the view facts and the settings document on the application's providers.
#include "provider_controller_store.h"

#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/network_detection.h"
#include "providers/settings_providers.h"
#include "state/ref.h"

// Hands out a copy of the list, so a caller can loop over it while the store changes.
std::vector<Profile> ProviderControllerStore::profiles() const { return m_container.read(profilesProvider); }
std::optional<std::int64_t> ProviderControllerStore::currentProfileId() const
{
    return m_container.read(currentProfileIdProvider);
}
void ProviderControllerStore::setCurrentProfileId(std::optional<std::int64_t> id)
{
    m_container.notifier(currentProfileIdProvider).setState(id);
}
void ProviderControllerStore::deleteProfile(std::int64_t id) { m_container.notifier(profilesProvider).del(id); }
void ProviderControllerStore::reorderProfiles(std::vector<Profile> profiles)
{
    m_container.notifier(profilesProvider).reorder(profiles);
}
// The key picks one mark out of a family: setting the mark for "a" leaves the one for "b" as it
// was.
void ProviderControllerStore::setIsUpdating(const std::string &updatingKey, bool updating)
{
    m_container.notifier(isUpdatingProvider(updatingKey)).setState(updating);
}
void ProviderControllerStore::setStartupSubscriptionUpdating(bool updating)
{
    m_container.notifier(startupSubscriptionUpdatingProvider).setState(updating);
}
// Swaps the whole table for an empty one, where removeDelayNames hands the notifier just the names
// to drop.
void ProviderControllerStore::clearDelays() { m_container.notifier(delayDataSourceProvider).setState(DelayMap{}); }
void ProviderControllerStore::removeDelayNames(const std::set<std::string> &names)
{
    m_container.notifier(delayDataSourceProvider).removeDelayNames(names);
}
void ProviderControllerStore::setCurrentPageLabel(PageLabel label)
{
    m_container.notifier(currentPageLabelProvider).setState(label);
}
bool ProviderControllerStore::backBlock() const { return m_container.read(backBlockProvider); }
void ProviderControllerStore::setBackBlock(bool block) { m_container.notifier(backBlockProvider).setState(block); }
Config ProviderControllerStore::config() const { return m_container.read(configProvider); }
void ProviderControllerStore::setViewSize(QSizeF size) { m_container.notifier(viewSizeProvider).setState(size); }
void ProviderControllerStore::setSystemBrightness(Brightness brightness)
{
    m_container.notifier(systemBrightnessProvider).setState(brightness);
}
void ProviderControllerStore::setLocalIp(std::optional<std::string> ip)
{
    // An empty optional is passed on like an address, so the caller can also take the address
    // away.
    m_container.notifier(localIpProvider).setState(std::move(ip));
}
NetworkDetectionState ProviderControllerStore::networkDetection() const
{
    return m_container.read(networkDetectionProvider);
}

// Waits for the scripts' data before collecting ids, so a call made while they load does not
// return early with a partial list. The ids keep the order of the scripts; with no scripts the
// result is an empty vector, and a failed wait leaves through the returned task.
QCoro::Task<std::vector<std::int64_t>> ProviderControllerStore::scriptIds()
{
    auto waiting = state::dataOf(m_container, scriptsProvider);
    const std::vector<Script> scripts = co_await std::move(waiting);
    std::vector<std::int64_t> ids;
    for (const auto &script : scripts)
        ids.push_back(script.id);
    co_return ids;
}

// Gives only the status; the message stored beside it by setDdnsDetection is not returned.
DdnsDetectionStatus ProviderControllerStore::ddnsDetectionStatus() const
{
    return m_container.read(ddnsSmartDetectionProvider).status;
}

void ProviderControllerStore::setDdnsDetection(DdnsDetectionStatus status, const std::string &message)
{
    // Status and message travel in one call, so the notifier gets a matching pair and not two
    // separate changes.
    m_container.notifier(ddnsSmartDetectionProvider).update(status, message);
}
