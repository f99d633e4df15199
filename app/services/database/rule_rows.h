#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <SQLiteCpp/Statement.h>

#include "database/table_info.h"
#include "enum/enums.h"
#include "models/profile_rule_link.h"
#include "models/rule.h"

// A row of "rules".
struct RawRule
{
    std::int64_t id = 0;
    std::string value;

    bool operator==(const RawRule &) const = default;
    // The rule with the order key of the link it was reached through.
    Rule toRule(std::optional<std::string> order) const { return Rule{id, value, std::move(order)}; }
};

// A row of "profile_rule_mapping".
struct RawProfileRuleLink
{
    std::string id;
    std::optional<std::int64_t> profileId;
    std::int64_t ruleId = 0;
    std::optional<RuleScene> scene;
    std::optional<std::string> order;

    bool operator==(const RawProfileRuleLink &) const = default;
};

// Write records. A rule's order key is not in the rules table; it lives on its link.
Companion toCompanion(const Rule &rule);
// Every column present (rowid absent); `order` is the link's order key.
Companion toCompanion(const ProfileRuleLink &link);

namespace RowRead {
// Column helpers that fail the read on NULL in a NOT NULL column.
std::int64_t requireInt(SQLite::Statement &row, int column);
std::string requireText(SQLite::Statement &row, int column);
std::optional<std::int64_t> optionalInt(SQLite::Statement &row, int column);
std::optional<std::string> optionalText(SQLite::Statement &row, int column);
} // namespace RowRead
