/*
 * Checks pure helper functions against fixed values: sizes scaled with the text, widget heights,
 * colour alpha and key labels. No state is shared, so the checks can run in any order.
 */
#include <gtest/gtest.h>

#include "common/keyboard_key_ext.h"
#include "common/screen_metrics.h"
#include "enum/enums.h"

namespace {

TEST(ScreenMetrics, SizesFollowTheTextScale)
{
    struct Case
    {
        double scale;
        double ap16;
        double mAp16;
    };
    // Only half of the scale's distance from 1 counts: 16 * (1 + 0.4 / 2) = 19.2 and 16 * (1 - 0.2
    // / 2) = 14.4. mAp gives the same but never more than the size passed in, hence 16 at scale
    // 1.4.
    for (const Case &c : {Case{1.4, 19.2, 16}, Case{0.8, 14.4, 14.4}, Case{1.0, 16, 16}}) {
        EXPECT_DOUBLE_EQ(NumExt::ap(16, c.scale), c.ap16) << c.scale;
        EXPECT_DOUBLE_EQ(NumExt::mAp(16, c.scale), c.mAp16) << c.scale;
    }
    EXPECT_DOUBLE_EQ(getWidgetHeight(0, 1.0), 0);
    EXPECT_DOUBLE_EQ(getWidgetHeight(1, 1.0), 80);
    EXPECT_DOUBLE_EQ(getWidgetHeight(2, 1.0), 174);
    // Rows are 80 high with gaps of 14 between them, and only the rows scale: 80 * 1.2 = 96, so
    // two rows give 206.
    EXPECT_DOUBLE_EQ(getWidgetHeight(2, 1.4), 2 * (96 + 14) - 14);
    EXPECT_EQ(ColorOpacity::withAlpha(0xFF123456, ColorOpacity::opacity10), 0x0F123456u);
}

TEST(KeyLabels, TableAndUnknownKeys)
{
    const std::pair<std::uint32_t, const char *> keys[] = {
        {0x00070004, "A"},     {0x0007001D, "Z"},        {0x0007001E, "1"},    {0x00070027, "0"},
        {0x00070028, "ENTER"}, {0x00070031, "\\"},       {0x00070034, "\""},   {0x00070045, "F12"},
        {0x0007004C, "DELETE"}, {0x0007004F, "→"},        {0x00070052, "↑"},    {PhysicalKeys::controlRight, "CTRL"},
        {PhysicalKeys::metaLeft, "WIN"}, {PhysicalKeys::fn, "FN"}, {0x00070053, "Unknown"}, // Num Lock
        {0x00070049, "Unknown"}, // Insert
        {0x00000004, "Unknown"}, // a usage without the keyboard page
    };
    for (const auto &[key, label] : keys)
        EXPECT_EQ(KeyboardKeyExt::label(key), label) << std::hex << key;

    // Counting every labelled usage catches an entry added to or lost from the table that the
    // samples above would miss.
    int known = 0;
    for (std::uint32_t usage = 0; usage <= 0xFF; ++usage)
        known += KeyboardKeyExt::label(0x00070000 | usage) != "Unknown";
    EXPECT_EQ(known + 1, 83); // plus Fn, which lives outside the keyboard page
}

} // namespace
