#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QDateTime>

#include "enum/enums.h"
#include "models/json_reader.h"
#include "models/subscription_info.h"

// The user's subscription: where its document comes from and the per-profile choices.
struct Profile
{
    std::int64_t id = 0;
    std::string label;
    std::optional<std::string> currentGroupName;
    std::string url;
    std::optional<QDateTime> lastUpdateDate;
    std::chrono::microseconds autoUpdateDuration = std::chrono::hours(24);
    std::optional<SubscriptionInfo> subscriptionInfo;
    bool autoUpdate = true;
    std::map<std::string, std::string> selectedMap;
    std::set<std::string> unfoldSet;
    OverwriteType overwriteType = OverwriteType::standard;
    std::optional<std::int64_t> scriptId;
    std::optional<std::int64_t> order;

    bool operator==(const Profile &) const = default;

    // A new profile with a fresh id; an absent label gives "".
    static Profile normal(const std::optional<std::string> &label = std::nullopt, const std::string &url = {});

    ProfileType type() const { return url.empty() ? ProfileType::file : ProfileType::url; }
    // Key of the per-item "updating" flag shown by the screens.
    std::string updatingKey() const { return "profile_" + std::to_string(id); }
    // The trimmed label, or the id when the label is blank.
    std::string realLabel() const;
};

Json toJson(const Profile &profile);
std::string toString(const Profile &profile);

template <>
struct std::hash<Profile>
{
    std::size_t operator()(const Profile &profile) const noexcept;
};

namespace ProfilesExt {

std::optional<Profile> getProfile(const std::vector<Profile> &profiles, std::optional<std::int64_t> id);

// A copy of the list in which the profile (its label made unique among the others) replaces the
// entry with its id, or is appended; returns the new list and the profile as stored.
std::pair<std::vector<Profile>, Profile> copyAndAddProfile(const std::vector<Profile> &profiles,
                                                           const Profile &profile);

// The label unchanged when no other profile carries it (blank labels compare as the id),
// otherwise with "(n)" appended or raised until it is unique.
std::string getLabel(const std::vector<Profile> &profiles, const std::string &label, std::int64_t id);

} // namespace ProfilesExt
