/*
 * Compares formatted texts with exact expected strings: traffic amounts, relative ages, dates, and
 * string checks, trims and decoding. Tests that depend on the current time install a virtual clock
 * first and take "now" from the scheduler. The localized texts come from one global catalog, so a
 * test that switches the language has to switch it back. The JSON decoding returns a task, which
 * runTask drives to its result or its exception.
 */
#include <map>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/date_time_extension.h"
#include "common/num_ext.h"
#include "common/scheduler.h"
#include "common/string_extension.h"
#include "l10n/app_localizations.h"
#include "support/async_test.h"

TEST(Formatting, TrafficAndFixed)
{
    struct Case
    {
        double bytes;
        std::string value, unit;
    };
    // The unit is settled before rounding: 1048575 / 1024 is 1023.999, which stays in KB and shows
    // as 1024 instead of becoming 1 MB. No unit follows TB, so 2048 TB keeps its number.
    const Case cases[] = {
        {0, "0", "B"},          {500, "500", "B"},         {1023, "1023", "B"},
        {1024, "1", "KB"},      {1536, "1.5", "KB"},       {1048576, "1", "MB"},
        {1048575, "1024", "KB"}, {5.5 * 1073741824.0, "5.5", "GB"},
        {2048.0 * 1099511627776.0, "2048", "TB"},
    };
    for (const auto &c : cases) {
        const auto shown = NumExt::traffic(c.bytes);
        EXPECT_EQ(shown, (TrafficShow{c.value, c.unit})) << c.bytes;
    }
    EXPECT_EQ(NumExt::traffic(1536).show(), "1.5KB");

    // At most one decimal is shown and a trailing zero is dropped, so 1023.96 becomes 1024. 7.25
    // is exact in binary and its tie goes to the even digit, 7.2, while 0.05 is stored slightly
    // above its value and gives 0.1.
    const std::pair<double, std::string> fixed[] = {
        {12.0, "12"}, {12.34, "12.3"}, {100.0, "100"}, {1023.96, "1024"}, {0.05, "0.1"}, {7.25, "7.2"}};
    for (const auto &[number, text] : fixed)
        EXPECT_EQ(NumExt::fixed(number), text) << number;
}

TEST(Formatting, RelativeAgeUsesTheLocalizedTexts)
{
    ScopedVirtualScheduler clock;
    // Taken once from the virtual clock, so that an age of 59 seconds cannot slip to 60 while the
    // loop runs.
    const auto now = scheduler().now();
    // Ages round down to whole units, with 30 days to a month and 365 to a year: 59 days is still
    // 1 month, 364 / 30 gives 12 months and 800 / 365 gives 2 years.
    const std::pair<qint64, std::string> cases[] = {
        {30, "Just now"},
        {59, "Just now"},
        {60, "1 minute ago"},
        {59 * 60, "59 minutes ago"},
        {3600, "1 hour ago"},
        {23 * 3600, "23 hours ago"},
        {86400, "1 day ago"},
        {29 * 86400, "29 days ago"},
        {30 * 86400, "1 month ago"},
        {59 * 86400, "1 month ago"},
        {364 * 86400, "12 months ago"},
        {365 * 86400, "1 year ago"},
        {400 * 86400, "1 year ago"},
        {800 * 86400, "2 years ago"},
    };
    for (const auto &[secondsAgo, text] : cases)
        EXPECT_EQ(DateTimeExtension::lastUpdateTimeDesc(now.addSecs(-secondsAgo)), text) << secondsAgo;

    // Another locale's catalog is reached through the same global, plural forms included.
    AppLocalizations::load(LocaleParts{"ru", std::nullopt, "RU"});
    EXPECT_EQ(DateTimeExtension::lastUpdateTimeDesc(now), "Только что");
    // Russian chooses the plural form by the final digits: 5 takes "дней", while 22 ends in 2 and
    // takes "часа".
    EXPECT_EQ(DateTimeExtension::lastUpdateTimeDesc(now.addSecs(-5 * 86400)), "5 дней назад");
    EXPECT_EQ(DateTimeExtension::lastUpdateTimeDesc(now.addSecs(-22 * 3600)), "22 часа назад");
    // The catalog outlives this test, so English is loaded again for the tests that run after it
    // in the same process.
    AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"});
    EXPECT_EQ(appLocalizations().justNow(), "Just now");
}

TEST(Formatting, DatesAndNow)
{
    ScopedVirtualScheduler clock;
    // Single-digit parts show the zero padding, and the milliseconds must not appear in either
    // text.
    const QDateTime moment(QDate(2025, 3, 7), QTime(8, 9, 10, 123), Qt::LocalTime);
    EXPECT_EQ(DateTimeExtension::show(moment), "2025-03-07");
    EXPECT_EQ(DateTimeExtension::showFull(moment), "2025-03-07 08:09:10");
    EXPECT_TRUE(DateTimeExtension::isBeforeNow(scheduler().now().addMSecs(-1)));
    EXPECT_FALSE(DateTimeExtension::isBeforeNow(scheduler().now().addMSecs(1)));
}

TEST(Formatting, StringTests)
{
    EXPECT_TRUE(StringExtension::isUrl("https://example.com/a"));
    // The scheme must open the text in lower case: ftp is accepted, while upper case or a leading
    // space is not. The .svg ending is case-sensitive too.
    EXPECT_TRUE(StringExtension::isUrl("ftp://x"));
    EXPECT_FALSE(StringExtension::isUrl("HTTP://example.com"));
    EXPECT_FALSE(StringExtension::isUrl(" http://example.com"));
    EXPECT_TRUE(StringExtension::isSvg("a/b.svg"));
    EXPECT_FALSE(StringExtension::isSvg("a/b.SVG"));
    EXPECT_EQ(StringExtension::toMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(StringExtension::toMd5("机场"), "9fb66e93bc41e72292f88be054a51ad1");

    EXPECT_EQ(StringExtension::getBase64("data:image/png;base64,aGVsbG8="), "hello");
    // Decoding stops at the line end, so "aGk=" gives "hi" and the next line is ignored. An empty
    // payload, a missing marker and characters outside the Base64 alphabet give nullopt, not an
    // empty string.
    EXPECT_EQ(StringExtension::getBase64("data:x;base64,aGk=\nignored"), "hi");
    EXPECT_EQ(StringExtension::getBase64("data:image/png;base64,"), std::nullopt);
    EXPECT_EQ(StringExtension::getBase64("no marker"), std::nullopt);
    EXPECT_EQ(StringExtension::getBase64("data:x;base64,***"), std::nullopt);

    // Configuration texts keep form feeds and vertical tabs; cipher text drops them.
    EXPECT_EQ(StringExtension::trimSpaces("\f\v \t a b\r\n"), "\f\v \t a b");
    EXPECT_EQ(StringExtension::trimAsciiWhitespace("\f\v \t a b\r\n\v"), "a b");
    EXPECT_EQ(StringExtension::trimAsciiWhitespace(" \f "), "");
    EXPECT_TRUE(StringExtension::isAsciiBlank(" \f\v\t\r\n"));
    EXPECT_TRUE(StringExtension::isAsciiBlank(""));
    EXPECT_FALSE(StringExtension::isAsciiBlank(" \xE3\x80\x80 ")); // an ideographic space is not ASCII

    // An absent text trims to "" under either rule; a present one as the plain trims do.
    EXPECT_EQ(StringExtension::trimSpacesOrEmpty(std::nullopt), "");
    EXPECT_EQ(StringExtension::trimSpacesOrEmpty(std::string("\v a \n")), "\v a");
    EXPECT_EQ(StringExtension::trimUnicodeWhitespaceOrEmpty(std::nullopt), "");
    EXPECT_EQ(StringExtension::trimUnicodeWhitespaceOrEmpty(std::string("\xE3\x80\x80 a\v")), "a");

    // Blank and absent candidates are passed over and the winner comes back trimmed; with no
    // candidate left the result is "".
    EXPECT_EQ(StringNullExt::takeFirstValid("  ", {std::nullopt, " x "}), "x");
    EXPECT_EQ(StringNullExt::takeFirstValid(std::nullopt, {}), "");
    EXPECT_EQ(StringNullExt::takeFirstValid(" a ", {"b"}), "a");
}

TEST(Formatting, CommonToJsonDecodesShortAndLongTexts)
{
    const auto small = runTask(StringExtension::commonToJSON<std::map<std::string, int>>(R"({"a":1,"b":2})"));
    EXPECT_EQ(small, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));

    // Past the threshold the text is decoded on a worker; the result is the same.
    std::string big = "[";
    for (int i = 0; i < 20000; ++i)
        big += (i ? "," : "") + std::to_string(i);
    big += "]";
    // The text has 88890 digits, 19999 commas and 2 brackets, 108891 units in all. Should the
    // threshold be raised beyond that, this stops the test instead of letting it pass on the short
    // path.
    ASSERT_GE(StringExtension::utf16Length(big), StringExtension::kBackgroundDecodeLength);
    const auto list = runTask(StringExtension::commonToJSON<std::vector<int>>(big));
    ASSERT_EQ(list.size(), 20000u);
    EXPECT_EQ(list.back(), 19999);

    EXPECT_THROW(runTask(StringExtension::commonToJSON<nlohmann::ordered_json>("{bad")), AppError);
    // Dropping the closing bracket breaks the long text, so errors are checked for long input as
    // well as short.
    EXPECT_THROW(runTask(StringExtension::commonToJSON<nlohmann::ordered_json>(big.substr(0, big.size() - 1))), AppError);
    // The length counts UTF-16 units, not bytes: one each for the first two characters and a
    // surrogate pair for the emoji.
    EXPECT_EQ(StringExtension::utf16Length("a机😀"), 4u);
}
