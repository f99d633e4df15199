/*
 * Reads the ordered profile list and queues writes to it. A full replacement takes each order from
 * the list position, while putAllWithBatch writes prepared records as they are and leaves other
 * rows alone. The batch methods just queue work; it takes effect when the caller runs the batch.
 */
#include "profiles_dao.h"

#include "database/profile_rows.h"
#include "database/table_info_ext.h"

Query<Profile> ProfilesDao::all()
{
    return Query<Profile>(&m_database, {Tables::profiles.name}, [](SQLite::Database &db) {
        SQLite::Statement statement(
            db, "SELECT \"id\", \"label\", \"current_group_name\", \"url\", \"last_update_date\", \"overwrite_type\", "
                "\"script_id\", \"auto_update_duration_millis\", \"subscription_info\", \"auto_update\", \"selected_map\", "
                "\"unfold_set\", \"order\" FROM \"profiles\" ORDER BY \"order\" ASC NULLS LAST, \"id\" ASC");
        std::vector<Profile> profiles;
        while (statement.executeStep())
            profiles.push_back(RawProfile::read(statement).toProfile());
        return profiles;
    });
}

QCoro::Task<void> ProfilesDao::setAll(std::vector<Profile> profiles)
{
    Batch batch;
    setAllWithBatch(batch, profiles);
    co_await m_database.runBatch(std::move(batch));
}

void ProfilesDao::setAllWithBatch(Batch &batch, const std::vector<Profile> &profiles)
{
    std::vector<Companion> rows;
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        ids.push_back(profiles[i].id);
        // The list position overrides the profile's own order, so the first profile is stored with
        // 0 and the second with 1.
        rows.push_back(toCompanion(profiles[i], static_cast<std::int64_t>(i)));
    }
    TableInfoExt::setAll(batch, rows, Tables::profiles, Filter::idNotIn(ids));
}

void ProfilesDao::putAllWithBatch(Batch &batch, const std::vector<Companion> &companions)
{
    for (const auto &companion : companions) {
        // Checked before queuing, so bad data throws here, while the caller is still building the
        // batch.
        validateIntegrity(companion, true);
        // The job holds its own copy of the record because it can run after the caller's vector is
        // gone.
        batch.add([companion](SQLite::Database &db) { Sql::upsert(db, companion); });
    }
}
