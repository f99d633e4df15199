#pragma once

#include <cstdint>
#include <vector>

#include <qcoro/qcorotask.h>

#include "database/database.h"
#include "database/table_info.h"

// Operations on any of the four tables.
namespace TableInfoExt {
// Upserts one row; returns the reported row id.
QCoro::Task<std::int64_t> put(Database &database, Companion companion);
// Deletes the matching rows; returns how many.
QCoro::Task<int> remove(Database &database, const TableInfo &table, Filter filter);
// Adds to the batch an upsert of every record, then a delete of the rows matching the filter.
void setAll(Batch &batch, const std::vector<Companion> &companions, const TableInfo &table, const Filter &filter);
} // namespace TableInfoExt
