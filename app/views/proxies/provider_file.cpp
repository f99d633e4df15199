#include "views/proxies/provider_file.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isInside(const QString &folder, const QString &path)
{
    return path == folder || path.startsWith(folder.endsWith('/') ? folder : folder + '/');
}

// The canonical form of a path whose last parts may not exist yet: the deepest existing ancestor
// resolved through its links, the missing rest appended (they cannot be links).
QString canonicalOfPossiblyMissing(const QString &cleanPath)
{
    QString existing = cleanPath;
    QStringList missing;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        if (info.isSymLink()) // a dangling link
            return {};
        missing.prepend(info.fileName());
        const QString parent = info.path();
        if (parent == existing)
            return {};
        existing = parent;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    return missing.isEmpty() ? canonical : QDir::cleanPath(canonical + '/' + missing.join('/'));
}

} // namespace

namespace ProviderFile {

std::optional<QString> resolveInside(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.trimmed().isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    // ".." is refused outright rather than normalised away: it never belongs in a provider path.
    const QStringList parts = QDir::fromNativeSeparators(path).split('/');
    if (parts.contains(QStringLiteral("..")))
        return std::nullopt;
    const QString cleanFolder = QDir::cleanPath(QDir(folder).absolutePath());
    const QString target = QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QDir::cleanPath(cleanFolder + '/' + path);
    if (!isInside(cleanFolder, target) || target == cleanFolder)
        return std::nullopt;
    // The folder itself may sit behind a link of the system's (a home on another disk); what lies
    // below it may not lead anywhere else.
    const QString canonicalFolder = canonicalOfPossiblyMissing(cleanFolder);
    const QString canonicalTarget = canonicalOfPossiblyMissing(target);
    if (canonicalFolder.isEmpty() || canonicalTarget.isEmpty() || !isInside(canonicalFolder, canonicalTarget) ||
        canonicalTarget == canonicalFolder)
        return std::nullopt;
    if (QFileInfo(target).isDir())
        return std::nullopt;
    return target;
}

} // namespace ProviderFile
