#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/theme_props.h"

// The theme page's rules: the four style presets, which one is selected, and the short texts of
// the preview card.
namespace ThemeChoices {

struct Preset
{
    std::int64_t seed;
    const char *label;
    const char *icon;
    // A primary colour the theme builder treats as the same style.
    std::optional<std::int64_t> alias;
};
const std::vector<Preset> &presets();

bool presetSelected(const Preset &preset, const std::optional<std::int64_t> &primaryColor);

// "#" and six upper-case hexadecimal digits of red, green and blue.
std::string hex(std::int64_t argb);

// Mode, scheme variant, primary colour, text scale and (when on) pure black, as the preview's chips.
std::vector<std::string> chips(const ThemeProps &props);

// The accent typography's display name for a primary colour.
std::string typographyName(const std::optional<std::int64_t> &primaryColor);

// The percentage label of a scale: 1.2 -> "120%".
std::string percent(double scale);

} // namespace ThemeChoices
