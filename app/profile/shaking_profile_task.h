#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

class AppPath;

// Lists the stored files that belong to no existing profile or script (the developer tool that
// prunes the store then has the core delete them). Folders are resolved here; the scan runs on a
// background worker with a copy of its input. Deletes nothing itself.
QCoro::Task<std::vector<QString>> shakingProfileTask(std::vector<std::int64_t> profileIds,
                                                     std::vector<std::int64_t> scriptIds);

// Removes the encrypted profile documents and the providers entries of profiles without a row:
// what a profile replaced while its update downloaded, or a run that ended between storing a
// document and its row, left behind (with the nodes' credentials). Run at start-up, before
// anything writes a profile; the scan and the removal run on a background worker. The paths
// removed.
QCoro::Task<std::vector<QString>> removeOrphanProfileFiles(AppPath &paths, std::vector<std::int64_t> profileIds);
