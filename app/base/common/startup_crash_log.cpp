/*
 * Appends error entries to a text file in a folder named after the application. write() collects
 * the platform's folders and hands them to writeTo(), which creates the folder, opens the file and
 * appends what entryText() formats. Callers that pass their own Environment to writeTo() decide
 * where the log goes.
 */
#include "startup_crash_log.h"

#include <chrono>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace StartupCrashLog {

namespace {

std::optional<QString> variable(const char *name)
{
    // An unset variable and an empty one both come back empty and count as absent, so folder()
    // moves on to the next choice instead of building a path from an empty base.
    QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

Environment systemEnvironment()
{
    Environment env;
    env.appData = variable("APPDATA");
    env.localAppData = variable("LOCALAPPDATA");
#ifndef _WIN32
    // This machine has no Windows folders: the roaming one is mapped from the XDG data folder.
    if (!env.appData && !env.localAppData) {
        QString xdg = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!xdg.isEmpty())
            env.appData = xdg;
    }
#endif
    env.tempDir = QDir::tempPath();
    return env;
}

QString folder(const Environment &environment)
{
    QString base = environment.appData       ? *environment.appData
                   : environment.localAppData ? *environment.localAppData
                                              : environment.tempDir;
    return QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(kApplicationId));
}

QString filePath(const Environment &environment)
{
    return folder(environment) + QLatin1Char('/') + QLatin1String(kFileName);
}

std::string entryText(const QDateTime &time, int microsecondsOfMillisecond, const std::string &error,
                      const std::string &stack)
{
    std::string stamp = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    // The padding matters: 45 microseconds after 12:00:00.123 must read 12:00:00.123045, not
    // 12:00:00.12345.
    if (microsecondsOfMillisecond > 0) {
        char micros[8];
        std::snprintf(micros, sizeof micros, "%03d", microsecondsOfMillisecond % 1000);
        stamp += micros;
    }
    return "[" + stamp + "]\n" + error + "\n" + stack + "\n\n";
}

void writeTo(const Environment &environment, const std::string &error, const std::string &stack)
{
    try {
        const auto now = std::chrono::system_clock::now();
        // Both parts of the time come from one clock reading, so they belong to the same instant:
        // 1700000000123045 microseconds split into 1700000000123 milliseconds and a remainder of
        // 45.
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
        QDateTime time = QDateTime::fromMSecsSinceEpoch(micros / 1000);
        // Opening a file does not create its parent folders, so this has to come first. mkpath()
        // also succeeds when the folder is already there.
        if (!QDir().mkpath(folder(environment)))
            return;
        QFile file(filePath(environment));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const std::string text = entryText(time, static_cast<int>(micros % 1000), error, stack);
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.flush();
    } catch (...) {
        // A lost entry is not noticed: the log must never become a second failure.
    }
}

void write(const std::string &error, const std::string &stack)
{
    // systemEnvironment() runs before writeTo() is entered, outside the try block there, so its
    // exceptions have to be caught here.
    try {
        writeTo(systemEnvironment(), error, stack);
    } catch (...) {
    }
}

} // namespace StartupCrashLog
