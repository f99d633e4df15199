/*
 * Checks what the theme builder makes of a seed colour and a brightness. The path is the same in
 * most tests: a seed becomes a ColorScheme, the scheme and the configured primary colour become a
 * MaterialTheme, and tokens are read from it by name. Expected colours are either literals or
 * mixes recomputed from the plain generated scheme, so a changed palette entry or mixing weight
 * shows up as a differing colour. Other tests hold for a range of seeds and check relations
 * instead: distance, contrast and order of size. The helpers that derive colours from a scheme and
 * the limits on text scale and insets are covered near the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "theme/color_extension.h"
#include "theme/color_math.h"
#include "theme/common_theme.h"
#include "theme/theme_builder.h"
#include "theme/theme_metrics.h"
#include "theme/tonal_spot_scheme.h"

using namespace ThemeBuilder;
using ColorMath::Argb;

namespace {

constexpr Brightness kBoth[] = {Brightness::light, Brightness::dark};

// The roles that warming touches, as pointers to members: a test applies each one to two schemes
// with .* and compares the same field in both.
std::vector<Argb ColorScheme::*> surfaceRoles()
{
    return {&ColorScheme::surface, &ColorScheme::surfaceDim, &ColorScheme::surfaceBright,
            &ColorScheme::surfaceContainerLowest, &ColorScheme::surfaceContainerLow, &ColorScheme::surfaceContainer,
            &ColorScheme::surfaceContainerHigh, &ColorScheme::surfaceContainerHighest};
}

// The reference most colour tests start from: the generated scheme before any palette or warming.
// The tint is cleared because the builder's schemes carry 0 there, and comparing whole schemes
// would otherwise fail on that field alone.
ColorScheme generatedWithoutTint(Brightness b, Argb seed)
{
    ColorScheme s = generateTonalSpotScheme(seed, b);
    s.surfaceTint = 0;
    return s;
}

// Each preset is built in both brightnesses. Roles fixed by its palette are compared with
// literals, mixed ones with a lerp from the scheme generated for that same seed, so starting from
// another preset's scheme would fail.
TEST(ThemeBuilder, PresetSeedsGetTheirPalettesOnTheSchemeOfTheirOwnSeed)
{
    for (const Brightness b : kBoth) {
        const bool dark = b == Brightness::dark;
        // The alternate glacier seed is re-seeded: exactly the scheme of the main glacier seed.
        EXPECT_EQ(buildIosStyleColorScheme(b, kGlacierAlternateSeed), buildIosStyleColorScheme(b, kGlacierSeed));

        // Sakura's second seed: fixed roles from the table, mixed roles from its own generated scheme,
        // untouched roles (error, fixed, shadow, scrim, surfaceVariant) as generated; never warmed.
        const ColorScheme base = generatedWithoutTint(b, 0xFFFF8FB3);
        const ColorScheme sakura = buildIosStyleColorScheme(b, 0xFFFF8FB3);
        EXPECT_EQ(sakura.primary, dark ? 0xFFFFB3C9u : 0xFFB84F78u);
        // The last argument is the share of the palette colour: in dark the generated surface
        // moves 42 % of the way to it, in light 58 %.
        EXPECT_EQ(sakura.surface, ColorMath::lerp(base.surface, dark ? 0xFF150F14u : 0xFFFFF7FAu, dark ? 0.42 : 0.58));
        EXPECT_EQ(sakura.error, base.error);
        EXPECT_EQ(sakura.primaryFixed, base.primaryFixed);
        EXPECT_EQ(sakura.surfaceVariant, base.surfaceVariant);
        EXPECT_EQ(sakura.surfaceTint, 0u);

        // Anime pink applies the sakura step first: its outline stays sakura's in dark.
        const ColorScheme animeBase = generatedWithoutTint(b, 0xFFFF00D4);
        const ColorScheme anime = buildIosStyleColorScheme(b, 0xFFFF00D4);
        EXPECT_EQ(anime.primary, dark ? 0xFFFF9ED5u : 0xFFC13A88u);
        // The outline as the sakura step alone leaves it, worked out from the anime seed's own
        // scheme. In dark it is the final value; in light a second mix moves it another 22 %
        // toward the anime colour, so the order of the two steps matters.
        const Argb sakuraOutline = ColorMath::lerp(animeBase.outline, dark ? 0xFF4A3A46u : 0xFFE8BFD0u, dark ? 0.36 : 0.50);
        EXPECT_EQ(anime.outline, dark ? sakuraOutline : ColorMath::lerp(sakuraOutline, 0xFFE8C8DCu, 0.22));
        // The sakura formula unchanged, on the anime seed's base: the second step leaves the
        // surface as it was.
        EXPECT_EQ(anime.surface, ColorMath::lerp(animeBase.surface, dark ? 0xFF150F14u : 0xFFFFF7FAu, dark ? 0.42 : 0.58));

        // This palette sets its surface outright in both brightnesses, while its secondary is
        // fixed in dark and mixed in light.
        const ColorScheme gold = buildIosStyleColorScheme(b, 0xFFC9A227);
        EXPECT_EQ(gold.surface, dark ? 0xFF0B0B0Bu : 0xFFF5F2EAu);
        EXPECT_EQ(gold.secondary, dark ? 0xFFB8942Eu
                                       : ColorMath::lerp(generatedWithoutTint(b, 0xFFC9A227).secondary, 0xFF6B5A3Eu, 0.22));

        const ColorScheme minimal = buildIosStyleColorScheme(b, kJapaneseMinimalSeed);
        EXPECT_EQ(minimal.primary, dark ? 0xFFFFFFFFu : 0xFF212121u);
        EXPECT_EQ(minimal.outlineVariant, dark ? 0xFF383838u : 0xFFEEEEEEu);
    }
}

// A seed without a preset keeps its generated scheme, except that in light each surface role moves
// 34 % toward the warm off-white.
TEST(ThemeBuilder, OrdinarySeedsWarmOnlyLightSurfaces)
{
    // Shows that presets match on the exact value: a seed this close must still be treated as
    // ordinary.
    const Argb seed = 0xFF8DB4C8; // one unit away from the minimal preset
    const ColorScheme light = buildIosStyleColorScheme(Brightness::light, seed);
    const ColorScheme lightBase = generatedWithoutTint(Brightness::light, seed);
    for (auto role : surfaceRoles())
        EXPECT_EQ(light.*role, ColorMath::lerp(lightBase.*role, kWarmOffWhite, 0.34));
    EXPECT_EQ(light.primary, lightBase.primary);
    // Whole schemes are compared, so in dark no role at all may differ from the generated one.
    EXPECT_EQ(buildIosStyleColorScheme(Brightness::dark, seed), generatedWithoutTint(Brightness::dark, seed));
    EXPECT_EQ(typographyForPrimaryColor(std::int64_t(seed)), IosAccentTypography::system);
    // A preset is never warmed.
    EXPECT_NE(buildIosStyleColorScheme(Brightness::light, 0xFFFFB3C9).surface,
              ColorMath::lerp(generatedWithoutTint(Brightness::light, 0xFFFFB3C9).surface, kWarmOffWhite, 0.34));
}

// Typography is chosen from the configured colour, not from the scheme, so a scheme and its
// typography can come from different colours.
TEST(ThemeBuilder, TypographyFollowsTheConfiguredPrimaryColourOnly)
{
    const struct
    {
        std::optional<std::int64_t> primary;
        IosAccentTypography typography;
        ThemeAccentTypographyKind kind;
    } cases[] = {
        {std::nullopt, IosAccentTypography::system, ThemeAccentTypographyKind::system},
        {0xFFFFB3C9, IosAccentTypography::goddessSlimBarlowSemiCondensed, ThemeAccentTypographyKind::barlowCondensedSakura},
        {0xFFFF8FB3, IosAccentTypography::goddessSlimBarlowSemiCondensed, ThemeAccentTypographyKind::barlowCondensedSakura},
        {0xFFFF8CC4, IosAccentTypography::moeZcoolKuaiLe, ThemeAccentTypographyKind::zcoolKuaiLeAnime},
        {0xFFC9A227, IosAccentTypography::moeZcoolKuaiLe, ThemeAccentTypographyKind::zcoolKuaiLeAnime},
        {0xFF2B6CB0, IosAccentTypography::elegantRalewayGod, ThemeAccentTypographyKind::ralewayGod},
        {0xFF8DB4C9, IosAccentTypography::minimalZenMaru, ThemeAccentTypographyKind::zenMaruJapanese},
        {0xFF123456, IosAccentTypography::system, ThemeAccentTypographyKind::system},
    };
    // Two separate lookups from the same colour; each row holds both answers, so one can't be
    // changed without the other.
    for (const auto &c : cases) {
        EXPECT_EQ(typographyForPrimaryColor(c.primary), c.typography);
        EXPECT_EQ(themeAccentTypographyKindForPrimaryColor(c.primary), c.kind);
    }
    // No colour configured: system typography even when the scheme came from a preset-coloured seed.
    const MaterialTheme theme = buildIosMaterialTheme(buildIosStyleColorScheme(Brightness::light, 0xFFFFB3C9), std::nullopt);
    EXPECT_EQ(theme.typography, IosAccentTypography::system);
    EXPECT_EQ(theme.textTheme.bodyMedium.family, "");
}

// Each accent changes the scale in its own way: line height is multiplied, letter spacing is added
// to, and weights may step up. The component styles inside the tokens are checked apart from the
// text theme, since an accent can affect one and not the other.
TEST(ThemeBuilder, AccentTypographiesAdjustTheTypeScale)
{
    const ColorScheme scheme = buildIosStyleColorScheme(Brightness::light, 0xFFFFB3C9);
    const MaterialTheme sakura = buildIosMaterialTheme(scheme, 0xFFFFB3C9);
    EXPECT_EQ(sakura.textTheme.bodyMedium.family, kBarlowCondensed);
    // 1.43 times 1.22 is about 1.745, still a multiple of the font size and not a height in
    // pixels.
    EXPECT_DOUBLE_EQ(*sakura.textTheme.bodyMedium.height, 1.43 * 1.22);
    EXPECT_DOUBLE_EQ(*sakura.textTheme.displayLarge.letterSpacing, -0.25 - 0.18);
    TextStyle unset;
    unset.size = 10;
    // With size 10 and no height the line is 10 * 1.2 = 12, and 12 * 1.22 = 14.64, the same as 10
    // * 1.464.
    EXPECT_DOUBLE_EQ(unset.lineHeight() * 1.22, 10 * 1.464) << "a style with no height counts as 1.2";

    const MaterialTheme raleway = buildIosMaterialTheme(buildIosStyleColorScheme(Brightness::dark, kGlacierSeed), kGlacierSeed);
    // 600 and 500 are what the step table at the end of this test gives for 500 and 400.
    EXPECT_EQ(raleway.textTheme.titleMedium.weight, 600);
    EXPECT_EQ(raleway.textTheme.bodyMedium.weight, 500);
    EXPECT_DOUBLE_EQ(*raleway.textTheme.bodyMedium.letterSpacing, 0.25 + 0.22);

    // Minimal: Zen Maru in the text theme, but component styles are plain (no family).
    const MaterialTheme minimal = buildIosMaterialTheme(buildIosStyleColorScheme(Brightness::light, kJapaneseMinimalSeed),
                                                        kJapaneseMinimalSeed);
    EXPECT_EQ(minimal.textTheme.labelLarge.family, kZenMaruGothic);
    const auto &title = std::get<TextStyle>(minimal.token("appBarTitle")->value);
    EXPECT_EQ(title.family, "");
    EXPECT_EQ(title.size, 20);
    EXPECT_EQ(title.weight, 600);
    // Sakura (slim) keeps the title-large weight and the accent font in component styles.
    const auto &slimTitle = std::get<TextStyle>(sakura.token("appBarTitle")->value);
    EXPECT_EQ(slimTitle.family, kBarlowCondensed);
    EXPECT_EQ(slimTitle.weight, 400);

    // A missing weight steps up like 400, to 500. Anything below 400 comes out as 400, and 700 is
    // the ceiling, so 900 is brought down to it.
    const struct
    {
        std::optional<int> in;
        int out;
    } steps[] = {{std::nullopt, 500}, {100, 400}, {200, 400}, {300, 400}, {400, 500}, {500, 600}, {600, 700}, {700, 700}, {900, 700}};
    for (const auto &s : steps)
        EXPECT_EQ(stepUpFontWeight(s.in), s.out) << s.in.value_or(-1);
}

// Uses a seed without a preset, and compares each token with the scheme role it has to follow
// rather than with a literal colour.
TEST(ThemeBuilder, TextThemeColoursAndComponentTokensComeFromTheScheme)
{
    const ColorScheme s = buildIosStyleColorScheme(Brightness::dark, 0xFF6750A4);
    const MaterialTheme theme = buildIosMaterialTheme(s, 0xFF6750A4);
    EXPECT_EQ(*theme.textTheme.bodyLarge.color, s.onSurface);
    EXPECT_EQ(*theme.textTheme.displayLarge.color, s.onSurface);
    EXPECT_EQ(*theme.textTheme.bodySmall.color, s.onSurfaceVariant);
    EXPECT_EQ(*theme.textTheme.labelSmall.color, s.onSurfaceVariant);
    // Small text is dimmed in the ordinary text theme, but on the primary colour it takes the full
    // onPrimary.
    EXPECT_EQ(*theme.primaryTextTheme.bodySmall.color, s.onPrimary);
    // std::get throws when the token holds a number or a style, so a token that changes kind fails
    // the test too.
    const auto color = [&](const char *name) { return std::get<Argb>(theme.token(name)->value); };
    EXPECT_EQ(color("appBarBackground"), s.surfaceContainerHigh);
    EXPECT_EQ(color("progressTrack"), s.outlineVariant);
    // The primary colour with its alpha byte replaced: 0.18 * 255 = 45.9, which rounds to 46.
    EXPECT_EQ(color("tint"), (s.primary & 0x00FFFFFFu) | (46u << 24)) << "18 % of 255, rounded";
    // The same construction with a stronger alpha: 107 of 255 is about 42 %.
    EXPECT_EQ(color("scrollbarThumb"), (s.primary & 0x00FFFFFFu) | (107u << 24));
    EXPECT_EQ(color("switchTrackSelected"), s.primary);
    EXPECT_EQ(color("filledButtonForeground"), s.onPrimary);
    EXPECT_EQ(std::get<double>(theme.token("scrollbarThickness")->value), 8.0);
}

TEST(ThemeBuilder, ATonalButtonShowsItsFillOnEverySurfaceOfEveryPreset)
{
    // The dark minimal and black-gold palettes give the secondary container the very colour of the
    // dialog's surface, and the light pink ones blend it and a card's surface toward one pink; the
    // button's fill then moves off it. Elsewhere it is the secondary container.
    const struct
    {
        Argb seed;
        Brightness brightness;
        // True where the fill has to stay exactly the secondary container, false where it has to
        // move off it. Both are checked, so a fill moved without need fails as well.
        bool ownContainer;
    } cases[] = {
        {0xFF8DB4C9u, Brightness::light, true},  {0xFF8DB4C9u, Brightness::dark, false},
        {0xFFC9A227u, Brightness::light, true},  {0xFFC9A227u, Brightness::dark, false},
        {0xFFFFB3C9u, Brightness::light, false},  {0xFFFFB3C9u, Brightness::dark, true},
        {0xFFFF00D4u, Brightness::light, false},  {0xFFFF00D4u, Brightness::dark, true},
        {0xFF45B6E5u, Brightness::light, true},  {0xFF45B6E5u, Brightness::dark, true},
        {0xFF6750A4u, Brightness::light, true},  {0xFF6750A4u, Brightness::dark, true},
    };
    for (const auto &c : cases) {
        const ColorScheme s = buildIosStyleColorScheme(c.brightness, c.seed);
        const MaterialTheme theme = buildIosMaterialTheme(s, c.seed);
        const Argb fill = std::get<Argb>(theme.token("tonalButtonBackground")->value);
        const auto where = ::testing::Message() << std::hex << c.seed << (c.brightness == Brightness::dark ? " dark" : " light");
        EXPECT_EQ(fill == s.secondaryContainer, c.ownContainer) << where;
        // The label's colour does not move with the fill, which is why their distance in lightness
        // is checked again below.
        EXPECT_EQ(std::get<Argb>(theme.token("tonalButtonForeground")->value), s.onSecondaryContainer) << where;
        for (const Argb surface : {s.surface, s.surfaceContainerLow, s.surfaceContainer, s.surfaceContainerHigh,
                                   std::get<Argb>(theme.token("dialogBackground")->value)}) {
            // A colour difference and not just inequality: two nearly equal colours would pass a
            // plain comparison and still look the same.
            EXPECT_GE(ColorMath::deltaE(fill, surface), 5.0) << where << " on " << surface;
        }
        // The label stays readable on the moved fill.
        EXPECT_GE(std::abs(ColorMath::lstarFromArgb(s.onSecondaryContainer) - ColorMath::lstarFromArgb(fill)), 40.0) << where;
    }
}

// Sizes must not depend on seed or brightness. The values of the first theme become the reference
// for the other seven, and within each family every step must be strictly larger than the one
// before.
TEST(ThemeBuilder, TheDesignScaleIsTheSameInEveryThemeAndGrowsStepByStep)
{
    // Each family of the scale, smallest first; screens rely on the steps being in this order.
    const std::vector<std::vector<const char *>> families = {
        {"spaceXxs", "spaceXs", "spaceSm", "spaceMd", "spaceMdLg", "spaceLg", "spaceXl", "spaceXxl", "spaceXxxl"},
        {"radiusXs", "radiusSm", "radiusMd", "commonCardRadius", "radiusLg", "radiusLgPlus", "radiusXlMinus", "radiusXl"},
        {"elevationLevel0", "elevationLevel1", "elevationLevel2", "elevationLevel3"},
        {"iconSizeXs", "iconSizeSm", "iconSizeMd", "iconSizeLg", "iconSize"},
        {"controlHeightCompact", "controlHeightSmall", "controlHeight", "controlHeightLarge"},
    };
    std::optional<std::vector<double>> first;
    for (const Argb seed : {0xFF8DB4C9u, 0xFFFFB3C9u, 0xFF45B6E5u, 0xFF6750A4u}) {
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            const MaterialTheme theme = buildIosMaterialTheme(buildIosStyleColorScheme(b, seed), seed);
            // All families end up in one flat list in a fixed order, so a single comparison covers
            // the whole scale.
            std::vector<double> values;
            for (const auto &family : families) {
                for (std::size_t i = 0; i < family.size(); ++i) {
                    const auto *token = theme.token(family[i]);
                    // An ASSERT, since the pointer is dereferenced on the next line.
                    ASSERT_TRUE(token) << family[i];
                    values.push_back(std::get<double>(token->value));
                    if (i > 0) {
                        EXPECT_LT(std::get<double>(theme.token(family[i - 1])->value), values.back()) << family[i];
                    }
                }
            }
            // The first pass compares the list with itself; the comparison has meaning from the
            // second theme on.
            if (!first)
                first = values;
            EXPECT_EQ(values, *first) << std::hex << seed;
            EXPECT_EQ(std::get<TextStyle>(theme.token("popupMenuLabel")->value).size, 15.0);
        }
    }
    // The loop would accept any growing numbers that are the same everywhere, so a few actual
    // sizes are fixed here. One theme is enough, as all were just shown to be equal.
    const MaterialTheme theme = buildIosMaterialTheme(buildIosStyleColorScheme(Brightness::light, 0xFF8DB4C9), 0xFF8DB4C9);
    const auto number = [&](const char *name) { return std::get<double>(theme.token(name)->value); };
    EXPECT_EQ(number("spaceXl"), 16.0);
    EXPECT_EQ(number("commonCardRadius"), 14.0);
    EXPECT_EQ(number("radiusMd"), number("cardRadius"));
    EXPECT_EQ(number("iconSize"), 24.0);
    EXPECT_EQ(number("fabClearance"), 88.0);
}

// Three helpers that work on finished colours: the pure black variant of a scheme, the
// single-colour shifts and blends, and the object that keeps derived colours once they are
// computed.
TEST(ColorHelpers, PureBlackBlendAndCachedDerivedColours)
{
    ColorScheme dark = buildIosStyleColorScheme(Brightness::dark, 0xFF6750A4);
    // A chosen value makes the shift easy to follow: (0x33 + 0x99) / 2 is 102, and 102 / 255 is
    // 0.4.
    dark.surfaceContainer = 0xFF336699; // HSL lightness 0.4
    const ColorScheme black = ColorSchemeExtension::toPureBlack(dark, true);
    EXPECT_EQ(black.surface, 0xFF000000u);
    EXPECT_EQ(black.surfaceContainer, ColorExtension::shiftLightness(0xFF336699, -0.05));
    EXPECT_EQ(black.surfaceContainer, 0xFF2D5986u); // lightness 0.35, same hue and saturation
    EXPECT_EQ(black.primary, dark.primary);
    // With the flag off the scheme comes back unchanged, so a caller can pass the user's setting
    // without testing it first.
    EXPECT_EQ(ColorSchemeExtension::toPureBlack(dark, false), dark);
    // The lightness is 5 / 255, about 0.02, so taking away 0.05 would go below zero.
    EXPECT_EQ(ColorExtension::shiftLightness(0xFF050505, -0.05), 0xFF000000u) << "clamped at 0";

    // The direction depends on the brightness: in dark the colour moves toward white, 0x80 to 0xC0
    // at one half, and in light toward black, 0x80 to 0x40.
    EXPECT_EQ(ColorExtension::blendDarken(0xFF808080, Brightness::dark, 0.5), 0xFFC0C0C0u);
    EXPECT_EQ(ColorExtension::blendDarken(0xFF808080, Brightness::light, 0.5), 0xFF404040u);
    // 30 % of 255 is 76.5, rounded up to 77, which is 0x4D; the colour bytes stay as they were.
    EXPECT_EQ(ColorExtension::opacity30(0xFF123456), 0x4D123456u);

    CommonTheme common(dark, 1.0);
    const Argb first = common.darken2SecondaryContainer();
    EXPECT_EQ(first, ColorExtension::blendDarken(dark.secondaryContainer, Brightness::dark, 0.2));
    EXPECT_EQ(common.darken2SecondaryContainer(), first);
    EXPECT_EQ(common.computedCount(), 1u) << "the second read comes from the cache";
    // The result is dropped on purpose: the call only has to add a second computed colour to the
    // count.
    common.darken3PrimaryContainer();
    EXPECT_EQ(common.computedCount(), 2u);
}

// The flag in the setting picks the source, the user's number when true and the platform's when
// false. Either is then held between 0.8 and 1.4: a platform factor of 2.0 gives 1.4, while a
// user's 1.2 stays 1.2 next to that same platform factor.
TEST(ThemeMetrics, TextScaleIsClampedAndTallInsetsReplaced)
{
    const struct
    {
        TextScale setting;
        double platform, expected;
    } cases[] = {{{false, 1.0}, 2.0, 1.4}, {{false, 1.0}, 1.1, 1.1}, {{true, 0.5}, 1.0, 0.8},
                 {{true, 1.2}, 2.0, 1.2}, {{true, 3.0}, 1.0, 1.4}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ThemeMetrics::textScaleFactor(c.setting, c.platform), c.expected);
    // An inset of 200 in a height of 600 is taken as too tall and replaced by 20; 100 of 600
    // passes through unchanged.
    EXPECT_EQ(ThemeMetrics::topInset(200, 600), 20);
    EXPECT_EQ(ThemeMetrics::topInset(100, 600), 100);
}

} // namespace

TEST(ThemeBuilder, TheFocusRingStandsOutOnEverySurfaceAControlLiesOn)
{
    // The keyboard's place must be seen at a glance: the ring keeps the 3:1 contrast a control's
    // outline needs against every container a focused control lies on (a selected card's too),
    // in light and dark, whatever the seed.
    for (const Argb seed : {0xFF8DB4C9u, 0xFFFFB3C9u, 0xFF45B6E5u, 0xFF6750A4u, 0xFF00FF00u}) {
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            const ColorScheme s = buildIosStyleColorScheme(b, seed);
            const MaterialTheme theme = buildIosMaterialTheme(s, seed);
            const auto *ring = theme.token("focusRing");
            // Stops the test here if the token is gone, because it is dereferenced next.
            ASSERT_TRUE(ring);
            const Argb colour = std::get<Argb>(ring->value);
            const auto where = ::testing::Message() << std::hex << seed << (b == Brightness::dark ? " dark" : " light");
            for (const Argb surface : {s.surface, s.surfaceContainerLow, s.surfaceContainer, s.surfaceContainerHigh,
                                       s.surfaceContainerHighest, s.secondaryContainer, s.primaryContainer}) {
                // The ratio compares luminance, so a ring that differs from the surface in hue
                // alone does not pass.
                EXPECT_GE(ColorMath::contrastRatio(colour, surface), 3.0) << where << " on " << surface;
            }
            // Contrast alone would not make a hairline visible, so the ring's width has a lower
            // limit as well.
            EXPECT_GE(std::get<double>(theme.token("focusRingWidth")->value), 2.0);
        }
    }
}
