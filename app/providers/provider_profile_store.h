/*
 * Code written against the ProfileStore interface gets the same state that the screens watch,
 * because each call is served by one container handed in at construction.
 */
#pragma once

#include "providers/profile_store.h"
#include "state/provider_container.h"

// The profile list, the current profile and its selections held in the application's providers
// of the same names.
class ProviderProfileStore final : public ProfileStore
{
public:
    explicit ProviderProfileStore(state::ProviderContainer &container) : m_container(container) {}

    std::vector<Profile> profiles() const override;
    std::optional<Profile> currentProfile() const override;
    std::optional<std::int64_t> currentProfileId() const override;
    void setCurrentProfileId(std::optional<std::int64_t> id) override;
    // The profile is taken by value so that the coroutine frame owns it, whatever the caller does
    // with its own copy.
    QCoro::Task<void> putProfile(Profile profile) override;
    void deleteProfile(std::int64_t id) override;
    void reorderProfiles(std::vector<Profile> profiles) override;
    std::map<std::string, std::string> selectedMap() const override;
    std::optional<std::string> selectedProxyName(const std::string &groupName) const override;
    QCoro::Task<SetupState> setupState(std::optional<std::int64_t> profileId) override;
    void setIsUpdating(const std::string &updatingKey, bool updating) override;
    void setStartupSubscriptionUpdating(bool updating) override;
    QCoro::Task<std::vector<std::int64_t>> scriptIds() override;

private:
    // Not owned: the container must outlive this store. Being a reference, it also lets const
    // methods call its non-const members.
    state::ProviderContainer &m_container;
};
