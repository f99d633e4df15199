/*
 * Creates, replaces, restricts and deletes files and folders meant for the current user alone.
 * Content goes through openNewFile, which insists on a new name, and writeAll, which returns only
 * once the data is flushed and the file closed. writeNewFile adds the clean-up after a failure;
 * writeNewTempFile and replaceFile build on it, the latter renaming a finished temporary over the
 * target. Failed system calls there become exceptions through fail, while safeDelete, restrictTree
 * and clearFolder report nothing.
 */
#include "private_files.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <openssl/rand.h>

#include "app_error.h"
#include "disk_full_error.h"

namespace PrivateFiles {

namespace {

std::atomic<int> g_writeFailure{0};

// Takes the error number as an argument because a close or unlink made in between may change
// errno.
[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    if (DiskFullError::isNoSpace(error))
        throw DiskFullError();
    throw AppError(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))).toStdString());
}

// Takes over fd and closes it on success and on failure, so the caller must not close it again.
void writeAll(int fd, const QByteArray &data, const QString &path)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    if (const int injected = g_writeFailure.load()) {
        ::close(fd);
        fail(QStringLiteral("Cannot write"), path, injected);
    }
    while (left > 0) {
        ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(fd);
            fail(QStringLiteral("Cannot write"), path, error);
        }
        // write may take fewer bytes than asked: if 4 of 10 are taken, p moves on by 4 and the
        // loop runs again for the other 6.
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        fail(QStringLiteral("Cannot flush"), path, error);
    }
    if (::close(fd) != 0)
        fail(QStringLiteral("Cannot close"), path, errno);
}

int openNewFile(const QByteArray &native, const QString &path)
{
    // O_EXCL refuses a name that already exists, even as a link. The mode is given at creation, so
    // the file is at no time open to others.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        fail(QStringLiteral("Cannot create"), path, errno);
    return fd;
}

} // namespace

void ensurePrivateDir(const QString &path)
{
    // Cleaning drops a trailing slash, with which lstat would follow a link instead of showing it.
    const QString clean = QDir::cleanPath(path);
    QByteArray native = QFile::encodeName(clean);
    struct stat st{};
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            throw AppError(QStringLiteral("Not a folder: %1").arg(clean).toStdString());
        if (st.st_uid != ::getuid())
            throw AppError(QStringLiteral("Folder belongs to another user: %1").arg(clean).toStdString());
        if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
            fail(QStringLiteral("Cannot restrict"), clean, errno);
        return;
    }
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !QFileInfo::exists(parent) && !QDir().mkpath(parent))
        throw AppError(QStringLiteral("Cannot create folder %1").arg(parent).toStdString());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        fail(QStringLiteral("Cannot create folder"), clean, errno);
    // Another creator may have won the race: check what is there now.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        throw AppError(QStringLiteral("Cannot create private folder %1").arg(clean).toStdString());
    // Needed after mkdir as well: the folder may have been made by another creator with a wider
    // mode, or the process mask may have removed bits.
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        fail(QStringLiteral("Cannot restrict"), clean, errno);
}

QString randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(raw.data()), bytes) != 1)
        throw AppError("The secure random generator failed");
    return QString::fromLatin1(raw.toHex());
}

void createNewFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = openNewFile(native, path);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(native.constData());
        fail(QStringLiteral("Cannot close"), path, error);
    }
}

void writeNewFile(const QString &path, const QByteArray &data)
{
    const QByteArray native = QFile::encodeName(path);
    // Stays outside the try: when the name is taken this throws, and the unlink below must not
    // remove a file that was there before.
    const int fd = openNewFile(native, path);
    try {
        writeAll(fd, data, path);
    } catch (...) {
        // A half-written file of secret text must not stay behind.
        ::unlink(native.constData());
        throw;
    }
}

QString writeNewTempFile(const QString &folder, const QString &prefix, const QString &suffix, const QByteArray &data)
{
    ensurePrivateDir(folder);
    const QString path = QDir(folder).filePath(prefix + randomHex(16) + suffix);
    writeNewFile(path, data);
    return path;
}

void replaceFile(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder))
        ensurePrivateDir(folder);
    // The temporary stands in the target's own folder because rename cannot cross file systems.
    // For "a.json" the name is ".a.json.", 16 hex digits and ".tmp".
    const QString temp = QDir(folder).filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".") + randomHex(8) + QStringLiteral(".tmp"));
    writeNewFile(temp, data);
    // Readers see the old content or the new, never a mixture; when the rename fails the old file
    // stays.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        int error = errno;
        ::unlink(QFile::encodeName(temp).constData());
        fail(QStringLiteral("Cannot replace"), path, error);
    }
}

void setWriteFailure(int error)
{
    g_writeFailure.store(error);
}

void safeDelete(const QString &path) noexcept
{
    ::unlink(QFile::encodeName(path).constData());
}

unsigned restrictNewFiles()
{
#ifdef Q_OS_WIN
    return 0;
#else
    // Masks the bits of group and others for the whole process, so a file asked for as 0666 gets
    // 0600. The returned mask is what restoreNewFileMask needs.
    return ::umask(077);
#endif
}

void restoreNewFileMask(unsigned previous)
{
#ifndef Q_OS_WIN
    ::umask(static_cast<mode_t>(previous));
#else
    Q_UNUSED(previous);
#endif
}

void restrictTree(const QString &root) noexcept
{
#ifndef Q_OS_WIN
    try {
        const uid_t user = ::getuid();
        auto restrict = [user](const QString &path, mode_t wanted) {
            const QByteArray native = QFile::encodeName(path);
            struct stat st{};
            // chmod follows links, so a link is left out here; entries of another user are
            // skipped.
            if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != user)
                return;
            if ((st.st_mode & 07777) != wanted)
                ::chmod(native.constData(), wanted);
        };
        if (!QFileInfo(root).isDir() || QFileInfo(root).isSymLink())
            return;
        restrict(root, 0700);
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isSymLink())
                continue;
            // Files lose execute permission too: 0755 becomes 0600.
            restrict(path, info.isDir() ? 0700 : 0600);
        }
    } catch (...) {
    }
#else
    Q_UNUSED(root);
#endif
}

void clearFolder(const QString &folder) noexcept
{
    try {
        const QFileInfo info(folder);
        if (!info.isDir() || info.isSymLink())
            return;
        // Hidden and System bring in dot files and broken links, which a plain listing leaves out.
        // The folder itself stays.
        const auto entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            // A link is removed itself; what it points at is not ours to delete.
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(entry.absoluteFilePath());
        }
    } catch (...) {
    }
}

} // namespace PrivateFiles
