/*
 * Turns launch at login on and off by writing or removing one desktop entry, and tells the state
 * by reading it back. enable writes the Exec line from execValue and isEnabled compares against
 * the same text, so a change to the escaping makes entries written before it read as off. Failures
 * are thrown inside each method, caught there, logged and answered with false, so callers see no
 * exception from these steps.
 */
#include "file_auto_launch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "common/app_error.h"
#include "common/common_print.h"

FileAutoLaunch::FileAutoLaunch(QString entryPath, QString executable)
    : m_entryPath(std::move(entryPath)), m_executable(std::move(executable))
{
}

QString FileAutoLaunch::defaultEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/orvane.desktop");
}

QString FileAutoLaunch::execValue(const QString &executable)
{
    // Inside a quoted argument, backslash, double quote, backtick and dollar are escaped.
    QString quoted;
    // First pass, for the quoted argument: a path /opt/a$b 100% becomes "/opt/a\$b 100%" with its
    // quotes.
    for (const QChar c : executable) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The value is then a string value (backslashes doubled, control characters escaped) and a
    // literal percent sign is written twice.
    QString value;
    // Second pass, over the result of the first, so the backslashes added there are doubled as
    // well: the example ends as "/opt/a\\$b 100%%". A single backslash in the path comes out as
    // four. Swapping the passes would give a different text.
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('%'))
            value += QStringLiteral("%%");
        else
            value += c;
    }
    return value;
}

QCoro::Task<bool> FileAutoLaunch::isEnabled()
{
    try {
        QFile file(m_entryPath);
        if (!file.exists())
            co_return false;
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(file.errorString().toStdString());
        const QString wanted = QStringLiteral("Exec=") + execValue(m_executable);
        // An entry of an older installation or one starting the path unquoted counts as off; so
        // does one the user switched off in the desktop's start-up settings (enabling rewrites it).
        bool ours = false;
        bool switchedOff = false;
        for (const QByteArray &raw : file.readAll().split('\n')) {
            // Trimming also drops a carriage return left by the split. The Exec line must then
            // match to the character: "Exec = ..." with spaces counts as off.
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line == wanted)
                ours = true;
            // Without an equals sign the index is -1, and key and value both become the whole
            // line, which can satisfy neither pair below.
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            const QString key = line.left(equals).trimmed();
            const QString value = line.mid(equals + 1).trimmed();
            if ((key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))
                || (key == QLatin1String("Hidden") && value == QLatin1String("true")))
                switchedOff = true;
        }
        co_return ours && !switchedOff;
    } catch (const std::exception &error) {
        commonPrint().log(std::string("Unable to read auto-launch state: ") + error.what());
        co_return false;
    }
}

QCoro::Task<bool> FileAutoLaunch::enable()
{
    try {
        // The folder has to exist first, since the save file puts its temporary file there. mkpath
        // also succeeds when it is already present.
        if (!QDir().mkpath(QFileInfo(m_entryPath).absolutePath()))
            throw AppError("cannot create " + QFileInfo(m_entryPath).absolutePath().toStdString());
        // The text goes to a temporary file that replaces the entry on commit, so a failure before
        // that leaves the old entry as it was.
        QSaveFile file(m_entryPath);
        if (!file.open(QIODevice::WriteOnly))
            throw AppError(file.errorString().toStdString());
        const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvane\nExec=")
                             + execValue(m_executable) + QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
        file.write(text.toUtf8());
        // commit also fails when an earlier write did, which is why the write's own result is not
        // looked at.
        if (!file.commit())
            throw AppError(file.errorString().toStdString());
        co_return true;
    } catch (const std::exception &error) {
        commonPrint().log(std::string("Unable to enable auto-launch: ") + error.what());
        co_return false;
    }
}

QCoro::Task<bool> FileAutoLaunch::disable()
{
    try {
        QFile file(m_entryPath);
        // An entry that is already gone counts as disabled, so repeated calls succeed.
        if (file.exists() && !file.remove())
            throw AppError(file.errorString().toStdString());
        co_return true;
    } catch (const std::exception &error) {
        commonPrint().log(std::string("Unable to disable auto-launch: ") + error.what());
        co_return false;
    }
}
