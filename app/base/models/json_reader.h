#pragma once

#include "common/app_error.h"
#include "enum/enum_traits.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// A map whose entry order is kept (written back in the order read, compared in order).
template <typename V>
using OrderedMap = std::vector<std::pair<std::string, V>>;
using TextMap = OrderedMap<std::string>;

// Every record with a JSON reader specialises this: `template <> Tun fromJson<Tun>(const Json &)`.
// Nested records, lists of records and optional records then read through JsonRead::get.
template <typename T>
T fromJson(const Json &json);

// The tolerant-reader rules shared by every record:
//  - an absent or null key leaves the field at its default (get) or fails (require);
//  - a present value of the wrong JSON type fails the whole read with AppError;
//  - integers come from any JSON number, truncated toward zero; 64-bit values stay exact;
//  - enumerations read through their stored texts (enum/enum_traits.h);
//  - keys the record does not know are ignored.
// Error texts name the key but never the stored value, which may be a secret.
namespace JsonRead {

[[noreturn]] inline void fail(std::string_view key, std::string_view expected)
{
    throw AppError("Invalid JSON value for \"" + std::string(key) + "\": expected " + std::string(expected));
}

// The object a record is read from; anything else fails the read.
inline const Json &object(const Json &json, std::string_view record)
{
    if (!json.is_object())
        throw AppError("Invalid JSON for " + std::string(record) + ": expected an object");
    return json;
}

// The value under the key, or nullptr when it is absent or null.
inline const Json *find(const Json &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsOrderedMap : std::false_type {};
template <typename V>
struct IsOrderedMap<std::vector<std::pair<std::string, V>>> : std::true_type {};

template <typename T>
struct IsStdMap : std::false_type {};
template <typename V>
struct IsStdMap<std::map<std::string, V>> : std::true_type {};

inline std::int64_t toInteger(const Json &value, std::string_view key)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            fail(key, "an integer in the 64-bit range");
        return static_cast<std::int64_t>(unsignedValue);
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // 2^63 itself is out of range; every double below it converts exactly.
        if (!std::isfinite(number) || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
            fail(key, "an integer in the 64-bit range");
        return static_cast<std::int64_t>(number);
    }
    fail(key, "a number");
}

// Converts a present, non-null value to T.
template <typename T>
T as(const Json &value, std::string_view key)
{
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean())
            fail(key, "a boolean");
        return value.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string())
            fail(key, "a string");
        return value.get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        const std::int64_t number = toInteger(value, key);
        if (!std::in_range<T>(number))
            fail(key, "an integer in range");
        return static_cast<T>(number);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number())
            fail(key, "a number");
        return value.get<T>();
    } else if constexpr (AppEnum<T>) {
        return enumFromJson<T>(value);
    } else if constexpr (IsOptional<T>::value) {
        if (value.is_null())
            return std::nullopt;
        return as<typename T::value_type>(value, key);
    } else if constexpr (IsOrderedMap<T>::value) {
        if (!value.is_object())
            fail(key, "an object");
        T map;
        for (const auto &[entryKey, entryValue] : value.items())
            map.emplace_back(entryKey, as<typename T::value_type::second_type>(entryValue, key));
        return map;
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array())
            fail(key, "an array");
        T list;
        list.reserve(value.size());
        for (const Json &element : value)
            list.push_back(as<typename T::value_type>(element, key));
        return list;
    } else if constexpr (IsStdMap<T>::value) {
        if (!value.is_object())
            fail(key, "an object");
        T map;
        for (const auto &[entryKey, entryValue] : value.items())
            map.emplace(entryKey, as<typename T::mapped_type>(entryValue, key));
        return map;
    } else {
        if (!value.is_object())
            fail(key, "an object");
        return fromJson<T>(value);
    }
}

// Optional key: absent or null keeps the field's default.
template <typename T>
void get(const Json &object, std::string_view key, T &field)
{
    if (const Json *value = find(object, key))
        field = as<T>(*value, key);
}

// Required key: absent or null fails the read.
template <typename T>
T require(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (value == nullptr) {
        if constexpr (AppEnum<T>)
            return enumFromJsonRequired<T>(nullptr);
        else
            throw AppError("Missing JSON value for \"" + std::string(key) + "\"");
    }
    return as<T>(*value, key);
}

template <typename T>
void require(const Json &object, std::string_view key, T &field)
{
    field = require<T>(object, key);
}

// Tolerant part: anything wrong inside gives the fallback record as a whole.
template <typename T, typename Reader>
T safely(Reader &&reader, const T &fallback)
{
    try {
        return reader();
    } catch (const AppError &) {
        return fallback;
    } catch (const nlohmann::json::exception &) {
        return fallback;
    }
}

} // namespace JsonRead

template <typename V>
const V *mapFind(const OrderedMap<V> &map, std::string_view key)
{
    for (const auto &[entryKey, value] : map)
        if (entryKey == key)
            return &value;
    return nullptr;
}
