#pragma once

#include <vector>

#include <qcoro/qcorotask.h>

#include "database/database.h"

struct Script;

// The override scripts (their code lives in files of the scripts folder).
class ScriptsDao
{
public:
    explicit ScriptsDao(Database &database) : m_database(database) {}

    Query<Script> all();
    static void setAllWithBatch(Batch &batch, const std::vector<Script> &scripts);

private:
    Database &m_database;
};
