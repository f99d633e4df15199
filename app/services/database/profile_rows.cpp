/*
 * Converts profiles and scripts between their model structs and database rows. Writing goes
 * through toCompanion, which names the columns and encodes their values. Reading goes through a
 * Raw struct's read, which takes columns by position, and then through toProfile or toScript. The
 * converter namespaces hold both directions of an encoding, so a change to a toSql needs a
 * matching change in its fromSql to keep stored rows readable.
 */
#include "profile_rows.h"

#include "common/app_error.h"
#include "database/rule_rows.h"

namespace DateTimeColumn {
// Milliseconds are dropped, so a time ending in 12:00:05.900 reads back as 12:00:05 and no longer
// equals the value that was written.
std::int64_t toSql(const QDateTime &value)
{
    return value.toSecsSinceEpoch();
}
QDateTime fromSql(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
}
} // namespace DateTimeColumn

namespace StringSetConverter {
// The set iterates in sorted order, so equal sets give equal text: "b" and "a" become ["a","b"].
// An empty set becomes [], which satisfies the NOT NULL column.
std::string toSql(const std::set<std::string> &value)
{
    Json array = Json::array();
    for (const auto &item : value)
        array.push_back(item);
    return array.dump();
}
std::set<std::string> fromSql(const std::string &text)
{
    Json json = Json::parse(text); // malformed JSON fails the read
    if (!json.is_array())
        throw AppError("Invalid string set in the database");
    // One item that is not a string rejects the whole value, so a caller does not get a partial
    // set. Repeated items collapse into one.
    std::set<std::string> result;
    for (const auto &item : json) {
        if (!item.is_string())
            throw AppError("Invalid string set in the database");
        result.insert(item.get<std::string>());
    }
    return result;
}
} // namespace StringSetConverter

namespace StringMapConverter {
std::string toSql(const std::map<std::string, std::string> &value)
{
    Json object = Json::object();
    for (const auto &[k, v] : value)
        object[k] = v;
    return object.dump();
}
// Accepts just a JSON object whose values are strings; malformed text, another JSON type or a
// non-string value throws and fails the read.
std::map<std::string, std::string> fromSql(const std::string &text)
{
    Json json = Json::parse(text);
    if (!json.is_object())
        throw AppError("Invalid string map in the database");
    std::map<std::string, std::string> result;
    for (const auto &[k, v] : json.items()) {
        if (!v.is_string())
            throw AppError("Invalid string map in the database");
        result[k] = v.get<std::string>();
    }
    return result;
}
} // namespace StringMapConverter

namespace SubscriptionInfoConverter {
SqlValue toSql(const std::optional<SubscriptionInfo> &value)
{
    // Absence is stored as SQL NULL rather than as JSON text, which is what lets fromSql tell it
    // apart without parsing.
    if (!value)
        return SqlValue();
    return toJson(*value).dump();
}
std::optional<SubscriptionInfo> fromSql(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    return fromJson<SubscriptionInfo>(Json::parse(*text));
}
} // namespace SubscriptionInfoConverter

Profile RawProfile::toProfile() const
{
    Profile profile;
    profile.id = id;
    profile.label = label;
    profile.currentGroupName = currentGroupName;
    profile.url = url;
    profile.lastUpdateDate = lastUpdateDate;
    // The row holds a plain millisecond count; toCompanion does the reverse conversion when
    // writing.
    profile.autoUpdateDuration = std::chrono::milliseconds(autoUpdateDurationMillis);
    profile.subscriptionInfo = subscriptionInfo;
    profile.autoUpdate = autoUpdate;
    profile.selectedMap = selectedMap;
    profile.unfoldSet = unfoldSet;
    profile.overwriteType = overwriteType;
    profile.scriptId = scriptId;
    profile.order = order;
    return profile;
}

// The indexes follow the SELECT list in ProfilesDao::all, so a column added or moved there must be
// renumbered here. A NULL in a column read with a require helper throws.
RawProfile RawProfile::read(SQLite::Statement &row)
{
    using namespace RowRead;
    RawProfile raw;
    raw.id = requireInt(row, 0);
    raw.label = requireText(row, 1);
    raw.currentGroupName = optionalText(row, 2);
    raw.url = requireText(row, 3);
    if (auto seconds = optionalInt(row, 4))
        raw.lastUpdateDate = DateTimeColumn::fromSql(*seconds);
    raw.overwriteType = enumFromText<OverwriteType>(requireText(row, 5));
    raw.scriptId = optionalInt(row, 6);
    raw.autoUpdateDurationMillis = requireInt(row, 7);
    raw.subscriptionInfo = SubscriptionInfoConverter::fromSql(optionalText(row, 8));
    // SQLite has no boolean type; toCompanion writes 1 or 0, and the table's CHECK admits just
    // those two.
    raw.autoUpdate = requireInt(row, 9) != 0;
    raw.selectedMap = StringMapConverter::fromSql(requireText(row, 10));
    raw.unfoldSet = StringSetConverter::fromSql(requireText(row, 11));
    raw.order = optionalInt(row, 12);
    return raw;
}

// Expects id, label and last_update_time in that order, as ScriptsDao::all selects them.
RawScript RawScript::read(SQLite::Statement &row)
{
    using namespace RowRead;
    return RawScript{requireInt(row, 0), requireText(row, 1), DateTimeColumn::fromSql(requireInt(row, 2))};
}

// Absent optionals are set as NULL rather than left out, so an upsert of this record also clears
// old values in an existing row.
Companion toCompanion(const Profile &profile, std::optional<std::int64_t> order)
{
    Companion c{&Tables::profiles, {}};
    c.set("id", profile.id);
    c.set("label", profile.label);
    c.set("current_group_name", profile.currentGroupName ? SqlValue(*profile.currentGroupName) : SqlValue());
    c.set("url", profile.url);
    c.set("last_update_date", profile.lastUpdateDate ? SqlValue(DateTimeColumn::toSql(*profile.lastUpdateDate)) : SqlValue());
    c.set("overwrite_type", std::string(enumText(profile.overwriteType)));
    c.set("script_id", profile.scriptId ? SqlValue(*profile.scriptId) : SqlValue());
    c.set("auto_update_duration_millis",
          static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(profile.autoUpdateDuration).count()));
    c.set("subscription_info", SubscriptionInfoConverter::toSql(profile.subscriptionInfo));
    c.set("auto_update", std::int64_t(profile.autoUpdate ? 1 : 0));
    c.set("selected_map", StringMapConverter::toSql(profile.selectedMap));
    c.set("unfold_set", StringSetConverter::toSql(profile.unfoldSet));
    // Tests whether an order was given, not its value: a given 0 wins over a profile order of 5.
    // With neither present the column becomes NULL.
    const auto effective = order ? order : profile.order;
    c.set("order", effective ? SqlValue(*effective) : SqlValue());
    return c;
}

Companion toCompanion(const Script &script)
{
    Companion c{&Tables::scripts, {}};
    c.set("id", script.id).set("label", script.label).set("last_update_time", DateTimeColumn::toSql(script.lastUpdateTime));
    return c;
}
