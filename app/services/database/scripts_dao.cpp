/*
 * Lists the scripts table and queues its replacement by a given list. Rows are matched by id, so a
 * script that stays in the list is updated in place.
 */
#include "scripts_dao.h"

#include "database/profile_rows.h"
#include "database/table_info_ext.h"

Query<Script> ScriptsDao::all()
{
    return Query<Script>(&m_database, {Tables::scripts.name}, [](SQLite::Database &db) {
        SQLite::Statement statement(db, "SELECT \"id\", \"label\", \"last_update_time\" FROM \"scripts\"");
        std::vector<Script> scripts;
        while (statement.executeStep())
            scripts.push_back(RawScript::read(statement).toScript());
        return scripts;
    });
}

void ScriptsDao::setAllWithBatch(Batch &batch, const std::vector<Script> &scripts)
{
    std::vector<Companion> rows;
    std::vector<std::int64_t> ids;
    for (const auto &script : scripts) {
        rows.push_back(toCompanion(script));
        ids.push_back(script.id);
    }
    // With an empty list the filter excludes no id, so it covers the whole table.
    TableInfoExt::setAll(batch, rows, Tables::scripts, Filter::idNotIn(ids));
}
