#pragma once

#include <optional>
#include <string>

#include <QDateTime>
#include <QString>

// The start-up crash log: a plain text file outside the application's own data folder, so an
// entry can be written even when the preference store, the database or the settings cannot be
// opened. Entries are only ever appended; the application never reads the file back.
namespace StartupCrashLog {

inline constexpr const char *kApplicationId = "com.quillmark.orvane";
inline constexpr const char *kFileName = "startup_crash.log";

// The folders the log may go to, as the platform reports them (none when unset or empty).
struct Environment
{
    std::optional<QString> appData;
    std::optional<QString> localAppData;
    QString tempDir;
};

// APPDATA, else LOCALAPPDATA, else this machine's Windows-style folders mapped from XDG
// (as the file locations do), else the temporary folder.
Environment systemEnvironment();

// The log's folder: the first of APPDATA, LOCALAPPDATA and the temporary folder, then the
// application identifier.
QString folder(const Environment &environment);
QString filePath(const Environment &environment);

// "[<local time>]\n<error>\n<stack>\n\n"; the time has milliseconds, and microseconds only when
// they are not zero.
std::string entryText(const QDateTime &time, int microsecondsOfMillisecond, const std::string &error,
                      const std::string &stack);

// Appends one entry; every failure (no folder, no rights, disk full) is swallowed.
void write(const std::string &error, const std::string &stack = {});
void writeTo(const Environment &environment, const std::string &error, const std::string &stack = {});

} // namespace StartupCrashLog
