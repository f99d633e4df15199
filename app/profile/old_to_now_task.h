#pragma once

#include <qcoro/qcorotask.h>

#include "models/json_reader.h"
#include "models/migration_data.h"

// Converts a settings document of the previous storage format (profiles, scripts and rules
// embedded with text ids) into the current document plus database rows with new ids, writes the
// scripts as files and copies the legacy profile documents under their new ids. Runs on a
// background worker with a copy of the document.
QCoro::Task<MigrationData> oldToNowTask(Json oldDocument);

namespace OldToNow {
// The conversion itself (the worker's job). `log` receives a line for every skipped entry.
MigrationData convert(Json document, const QString &homeDir, const QDateTime &now, std::vector<std::string> &log);
// A legacy id that names a file must be a plain base name.
bool isPlainFileId(const std::string &id);
} // namespace OldToNow
