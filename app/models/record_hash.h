/*
 * Builds one hash from a record's fields by recursing through JSON, optionals, containers and
 * pairs down to std::hash.
 */
#pragma once

#include "models/json_reader.h"

#include <QDateTime>

#include <functional>

// Hashes that match the records' value equality: combine every compared field in order.
// Records specialise std::hash with `return RecordHash::of(a, b, c);`.
namespace RecordHash {

inline void mix(std::size_t &seed, std::size_t value)
{
    // The shifts of the running seed make the result depend on order, so swapped fields normally
    // hash differently.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
std::size_t one(const T &value)
{
    if constexpr (std::is_same_v<T, Json>) {
        return std::hash<std::string>{}(value.dump());
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        // Hashes the instant, so equal times in different zones agree; all invalid dates share -1.
        return std::hash<qint64>{}(value.isValid() ? value.toMSecsSinceEpoch() : -1);
    } else if constexpr (JsonRead::IsOptional<T>::value) {
        // The added one separates an empty optional (0) from one whose value hashes to 0 (1).
        return value ? one(*value) + 1 : 0;
    } else if constexpr (JsonRead::IsVector<T>::value || JsonRead::IsStdMap<T>::value) {
        std::size_t seed = value.size();
        for (const auto &element : value)
            mix(seed, one(element));
        return seed;
    } else if constexpr (requires { value.first; value.second; }) {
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
    std::size_t seed = 0;
    (mix(seed, one(fields)), ...);
    return seed;
}

} // namespace RecordHash
