/*
 * Describes the tables and builds the SQL that writes to them. A Companion carries column values
 * for one table, validateIntegrity checks it against that table's description, and upsert turns it
 * into a statement. A Filter pairs a WHERE text with its arguments, which remove binds in the same
 * order. Column names are repeated in the column list, the required list and the CREATE text, so a
 * schema change must keep all three in step.
 */
#include "table_info.h"

#include "common/app_error.h"

namespace Tables {

// The first flag marks a nullable column and the second a converted one. The id is not in the
// required list because SQLite assigns an INTEGER primary key when none is given.
const TableInfo profiles{
    "profiles",
    {{"id", false},
     {"label", false},
     {"current_group_name", true},
     {"url", false},
     {"last_update_date", true},
     {"overwrite_type", false, true},
     {"script_id", true},
     {"auto_update_duration_millis", false},
     {"subscription_info", true, true},
     {"auto_update", false},
     {"selected_map", false, true},
     {"unfold_set", false, true},
     {"order", true}},
    {"label", "url", "auto_update_duration_millis", "auto_update"},
    "CREATE TABLE IF NOT EXISTS \"profiles\" (\"id\" INTEGER NOT NULL, \"label\" TEXT NOT NULL, "
    "\"current_group_name\" TEXT NULL, \"url\" TEXT NOT NULL, \"last_update_date\" INTEGER NULL, "
    "\"overwrite_type\" TEXT NOT NULL, \"script_id\" INTEGER NULL, \"auto_update_duration_millis\" INTEGER NOT NULL, "
    "\"subscription_info\" TEXT NULL, \"auto_update\" INTEGER NOT NULL CHECK (\"auto_update\" IN (0, 1)), "
    "\"selected_map\" TEXT NOT NULL, \"unfold_set\" TEXT NOT NULL, \"order\" INTEGER NULL, PRIMARY KEY (\"id\"))",
};

const TableInfo scripts{
    "scripts",
    {{"id", false}, {"label", false}, {"last_update_time", false}},
    {"label", "last_update_time"},
    "CREATE TABLE IF NOT EXISTS \"scripts\" (\"id\" INTEGER NOT NULL, \"label\" TEXT NOT NULL, "
    "\"last_update_time\" INTEGER NOT NULL, PRIMARY KEY (\"id\"))",
};

const TableInfo rules{
    "rules",
    {{"id", false}, {"value", false}},
    {"value"},
    "CREATE TABLE IF NOT EXISTS \"rules\" (\"id\" INTEGER NOT NULL, \"value\" TEXT NOT NULL, PRIMARY KEY (\"id\"))",
};

// Here the id is required, as SQLite does not generate a TEXT key. Deleting a profile or a rule is
// declared to cascade to its links, which SQLite does while foreign key enforcement is on.
const TableInfo profileRuleLinks{
    "profile_rule_mapping",
    {{"id", false}, {"profile_id", true}, {"rule_id", false}, {"scene", true, true}, {"order", true}},
    {"id", "rule_id"},
    "CREATE TABLE IF NOT EXISTS \"profile_rule_mapping\" (\"id\" TEXT NOT NULL, "
    "\"profile_id\" INTEGER NULL REFERENCES profiles (id) ON DELETE CASCADE, "
    "\"rule_id\" INTEGER NOT NULL REFERENCES rules (id) ON DELETE CASCADE, \"scene\" TEXT NULL, "
    "\"order\" TEXT NULL, PRIMARY KEY (\"id\"))",
};

// Column order matters: equality on profile_id and scene narrows the index, and the entries left
// are already sorted by order. There is no IF NOT EXISTS, so running it when the index exists
// fails.
const char *const idxProfileSceneOrderDdl =
    "CREATE INDEX idx_profile_scene_order ON profile_rule_mapping (profile_id, scene, \"order\")";

} // namespace Tables

// Replaces the value of a column already present, so that a column name is not listed twice in the
// INSERT. Returns the record to allow chained calls.
Companion &Companion::set(const std::string &column, SqlValue value)
{
    for (auto &field : fields) {
        if (field.first == column) {
            field.second = std::move(value);
            return *this;
        }
    }
    fields.emplace_back(column, std::move(value));
    return *this;
}

// Null means the column is absent, whereas a column set to NULL gives a pointer to an empty value.
// The pointer is into fields, so adding a field can invalidate it.
const SqlValue *Companion::get(const std::string &column) const
{
    for (const auto &field : fields)
        if (field.first == column)
            return &field.second;
    return nullptr;
}

// Gathers the problems before throwing, so one message names them together. A scripts record with
// a NULL label and no time gives "Invalid data for scripts: label: must not be null;
// last_update_time: missing".
void validateIntegrity(const Companion &companion, bool inserting)
{
    const TableInfo &table = *companion.table;
    std::string problems;
    auto note = [&](const std::string &field, const char *what) {
        problems += problems.empty() ? "" : "; ";
        problems += field + ": " + what;
    };
    for (const auto &[name, value] : companion.fields) {
        const ColumnInfo *column = nullptr;
        for (const auto &c : table.columns)
            if (name == c.name)
                column = &c;
        if (!column) {
            note(name, "unknown column");
            continue;
        }
        // Converted columns are exempt here; a NULL in one that is declared NOT NULL is rejected
        // by SQLite instead.
        if (!column->converted && !column->nullable && std::holds_alternative<std::monostate>(value))
            note(name, "must not be null");
    }
    if (inserting) {
        for (const char *required : table.requiredOnInsert)
            if (!companion.get(required))
                note(required, "missing");
    }
    if (!problems.empty())
        throw AppError(std::string("Invalid data for ") + table.name + ": " + problems);
}

namespace {
// A count of 3 gives "?, ?, ?" and 0 gives empty text.
std::string placeholders(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i ? ", ?" : "?";
    return text;
}
} // namespace

// An empty list gives NOT IN (), which SQLite accepts and treats as true, so a delete with this
// filter clears the table.
Filter Filter::idNotIn(const std::vector<std::int64_t> &ids)
{
    Filter f{"\"id\" NOT IN (" + placeholders(ids.size()) + ")", {}};
    for (auto id : ids)
        f.args.emplace_back(id);
    return f;
}

Filter Filter::idNotIn(const std::vector<std::string> &ids)
{
    Filter f{"\"id\" NOT IN (" + placeholders(ids.size()) + ")", {}};
    for (const auto &id : ids)
        f.args.emplace_back(id);
    return f;
}

// The opposite of idNotIn for an empty list: IN () matches no row.
Filter Filter::idIn(const std::vector<std::int64_t> &ids)
{
    Filter f{"\"id\" IN (" + placeholders(ids.size()) + ")", {}};
    for (auto id : ids)
        f.args.emplace_back(id);
    return f;
}

Filter Filter::idEquals(const std::string &id)
{
    return Filter{"\"id\" = ?", {SqlValue(id)}};
}

namespace Sql {

// Parameter indexes start at 1. The one-argument bind call stores NULL.
void bind(SQLite::Statement &statement, int index, const SqlValue &value)
{
    if (std::holds_alternative<std::monostate>(value))
        statement.bind(index);
    else if (auto i = std::get_if<std::int64_t>(&value))
        statement.bind(index, static_cast<int64_t>(*i));
    else
        statement.bind(index, std::get<std::string>(value));
}

void bindAll(SQLite::Statement &statement, const std::vector<SqlValue> &values, int first)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(statement, first + static_cast<int>(i), values[i]);
}

// Quoting is needed for names such as order, which is an SQL keyword.
std::string quoted(const std::string &identifier)
{
    return "\"" + identifier + "\"";
}

// Inserts the row or, if its id exists, updates the columns present in the record and leaves the
// others as they were. A rule gives INSERT INTO "rules" ("id", "value") VALUES (?, ?) ON CONFLICT
// ("id") DO UPDATE SET "value" = "excluded"."value". The old row is not deleted first, as INSERT
// OR REPLACE would do, so links that cascade from it survive.
std::int64_t upsert(SQLite::Database &db, const Companion &companion)
{
    validateIntegrity(companion, true);
    std::string columns;
    std::string updates;
    std::vector<SqlValue> values;
    for (const auto &[name, value] : companion.fields) {
        columns += (columns.empty() ? "" : ", ") + quoted(name);
        // Collected in the same pass as the column names, so that value and placeholder positions
        // agree.
        values.push_back(value);
        if (name != "id")
            updates += (updates.empty() ? "" : ", ") + quoted(name) + " = \"excluded\"." + quoted(name);
    }
    // A record holding just an id has nothing to update, and an empty SET list is not valid SQL,
    // hence DO NOTHING.
    std::string sql = "INSERT INTO " + quoted(companion.table->name) + " (" + columns + ") VALUES ("
                      + placeholders(values.size()) + ") ON CONFLICT (\"id\") DO "
                      + (updates.empty() ? std::string("NOTHING") : "UPDATE SET " + updates);
    SQLite::Statement statement(db, sql);
    bindAll(statement, values);
    statement.exec();
    return db.getLastInsertRowid();
}

int remove(SQLite::Database &db, const TableInfo &table, const Filter &filter)
{
    SQLite::Statement statement(db, "DELETE FROM " + quoted(table.name) + " WHERE " + filter.where);
    bindAll(statement, filter.args);
    // The number of rows deleted from this table, which delDisabledLink-style callers can test for
    // success.
    return statement.exec();
}

} // namespace Sql
