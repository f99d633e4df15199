/*
 * Picks a seed colour for the requested brightness and has ThemeBuilder make the scheme from it,
 * again whenever the theme's primary colour changes.
 */
#include "providers/theme_providers.h"

#include "providers/settings_providers.h"
#include "state/ref.h"
#include "theme/theme_builder.h"

using state::Ref;

std::optional<ColorMath::Argb> platformAccentColor() { return std::nullopt; }

Json toJson(const ColorSchemeRequest &request)
{
    Json json = Json::object();
    json["brightness"] = request.brightness == Brightness::dark ? "dark" : "light";
    json["color"] = request.color ? Json(*request.color) : Json(nullptr);
    return json;
}

const state::ProviderFamily<ColorScheme, ColorSchemeRequest> genColorSchemeProvider(
    "genColorSchemeProvider",
    [](Ref &ref, const ColorSchemeRequest &request) {
        // Watched even when the request brings its own colour; selecting primaryColor alone keeps
        // other theme edits from rebuilding the scheme.
        const auto primary = ref.watch(themeSettingProvider, [](const ThemeProps &p) { return p.primaryColor; });
        const ColorMath::Argb seed =
            ThemeBuilder::schemeSeed(request.brightness, request.color, primary, platformAccentColor());
        return ThemeBuilder::buildIosStyleColorScheme(request.brightness, seed);
    });
