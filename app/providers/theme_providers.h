#pragma once

#include <optional>

#include "models/json_reader.h"
#include "state/provider.h"
#include "theme/color_scheme.h"

// Which scheme genColorSchemeProvider builds: a brightness and an optional seed colour.
struct ColorSchemeRequest
{
    Brightness brightness = Brightness::light;
    std::optional<ColorMath::Argb> color;
    bool operator==(const ColorSchemeRequest &) const = default;
};

Json toJson(const ColorSchemeRequest &request);

// The colour scheme for a brightness: seeded by the given colour, else the theme's primary
// colour, else the platform accent, else fixed blues (see ThemeBuilder::schemeSeed).
extern const state::ProviderFamily<ColorScheme, ColorSchemeRequest> genColorSchemeProvider;

// The platform's accent colour when it reports one. Linux reports none (and Qt 6.4 has no
// query for it), so the fixed seeds apply there.
std::optional<ColorMath::Argb> platformAccentColor();
