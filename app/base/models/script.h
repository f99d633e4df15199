#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QString>

#include "models/json_reader.h"

// One override script. Its text lives in a file of its own, "<id>.js" in the scripts folder; the
// list of scripts lives in the database. The folder is passed in by the caller (the file
// locations of the application).
struct Script
{
    std::int64_t id = 0;
    std::string label;
    QDateTime lastUpdateTime;

    bool operator==(const Script &) const = default;

    // A new script with a fresh id, stamped now; writes no file.
    static Script create(const std::string &label);

    static QString pathIn(const QString &scriptsFolder, std::int64_t id);
    QString path(const QString &scriptsFolder) const { return pathIn(scriptsFolder, id); }
    // The file's text, or none when the file does not exist; throws AppError when it cannot be read.
    std::optional<std::string> content(const QString &scriptsFolder) const;
    // Writes the text (creating missing folders) and returns the script stamped now; throws
    // AppError when the file cannot be written.
    Script save(const QString &scriptsFolder, const std::string &text) const;
};

Json toJson(const Script &script);
std::string toString(const Script &script);

namespace ScriptsExt {
// None for none; otherwise the first script with that id.
std::optional<Script> get(const std::vector<Script> &scripts, std::optional<std::int64_t> id);
} // namespace ScriptsExt

template <>
struct std::hash<Script>
{
    std::size_t operator()(const Script &script) const noexcept;
};
