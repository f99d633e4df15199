#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/profile.h"
#include "models/setup_state.h"

// The profile list and the current profile with its selections, as the controller and the DDNS
// rewrite read and change them. The provider container implements it with the profile providers
// of the same names.
class ProfileStore
{
public:
    virtual ~ProfileStore() = default;

    virtual std::vector<Profile> profiles() const = 0;
    virtual std::optional<Profile> currentProfile() const = 0;
    virtual std::optional<std::int64_t> currentProfileId() const = 0;
    virtual void setCurrentProfileId(std::optional<std::int64_t> id) = 0;
    // Keeps only this profile (the list never holds more than one).
    virtual QCoro::Task<void> putProfile(Profile profile) = 0;
    // Removes the profile from the list and from the database.
    virtual void deleteProfile(std::int64_t id) = 0;
    // Only the first entry stays, and is persisted.
    virtual void reorderProfiles(std::vector<Profile> profiles) = 0;
    // The current profile's group -> selected proxy.
    virtual std::map<std::string, std::string> selectedMap() const = 0;
    virtual std::optional<std::string> selectedProxyName(const std::string &groupName) const = 0;
    virtual QCoro::Task<SetupState> setupState(std::optional<std::int64_t> profileId) = 0;
    // The per-profile flag shown while its subscription is being updated.
    virtual void setIsUpdating(const std::string &updatingKey, bool updating) = 0;
    virtual void setStartupSubscriptionUpdating(bool updating) = 0;
    // The ids of the stored override scripts, once the list is loaded.
    virtual QCoro::Task<std::vector<std::int64_t>> scriptIds() = 0;
};
