/*
 * Builds write records for rules and their links, and supplies the column readers that the row
 * types share. The readers turn SQL NULL into either an exception or an empty optional, so a
 * missing value is not mistaken for 0 or empty text.
 */
#include "rule_rows.h"

#include "common/app_error.h"

Companion toCompanion(const Rule &rule)
{
    Companion c{&Tables::rules, {}};
    c.set("id", rule.id).set("value", rule.value);
    return c;
}

Companion toCompanion(const ProfileRuleLink &link)
{
    Companion c{&Tables::profileRuleLinks, {}};
    // The id is the link's own key, the same text that RulesDao uses to find a link for deletion.
    c.set("id", link.key());
    c.set("profile_id", link.profileId ? SqlValue(*link.profileId) : SqlValue());
    c.set("rule_id", link.ruleId);
    c.set("scene", link.scene ? SqlValue(std::string(enumText(*link.scene))) : SqlValue());
    c.set("order", link.order ? SqlValue(*link.order) : SqlValue());
    return c;
}

namespace RowRead {

std::int64_t requireInt(SQLite::Statement &row, int column)
{
    auto value = row.getColumn(column);
    // Without this test SQLite would convert NULL to 0 and hide the bad row.
    if (value.isNull())
        throw AppError(std::string("Unexpected NULL in column ") + value.getName());
    return value.getInt64();
}

std::string requireText(SQLite::Statement &row, int column)
{
    auto value = row.getColumn(column);
    if (value.isNull())
        throw AppError(std::string("Unexpected NULL in column ") + value.getName());
    return value.getString();
}

std::optional<std::int64_t> optionalInt(SQLite::Statement &row, int column)
{
    auto value = row.getColumn(column);
    if (value.isNull())
        return std::nullopt;
    return value.getInt64();
}

std::optional<std::string> optionalText(SQLite::Statement &row, int column)
{
    auto value = row.getColumn(column);
    if (value.isNull())
        return std::nullopt;
    return value.getString();
}

} // namespace RowRead
