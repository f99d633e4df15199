/*
 * The constructor works out the home, temporary and downloads folders once and keeps either the
 * path or the exception for each. Getters then append names to a base through take(), which
 * rethrows a kept exception. The profile store getters also move legacy data, from the outside in:
 * root folder, then its children, then single profiles, so each one awaits its parent's path
 * before looking for its own. A free-standing pointer gives the rest of the program access to the
 * installed instance.
 */
#include "app_path.h"

#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app_error.h"
#include "private_files.h"
#include "string_extension.h"

namespace {

// Not owned: whoever installed the instance must remove it before destroying it.
AppPath *g_installed = nullptr;

// Only builds text and creates nothing. QDir::filePath returns `b` alone when `b` is an absolute
// path.
QString join(const QString &a, const QString &b)
{
    return QDir(a).filePath(b);
}

// Turns a throw into a stored value, so one folder that cannot be determined neither aborts
// construction nor blocks the other bases.
template<typename F>
std::variant<QString, std::exception_ptr> capture(F &&f)
{
    try {
        return f();
    } catch (...) {
        return std::current_exception();
    }
}

// Callers first check that the target does not exist, because a rename onto an existing folder is
// not a merge.
void moveEntry(const QString &from, const QString &to)
{
    if (!QDir().rename(from, to))
        throw AppError(QStringLiteral("Cannot move %1 to %2").arg(from, to).toStdString());
}

} // namespace

AppPath::AppPath(std::shared_ptr<AppPathPlatform> platform) : m_platform(std::move(platform))
{
    m_home = capture([this] {
        QString product = m_platform->productName();
        // Without a product name the executable's name stands in, less its last suffix:
        // "demo.v2.exe" gives "demo.v2".
        if (product.isEmpty())
            product = QFileInfo(safeResolvedExecutable()).completeBaseName();
        QString home = join(join(m_platform->roamingAppDataDir(), m_platform->companyName()), product);
        PrivateFiles::ensurePrivateDir(home);
        return QDir::cleanPath(home);
    });
    // Must follow m_home, which it reads. If the home folder failed, take() rethrows here and
    // m_temp keeps the same error.
    m_temp = capture([this] {
        QString temp = join(take(m_home), QStringLiteral("tmp"));
        PrivateFiles::ensurePrivateDir(temp);
        return temp;
    });
    // The profile folder's Downloads wins over the platform's known folder. Neither is checked for
    // existence.
    m_downloads = capture([this] {
        if (auto folder = _desktopDownloadsDirectorySync())
            return *folder;
        if (auto known = m_platform->knownDownloadsDir())
            return *known;
        throw AppError("Unable to determine the downloads folder");
    });
}

QString AppPath::take(const Base &base)
{
    if (auto error = std::get_if<std::exception_ptr>(&base))
        std::rethrow_exception(*error);
    return std::get<QString>(base);
}

QString AppPath::homeDirSync() const
{
    return take(m_home);
}

QString AppPath::hashedName(const QString &seed)
{
    return QString::fromStdString(StringExtension::toMd5(seed.toStdString()));
}

// The later of the two separators counts, and with none `cut` is -1, so the whole id is kept.
// "a/b\work.yaml" gives "work". A name such as ".yaml" keeps its dot, because a dot at position 0
// starts the name instead of an extension.
QString AppPath::profileBaseName(const QString &id)
{
    qsizetype cut = std::max(id.lastIndexOf(QLatin1Char('/')), id.lastIndexOf(QLatin1Char('\\')));
    QString name = id.mid(cut + 1);
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QCoro::Task<QString> AppPath::homeDirPath()
{
    co_return take(m_home);
}

QCoro::Task<QString> AppPath::configFilePath()
{
    co_return join(take(m_home), QStringLiteral("config.yaml"));
}

QCoro::Task<QString> AppPath::databasePath()
{
    co_return join(take(m_home), QStringLiteral("database.sqlite"));
}

QCoro::Task<QString> AppPath::scriptsDirPath()
{
    co_return join(take(m_home), QStringLiteral("scripts"));
}

QCoro::Task<QString> AppPath::getScriptPath(QString id)
{
    co_return join(co_await scriptsDirPath(), id + QStringLiteral(".js"));
}

QCoro::Task<QString> AppPath::profilesPath()
{
    co_return join(take(m_home), QStringLiteral("profiles"));
}

QCoro::Task<QString> AppPath::profileStoreRootPath()
{
    const QString internal = join(take(m_home), QStringLiteral(".internal"));
    // The seed text fixes the folder's name on disk. Changing any part of it, the application id
    // included, would make existing stores unreachable.
    const QString root = join(internal, hashedName(QString::fromLatin1(kApplicationId) + QStringLiteral("|profile-store-root-v1")));
    const QString legacy = join(internal, QStringLiteral("profile_store"));
    // Moves only while the new root is absent. Once both exist, the legacy folder is left alone
    // and the new one is used.
    if (!QFileInfo::exists(root) && QFileInfo(legacy).isDir())
        moveEntry(legacy, root);
    co_return root;
}

// The root is resolved first because its move carries the old children along:
// ".internal/profile_store/files" becomes "files" under the hashed root, and only then can it be
// renamed to its own hashed name.
QCoro::Task<QString> AppPath::hashedStoreChild(QString name)
{
    const QString root = co_await profileStoreRootPath();
    const QString child = join(root, hashedName(QString::fromLatin1(kApplicationId) + QStringLiteral("|profile-store-") + name + QStringLiteral("-v1")));
    const QString legacy = join(root, name);
    if (!QFileInfo::exists(child) && QFileInfo(legacy).isDir())
        moveEntry(legacy, child);
    co_return child;
}

QCoro::Task<QString> AppPath::profileStorageDirPath()
{
    co_return co_await hashedStoreChild(QStringLiteral("files"));
}

QCoro::Task<QString> AppPath::getProfilePath(QString id)
{
    // Ids that share a base name share a file: "work", "work.yaml" and "old/work.yml" all lead to
    // the same one.
    const QString base = profileBaseName(id);
    const QString folder = co_await profileStorageDirPath();
    const QString file = join(folder, hashedName(QString::fromLatin1(kApplicationId) + QStringLiteral("|") + base + QStringLiteral("|profile-v1")) + QStringLiteral(".dat"));
    const QString legacy = join(co_await profilesPath(), base + QStringLiteral(".yaml"));
    if (!QFileInfo::exists(file) && QFileInfo(legacy).isFile()) {
        // QFile::rename does not create missing folders, so the target folder has to exist before
        // the profile is moved.
        if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
            throw AppError(QStringLiteral("Cannot create folder %1").arg(folder).toStdString());
        if (!QFile::rename(legacy, file))
            throw AppError(QStringLiteral("Cannot move %1 to %2").arg(legacy, file).toStdString());
    }
    // The move above may have taken the last profile out of the legacy folder, so each lookup
    // tries to tidy it away.
    co_await _deleteLegacyProfilesDirIfEmpty();
    co_return file;
}

QCoro::Task<QString> AppPath::getProvidersRootPath()
{
    const QString folder = co_await hashedStoreChild(QStringLiteral("providers"));
    const QString legacy = join(co_await profilesPath(), QStringLiteral("providers"));
    if (!QFileInfo::exists(folder) && QFileInfo(legacy).isDir()) {
        // Only the parent is created. Creating `folder` itself would put an existing target in the
        // way of the move.
        const QString parent = QFileInfo(folder).path();
        if (!QFileInfo::exists(parent) && !QDir().mkpath(parent))
            throw AppError(QStringLiteral("Cannot create folder %1").arg(parent).toStdString());
        moveEntry(legacy, folder);
    }
    co_await _deleteLegacyProfilesDirIfEmpty();
    co_return folder;
}

QCoro::Task<QString> AppPath::getProvidersDirPath(QString id)
{
    co_return join(co_await getProvidersRootPath(), id);
}

QCoro::Task<void> AppPath::_deleteLegacyProfilesDirIfEmpty()
{
    const QString legacy = co_await profilesPath();
    QFileInfo info(legacy);
    // isDir() follows links, so a link to a folder needs its own test; it is left in place.
    if (!info.isDir() || info.isSymLink())
        co_return;
    // Hidden and system entries must be listed too, or the folder would look empty and they would
    // be deleted with it.
    const auto entries = QDir(legacy).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile() || entry.fileName() != QStringLiteral(".DS_Store"))
            co_return;
    }
    // Reached when nothing but .DS_Store files, or nothing at all, remains. The result is ignored:
    // a folder that could not be removed is tried again on the next lookup.
    QDir(legacy).removeRecursively();
}

QCoro::Task<QString> AppPath::tempPath()
{
    co_return take(m_temp);
}

QCoro::Task<QString> AppPath::tempFilePath()
{
    co_return join(take(m_temp), QStringLiteral("temp") + PrivateFiles::randomHex(16));
}

QCoro::Task<QString> AppPath::updatePackagesDirPath()
{
    co_return join(take(m_home), QStringLiteral("updates"));
}

QCoro::Task<QString> AppPath::sharedPreferencesPath()
{
    co_return join(take(m_home), QString::fromLatin1(kPreferencesFileName));
}

QCoro::Task<QString> AppPath::downloadDirPath()
{
    co_return take(m_downloads);
}

QString AppPath::executableDirPath() const
{
    return QFileInfo(safeResolvedExecutable()).path();
}

QString AppPath::executableExtension()
{
    // The executables beside the host carry the platform's own suffix.
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

QString AppPath::bundledCorePath() const
{
    return join(executableDirPath(), QStringLiteral("VantorCore") + executableExtension());
}

QString AppPath::helperPath() const
{
    return join(executableDirPath(), QStringLiteral("VantorHelperService") + executableExtension());
}

// An empty answer and an exception from the first source both lead to the second. An exception
// from the second source passes to the caller.
QString AppPath::safeResolvedExecutable() const
{
    try {
        QString resolved = m_platform->resolvedExecutable();
        if (!resolved.isEmpty())
            return QDir::cleanPath(_normalizeWindowsUnc(resolved));
    } catch (...) {
        // fall back to the operating system's answer
    }
    if (auto module = m_platform->moduleFileName(); module && !module->isEmpty())
        return QDir::cleanPath(_normalizeWindowsUnc(*module));
    throw AppError("Unable to resolve application executable path");
}

std::optional<QString> AppPath::_desktopDownloadsDirectorySync() const
{
    if (auto profile = m_platform->environment("USERPROFILE"))
        return join(*profile, QStringLiteral("Downloads"));
    return std::nullopt;
}

// Replaces the four characters of the "UNC\" prefix with two backslashes: "UNC\server\share"
// becomes "\\server\share".
QString AppPath::_normalizeWindowsUnc(const QString &path)
{
    if (path.startsWith(QStringLiteral("UNC\\")))
        return QStringLiteral("\\\\") + path.mid(4);
    return path;
}

AppPath &appPath()
{
    if (!g_installed)
        throw AppError("No file locations are installed");
    return *g_installed;
}

// Keep the returned pointer and pass it back when done, so that nested installations unwind in
// reverse order.
AppPath *setAppPath(AppPath *paths)
{
    return std::exchange(g_installed, paths);
}
