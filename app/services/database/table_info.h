#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

// A value as it goes into a column: NULL, an integer or a text.
using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;

struct ColumnInfo
{
    const char *name;
    bool nullable;
    // Columns written through a converter are not checked before writing.
    bool converted = false;
};

// One table of the local database: its name, columns in declaration order, the columns an insert
// needs, and its DDL. The primary key is always the single column "id".
struct TableInfo
{
    const char *name;
    std::vector<ColumnInfo> columns;
    std::vector<const char *> requiredOnInsert;
    const char *ddl;
};

namespace Tables {
extern const TableInfo profiles;
extern const TableInfo scripts;
extern const TableInfo rules;
extern const TableInfo profileRuleLinks;
// The index over profile_rule_mapping (profile_id, scene, "order").
extern const char *const idxProfileSceneOrderDdl;
inline constexpr int schemaVersion = 1;
} // namespace Tables

// A write record: the present fields only (a present field may hold NULL). Only present fields are
// written; an insert leaves the others NULL, an update leaves them unchanged.
struct Companion
{
    const TableInfo *table = nullptr;
    std::vector<std::pair<std::string, SqlValue>> fields;

    Companion &set(const std::string &column, SqlValue value);
    const SqlValue *get(const std::string &column) const;
    bool operator==(const Companion &) const = default;
};

// Checks a write record before it is written; throws AppError naming the fields at fault.
void validateIntegrity(const Companion &companion, bool inserting);

// A row filter built by the program (never from outside text): a WHERE fragment and its bound values.
struct Filter
{
    std::string where;
    std::vector<SqlValue> args;

    static Filter idNotIn(const std::vector<std::int64_t> &ids);
    static Filter idNotIn(const std::vector<std::string> &ids);
    static Filter idIn(const std::vector<std::int64_t> &ids);
    static Filter idEquals(const std::string &id);
};

namespace Sql {
void bind(SQLite::Statement &statement, int index, const SqlValue &value);
void bindAll(SQLite::Statement &statement, const std::vector<SqlValue> &values, int first = 1);
std::string quoted(const std::string &identifier);
// Upserts one record; returns the connection's last inserted row id afterwards.
std::int64_t upsert(SQLite::Database &db, const Companion &companion);
// Deletes the rows of the table that match; returns how many.
int remove(SQLite::Database &db, const TableInfo &table, const Filter &filter);
} // namespace Sql
