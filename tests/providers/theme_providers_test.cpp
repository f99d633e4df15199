#include <gtest/gtest.h>

#include <optional>

#include "providers/app_container.h"
#include "providers/settings_providers.h"
#include "providers/theme_providers.h"
#include "theme/color_math.h"
#include "theme/theme_builder.h"

namespace {

TEST(GenColorSchemeProvider, SeedsFromTheColourThePrimaryColourOrTheFixedBlues)
{
    Config config;
    config.themeProps.primaryColor.reset();
    state::ProviderContainer none(buildConfigOverrides(config));
    EXPECT_EQ(none.read(genColorSchemeProvider({Brightness::light, std::nullopt})),
              ThemeBuilder::buildIosStyleColorScheme(Brightness::light, 0xFF007AFF));
    EXPECT_EQ(none.read(genColorSchemeProvider({Brightness::dark, std::nullopt})),
              ThemeBuilder::buildIosStyleColorScheme(Brightness::dark, 0xFF0A84FF));
    EXPECT_EQ(none.read(genColorSchemeProvider({Brightness::dark, 0xFFC9A227u})),
              ThemeBuilder::buildIosStyleColorScheme(Brightness::dark, 0xFFC9A227));

    config.themeProps.primaryColor = 0xFFFFB3C9;
    state::ProviderContainer sakura(buildConfigOverrides(config));
    EXPECT_EQ(sakura.read(genColorSchemeProvider({Brightness::light, std::nullopt})),
              ThemeBuilder::buildIosStyleColorScheme(Brightness::light, 0xFFFFB3C9));
    // A system accent (when a platform reports one) seeds with its palette's tone 40 / 80.
    const ColorMath::Argb accent =
        ThemeBuilder::schemeSeed(Brightness::light, std::nullopt, std::nullopt, 0xFF6750A4u);
    EXPECT_NEAR(ColorMath::lstarFromArgb(accent), 40.0, 0.6);
}

} // namespace
