/*
 * Turns a seed colour into a complete theme in two steps. buildIosStyleColorScheme generates a
 * tonal scheme from the seed and, for a few known seeds, lays a preset table over it;
 * buildIosMaterialTheme then derives the text themes and the named component tokens from the
 * scheme it is handed. The same seed tests also choose the accent font, so colours and font belong
 * together only when both steps get the same colour. The functions keep no state between calls.
 * Token names written here have to match the lists in theme_tokens.h.
 */
#include "theme/theme_builder.h"

#include <algorithm>
#include <array>

#include "theme/color_extension.h"
#include "theme/hct.h"
#include "theme/tonal_palette.h"
#include "theme/tonal_spot_scheme.h"

using namespace ColorMath;
using ColorExtension::withOpacity;

// A linear search that gives the first token of that name, or null when the theme has none;
// tabLabelStyle, for one, is absent without an accent typography. The pointer leads into tokens,
// so use it only while this theme lives and its list is left alone.
const ThemeToken *MaterialTheme::token(std::string_view name) const
{
    const auto it = std::find_if(tokens.begin(), tokens.end(), [&](const ThemeToken &t) { return t.name == name; });
    return it == tokens.end() ? nullptr : &*it;
}

namespace ThemeBuilder {

namespace {

// One cell of a preset table: a fixed colour, the current value mixed towards a colour, or the
// current value kept.
struct Cell
{
    // With unchanged as the default, an empty Cell leaves its role as it was; U relies on this.
    enum Kind { fixed, mix, unchanged } kind = unchanged;
    Argb color = 0;
    // The share of the way from the role's present value to color, read only for a mix: 0 would
    // keep the value, 1 would give color.
    double t = 0;
};
constexpr Cell F(Argb c) { return {Cell::fixed, c, 0}; }
constexpr Cell M(Argb c, double t) { return {Cell::mix, c, t}; }
constexpr Cell U{};
// A fixed cell rather than a mix, so the role ends at exactly zero alpha whatever the scheme held
// before.
constexpr Cell kTransparent{Cell::fixed, 0x00000000u, 0};

// The role is a pointer to member, so a table can address a scheme colour as data. Both
// brightnesses share the row, which keeps their cells for one role side by side.
struct Row
{
    Argb ColorScheme::*role;
    Cell light, dark;
};

// Runs the rows in order over a copy of the scheme and picks the light or dark cell by the
// scheme's own brightness. A role without a row keeps the colour it came with; a role listed twice
// would have its second cell work on the result of the first.
ColorScheme apply(const ColorScheme &scheme, std::initializer_list<Row> rows)
{
    ColorScheme out = scheme;
    const bool dark = scheme.brightness == Brightness::dark;
    for (const Row &row : rows) {
        const Cell &cell = dark ? row.dark : row.light;
        // A reference into the copy, so a mix starts from the value that stands there now. This is
        // what lets one preset be laid over the result of another.
        Argb &value = out.*(row.role);
        if (cell.kind == Cell::fixed)
            value = cell.color;
        else if (cell.kind == Cell::mix)
            value = lerp(value, cell.color, cell.t);
    }
    return out;
}

using S = ColorScheme;

// Fixes the primary colour and the colours of text and icons, but mixes the containers, surfaces
// and outlines, so these keep part of the generated tone. In light, for example, primaryContainer
// moves 54 percent of the way to 0xFFFFE5EF and surface 58 percent of the way to 0xFFFFF7FA.
ColorScheme sakuraPinkAmbience(const ColorScheme &s)
{
    return apply(s, {
        {&S::primary, F(0xFFB84F78), F(0xFFFFB3C9)},
        {&S::onPrimary, F(0xFFFFFFFF), F(0xFF351122)},
        {&S::primaryContainer, M(0xFFFFE5EF, 0.54), M(0xFF3D2534, 0.36)},
        {&S::onPrimaryContainer, F(0xFF4A1730), F(0xFFF5DDE8)},
        {&S::secondary, M(0xFFD88EAE, 0.34), M(0xFFE8A0B8, 0.26)},
        {&S::onSecondary, F(0xFFFFFFFF), F(0xFF351122)},
        {&S::secondaryContainer, M(0xFFFFEDF4, 0.48), M(0xFF32232D, 0.32)},
        {&S::onSecondaryContainer, F(0xFF4A1730), F(0xFFF5DDE8)},
        {&S::tertiary, M(0xFFFFB9D2, 0.32), M(0xFFFFB8D0, 0.22)},
        {&S::onTertiary, F(0xFF3B1026), F(0xFF351122)},
        {&S::tertiaryContainer, M(0xFFFFE5EF, 0.40), M(0xFF3D2534, 0.28)},
        {&S::onTertiaryContainer, F(0xFF4A1730), F(0xFFF5DDE8)},
        {&S::surface, M(0xFFFFF7FA, 0.58), M(0xFF150F14, 0.42)},
        {&S::surfaceDim, M(0xFFFFEDF4, 0.50), M(0xFF150F14, 0.40)},
        {&S::surfaceBright, M(0xFFFFFBFC, 0.46), M(0xFF1F171E, 0.36)},
        {&S::surfaceContainerLowest, M(0xFFFFFFFF, 0.30), M(0xFF150F14, 0.38)},
        {&S::surfaceContainerLow, M(0xFFFFFBFC, 0.50), M(0xFF1F171E, 0.34)},
        {&S::surfaceContainer, M(0xFFFFEDF4, 0.48), M(0xFF1F171E, 0.32)},
        {&S::surfaceContainerHigh, M(0xFFFFEDF4, 0.46), M(0xFF2A2028, 0.32)},
        {&S::surfaceContainerHighest, M(0xFFFFE5EF, 0.48), M(0xFF342832, 0.34)},
        {&S::onSurface, F(0xFF2F2028), F(0xFFF5DDE8)},
        {&S::onSurfaceVariant, F(0xFF735164), F(0xFFD7B1C4)},
        {&S::outline, M(0xFFE8BFD0, 0.50), M(0xFF4A3A46, 0.36)},
        {&S::outlineVariant, M(0xFFE8BFD0, 0.42), M(0xFF4A3A46, 0.28)},
        {&S::inverseSurface, F(0xFF2F2028), F(0xFFF5DDE8)},
        {&S::onInverseSurface, F(0xFFFFF7FA), F(0xFF2A1520)},
        {&S::inversePrimary, F(0xFFFFB3C9), F(0xFF9A3F64)},
        {&S::surfaceTint, kTransparent, kTransparent},
    });
}

// Meant to be laid over the sakura result: it has no rows for the surfaces or surfaceTint, so
// those stay as the earlier table left them. Its mixes also start from sakura's values, and the
// two outlines in dark stay exactly sakura's. Changing a sakura surface therefore changes this
// look too.
ColorScheme animePinkAmbience(const ColorScheme &s)
{
    return apply(s, {
        {&S::primary, F(0xFFC13A88), F(0xFFFF9ED5)},
        {&S::onPrimary, F(0xFFFFFFFF), F(0xFF351126)},
        {&S::primaryContainer, M(0xFFFFE3F2, 0.34), M(0xFF3D2840, 0.14)},
        {&S::onPrimaryContainer, F(0xFF4A1134), F(0xFFF8D7EA)},
        {&S::secondary, M(0xFFD968AA, 0.22), M(0xFFECA8C8, 0.16)},
        {&S::onSecondary, F(0xFFFFFFFF), F(0xFF351126)},
        {&S::secondaryContainer, M(0xFFFFF5FA, 0.30), M(0xFF352238, 0.12)},
        {&S::onSecondaryContainer, F(0xFF4A1134), F(0xFFF8D7EA)},
        {&S::tertiary, M(0xFFFF9ED5, 0.24), M(0xFFFFA8D8, 0.14)},
        {&S::onTertiary, F(0xFF3B102B), F(0xFF351126)},
        {&S::tertiaryContainer, M(0xFFFFD8EF, 0.24), M(0xFF42283C, 0.10)},
        {&S::onTertiaryContainer, F(0xFF4A1134), F(0xFFF8D7EA)},
        {&S::onSurface, F(0xFF321B2A), F(0xFFF8D7EA)},
        {&S::onSurfaceVariant, F(0xFF78506A), F(0xFFD9AFCA)},
        {&S::outline, M(0xFFE8C8DC, 0.22), U},
        {&S::outlineVariant, M(0xFFEFD4E4, 0.22), U},
        {&S::inverseSurface, F(0xFF321B2A), F(0xFFF8D7EA)},
        {&S::onInverseSurface, F(0xFFFFF5FA), F(0xFF2F1424)},
        {&S::inversePrimary, F(0xFFFF9ED5), F(0xFFC13A88)},
    });
}

// The dark column has no mixes, so in dark the listed roles do not depend on the generated scheme
// at all. In light just secondary, outline and outlineVariant are mixed and still carry some of
// it. Light surfaceContainer and surfaceContainerHigh share one colour, so anything that must
// stand apart on them needs a border or another role.
ColorScheme animeBlackGoldAmbience(const ColorScheme &s)
{
    return apply(s, {
        {&S::primary, F(0xFF7A5D13), F(0xFFE8C547)},
        {&S::onPrimary, F(0xFFFCF8F0), F(0xFF1A1508)},
        {&S::primaryContainer, F(0xFFEFEBE0), F(0xFF262626)},
        {&S::onPrimaryContainer, F(0xFF1A1816), F(0xFFE8C547)},
        {&S::secondary, M(0xFF6B5A3E, 0.22), F(0xFFB8942E)},
        {&S::onSecondary, F(0xFFFFFBF7), F(0xFF0D0D0D)},
        {&S::secondaryContainer, F(0xFFE9DFC7), F(0xFF1C1C1C)},
        {&S::onSecondaryContainer, F(0xFF1A1816), F(0xFFECE8E0)},
        {&S::tertiary, F(0xFFC9A227), F(0xFFFFE082)},
        {&S::onTertiary, F(0xFF1A1816), F(0xFF1A1508)},
        {&S::tertiaryContainer, F(0xFFF1E4B8), F(0xFF332B13)},
        {&S::onTertiaryContainer, F(0xFF1A1816), F(0xFFFFE082)},
        {&S::surface, F(0xFFF5F2EA), F(0xFF0B0B0B)},
        {&S::surfaceDim, F(0xFFF5F2EA), F(0xFF080808)},
        {&S::surfaceBright, F(0xFFFFFBF7), F(0xFF141414)},
        {&S::surfaceContainerLowest, F(0xFFFFFFFF), F(0xFF050505)},
        {&S::surfaceContainerLow, F(0xFFF5F2EA), F(0xFF0B0B0B)},
        {&S::surfaceContainer, F(0xFFEFEBE0), F(0xFF141414)},
        {&S::surfaceContainerHigh, F(0xFFEFEBE0), F(0xFF1C1C1C)},
        {&S::surfaceContainerHighest, F(0xFFE8E2D6), F(0xFF262626)},
        {&S::onSurface, F(0xFF1A1816), F(0xFFECE8E0)},
        {&S::onSurfaceVariant, F(0xFF5C574E), F(0xFF9A958C)},
        {&S::outline, M(0xFFD4C4A8, 0.40), F(0xFF4A4538)},
        {&S::outlineVariant, M(0xFFD4C4A8, 0.28), F(0xFF2A2820)},
        {&S::inverseSurface, F(0xFF1A1816), F(0xFFE8E4DC)},
        {&S::onInverseSurface, F(0xFFFCF8F0), F(0xFF1A1816)},
        {&S::inversePrimary, F(0xFFC9A227), F(0xFF9A7B2C)},
        {&S::surfaceTint, kTransparent, kTransparent},
    });
}

ColorScheme godGlacierAmbience(const ColorScheme &s)
{
    return apply(s, {
        {&S::primary, F(0xFF126C8F), F(0xFF5DD4EE)},
        {&S::onPrimary, F(0xFFFFFFFF), F(0xFF052A34)},
        {&S::primaryContainer, M(0xFFCCECF8, 0.40), M(0xFF153A4A, 0.34)},
        {&S::onPrimaryContainer, F(0xFF052A3A), F(0xFFDDF4FA)},
        {&S::secondary, M(0xFF2E9CC4, 0.26), M(0xFF5DD4EE, 0.26)},
        {&S::onSecondary, F(0xFFFFFFFF), F(0xFF052A34)},
        {&S::secondaryContainer, M(0xFFD8F2FA, 0.34), M(0xFF122530, 0.30)},
        {&S::onSecondaryContainer, F(0xFF052A3A), F(0xFFDDF4FA)},
        {&S::tertiary, M(0xFF5DD0EB, 0.28), M(0xFF45B6E5, 0.22)},
        {&S::onTertiary, F(0xFF05313C), F(0xFF052A34)},
        {&S::tertiaryContainer, M(0xFFD5F6FB, 0.28), M(0xFF153A4A, 0.28)},
        {&S::onTertiaryContainer, F(0xFF05313C), F(0xFFDDF4FA)},
        {&S::surface, M(0xFFEFF9FC, 0.30), M(0xFF080F14, 0.40)},
        {&S::surfaceDim, M(0xFFEFF9FC, 0.28), M(0xFF080F14, 0.38)},
        {&S::surfaceBright, M(0xFFEFF9FC, 0.24), M(0xFF0F1A22, 0.34)},
        {&S::surfaceContainerLowest, M(0xFFFFFFFF, 0.12), M(0xFF080F14, 0.36)},
        {&S::surfaceContainerLow, M(0xFFEFF9FC, 0.26), M(0xFF0F1A22, 0.34)},
        {&S::surfaceContainer, M(0xFFE3F5FA, 0.24), M(0xFF0F1A22, 0.32)},
        {&S::surfaceContainerHigh, M(0xFFE3F5FA, 0.24), M(0xFF15242E, 0.32)},
        {&S::surfaceContainerHighest, M(0xFFE3F5FA, 0.26), M(0xFF15242E, 0.34)},
        {&S::onSurface, F(0xFF122832), F(0xFFDDF4FA)},
        {&S::onSurfaceVariant, F(0xFF4B6570), F(0xFFA8CBD8)},
        {&S::outline, M(0xFF9FC8E0, 0.34), M(0xFF2D4C5E, 0.34)},
        {&S::outlineVariant, M(0xFF9FC8E0, 0.26), M(0xFF2D4C5E, 0.26)},
        {&S::inverseSurface, F(0xFF122832), F(0xFFDDF4FA)},
        {&S::onInverseSurface, F(0xFFEFF9FC), F(0xFF08212C)},
        {&S::inversePrimary, F(0xFF5DD0EB), F(0xFF126C8F)},
        {&S::surfaceTint, kTransparent, kTransparent},
    });
}

// Every cell is fixed and every colour a neutral grey, so the generated scheme contributes just
// its brightness and the roles not listed here. The dark secondaryContainer equals the dark
// surfaceContainerHigh, 0xFF242424; tonalButtonFill handles that case, so keep it in mind when
// changing either value.
ColorScheme japaneseMinimalAmbience(const ColorScheme &s)
{
    return apply(s, {
        {&S::primary, F(0xFF212121), F(0xFFFFFFFF)},
        {&S::onPrimary, F(0xFFFFFFFF), F(0xFF121212)},
        {&S::primaryContainer, F(0xFFEEEEEE), F(0xFF2C2C2C)},
        {&S::onPrimaryContainer, F(0xFF212121), F(0xFFE8E8E8)},
        {&S::secondary, F(0xFF424242), F(0xFFBDBDBD)},
        {&S::onSecondary, F(0xFFFFFFFF), F(0xFF121212)},
        {&S::secondaryContainer, F(0xFFE0E0E0), F(0xFF242424)},
        {&S::onSecondaryContainer, F(0xFF212121), F(0xFFE8E8E8)},
        {&S::tertiary, F(0xFF616161), F(0xFF757575)},
        {&S::onTertiary, F(0xFFFFFFFF), F(0xFF121212)},
        {&S::tertiaryContainer, F(0xFFF5F5F5), F(0xFF1A1A1A)},
        {&S::onTertiaryContainer, F(0xFF212121), F(0xFFE8E8E8)},
        {&S::surface, F(0xFFFAFAFA), F(0xFF121212)},
        {&S::surfaceDim, F(0xFFF5F5F5), F(0xFF0F0F0F)},
        {&S::surfaceBright, F(0xFFFFFFFF), F(0xFF1A1A1A)},
        {&S::surfaceContainerLowest, F(0xFFFFFFFF), F(0xFF0D0D0D)},
        {&S::surfaceContainerLow, F(0xFFFAFAFA), F(0xFF121212)},
        {&S::surfaceContainer, F(0xFFF5F5F5), F(0xFF1A1A1A)},
        {&S::surfaceContainerHigh, F(0xFFF5F5F5), F(0xFF242424)},
        {&S::surfaceContainerHighest, F(0xFFEEEEEE), F(0xFF2C2C2C)},
        {&S::onSurface, F(0xFF212121), F(0xFFE8E8E8)},
        {&S::onSurfaceVariant, F(0xFF616161), F(0xFF9E9E9E)},
        {&S::outline, F(0xFFBDBDBD), F(0xFF484848)},
        {&S::outlineVariant, F(0xFFEEEEEE), F(0xFF383838)},
        {&S::inverseSurface, F(0xFF2C2C2C), F(0xFFE8E8E8)},
        {&S::onInverseSurface, F(0xFFF5F5F5), F(0xFF1A1A1A)},
        {&S::inversePrimary, F(0xFFE0E0E0), F(0xFF424242)},
        {&S::surfaceTint, kTransparent, kTransparent},
    });
}

// Clears surfaceTint on every scheme that leaves here, so a preset without a row for it, or a dark
// scheme that gets no preset, has no tint either.
ColorScheme generated(Brightness brightness, Argb seed)
{
    ColorScheme scheme = generateTonalSpotScheme(seed, brightness);
    scheme.surfaceTint = 0x00000000u;
    return scheme;
}

// Leaves family, letter spacing and height unset. The platform's default font is used, and
// TextStyle::lineHeight falls back to 1.2 times the size: a 20 pixel title gets a 24 pixel line.
// Without a weight, effectiveWeight gives 400.
TextStyle plainStyle(Argb color, double size, std::optional<int> weight)
{
    TextStyle s;
    s.size = size;
    s.weight = weight;
    s.color = color;
    s.inherit = false;
    s.alphabeticBaseline = true;
    return s;
}

// Changes fonts and metrics in place and leaves colours and sizes alone, so it can run after the
// colours are set. The system case returns at once and keeps the family empty, which means the
// platform's default font. Run it once per theme: the height factor, the spacing offsets and the
// weight step build on the present values and would add up on a second run.
void applyAccentTypography(TextTheme &theme, IosAccentTypography typography)
{
    switch (typography) {
    case IosAccentTypography::system:
        return;
    case IosAccentTypography::goddessSlimBarlowSemiCondensed:
        theme.forEach([](TextStyle &s) {
            s.family = kBarlowCondensed;
            // For bodyMedium the height goes from 1.43 to about 1.74, so its 14 pixel text gets a
            // line of roughly 24 pixels instead of 20, and the spacing below goes from 0.25 to
            // 0.07.
            s.height = s.height.value_or(1.2) * 1.22;
            s.letterSpacing = s.letterSpacing.value_or(0.0) - 0.18;
        });
        return;
    case IosAccentTypography::moeZcoolKuaiLe:
        theme.forEach([](TextStyle &s) { s.family = kZcoolKuaiLe; });
        return;
    case IosAccentTypography::elegantRalewayGod:
        theme.forEach([](TextStyle &s) {
            s.family = kRaleway;
            // One step heavier for each style: titleMedium goes from 500 to 600, bodyMedium from
            // 400 to 500. Components that name a weight of their own override this later.
            s.weight = stepUpFontWeight(s.weight);
            s.letterSpacing = s.letterSpacing.value_or(0.0) + 0.22;
        });
        return;
    case IosAccentTypography::minimalZenMaru:
        theme.forEach([](TextStyle &s) { s.family = kZenMaruGothic; });
        return;
    }
}

void forceInheritFalse(TextTheme &theme)
{
    theme.forEach([](TextStyle &s) {
        s.inherit = false;
        s.alphabeticBaseline = true;
    });
}

// Builds the text theme for ordinary surfaces, or with primary set the one for text on the primary
// colour. The type scale comes without colours, so the first pass gives every style the main
// colour; the three small styles are then toned down, which has to follow that pass or it would be
// overwritten. On the primary colour no style is toned down.
TextTheme iosTextTheme(const ColorScheme &scheme, IosAccentTypography typography, bool primary)
{
    TextTheme theme = TextTheme::material2021();
    const Argb main = primary ? scheme.onPrimary : scheme.onSurface;
    theme.forEach([main](TextStyle &s) { s.color = main; });
    if (!primary) {
        theme.bodySmall.color = scheme.onSurfaceVariant;
        theme.labelMedium.color = scheme.onSurfaceVariant;
        theme.labelSmall.color = scheme.onSurfaceVariant;
    }
    applyAccentTypography(theme, typography);
    forceInheritFalse(theme);
    return theme;
}

// The fill of a tonal button: the secondary container, unless a preset made it (nearly) the
// colour of a surface the button sits on (the page, a card, a sheet, a dialog); then one step
// toward its content colour, so the button still shows its container.
Argb tonalButtonFill(const ColorScheme &s)
{
    // Well under what sets a container apart from its surface in the generated schemes (above 8).
    constexpr double kMinDifference = 5.0;
    // The surfaces a tonal button is compared with. One close match is enough to make the fill
    // step away, even if the other three differ clearly.
    const std::array<Argb, 4> surfaces = {s.surface, s.surfaceContainerLow, s.surfaceContainer, s.surfaceContainerHigh};
    const bool sinks = std::any_of(surfaces.begin(), surfaces.end(), [&](Argb surface) {
        return deltaE(surface, s.secondaryContainer) < kMinDifference;
    });
    // In the dark Japanese minimal preset the container and surfaceContainerHigh are both
    // 0xFF242424, so the difference is zero. The fill then moves 12 percent toward 0xFFE8E8E8,
    // from 36 to about 60 per channel, and shows on the card. The scheme itself is not changed,
    // just the button's token.
    return sinks ? lerp(s.secondaryContainer, s.onSecondaryContainer, 0.12) : s.secondaryContainer;
}

} // namespace

// These tests compare all 32 bits, alpha included, so a seed that is one step off, or has another
// alpha, gets no preset and no accent font. A new seed for a look belongs here, since both the
// colours and the typography ask these functions.
bool isSakuraStyleSeed(Argb seed) { return seed == 0xFFFFB3C9u || seed == 0xFFFF8FB3u; }
bool isAnimePinkSeed(Argb seed) { return seed == 0xFFFF8CC4u || seed == 0xFFFF00D4u; }
bool isAnimeBlackGoldSeed(Argb seed) { return seed == 0xFFC9A227u; }
bool isGodStyleSeed(Argb seed) { return seed == kGlacierSeed || seed == kGlacierAlternateSeed; }

// Pulls the eight surface roles about a third of the way toward the warm off-white, which keeps
// their order of tones but narrows the gaps between them. A dark scheme is returned as it came.
ColorScheme lightWarmOffWhiteSurfaces(const ColorScheme &scheme)
{
    if (scheme.brightness != Brightness::light)
        return scheme;
    ColorScheme out = scheme;
    for (Argb ColorScheme::*role : {&S::surface, &S::surfaceDim, &S::surfaceBright, &S::surfaceContainerLowest,
                                    &S::surfaceContainerLow, &S::surfaceContainer, &S::surfaceContainerHigh,
                                    &S::surfaceContainerHighest})
        out.*role = lerp(out.*role, kWarmOffWhite, 0.34);
    // Cleared here as well, because this function can be called with a scheme that did not come
    // from generated().
    out.surfaceTint = 0x00000000u;
    return out;
}

// Generates the scheme first and then lets the first matching seed test choose its preset. A seed
// without a preset ends in the last line, where light schemes get warmer surfaces and dark ones
// stay as generated. Preset looks skip that warming, since their own tables settle the colours.
ColorScheme buildIosStyleColorScheme(Brightness brightness, Argb seed)
{
    const ColorScheme scheme = generated(brightness, seed);
    if (isSakuraStyleSeed(seed))
        return sakuraPinkAmbience(scheme);
    // The order of the two tables matters: sakura supplies the surfaces and the clear tint, and
    // the anime table then replaces the accents and text colours. Swapped, sakura's fixed primary
    // would win.
    if (isAnimePinkSeed(seed))
        return animePinkAmbience(sakuraPinkAmbience(scheme));
    if (isAnimeBlackGoldSeed(seed))
        return animeBlackGoldAmbience(scheme);
    // The alternate seed is replaced by the main one before generating, so both give the same
    // scheme. Without this, the mixed roles and those the table leaves out would differ between
    // the two.
    if (isGodStyleSeed(seed))
        return godGlacierAmbience(seed == kGlacierAlternateSeed ? generated(brightness, kGlacierSeed) : scheme);
    if (seed == kJapaneseMinimalSeed)
        return japaneseMinimalAmbience(scheme);
    return lightWarmOffWhiteSurfaces(scheme);
}

// Uses the same seed tests as buildIosStyleColorScheme, so a look's font follows its colours.
// Without a stored colour, or with one that has no preset, the answer is system. The anime pink
// and black-gold looks share one font.
IosAccentTypography typographyForPrimaryColor(std::optional<std::int64_t> primaryColor)
{
    if (!primaryColor)
        return IosAccentTypography::system;
    // Keeps the low 32 bits, so a colour stored as a signed number still matches: both -19511 and
    // 4294947785 become 0xFFFFB3C9, a sakura seed. Going through an unsigned type keeps the bits
    // of a negative value well defined.
    const Argb seed = Argb(std::uint64_t(*primaryColor) & 0xFFFFFFFFu);
    if (isSakuraStyleSeed(seed))
        return IosAccentTypography::goddessSlimBarlowSemiCondensed;
    if (isAnimePinkSeed(seed) || isAnimeBlackGoldSeed(seed))
        return IosAccentTypography::moeZcoolKuaiLe;
    if (isGodStyleSeed(seed))
        return IosAccentTypography::elegantRalewayGod;
    if (seed == kJapaneseMinimalSeed)
        return IosAccentTypography::minimalZenMaru;
    return IosAccentTypography::system;
}

// A one-to-one translation of typographyForPrimaryColor into the other enum. A typography added
// there needs a case here as well, otherwise it ends at the system kind below.
ThemeAccentTypographyKind themeAccentTypographyKindForPrimaryColor(std::optional<std::int64_t> primaryColor)
{
    switch (typographyForPrimaryColor(primaryColor)) {
    case IosAccentTypography::system: return ThemeAccentTypographyKind::system;
    case IosAccentTypography::goddessSlimBarlowSemiCondensed: return ThemeAccentTypographyKind::barlowCondensedSakura;
    case IosAccentTypography::moeZcoolKuaiLe: return ThemeAccentTypographyKind::zcoolKuaiLeAnime;
    case IosAccentTypography::elegantRalewayGod: return ThemeAccentTypographyKind::ralewayGod;
    case IosAccentTypography::minimalZenMaru: return ThemeAccentTypographyKind::zenMaruJapanese;
    }
    return ThemeAccentTypographyKind::system;
}

// Gives the next weight up, capped at 700; an unset weight counts as 400 and so becomes 500. A
// weight between two steps is first rounded up: 450 counts as 500 and gives 600. The cap also
// means that 800 or 900 comes back as 700.
int stepUpFontWeight(std::optional<int> weight)
{
    static constexpr int ladder[] = {300, 400, 500, 600, 700, 800, 900};
    const int w = weight.value_or(400);
    std::size_t position = 0;
    // Stops at the first step that is not below the weight, or at the last step, so position stays
    // inside the ladder even for a weight above 900.
    while (position + 1 < std::size(ladder) && ladder[position] < w)
        ++position;
    const int next = ladder[std::min(position + 1, std::size(ladder) - 1)];
    return std::min(next, 700);
}

// Picks the seed by precedence: an explicit colour, then the stored primary colour, then the
// system's accent, then a fixed fallback for the brightness. The first two are used for light and
// dark alike, while the last two depend on the brightness.
Argb schemeSeed(Brightness brightness, std::optional<Argb> color, std::optional<std::int64_t> primaryColor,
                std::optional<Argb> systemAccent)
{
    if (color)
        return *color;
    if (primaryColor)
        return Argb(std::uint64_t(*primaryColor) & 0xFFFFFFFFu);
    const bool dark = brightness == Brightness::dark;
    if (systemAccent) {
        // The primary palette of the accent's own tonal-spot scheme.
        const Hct accent = Hct::fromArgb(*systemAccent);
        // Just the hue of the accent is kept; chroma is set to 36 and the tone to 80 in dark or 40
        // in light. A very pale or very dark accent therefore still yields a usable seed.
        return TonalPalette(accent.hue, 36.0).tone(dark ? 80 : 40);
    }
    return dark ? kFallbackDarkSeed : kFallbackLightSeed;
}

namespace {

// The design scale every screen lays itself out with: spacing, corner radii, elevation levels,
// icon sizes and the common control sizes. Screens take these instead of numbers of their own,
// so one look holds across them; sizes next to text are multiplied by the text scale where used.
template <typename Number>
void designScale(const Number &n)
{
    // Hands each name and value to the callable it is given, so the builder's own n adds them to
    // the token list. A new step of the scale also needs its name in ORVANE_THEME_NUMBER_TOKENS,
    // from which the properties are made.
    n("spaceXxs", 2);
    n("spaceXs", 4);
    n("spaceSm", 6);
    n("spaceMd", 8);
    n("spaceMdLg", 10);
    n("spaceLg", 12);
    n("spaceXl", 16);
    n("spaceXxl", 24);
    n("spaceXxxl", 32);
    n("radiusXs", 4);
    n("radiusSm", 8);
    n("radiusMd", 12);
    n("radiusLg", 16);
    n("radiusLgPlus", 18);
    n("radiusXlMinus", 24);
    n("radiusXl", 28);
    // Selectable cards are a little rounder than the theme's plain card.
    n("commonCardRadius", 14);
    n("elevationLevel0", 0);
    n("elevationLevel1", 1);
    n("elevationLevel2", 3);
    n("elevationLevel3", 6);
    n("iconSizeXs", 14);
    n("iconSizeSm", 16);
    n("iconSizeMd", 18);
    n("iconSizeLg", 20);
    n("controlHeightCompact", 32);
    n("controlHeightSmall", 40);
    n("controlHeight", 48);
    n("controlHeightLarge", 56);
    n("controlMinWidth", 200);
    n("sheetWidth", 360);
    // Room kept free below a scrolled list so that the floating button never covers its end.
    n("fabClearance", 88);
    // Thick enough to find the keyboard's place at a glance on any card.
    n("focusRingWidth", 2.5);
}

} // namespace

// Takes its colours from the scheme alone; primaryColor decides just the typography. Pass the
// colour the scheme was made from, or a preset's colours will appear with another look's font. The
// text themes have to be built first, because the component styles below are copied or sized from
// them.
MaterialTheme buildIosMaterialTheme(const ColorScheme &s, std::optional<std::int64_t> primaryColor)
{
    MaterialTheme theme;
    theme.scheme = s;
    theme.typography = typographyForPrimaryColor(primaryColor);
    theme.textTheme = iosTextTheme(s, theme.typography, false);
    theme.primaryTextTheme = iosTextTheme(s, theme.typography, true);
    // Accent fonts are set on the whole text theme at once, so any style would give the same
    // answer. It is empty with the system typography.
    theme.fontFamily = theme.textTheme.bodyMedium.family;

    const bool dark = s.brightness == Brightness::dark;
    const bool slim = theme.typography == IosAccentTypography::goddessSlimBarlowSemiCondensed;
    // Three typographies count as accent here. With system and minimalZenMaru, style() below makes
    // plain styles and the two tab label styles are left out.
    const bool accent = slim || theme.typography == IosAccentTypography::elegantRalewayGod ||
                        theme.typography == IosAccentTypography::moeZcoolKuaiLe;
    const TextTheme &tt = theme.textTheme;
    // An accent theme keeps the text theme's font; others use a bare style.
    const auto style = [&](const TextStyle &base, Argb color, double size, std::optional<int> weight) {
        // The base's height and spacing are dropped here along with its font. An app bar title of
        // 20 pixels gets a 24 pixel line this way, but about 25 from titleLarge's 1.27 with the
        // Raleway typography and about 31 with the slim one.
        if (!accent)
            return plainStyle(color, size, weight);
        TextStyle copy = base;
        copy.color = color;
        copy.size = size;
        // An empty weight keeps the base's, which may already have been stepped up by the accent
        // typography.
        if (weight)
            copy.weight = weight;
        return copy;
    };
    // A translucent primary shared by the selection marks and overlays below, so that the surface
    // under them still shows through.
    const Argb tint = withOpacity(s.primary, 0.18);
    const Argb transparent = 0x00000000u;
    auto &t = theme.tokens;
    // The three helpers fix the type of the value before it enters the token list. Whole numbers
    // such as 24 become double on the way, and a colour stays an Argb rather than being taken for
    // a number.
    const auto c = [&](const char *name, Argb v) { t.push_back({name, v}); };
    const auto n = [&](const char *name, double v) { t.push_back({name, v}); };
    const auto ts = [&](const char *name, const TextStyle &v) { t.push_back({name, v}); };

    c("canvas", s.surface);
    c("icon", s.onSurface);
    c("primaryIcon", s.onPrimary);
    // An icon beside text grows with the text scale (the Icon control applies it).
    n("iconSize", 24);
    c("splash", withOpacity(s.primary, 0.14));
    c("hover", withOpacity(s.onSurface, 0.06));
    c("focus", withOpacity(s.primary, 0.12));
    // The ring round the control the keyboard is on: the secondary colour stands apart from the
    // primary border of a selected card and from every container colour.
    c("focusRing", s.secondary);
    c("highlight", withOpacity(s.primary, 0.10));
    c("selectionCursor", s.primary);
    c("selection", withOpacity(s.primary, 0.35));
    c("selectionHandle", s.primary);
    c("tint", tint);

    // In dark the bar is raised above the page by a container colour; in light it has the page's
    // own colour.
    c("appBarBackground", dark ? s.surfaceContainerHigh : s.surface);
    c("appBarForeground", s.onSurface);
    // The slim font keeps titleLarge's regular 400 where the other themes use 600. The navigation
    // labels below follow the same idea, with each weight one step lighter for the slim font.
    ts("appBarTitle", style(tt.titleLarge, s.onSurface, 20, slim ? tt.titleLarge.weight : 600));

    c("navigationBarBackground", s.surface);
    c("navigationBarIndicator", tint);
    ts("navigationBarLabelSelected", style(tt.labelLarge, s.primary, 12, slim ? 500 : 600));
    ts("navigationBarLabel", style(tt.labelLarge, s.onSurfaceVariant, 12, slim ? 400 : 500));
    n("navigationBarIconSize", 24);
    c("navigationBarIconSelected", s.primary);
    c("navigationBarIconUnselected", s.onSurfaceVariant);

    c("navigationRailBackground", s.surface);
    c("navigationRailIndicator", tint);
    ts("navigationRailLabelSelected", style(tt.labelLarge, s.primary, tt.labelLarge.size, slim ? 500 : 600));
    // style() would give the plain themes the weight 500 passed here. The other branch leaves the
    // weight unset, so their unselected rail label is drawn at 400.
    if (accent)
        ts("navigationRailLabel", style(tt.labelLarge, s.onSurfaceVariant, tt.labelLarge.size, slim ? 400 : 500));
    else
        ts("navigationRailLabel", plainStyle(s.onSurfaceVariant, tt.labelLarge.size, {}));
    c("navigationRailIconSelected", s.primary);
    c("navigationRailIconUnselected", s.onSurfaceVariant);

    c("cardColor", s.surfaceContainerHigh);
    n("cardRadius", 12);
    n("cardBorderWidth", 0.5);
    c("cardBorder", s.outlineVariant);
    c("divider", s.outlineVariant);
    n("dividerThickness", 0.5);
    c("dialogBackground", s.surfaceContainerHigh);
    c("bottomSheetBackground", s.surfaceContainerHigh);

    c("listTileIcon", s.onSurfaceVariant);
    c("listTileText", s.onSurface);
    c("listTileColor", s.surface);
    c("listTileSelectedColor", s.surfaceContainerLow);
    // Taken from the text theme as they are, without style(), so both keep its font, height and
    // colours in every theme. With the unchanged type scale a title line is 16 x 1.5 = 24 pixels.
    ts("listTileTitle", tt.titleMedium);
    ts("listTileSubtitle", tt.bodySmall);

    c("inputFill", s.surfaceContainer);
    ts("inputLabel", style(tt.bodyLarge, s.onSurfaceVariant, tt.bodyLarge.size, tt.bodyLarge.weight));
    c("inputFloatingLabelFocused", s.primary);
    c("inputFloatingLabel", s.onSurfaceVariant);
    // The hint is the label's colour at 75 percent opacity, which keeps it fainter than text typed
    // into the field.
    ts("inputHint", style(tt.bodyMedium, withOpacity(s.onSurfaceVariant, 0.75), tt.bodyMedium.size, tt.bodyMedium.weight));
    n("inputRadius", 8);
    c("inputBorder", s.outline);
    c("inputBorderEnabled", s.outlineVariant);
    c("inputBorderFocused", s.primary);
    n("inputBorderFocusedWidth", 1.5);

    c("progressColor", s.primary);
    c("progressTrack", dark ? s.outlineVariant : s.surfaceContainerHighest);
    n("progressLinearMinHeight", 3);

    // Background and content come as a pair of roles, here inverseSurface with onInverseSurface.
    // Change both together, or the text may lose its contrast; the same goes for the button,
    // checkbox and tooltip pairs below.
    c("snackBarBackground", s.inverseSurface);
    ts("snackBarContent", style(tt.bodyMedium, s.onInverseSurface, tt.bodyMedium.size, tt.bodyMedium.weight));
    c("fabBackground", s.primaryContainer);
    c("fabForeground", s.onPrimaryContainer);

    c("filledButtonBackground", s.primary);
    c("filledButtonForeground", s.onPrimary);
    // Not simply secondaryContainer: see tonalButtonFill, which moves the fill when it would
    // vanish into a surface. The foreground stays the colour that the fill is moved toward.
    c("tonalButtonBackground", tonalButtonFill(s));
    c("tonalButtonForeground", s.onSecondaryContainer);
    c("textButtonForeground", s.primary);
    c("outlinedButtonForeground", s.primary);
    c("iconButtonForeground", s.onSurface);
    c("iconButtonHighlight", withOpacity(s.primary, 0.14));

    c("tabIndicator", s.primary);
    c("tabLabel", s.primary);
    c("tabUnselectedLabel", s.onSurfaceVariant);
    // Without an accent the two tokens are not made at all, so ThemeTokens reports them as null
    // and a user of them needs a fallback.
    if (accent) {
        ts("tabLabelStyle", style(tt.titleSmall, s.primary, tt.titleSmall.size, 500));
        ts("tabUnselectedLabelStyle", style(tt.titleSmall, s.onSurfaceVariant, tt.titleSmall.size, 400));
    }

    c("tooltipBackground", s.inverseSurface);
    n("tooltipRadius", 6);
    ts("tooltipText", style(tt.bodySmall, s.onInverseSurface, 12, tt.bodySmall.weight));

    c("switchThumbSelected", s.onPrimary);
    c("switchThumb", s.outline);
    c("switchTrackSelected", s.primary);
    c("switchTrack", s.surfaceContainerHighest);
    c("switchTrackOutline", s.outlineVariant);
    c("checkboxFill", s.primary);
    c("checkboxCheck", s.onPrimary);
    c("radioFillSelected", s.primary);
    c("radioFill", s.onSurfaceVariant);
    c("sliderActiveTrack", s.primary);
    c("sliderThumb", s.primary);
    c("sliderInactiveTrack", s.surfaceContainerHighest);
    c("sliderOverlay", tint);

    c("chipBackground", s.surfaceContainer);
    c("chipDeleteIcon", s.onSurfaceVariant);
    c("chipDisabled", s.surfaceContainerHighest);
    c("chipSelected", tint);
    c("chipBorder", s.outlineVariant);
    n("chipPaddingHorizontal", 8);
    ts("chipLabel", style(tt.labelLarge, s.onSurface, tt.labelLarge.size, tt.labelLarge.weight));

    c("popupMenuColor", s.surfaceContainerHigh);
    ts("popupMenuText", style(tt.bodyMedium, s.onSurface, tt.bodyMedium.size, tt.bodyMedium.weight));
    // The rows of the app's own popup menus carry a slightly larger label than the type scale's.
    ts("popupMenuLabel", style(tt.bodyMedium, s.onSurface, 15, tt.bodyMedium.weight));
    c("menuBackground", s.surfaceContainerHigh);
    ts("dropdownText", style(tt.bodyMedium, s.onSurface, tt.bodyMedium.size, tt.bodyMedium.weight));

    n("scrollbarThickness", 8);
    n("scrollbarRadius", 8);
    // Both scrollbar colours are translucent, as the bar can lie over content; the track is nearly
    // opaque at 90 percent and the thumb takes a light share of the primary.
    c("scrollbarThumb", withOpacity(s.primary, 0.42));
    c("scrollbarTrack", withOpacity(s.surfaceContainerHighest, 0.90));
    n("scrollbarMargin", 4);

    c("drawerBackground", s.surfaceContainerLow);
    c("navigationDrawerIndicator", tint);
    c("bottomAppBarColor", s.surfaceContainer);
    c("expansionTileBackground", s.surface);
    c("expansionTileIcon", s.onSurfaceVariant);
    c("expansionTileText", s.onSurface);

    c("segmentedSelectedBackground", tint);
    c("segmentedBackground", s.surfaceContainerHighest);
    c("segmentedSelectedForeground", s.primary);
    c("segmentedForeground", s.onSurfaceVariant);
    c("segmentedBorder", s.outlineVariant);

    c("datePickerBackground", s.surfaceContainerHigh);
    c("datePickerHeaderBackground", s.surfaceContainer);
    c("datePickerHeaderText", s.onSurface);
    c("datePickerDayDisabled", withOpacity(s.onSurface, 0.38));
    // The selected day is onPrimary on a solid primary, while today is primary on a 12 percent
    // wash of it, so the two stay distinguishable.
    c("datePickerDaySelected", s.onPrimary);
    c("datePickerDay", s.onSurface);
    c("datePickerDaySelectedBackground", s.primary);
    c("datePickerToday", s.primary);
    c("datePickerTodayBackground", withOpacity(s.primary, 0.12));
    c("timePickerBackground", s.surfaceContainerHigh);
    c("timePickerDial", s.surfaceContainer);
    c("timePickerHand", s.primary);
    c("timePickerText", s.onSurface);
    c("timePickerEntryIcon", s.onSurfaceVariant);

    c("searchBarBackground", s.surfaceContainer);
    c("searchBarOverlay", tint);
    c("searchBarBorder", s.outlineVariant);
    ts("searchBarText", style(tt.bodyMedium, s.onSurface, tt.bodyMedium.size, tt.bodyMedium.weight));
    ts("searchBarHint", style(tt.bodyMedium, withOpacity(s.onSurfaceVariant, 0.80), tt.bodyMedium.size, tt.bodyMedium.weight));
    c("searchViewBackground", s.surfaceContainerHigh);
    c("transparent", transparent);
    // Status colours that keep their meaning in every scheme: proxy delays, the running core,
    // the unread mark, the plan's usage track and a failed detection.
    c("delayGood", 0xFF4CAF50u);
    // Given as literals rather than roles, so these skip the presets and are the same in light and
    // dark.
    c("delaySlow", 0xFFC57F0Au);
    c("coreConnectedIcon", 0xFF1B5E20u);
    c("coreConnectedContainer", 0xFF69F0AEu);
    c("unreadBadge", 0xFFFF3B30u);
    c("planBarTrack", 0xFFA4ADBDu);
    c("failureText", 0xFFFF0000u);
    // The theme manager's adjustment: the floating action button is a rounded square of 16.
    n("fabRadius", 16);
    // Adds the shared scale through the same helper, so its values land in this theme's list as
    // ordinary number tokens.
    designScale(n);
    return theme;
}

} // namespace ThemeBuilder
