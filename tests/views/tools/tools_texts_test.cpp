// The "Mine" page's computed texts: the masked e-mail, the balance, the versions and the
// language row.
#include <gtest/gtest.h>

#include "views/tools/tools_texts.h"

namespace {

// Calls the ToolsTexts functions directly, without a page or a view-model, and compares the exact
// strings they return. Versions pass through two steps: versionOf() trims a raw value, and
// versionLine() compares two such results and splits the sentence into styled parts.
TEST(ToolsTexts, EmailMasking)
{
    // A mask needs exactly one @ with more than three characters before it; otherwise the text
    // stays as it is. Characters are counted, not bytes, so the Chinese name keeps three whole
    // characters.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {"abc@x.com", "abc@x.com"},
        {"abcd@x", "abc****x"},
        {"abcdef@orvane.net", "abc****orvane.net"},
        {"a@b@c.com", "a@b@c.com"},
        {"abcdef", "abcdef"},
        {"邮件用户名@x.cn", "邮件用****x.cn"},
    };
    for (const auto &[input, shown] : cases)
        EXPECT_EQ(ToolsTexts::maskEmail(input), shown) << input;
}

TEST(ToolsTexts, BalanceInHundredthsWithTwoDecimals)
{
    // Halves round away from zero: 1234.5 becomes 12.35 and -1234.5 becomes -12.35.
    const std::vector<std::pair<double, std::string>> cases{
        {1234, "12.34"}, {5, "0.05"}, {1234.5, "12.35"}, {0, "0.00"}, {-1234.5, "-12.35"}, {100000, "1000.00"}};
    for (const auto &[input, shown] : cases)
        EXPECT_EQ(ToolsTexts::formatBalance(input), shown) << input;
}

TEST(ToolsTexts, VersionsAndTheVersionLine)
{
    EXPECT_EQ(ToolsTexts::versionOf(std::string(" v6.6.1 ")), "6.6.1");
    // Only the lower-case prefix is removed.
    EXPECT_EQ(ToolsTexts::versionOf(std::string("V6.6.1")), "V6.6.1");
    EXPECT_EQ(ToolsTexts::versionOf(std::string("  ")), "-");
    EXPECT_EQ(ToolsTexts::versionOf(std::nullopt), "-");

    auto text = [](const std::vector<ToolsTexts::VersionPart> &parts) {
        std::string all;
        for (const auto &p : parts)
            all += p.text;
        return all;
    };
    const auto latest = ToolsTexts::versionLine(ToolsTexts::versionOf(std::string("v6.6.1")), ToolsTexts::versionOf(std::string("6.6.1")));
    EXPECT_EQ(text(latest), "当前已是最新版本 v6.6.1");
    EXPECT_EQ(latest.back().style, ToolsTexts::VersionPart::Style::current);

    const auto unknown = ToolsTexts::versionLine("6.6.1", "-");
    EXPECT_EQ(text(unknown), "当前版本 本地 v6.6.1  最新版本 v-");
    // An unknown remote version counts as different, so the local one is styled as outdated.
    EXPECT_EQ(unknown[2].style, ToolsTexts::VersionPart::Style::outdated);
    EXPECT_EQ(text(ToolsTexts::versionLine("6.6.0", "6.6.1")), "当前版本 本地 v6.6.0  最新版本 v6.6.1");
}

TEST(ToolsTexts, LanguageRowShowsTheLanguageNameOrTheSetting)
{
    EXPECT_EQ(ToolsTexts::localeText(std::nullopt), "Default");
    EXPECT_EQ(ToolsTexts::localeText(std::string("zh_CN")), "Simplified Chinese");
    EXPECT_EQ(ToolsTexts::localeText(std::string("ja")), "Japanese");
    // A code without a known name is shown unchanged.
    EXPECT_EQ(ToolsTexts::localeText(std::string("fr")), "fr");
}

} // namespace
