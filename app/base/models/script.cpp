/*
 * Keeps each script's text in a file named after its id, while the struct itself carries only id,
 * label and time. Creating a script touches no file; saving writes the text and hands back a newly
 * stamped copy, and reading finds the file through the same path function. The folder comes from
 * the caller each time, so using another folder means looking at other files.
 */
#include "models/script.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/app_error.h"
#include "common/scheduler.h"
#include "common/snowflake.h"
#include "models/date_time_json.h"
#include "models/record_hash.h"
#include "models/record_text.h"

Script Script::create(const std::string &label)
{
    return {snowflake().id(), label, scheduler().now().toLocalTime()};
}

QString Script::pathIn(const QString &scriptsFolder, std::int64_t id)
{
    // Only the id goes into the name, so changing a label leaves the file where it is.
    return QDir(scriptsFolder).filePath(QString::number(id) + QStringLiteral(".js"));
}

std::optional<std::string> Script::content(const QString &scriptsFolder) const
{
    QFile file(path(scriptsFolder));
    // Checked before opening, so a script never saved gives none instead of an error; an existing
    // empty file gives an empty string.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw AppError("Cannot read script " + std::to_string(id) + ": " + file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    return bytes.toStdString();
}

Script Script::save(const QString &scriptsFolder, const std::string &text) const
{
    QString filePath = path(scriptsFolder);
    // The folder must exist first, because the save file creates its temporary file there; mkpath
    // also succeeds when the folder is already present.
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        throw AppError("Cannot create the scripts folder");
    // Written aside and renamed over, so a failed save never leaves half a script.
    QSaveFile file(filePath);
    // The steps stop at the first failure, so commit, which replaces the old file, runs only after
    // the full byte count was accepted.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())
        || !file.commit())
        throw AppError("Cannot write script " + std::to_string(id) + ": " + file.errorString().toStdString());
    // This object is const and keeps its old time; the caller has to store the returned copy for
    // the new stamp to last.
    Script saved = *this;
    saved.lastUpdateTime = scheduler().now().toLocalTime();
    return saved;
}

Json toJson(const Script &script)
{
    return {{"id", script.id}, {"label", script.label}, {"lastUpdateTime", DateTimeJson::write(script.lastUpdateTime)}};
}

std::string toString(const Script &script)
{
    return RecordText::Builder("Script")
        .field("id", script.id)
        .field("label", script.label)
        .field("lastUpdateTime", script.lastUpdateTime)
        .str();
}

std::optional<Script> ScriptsExt::get(const std::vector<Script> &scripts, std::optional<std::int64_t> id)
{
    if (!id)
        return std::nullopt;
    // The first match wins, and the caller gets a copy, so changing it does not alter the list.
    auto it = std::find_if(scripts.begin(), scripts.end(), [&](const Script &s) { return s.id == *id; });
    if (it == scripts.end())
        return std::nullopt;
    return *it;
}

std::size_t std::hash<Script>::operator()(const Script &s) const noexcept
{
    // The time is hashed by its instant, in line with how equality compares it.
    return RecordHash::of(s.id, s.label, s.lastUpdateTime);
}
