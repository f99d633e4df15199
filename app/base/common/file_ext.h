#pragma once

#include <string>

#include <QString>

// File helpers that create missing parent folders; failures throw AppError with the file
// system's reason.
namespace FileExt {
// Writes the whole content, replacing what was there.
void safeWriteAsString(const QString &path, const std::string &text);
void safeWriteAsBytes(const QString &path, const QByteArray &bytes);
// Copies source over target. A missing source is created empty and nothing is copied.
void safeCopy(const QString &source, const QString &target);
} // namespace FileExt

namespace FileSystemEntityExt {
// Deletes a file or folder only when it exists; folders with content need recursive.
void safeDelete(const QString &path, bool recursive = false);
} // namespace FileSystemEntityExt
