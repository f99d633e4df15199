/*
 * Creates profiles, converts them to and from JSON, text and hashes, and keeps their labels apart
 * within a list. Adding goes through copyAndAddProfile, which asks getLabel for a free label and
 * then replaces or appends by id. Neither changes the caller's list, so the caller must store what
 * is returned. A blank label is allowed: the id stands in for it, both in realLabel and in the
 * check for duplicates.
 */
#include "models/profile.h"

#include <algorithm>

#include "common/snowflake.h"
#include "common/utils.h"
#include "models/date_time_json.h"
#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"
#include "common/string_extension.h"

namespace {

using StringExtension::isAsciiBlank;
using StringExtension::trimAsciiWhitespace;

} // namespace

// An absent label becomes "", which realLabel shows as the id. Fields other than the id, label and
// url keep their defaults.
Profile Profile::normal(const std::optional<std::string> &label, const std::string &url)
{
    Profile profile;
    profile.id = snowflake().id();
    profile.label = label.value_or("");
    profile.url = url;
    return profile;
}

std::string Profile::realLabel() const
{
    // " Home " gives "Home", and a blank label on profile 42 gives "42".
    return isAsciiBlank(label) ? std::to_string(id) : trimAsciiWhitespace(label);
}

Json toJson(const Profile &profile)
{
    using JsonWrite::value;
    // JsonWrite::value has no case for a set, so the array is filled by hand.
    Json unfold = Json::array();
    for (const auto &name : profile.unfoldSet)
        unfold.push_back(name);
    return {
        {"id", profile.id},
        {"label", profile.label},
        {"currentGroupName", value(profile.currentGroupName)},
        {"url", profile.url},
        {"lastUpdateDate", DateTimeJson::write(profile.lastUpdateDate)},
        {"autoUpdateDuration", profile.autoUpdateDuration.count()},
        {"subscriptionInfo", value(profile.subscriptionInfo)},
        {"autoUpdate", profile.autoUpdate},
        {"selectedMap", value(profile.selectedMap)},
        {"unfoldSet", std::move(unfold)},
        {"overwriteType", value(profile.overwriteType)},
        {"scriptId", value(profile.scriptId)},
        {"order", value(profile.order)},
    };
}

template <>
Profile fromJson<Profile>(const Json &json)
{
    const Json &object = JsonRead::object(json, "Profile");
    Profile profile;
    JsonRead::require(object, "id", profile.id);
    JsonRead::get(object, "label", profile.label);
    JsonRead::get(object, "currentGroupName", profile.currentGroupName);
    JsonRead::get(object, "url", profile.url);
    DateTimeJson::get(object, "lastUpdateDate", profile.lastUpdateDate);
    // The number is a count of microseconds, as toJson writes it: 3600000000 is one hour. Unlike
    // most keys here it is required, so a document without it fails.
    profile.autoUpdateDuration = std::chrono::microseconds(JsonRead::require<std::int64_t>(object, "autoUpdateDuration"));
    JsonRead::get(object, "subscriptionInfo", profile.subscriptionInfo);
    JsonRead::get(object, "autoUpdate", profile.autoUpdate);
    JsonRead::get(object, "selectedMap", profile.selectedMap);
    // The names are read as a list first, because JsonRead has no conversion to a set.
    std::vector<std::string> unfold;
    JsonRead::get(object, "unfoldSet", unfold);
    profile.unfoldSet.insert(unfold.begin(), unfold.end());
    JsonRead::get(object, "overwriteType", profile.overwriteType);
    JsonRead::get(object, "scriptId", profile.scriptId);
    JsonRead::get(object, "order", profile.order);
    return profile;
}

std::string toString(const Profile &profile)
{
    return RecordText::Builder("Profile")
        .field("id", profile.id)
        .field("label", profile.label)
        .field("currentGroupName", profile.currentGroupName)
        .field("url", profile.url)
        .field("lastUpdateDate", profile.lastUpdateDate)
        .field("autoUpdateDuration", std::to_string(profile.autoUpdateDuration.count()) + "us")
        .field("subscriptionInfo", profile.subscriptionInfo)
        .field("autoUpdate", profile.autoUpdate)
        .field("selectedMap", profile.selectedMap)
        .field("unfoldSet", std::vector<std::string>(profile.unfoldSet.begin(), profile.unfoldSet.end()))
        .field("overwriteType", profile.overwriteType)
        .field("scriptId", profile.scriptId)
        .field("order", profile.order)
        .str();
}

std::size_t std::hash<Profile>::operator()(const Profile &p) const noexcept
{
    return RecordHash::of(p.id, p.label, p.currentGroupName, p.url, p.lastUpdateDate, p.autoUpdateDuration.count(),
                          p.subscriptionInfo, p.autoUpdate, p.selectedMap,
                          std::vector<std::string>(p.unfoldSet.begin(), p.unfoldSet.end()), p.overwriteType,
                          p.scriptId, p.order);
}

namespace ProfilesExt {

std::optional<Profile> getProfile(const std::vector<Profile> &profiles, std::optional<std::int64_t> id)
{
    if (!id)
        return std::nullopt;
    auto it = std::find_if(profiles.begin(), profiles.end(), [&](const Profile &p) { return p.id == *id; });
    if (it == profiles.end())
        return std::nullopt;
    return *it;
}

// Finds a label that no other profile uses. If "Home" is taken, Utils::getOverwriteLabel derives a
// new label from it, and the loop tests that one in turn. It ends only when a derived label is
// free.
std::string getLabel(const std::vector<Profile> &profiles, const std::string &label, std::int64_t id)
{
    std::string current = label;
    while (true) {
        std::string candidate = isAsciiBlank(current) ? std::to_string(id) : trimAsciiWhitespace(current);
        // The profile's own entry is skipped by id, so saving it again under the same label
        // doesn't rename it.
        bool taken = std::any_of(profiles.begin(), profiles.end(),
                                 [&](const Profile &p) { return p.id != id && p.label == candidate; });
        // The label is returned as entered, not as compared: a free " Home " keeps its spaces, and
        // a blank label stays blank instead of becoming the id.
        if (!taken)
            return current;
        current = Utils::getOverwriteLabel(candidate);
    }
}

// Returns the new list together with the profile as stored, since its label may differ from the
// one passed in.
std::pair<std::vector<Profile>, Profile> copyAndAddProfile(const std::vector<Profile> &profiles,
                                                           const Profile &profile)
{
    Profile stored = profile;
    stored.label = getLabel(profiles, profile.label, profile.id);
    std::vector<Profile> list = profiles;
    // A known id is replaced in place, which keeps its position in the list; a new one goes to the
    // end.
    auto it = std::find_if(list.begin(), list.end(), [&](const Profile &p) { return p.id == stored.id; });
    if (it != list.end())
        *it = stored;
    else
        list.push_back(stored);
    return {std::move(list), std::move(stored)};
}

} // namespace ProfilesExt
