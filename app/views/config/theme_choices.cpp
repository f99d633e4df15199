/*
 * Supplies the theme page with its fixed presets and turns theme settings into short display
 * texts. The preview chips are put together from the localised texts and the colour and percentage
 * formatters, while the typography name depends on how ThemeBuilder classifies the primary colour.
 * Nothing here changes state after the preset list is built.
 */
#include "views/config/theme_choices.h"

#include <cmath>
#include <cstdio>

#include "enum/enum_traits.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_texts.h"
#include "theme/theme_builder.h"

namespace ThemeChoices {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<Preset> &presets()
{
    static const std::vector<Preset> list{
        {0xFF8DB4C9, FixedText::themePresetVintage, "vintage", std::nullopt},
        {0xFFFFB3C9, FixedText::themePresetSparkle, "sparkle", 0xFFFF8FB3},
        {0xFF45B6E5, FixedText::themePresetMale, "male", 0xFF2B6CB0},
        {0xFFC9A227, FixedText::themePresetStar, "star", std::nullopt},
    };
    return list;
}

bool presetSelected(const Preset &preset, const std::optional<std::int64_t> &primaryColor)
{
    if (!primaryColor)
        return false;
    // Keeps the low 32 bits, so a colour stored as a negative signed number still matches:
    // -13931344 becomes 0xFF2B6CB0, the alias of the "male" preset.
    const std::int64_t colour = *primaryColor & 0xFFFFFFFF;
    return colour == preset.seed || (preset.alias && colour == *preset.alias);
}

std::string hex(std::int64_t argb)
{
    char buffer[16];
    // Drops the alpha byte and pads with zeros: 0xFF45B6E5 gives "#45B6E5" and 0xFF00000A gives
    // "#00000A".
    std::snprintf(buffer, sizeof buffer, "#%06llX", static_cast<unsigned long long>(argb & 0xFFFFFF));
    return buffer;
}

std::string percent(double scale)
{
    // Rounds instead of truncating, because 1.15 * 100 falls slightly below 115 in floating point
    // and must still read "115%".
    return std::to_string(static_cast<long long>(std::lround(scale * 100))) + "%";
}

std::vector<std::string> chips(const ThemeProps &props)
{
    const AppLocalizations &l10n = appLocalizations();
    std::vector<std::string> list;
    switch (props.themeMode) {
    case ThemeMode::system:
        list.push_back(l10n.auto_());
        break;
    case ThemeMode::light:
        list.push_back(l10n.light());
        break;
    case ThemeMode::dark:
        list.push_back(l10n.dark());
        break;
    }
    // The translation key is built from the enumerator's name, so renaming a variant also changes
    // the text that is looked up.
    list.push_back(l10n.text(std::string(enumName(props.schemeVariant)) + "Scheme"));
    list.push_back(props.primaryColor ? hex(*props.primaryColor) : l10n.auto_());
    list.push_back(props.textScale.enable ? percent(props.textScale.scale) : l10n.close());
    if (props.pureBlack)
        list.push_back(l10n.pureBlackMode());
    return list;
}

std::string typographyName(const std::optional<std::int64_t> &primaryColor)
{
    switch (ThemeBuilder::themeAccentTypographyKindForPrimaryColor(primaryColor)) {
    case ThemeAccentTypographyKind::system:
        return FixedText::themeSystemFont;
    case ThemeAccentTypographyKind::barlowCondensedSakura:
        return "Barlow Condensed";
    case ThemeAccentTypographyKind::ralewayGod:
        return "Raleway";
    case ThemeAccentTypographyKind::zcoolKuaiLeAnime:
        return "ZCOOL KuaiLe";
    case ThemeAccentTypographyKind::zenMaruJapanese:
        return "Zen Maru Gothic";
    }
    // Reached only when the kind holds a value that has no case above.
    return FixedText::themeSystemFont;
}

} // namespace ThemeChoices
