#pragma once

#include <optional>

#include <QString>

// Where an uploaded provider content may be written. The provider's path comes from a downloaded
// subscription, so it is trusted only inside the profile's providers folder: a relative path is
// taken below the folder, an absolute one must already lie in it, and neither may climb out
// with ".." or through a symbolic link (of the file or any folder on the way).
namespace ProviderFile {

// The file to write, or nothing when the path leads outside the folder.
std::optional<QString> resolveInside(const QString &folder, const QString &path);

} // namespace ProviderFile
