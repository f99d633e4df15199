#pragma once

#include <QVariant>

#include "models/json_reader.h"
#include "models/json_writer.h"

// QML sees a record through its JSON form: objects become QVariantMap, arrays QVariantList,
// enumerations their stored texts, absent values null.
QVariant jsonToVariant(const Json &json);
Json variantToJson(const QVariant &value);

template<typename T>
QVariant toVariant(const T &value)
{
    return jsonToVariant(JsonWrite::value(value));
}

// Reads a value given from QML (an argument or an assigned state) with the record's reader.
template<typename T>
T fromVariant(const QVariant &value)
{
    return JsonRead::as<T>(variantToJson(value), "value");
}
