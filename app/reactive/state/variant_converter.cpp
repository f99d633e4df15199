/*
 * Converts between JSON and QVariant by recursion, one switch for each direction. Outgoing numbers
 * keep their signed, unsigned or floating kind; incoming ones may arrive as QML doubles and are
 * narrowed to integers where that loses nothing.
 */
#include "state/variant_converter.h"

#include <QJSValue>
#include <QVariantList>
#include <QVariantMap>

QVariant jsonToVariant(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        // A variant holding nullptr reaches QML as null, while an invalid QVariant would show as
        // undefined. variantToJson turns both back into JSON null.
        return QVariant::fromValue(nullptr);
    case Json::value_t::boolean:
        return json.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue(json.get<qint64>());
    case Json::value_t::number_unsigned:
        // Kept apart from the signed case, so values above the qint64 maximum survive.
        return QVariant::fromValue(json.get<quint64>());
    case Json::value_t::number_float:
        return json.get<double>();
    case Json::value_t::string:
        return QString::fromStdString(json.get<std::string>());
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(json.size()));
        for (const auto &element : json)
            list.push_back(jsonToVariant(element));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (const auto &[key, element] : json.items())
            map.insert(QString::fromStdString(key), jsonToVariant(element));
        return map;
    }
    case Json::value_t::binary:
        break;
    }
    return {};
}

Json variantToJson(const QVariant &input)
{
    QVariant value = input;
    // Unwrapped first, because a QJSValue matches no case of the switch below, even when it holds
    // an array or object.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (!value.isValid() || value.isNull())
        return Json(nullptr);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        // QML numbers are doubles; whole ones go back as integers so integer fields read them.
        const double d = value.toDouble();
        // 3.0 goes out as 3 and 2.5 stays 2.5. From 2^53 on, doubles can no longer tell
        // neighbouring integers apart, so such values stay floating; the finite test also keeps
        // NaN and infinity away from the cast.
        if (std::isfinite(d) && std::trunc(d) == d && std::abs(d) < 9007199254740992.0)
            return static_cast<qint64>(d);
        return d;
    }
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json array = Json::array();
        for (const QVariant &element : value.toList())
            array.push_back(variantToJson(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        Json object = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object[it.key().toStdString()] = variantToJson(it.value());
        return object;
    }
    default:
        break;
    }
    // Types without a case, such as dates, go out as text when Qt can convert them, otherwise as
    // null.
    if (value.canConvert<QString>())
        return value.toString().toStdString();
    return Json(nullptr);
}
