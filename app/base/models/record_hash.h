/*
 * Computes hashes for records by folding the hash of each field into one running seed. The
 * variadic entry point passes each field to a type dispatcher, which calls itself for optionals,
 * lists, maps and pairs, and hands JSON to a recursive walk. The rule to keep is that values that
 * compare equal hash equally; different values may still collide.
 */
#pragma once

#include "models/json_reader.h"

#include <QDateTime>

#include <functional>

// Hashes that match the records' value equality: combine every compared field in order.
// Records specialise std::hash with `return RecordHash::of(a, b, c);`.
namespace RecordHash {

// The old seed is shifted into the new one, so the result depends on order: fields (a, b) and (b,
// a) normally differ.
inline void mix(std::size_t &seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// JSON values compare numbers by value (1 == 1.0), so every number hashes as a double.
inline std::size_t json(const Json &value)
{
    // The seed starts from the JSON kind, which keeps an empty object apart from an empty array;
    // both integer kinds are counted as float so that 1 and 1.0 start alike.
    std::size_t seed = static_cast<std::size_t>(value.type() == Json::value_t::number_unsigned
                                                        || value.type() == Json::value_t::number_integer
                                                    ? Json::value_t::number_float
                                                    : value.type());
    if (value.is_number()) {
        mix(seed, std::hash<double>{}(value.get<double>()));
    } else if (value.is_string()) {
        mix(seed, std::hash<std::string>{}(value.get_ref<const std::string &>()));
    } else if (value.is_boolean()) {
        mix(seed, value.get<bool>() ? 1 : 2);
    } else if (value.is_object()) {
        for (const auto &[key, entry] : value.items()) {
            mix(seed, std::hash<std::string>{}(key));
            mix(seed, json(entry));
        }
    } else if (value.is_array()) {
        for (const Json &element : value)
            mix(seed, json(element));
    } else if (value.is_binary()) {
        // Only the length counts, which is enough for equal binaries to hash equally; those of the
        // same length share a hash.
        mix(seed, value.get_binary().size());
    }
    return seed;
}

template <typename T>
std::size_t one(const T &value)
{
    if constexpr (std::is_same_v<T, Json>) {
        return json(value);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        // Hashes the instant in milliseconds, so the same moment in two time zones gives one hash,
        // as QDateTime equality requires; all invalid times share -1.
        return std::hash<qint64>{}(value.isValid() ? value.toMSecsSinceEpoch() : -1);
    } else if constexpr (JsonRead::IsOptional<T>::value) {
        // The added 1 keeps a present value whose hash is 0 apart from an absent one.
        return value ? one(*value) + 1 : 0;
    } else if constexpr (JsonRead::IsVector<T>::value || JsonRead::IsStdMap<T>::value) {
        std::size_t seed = value.size();
        for (const auto &element : value)
            mix(seed, one(element));
        return seed;
    } else if constexpr (requires { value.first; value.second; }) {
        // Map entries arrive here as key and value pairs.
        std::size_t seed = one(value.first);
        mix(seed, one(value.second));
        return seed;
    } else {
        return std::hash<T>{}(value);
    }
}

template <typename... Fields>
std::size_t of(const Fields &...fields)
{
    // The fold below runs left to right, so fields are mixed in the order they are passed.
    std::size_t seed = 0;
    (mix(seed, one(fields)), ...);
    return seed;
}

} // namespace RecordHash
