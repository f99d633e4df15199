#pragma once

#include "common/app_error.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Every closed set of choices shared by records, settings, the core channel and the database is
// an `enum class` with a specialisation of EnumTraits next to it:
//   typeName  the enumeration's name, used by the text form ("Mode.rule")
//   names     the value names in declaration order
//   texts     (optional) the JSON/stored text of each value where it differs from the name
//   codes     (optional) a numeric JSON form instead of a text
// The functions below are the one implementation of reading and writing them.
template <typename E>
struct EnumTraits;

template <typename E>
concept AppEnum = requires {
    EnumTraits<E>::typeName;
    EnumTraits<E>::names;
};

template <AppEnum E>
constexpr std::size_t enumCount()
{
    return EnumTraits<E>::names.size();
}

template <AppEnum E>
constexpr std::array<E, enumCount<E>()> enumValues()
{
    std::array<E, enumCount<E>()> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<E>(i);
    return values;
}

template <AppEnum E>
constexpr int enumIndex(E value)
{
    return static_cast<int>(value);
}

template <AppEnum E>
constexpr std::string_view enumName(E value)
{
    return EnumTraits<E>::names[static_cast<std::size_t>(value)];
}

// "Mode.rule": the text form used in logs and debouncer tags.
template <AppEnum E>
std::string enumToString(E value)
{
    std::string text(EnumTraits<E>::typeName);
    text += '.';
    text += enumName(value);
    return text;
}

template <AppEnum E>
constexpr std::string_view enumText(E value)
{
    if constexpr (requires { EnumTraits<E>::texts; })
        return EnumTraits<E>::texts[static_cast<std::size_t>(value)];
    else
        return enumName(value);
}

template <AppEnum E>
std::string enumAcceptedTexts()
{
    std::string joined;
    for (E value : enumValues<E>()) {
        if (!joined.empty())
            joined += ", ";
        if constexpr (requires { EnumTraits<E>::codes; })
            joined += std::to_string(EnumTraits<E>::codes[static_cast<std::size_t>(value)]);
        else
            joined += enumText(value);
    }
    return joined;
}

// Exact match against the stored texts in declaration order: no trimming, no case folding.
template <AppEnum E>
std::optional<E> enumTryFromText(std::string_view text)
{
    for (E value : enumValues<E>())
        if (enumText(value) == text)
            return value;
    return std::nullopt;
}

[[noreturn]] inline void throwUnknownEnumValue(std::string_view typeName, const std::string &stored,
                                               const std::string &accepted)
{
    throw AppError("Invalid value " + stored + " for " + std::string(typeName) + ". Supported values: " + accepted);
}

template <AppEnum E>
E enumFromText(std::string_view text)
{
    if (auto value = enumTryFromText<E>(text))
        return *value;
    throwUnknownEnumValue(EnumTraits<E>::typeName, nlohmann::ordered_json(std::string(text)).dump(),
                          enumAcceptedTexts<E>());
}

template <AppEnum E>
nlohmann::ordered_json enumToJson(E value)
{
    if constexpr (requires { EnumTraits<E>::codes; })
        return EnumTraits<E>::codes[static_cast<std::size_t>(value)];
    else
        return std::string(enumText(value));
}

// Reads a present, non-null JSON value; anything outside the set throws. A required field that
// is absent or null goes through enumFromJsonRequired instead.
template <AppEnum E>
E enumFromJson(const nlohmann::ordered_json &json)
{
    if constexpr (requires { EnumTraits<E>::codes; }) {
        if (json.is_number()) {
            for (E value : enumValues<E>())
                if (json == nlohmann::ordered_json(EnumTraits<E>::codes[static_cast<std::size_t>(value)]))
                    return value;
        }
    } else if (json.is_string()) {
        if (auto value = enumTryFromText<E>(json.template get_ref<const std::string &>()))
            return *value;
    }
    throwUnknownEnumValue(EnumTraits<E>::typeName, json.dump(), enumAcceptedTexts<E>());
}

template <AppEnum E>
E enumFromJsonRequired(const nlohmann::ordered_json *json)
{
    if (json == nullptr || json->is_null())
        throw AppError("A value must be provided for " + std::string(EnumTraits<E>::typeName)
                       + ". Supported values: " + enumAcceptedTexts<E>());
    return enumFromJson<E>(*json);
}

// For the few fields that declare a fallback for an unknown text (find-process-mode).
template <AppEnum E>
E enumFromJsonOr(const nlohmann::ordered_json &json, E fallback)
{
    try {
        return enumFromJson<E>(json);
    } catch (const AppError &) {
        return fallback;
    }
}
