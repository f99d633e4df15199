#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

// Lists the stored files that belong to no existing profile or script (the developer tool that
// prunes the store then has the core delete them). Folders are resolved here; the scan runs on a
// background worker with a copy of its input. Deletes nothing itself.
QCoro::Task<std::vector<QString>> shakingProfileTask(std::vector<std::int64_t> profileIds,
                                                     std::vector<std::int64_t> scriptIds);
