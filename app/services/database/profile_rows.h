#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <QDateTime>

#include <SQLiteCpp/Statement.h>

#include "database/table_info.h"
#include "enum/enums.h"
#include "models/profile.h"
#include "models/script.h"
#include "models/subscription_info.h"

// A row of "profiles".
struct RawProfile
{
    std::int64_t id = 0;
    std::string label;
    std::optional<std::string> currentGroupName;
    std::string url;
    std::optional<QDateTime> lastUpdateDate;
    OverwriteType overwriteType = OverwriteType::standard;
    std::optional<std::int64_t> scriptId;
    std::int64_t autoUpdateDurationMillis = 0;
    std::optional<SubscriptionInfo> subscriptionInfo;
    bool autoUpdate = false;
    std::map<std::string, std::string> selectedMap;
    std::set<std::string> unfoldSet;
    std::optional<std::int64_t> order;

    bool operator==(const RawProfile &) const = default;
    Profile toProfile() const;
    // Reads the row of `SELECT <every column in order>`.
    static RawProfile read(SQLite::Statement &row);
};

// A row of "scripts".
struct RawScript
{
    std::int64_t id = 0;
    std::string label;
    QDateTime lastUpdateTime;

    bool operator==(const RawScript &) const = default;
    Script toScript() const { return Script{id, label, lastUpdateTime}; }
    static RawScript read(SQLite::Statement &row);
};

// Every column present; `order` is the given one, else the profile's own.
Companion toCompanion(const Profile &profile, std::optional<std::int64_t> order = std::nullopt);
Companion toCompanion(const Script &script);

// Column encodings. Date-times are whole seconds since the epoch and read back as local time.
namespace DateTimeColumn {
std::int64_t toSql(const QDateTime &value);
QDateTime fromSql(std::int64_t seconds);
} // namespace DateTimeColumn
namespace StringSetConverter {
std::string toSql(const std::set<std::string> &value);
std::set<std::string> fromSql(const std::string &text);
} // namespace StringSetConverter
namespace StringMapConverter {
std::string toSql(const std::map<std::string, std::string> &value);
std::map<std::string, std::string> fromSql(const std::string &text);
} // namespace StringMapConverter
namespace SubscriptionInfoConverter {
SqlValue toSql(const std::optional<SubscriptionInfo> &value);
std::optional<SubscriptionInfo> fromSql(const std::optional<std::string> &text);
} // namespace SubscriptionInfoConverter
