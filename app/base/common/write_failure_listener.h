#pragma once

#include <exception>
#include <functional>

#include <QString>

// Told on the event loop about a failed write of a file written behind its changes
// (WriteBehindFile) that no later write supersedes: the file's path and the error. By then the
// owner holds again what the file holds. The user then learns that a change was not stored (a
// full disk by name) instead of finding it gone at the next start. None when empty.
using WriteFailureListener = std::function<void(const QString &path, std::exception_ptr error)>;
void setWriteFailureListener(WriteFailureListener listener);
