/*
 * Reads, writes, prints and hashes the theme settings and supplies two sets of defaults. The
 * member defaults fill keys missing from a stored theme, while defaultThemeProps replaces a theme
 * that is absent or damaged. Stored input that may be bad should enter through safeFromJson, which
 * wraps fromJson with that fallback.
 */
#include "models/theme_props.h"

#include "models/json_writer.h"
#include "models/record_hash.h"
#include "models/record_text.h"

std::vector<std::int64_t> defaultPrimaryColors()
{
    // With alpha 0xFF these values exceed a signed 32-bit integer, hence the 64-bit elements.
    return {0xFFFF8FB3, 0xFF2B6CB0, 0xFFFF00D4, 0xFFC9A227, 0xFF8DB4C9, 0xFF8DB4C9, 0xFF2F4A5C};
}

const ThemeProps &defaultThemeProps()
{
    // Built once on the first call, and the initialisation is thread-safe. Callers share this one
    // constant object by reference.
    static const ThemeProps props = [] {
        ThemeProps theme;
        theme.primaryColor = 0xFF8DB4C9;
        return theme;
    }();
    return props;
}

template <>
TextScale fromJson<TextScale>(const Json &json)
{
    const Json &object = JsonRead::object(json, "TextScale");
    TextScale scale;
    JsonRead::get(object, "enable", scale.enable);
    JsonRead::get(object, "scale", scale.scale);
    return scale;
}

template <>
ThemeProps fromJson<ThemeProps>(const Json &json)
{
    const Json &object = JsonRead::object(json, "ThemeProps");
    // Starts from the member defaults and not from defaultThemeProps(), so a theme without
    // "primaryColor" keeps it empty and does not gain 0xFF8DB4C9.
    ThemeProps props;
    JsonRead::get(object, "primaryColor", props.primaryColor);
    JsonRead::get(object, "primaryColors", props.primaryColors);
    JsonRead::get(object, "themeMode", props.themeMode);
    JsonRead::get(object, "schemeVariant", props.schemeVariant);
    JsonRead::get(object, "pureBlack", props.pureBlack);
    JsonRead::get(object, "textScale", props.textScale);
    return props;
}

ThemeProps ThemeProps::safeFromJson(const Json *json)
{
    // The null test must come first because the second test dereferences the pointer.
    if (json == nullptr || !json->is_object())
        return defaultThemeProps();
    // The fallback replaces the whole theme: one damaged field also discards the colours and mode
    // that were readable.
    return JsonRead::safely([&] { return fromJson<ThemeProps>(*json); }, defaultThemeProps());
}

Json toJson(const TextScale &scale)
{
    return {{"enable", scale.enable}, {"scale", scale.scale}};
}

Json toJson(const ThemeProps &p)
{
    using JsonWrite::value;
    // The keys must match those in fromJson, or a saved setting would come back as its default.
    return {
        {"primaryColor", value(p.primaryColor)}, {"primaryColors", value(p.primaryColors)},
        {"themeMode", value(p.themeMode)},       {"schemeVariant", value(p.schemeVariant)},
        {"pureBlack", p.pureBlack},              {"textScale", toJson(p.textScale)},
    };
}

std::string toString(const TextScale &scale)
{
    return RecordText::Builder("TextScale").field("enable", scale.enable).field("scale", scale.scale).str();
}

std::string toString(const ThemeProps &p)
{
    return RecordText::Builder("ThemeProps")
        .field("primaryColor", p.primaryColor)
        .field("primaryColors", p.primaryColors)
        .field("themeMode", p.themeMode)
        .field("schemeVariant", p.schemeVariant)
        .field("pureBlack", p.pureBlack)
        .field("textScale", p.textScale)
        .str();
}

std::size_t std::hash<TextScale>::operator()(const TextScale &s) const noexcept
{
    return RecordHash::of(s.enable, s.scale);
}

std::size_t std::hash<ThemeProps>::operator()(const ThemeProps &p) const noexcept
{
    // The nested text scale takes part through its own hash, so a field added to TextScale belongs
    // in that function.
    return RecordHash::of(p.primaryColor, p.primaryColors, p.themeMode, p.schemeVariant, p.pureBlack, p.textScale);
}
