#pragma once

#include "models/json_reader.h"

#include <optional>
#include <string>
#include <vector>

// Helpers for the tests of JSON records: the keys an object was written with, in their order, and
// a read that answers "no record" where the tolerant reader refuses the text.
inline std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : object.items())
        keys.push_back(key);
    return keys;
}

template <typename T>
std::optional<T> tryRead(const std::string &text)
{
    try {
        return fromJson<T>(Json::parse(text));
    } catch (const AppError &) {
        return std::nullopt;
    }
}
