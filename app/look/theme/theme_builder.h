#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "enum/enums.h"
#include "theme/color_scheme.h"
#include "theme/text_theme.h"

// The accent typography a primary colour gets (declaration order matters: it is stored nowhere,
// but screens list it in this order).
// ThemeAccentTypographyKind (enum/enums.h) is its public label.
enum class IosAccentTypography { system, goddessSlimBarlowSemiCondensed, moeZcoolKuaiLe, elegantRalewayGod, minimalZenMaru };

// A component token: a colour, a number (size, radius, opacity, weight) or a text style.
using ThemeTokenValue = std::variant<ColorMath::Argb, double, TextStyle>;
struct ThemeToken
{
    std::string name;
    ThemeTokenValue value;
};

struct MaterialTheme
{
    ColorScheme scheme;
    IosAccentTypography typography = IosAccentTypography::system;
    TextTheme textTheme;
    TextTheme primaryTextTheme;
    std::string fontFamily; // the body medium family; empty: platform default
    std::vector<ThemeToken> tokens;

    const ThemeToken *token(std::string_view name) const;
};

namespace ThemeBuilder {

// Web-font families of the accent typographies.
inline constexpr const char *kBarlowCondensed = "BarlowCondensed";
inline constexpr const char *kZcoolKuaiLe = "ZCOOLKuaiLe";
inline constexpr const char *kRaleway = "Raleway";
inline constexpr const char *kZenMaruGothic = "ZenMaruGothic";

// Seeds when no primary colour is configured and the platform reports no accent.
inline constexpr ColorMath::Argb kFallbackLightSeed = 0xFF007AFF;
inline constexpr ColorMath::Argb kFallbackDarkSeed = 0xFF0A84FF;
inline constexpr ColorMath::Argb kGlacierSeed = 0xFF45B6E5;
inline constexpr ColorMath::Argb kGlacierAlternateSeed = 0xFF2B6CB0;
inline constexpr ColorMath::Argb kJapaneseMinimalSeed = 0xFF8DB4C9;
inline constexpr ColorMath::Argb kWarmOffWhite = 0xFFF1EFE9;

bool isSakuraStyleSeed(ColorMath::Argb seed);
bool isAnimePinkSeed(ColorMath::Argb seed);
bool isAnimeBlackGoldSeed(ColorMath::Argb seed);
bool isGodStyleSeed(ColorMath::Argb seed);

ColorScheme buildIosStyleColorScheme(Brightness brightness, ColorMath::Argb seed);
MaterialTheme buildIosMaterialTheme(const ColorScheme &scheme, std::optional<std::int64_t> primaryColor);

IosAccentTypography typographyForPrimaryColor(std::optional<std::int64_t> primaryColor);
ThemeAccentTypographyKind themeAccentTypographyKindForPrimaryColor(std::optional<std::int64_t> primaryColor);

// Light surfaces of ordinary seeds moved 34 % towards a warm off-white; dark schemes unchanged.
ColorScheme lightWarmOffWhiteSurfaces(const ColorScheme &scheme);
int stepUpFontWeight(std::optional<int> weight);

// The seed of genColorSchemeProvider: the given colour, else the configured primary colour, else
// the system accent's tone 40 (light) / 80 (dark), else the fixed blues.
ColorMath::Argb schemeSeed(Brightness brightness, std::optional<ColorMath::Argb> color,
                           std::optional<std::int64_t> primaryColor, std::optional<ColorMath::Argb> systemAccent);

} // namespace ThemeBuilder
