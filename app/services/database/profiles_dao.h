#pragma once

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "database/database.h"
#include "database/table_info.h"

struct Profile;

// The profile list.
class ProfilesDao
{
public:
    explicit ProfilesDao(Database &database) : m_database(database) {}

    // Ordered by "order" ascending (NULL last), then id ascending.
    Query<Profile> all();
    QCoro::Task<void> setAll(std::vector<Profile> profiles);
    // Upserts every profile with "order" = its position, then deletes every other profile row.
    static void setAllWithBatch(Batch &batch, const std::vector<Profile> &profiles);
    static void putAllWithBatch(Batch &batch, const std::vector<Companion> &companions);

private:
    Database &m_database;
};
