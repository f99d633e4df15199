/*
 * Calls on the profile store are passed on to the provider container. Reads return a provider's
 * present value, and writes go through the notifier that owns the value, so nothing is cached
 * here. setupState and scriptIds suspend until their asynchronous provider has data, while
 * putProfile finishes without waiting.
 */
#include "provider_profile_store.h"

#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/group_state_providers.h"
#include "providers/profile_state_providers.h"
#include "providers/settings_providers.h"
#include "state/ref.h"

// The list is returned by value, so changes the caller makes to it do not reach the provider.
std::vector<Profile> ProviderProfileStore::profiles() const { return m_container.read(profilesProvider); }
std::optional<Profile> ProviderProfileStore::currentProfile() const { return m_container.read(currentProfileProvider); }
std::optional<std::int64_t> ProviderProfileStore::currentProfileId() const
{
    return m_container.read(currentProfileIdProvider);
}
void ProviderProfileStore::setCurrentProfileId(std::optional<std::int64_t> id)
{
    m_container.notifier(currentProfileIdProvider).setState(id);
}
QCoro::Task<void> ProviderProfileStore::putProfile(Profile profile)
{
    // Nothing is awaited, so the task is complete as soon as put has returned.
    m_container.notifier(profilesProvider).put(profile);
    co_return;
}
void ProviderProfileStore::deleteProfile(std::int64_t id) { m_container.notifier(profilesProvider).del(id); }
void ProviderProfileStore::reorderProfiles(std::vector<Profile> profiles)
{
    m_container.notifier(profilesProvider).reorder(profiles);
}
std::map<std::string, std::string> ProviderProfileStore::selectedMap() const
{
    return m_container.read(selectedMapProvider);
}
std::optional<std::string> ProviderProfileStore::selectedProxyName(const std::string &groupName) const
{
    return m_container.read(getSelectedProxyNameProvider(groupName));
}
QCoro::Task<SetupState> ProviderProfileStore::setupState(std::optional<std::int64_t> profileId)
{
    // The named local lives in the coroutine frame across the suspension; co_await then takes it
    // as an rvalue.
    auto waiting = state::dataOf(m_container, setupStateProvider(profileId));
    co_return co_await std::move(waiting);
}
void ProviderProfileStore::setIsUpdating(const std::string &updatingKey, bool updating)
{
    // Each key has its own flag, so updates of profiles with different keys do not disturb one
    // another.
    m_container.notifier(isUpdatingProvider(updatingKey)).setState(updating);
}
void ProviderProfileStore::setStartupSubscriptionUpdating(bool updating)
{
    m_container.notifier(startupSubscriptionUpdatingProvider).setState(updating);
}
QCoro::Task<std::vector<std::int64_t>> ProviderProfileStore::scriptIds()
{
    auto waiting = state::dataOf(m_container, scriptsProvider);
    const std::vector<Script> scripts = co_await std::move(waiting);
    std::vector<std::int64_t> ids;
    // The ids keep the order of the stored list, and an empty list gives an empty result.
    for (const auto &script : scripts)
        ids.push_back(script.id);
    co_return ids;
}
