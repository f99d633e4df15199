#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace PrivateFiles {

// Deletes a file (as safeDelete: never throws) on a background worker and resumes once it is
// gone. Deleting a file of megabytes frees its blocks, and a file system that hands freed blocks
// back to the device (ext4 mounted with "discard") waits for the device inside unlink: tens of
// milliseconds that must not be spent on the event loop. Kept apart from private_files.h, which
// is also built alone, without the worker pool.
QCoro::Task<void> removeInBackground(QString path);

} // namespace PrivateFiles
