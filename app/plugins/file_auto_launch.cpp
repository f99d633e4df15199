/*
 * Switches launch at login by creating or deleting a desktop entry. The existence of the file is
 * the whole state and nothing is cached, so an entry deleted by hand counts as disabled at the
 * next call.
 */
#include "file_auto_launch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/app_error.h"

FileAutoLaunch::FileAutoLaunch(QString entryPath, QString executable)
    : m_entryPath(std::move(entryPath)), m_executable(std::move(executable))
{
}

QString FileAutoLaunch::defaultEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/orvane.desktop");
}

QCoro::Task<bool> FileAutoLaunch::isEnabled()
{
    co_return QFileInfo::exists(m_entryPath);
}

namespace {
// Desktop entry values: backslash, space and quotes would change how Exec is split.
QString quotedExec(const QString &path)
{
    // Backslashes go first; later they would also double the ones added for the other characters.
    // A path a"b ends up as "a\"b" with its outer quotes.
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    escaped.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
} // namespace

QCoro::Task<void> FileAutoLaunch::updateStatus(bool enabled)
{
    const bool current = QFileInfo::exists(m_entryPath);
    // Nothing is touched when the state already fits, so an existing entry keeps its contents.
    if (current == enabled)
        co_return;
    if (!enabled) {
        if (!QFile::remove(m_entryPath))
            throw AppError("Cannot remove the autostart entry: " + QFile(m_entryPath).errorString().toStdString());
        co_return;
    }
    // The autostart folder may not exist yet. A failure here is not tested because opening the
    // file then fails and throws.
    QDir().mkpath(QFileInfo(m_entryPath).absolutePath());
    QFile file(m_entryPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError("Cannot write the autostart entry: " + file.errorString().toStdString());
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvane\nExec=")
                         + quotedExec(m_executable) + QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
    file.write(text.toUtf8());
    co_return;
}
