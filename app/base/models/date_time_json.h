#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QDateTime>

#include "models/json_reader.h"

// Date-times travel as ISO-8601 text. Readers hand them out in local time; a text that is no
// date-time fails the read.
namespace DateTimeJson {

inline QDateTime parse(const std::string &text, std::string_view key)
{
    QDateTime parsed = QDateTime::fromString(QString::fromStdString(text), Qt::ISODateWithMs);
    if (!parsed.isValid())
        JsonRead::fail(key, "an ISO-8601 date-time");
    return parsed.toLocalTime();
}

inline void get(const Json &object, std::string_view key, std::optional<QDateTime> &field)
{
    std::optional<std::string> text;
    JsonRead::get(object, key, text);
    if (text)
        field = parse(*text, key);
}

inline QDateTime require(const Json &object, std::string_view key)
{
    return parse(JsonRead::require<std::string>(object, key), key);
}

inline Json write(const QDateTime &value)
{
    return value.toLocalTime().toString(Qt::ISODateWithMs).toStdString();
}

inline Json write(const std::optional<QDateTime> &value)
{
    return value ? write(*value) : Json(nullptr);
}

} // namespace DateTimeJson
