/*
 * Supplies the raw facts AppPath builds on. Folder queries try a Windows environment variable
 * where one applies and then fall back to Qt's standard locations. The executable has two
 * independent sources, so a caller can try the second when the first is empty.
 */
#include "app_path_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app_error.h"

std::optional<QString> AppPathPlatform::environment(const char *name) const
{
    QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString AppPathPlatform::roamingAppDataDir() const
{
    if (auto appData = environment("APPDATA"))
        return *appData;
    QString xdg = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (xdg.isEmpty())
        throw AppError("Unable to determine the application data folder");
    return xdg;
}

// Without LOCALAPPDATA and APPDATA, this and roamingAppDataDir give the same folder.
QString AppPathPlatform::localAppDataDir() const
{
    if (auto local = environment("LOCALAPPDATA"))
        return *local;
    QString xdg = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (xdg.isEmpty())
        throw AppError("Unable to determine the local application data folder");
    return xdg;
}

QString AppPathPlatform::userProfileDir() const
{
    if (auto profile = environment("USERPROFILE"))
        return *profile;
    return QDir::homePath();
}

QString AppPathPlatform::systemTempDir() const
{
    QString temp = QDir::tempPath();
    // The size test keeps a bare "/" from becoming an empty path.
    while (temp.size() > 1 && (temp.endsWith(QLatin1Char('/')) || temp.endsWith(QLatin1Char('\\'))))
        temp.chop(1);
    return temp;
}

std::optional<QString> AppPathPlatform::knownDownloadsDir() const
{
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        return std::nullopt;
    return downloads;
}

// This and productName become folder names in the home path, so changing either leaves existing
// data behind.
QString AppPathPlatform::companyName() const
{
    return QStringLiteral("com.tamsel");
}

QString AppPathPlatform::productName() const
{
    return QStringLiteral("Orvane");
}

// Qt knows the path only once an application object exists; before that the answer is empty.
QString AppPathPlatform::resolvedExecutable() const
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

// The link target is empty where /proc is not available.
std::optional<QString> AppPathPlatform::moduleFileName() const
{
    QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}
