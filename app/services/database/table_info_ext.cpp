/*
 * Wraps each write as a closure over a plain SQLite connection, which is either run through the
 * database and awaited or added to a batch.
 */
#include "table_info_ext.h"

namespace TableInfoExt {

QCoro::Task<std::int64_t> put(Database &database, Companion companion)
{
    validateIntegrity(companion, true); // refused before anything reaches the worker
    std::function<std::int64_t(SQLite::Database &)> job = [companion](SQLite::Database &db) { return Sql::upsert(db, companion); };
    co_return co_await database.run<std::int64_t>(std::move(job));
}

QCoro::Task<int> remove(Database &database, const TableInfo &table, Filter filter)
{
    // The closure keeps the table's address, so the table must outlive the job, while the filter
    // is copied into it.
    const TableInfo *t = &table;
    std::function<int(SQLite::Database &)> job = [t, filter](SQLite::Database &db) { return Sql::remove(db, *t, filter); };
    co_return co_await database.run<int>(std::move(job));
}

void setAll(Batch &batch, const std::vector<Companion> &companions, const TableInfo &table, const Filter &filter)
{
    for (const auto &companion : companions) {
        // Validation runs while the batch is being filled, so a bad record throws before its own
        // upsert is added.
        validateIntegrity(companion, true);
        batch.add([companion](SQLite::Database &db) { Sql::upsert(db, companion); });
    }
    const TableInfo *t = &table;
    batch.add([t, filter](SQLite::Database &db) { Sql::remove(db, *t, filter); });
}

} // namespace TableInfoExt
