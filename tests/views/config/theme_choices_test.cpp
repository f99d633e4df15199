// The theme page's preset selection and preview texts.
#include <gtest/gtest.h>

#include "views/config/theme_choices.h"

namespace {

// Checks how a primary colour picks a preset and how theme settings become the preview's short
// texts. The helpers are called directly with plain values, so neither a container nor a scene is
// needed.
TEST(ThemeChoices, PresetSelectionTakesTheSeedOrItsAlias)
{
    const auto &presets = ThemeChoices::presets();
    ASSERT_EQ(presets.size(), 4u);
    // Collects every matching preset instead of stopping at the first, so a colour claimed by two
    // presets would fail the comparisons below.
    auto selected = [&](std::optional<std::int64_t> primary) {
        std::vector<std::string> labels;
        for (const auto &p : presets) {
            if (ThemeChoices::presetSelected(p, primary))
                labels.push_back(p.label);
        }
        return labels;
    };
    EXPECT_EQ(selected(0xFF8DB4C9), std::vector<std::string>{"日系风"});
    EXPECT_EQ(selected(0xFFFF8FB3), std::vector<std::string>{"公主风"});
    EXPECT_EQ(selected(0xFF2B6CB0), std::vector<std::string>{"男神风"});
    EXPECT_EQ(selected(0xFFC9A227), std::vector<std::string>{"二次元"});
    EXPECT_TRUE(selected(0xFF123456).empty());
    EXPECT_TRUE(selected(std::nullopt).empty());
}

TEST(ThemeChoices, PreviewChipsAndTypography)
{
    ThemeProps props = defaultThemeProps();
    EXPECT_EQ(ThemeChoices::chips(props), (std::vector<std::string>{"Light", "Content", "#8DB4C9", "Close"}));
    EXPECT_EQ(ThemeChoices::typographyName(props.primaryColor), "Zen Maru Gothic");

    props.themeMode = ThemeMode::system;
    props.primaryColor = std::nullopt;
    props.textScale = {true, 1.2};
    props.pureBlack = true;
    props.schemeVariant = SchemeVariant::tonalSpot;
    // A system mode and a missing colour both read Auto, the enabled scale 1.2 gives 120%, and
    // pure black adds a fifth chip.
    EXPECT_EQ(ThemeChoices::chips(props),
              (std::vector<std::string>{"Auto", "TonalSpot", "Auto", "120%", "Pure black mode"}));
    // The top byte, 0x80, is dropped and the digits come out in upper case.
    EXPECT_EQ(ThemeChoices::hex(0x80abcdef), "#ABCDEF");
    EXPECT_EQ(ThemeChoices::percent(1.004), "100%");
    // Rounded, not cut off: 123.5 becomes 124, while 100.4 above becomes 100.
    EXPECT_EQ(ThemeChoices::percent(1.235), "124%");
}

} // namespace
