/*
 * Writes, copies and deletes files, turning failures into AppError. Writing and copying first make
 * sure that the target and its parent folders exist, and a copy ends in the same byte writer as a
 * plain write. Deleting treats a missing path as done.
 */
#include "file_ext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app_error.h"

namespace {

void ensureParent(const QString &path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw AppError("Cannot create folder " + parent.toStdString());
}

void ensureFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return;
    ensureParent(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError("Cannot create " + path.toStdString() + ": " + file.errorString().toStdString());
}

} // namespace

namespace FileExt {

void safeWriteAsBytes(const QString &path, const QByteArray &bytes)
{
    ensureFile(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    // QFile buffers its output, so a full disk may show only at the flush; checking the byte count
    // alone would miss it.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw AppError("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

void safeWriteAsString(const QString &path, const std::string &text)
{
    safeWriteAsBytes(path, QByteArray::fromStdString(text));
}

void safeCopy(const QString &source, const QString &target)
{
    if (!QFileInfo::exists(source)) {
        ensureFile(source);
        return;
    }
    ensureFile(target);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError("Cannot read " + source.toStdString() + ": " + in.errorString().toStdString());
    // The whole source is held in memory while the target is rewritten.
    safeWriteAsBytes(target, in.readAll());
}

} // namespace FileExt

namespace FileSystemEntityExt {

void safeDelete(const QString &path, bool recursive)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    if (!info.exists() && !info.isSymLink())
        return;
    // A link to a folder is removed as a file below, which leaves the folder it points to
    // untouched.
    if (info.isDir() && !info.isSymLink()) {
        QDir dir(path);
        // rmdir refuses a folder that still has content, so without recursive such a folder ends
        // in the exception.
        const bool removed = recursive ? dir.removeRecursively() : QDir().rmdir(path);
        if (!removed)
            throw AppError("Cannot delete folder " + path.toStdString());
        return;
    }
    QFile file(path);
    if (!file.remove())
        throw AppError("Cannot delete " + path.toStdString() + ": " + file.errorString().toStdString());
}

} // namespace FileSystemEntityExt
