#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "enum/enum_traits.h"
#include "models/json_reader.h"

// Light, dark or the system's choice.
enum class ThemeMode { system, light, dark };
template <>
struct EnumTraits<ThemeMode>
{
    static constexpr std::string_view typeName = "ThemeMode";
    static constexpr std::array names = std::to_array<std::string_view>({"system", "light", "dark"});
};

// How the colour scheme is derived from its seed colour.
enum class SchemeVariant { tonalSpot, fidelity, monochrome, neutral, vibrant, expressive, content, rainbow, fruitSalad };
template <>
struct EnumTraits<SchemeVariant>
{
    static constexpr std::string_view typeName = "SchemeVariant";
    static constexpr std::array names = std::to_array<std::string_view>(
        {"tonalSpot", "fidelity", "monochrome", "neutral", "vibrant", "expressive", "content", "rainbow", "fruitSalad"});
};

struct TextScale
{
    bool enable = false;
    double scale = 1.0;

    bool operator==(const TextScale &) const = default;
};

// Colours are 32-bit ARGB values.
std::vector<std::int64_t> defaultPrimaryColors();

// The defaults here are those of a stored theme with keys missing: no primary colour (the
// system's accent). A new or damaged document takes defaultThemeProps() instead.
struct ThemeProps
{
    std::optional<std::int64_t> primaryColor;
    std::vector<std::int64_t> primaryColors = defaultPrimaryColors();
    ThemeMode themeMode = ThemeMode::light;
    SchemeVariant schemeVariant = SchemeVariant::content;
    bool pureBlack = false;
    TextScale textScale;

    bool operator==(const ThemeProps &) const = default;

    // Never fails: none, a non-object or any damage inside gives defaultThemeProps().
    static ThemeProps safeFromJson(const Json *json);
};

// The theme of a new document and of a damaged one (primary colour 0xFF8DB4C9).
const ThemeProps &defaultThemeProps();

Json toJson(const TextScale &scale);
Json toJson(const ThemeProps &props);
std::string toString(const TextScale &scale);
std::string toString(const ThemeProps &props);

template <>
struct std::hash<TextScale>
{
    std::size_t operator()(const TextScale &scale) const noexcept;
};

template <>
struct std::hash<ThemeProps>
{
    std::size_t operator()(const ThemeProps &props) const noexcept;
};
