#pragma once

#include "models/json_reader.h"

#include <QDateTime>

#include <sstream>

// The text form of a record: its name, then every field as "name: value" joined by ", " in
// parentheses: "ChangeProxyParams(groupName: GLOBAL, proxyName: DIRECT)". Nested records,
// lists ("[a, b]") and maps ("{k: v}") appear in their own text forms, enumerations as
// "Mode.rule", an absent value as "null". Records provide `std::string toString(const R &)`.
namespace RecordText {

inline std::string fromDouble(double number)
{
    if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15) {
        std::ostringstream out;
        out << static_cast<long long>(number) << ".0";
        return out.str();
    }
    std::ostringstream out;
    out.precision(17);
    out << number;
    return out.str();
}

template <typename T>
std::string of(const T &value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return fromDouble(value);
    } else if constexpr (AppEnum<T>) {
        return enumToString(value);
    } else if constexpr (std::is_same_v<T, Json>) {
        return value.is_string() ? value.template get<std::string>() : value.dump();
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return value.isValid() ? value.toString(Qt::ISODateWithMs).toStdString() : "null";
    } else if constexpr (JsonRead::IsOptional<T>::value) {
        return value ? of(*value) : "null";
    } else if constexpr (JsonRead::IsOrderedMap<T>::value || JsonRead::IsStdMap<T>::value) {
        std::string text = "{";
        bool first = true;
        for (const auto &[key, entry] : value) {
            text += first ? "" : ", ";
            text += key + ": " + of(entry);
            first = false;
        }
        return text + "}";
    } else if constexpr (JsonRead::IsVector<T>::value) {
        std::string text = "[";
        bool first = true;
        for (const auto &element : value) {
            text += first ? "" : ", ";
            text += of(element);
            first = false;
        }
        return text + "]";
    } else {
        return toString(value);
    }
}

class Builder
{
public:
    explicit Builder(std::string_view name) : m_text(name) { m_text += '('; }

    template <typename T>
    Builder &field(std::string_view name, const T &value)
    {
        if (m_fields++ > 0)
            m_text += ", ";
        m_text += name;
        m_text += ": ";
        m_text += of(value);
        return *this;
    }

    std::string str() const { return m_text + ')'; }

private:
    std::string m_text;
    int m_fields = 0;
};

} // namespace RecordText
