/*
 * Checks the small helpers of Utils: ids, time texts, file names from headers, locale parts, copy
 * labels and the coroutine wrapper. Tests whose result depends on the current time install a
 * ScopedVirtualScheduler first, so the helper and the test read the same clock. Coroutines go
 * through runTask, which hands back their result or throws their exception.
 */
#include <regex>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/scheduler.h"
#include "common/utils.h"
#include "support/async_test.h"

TEST(UtilsIds, IdIsMicrosecondsThenEightLetters)
{
    ScopedVirtualScheduler clock;
    // The clock is set before the first id is made: 1700000000123 ms becomes 1700000000123000
    // microseconds, the prefix matched below.
    clock->setWallClock(QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC));
    const auto id = Utils::id();
    EXPECT_TRUE(std::regex_match(id, std::regex("1700000000123000[a-z]{8}"))) << id;
    // Nothing moves the clock between the two calls, so the random letters have to make the ids
    // differ.
    EXPECT_NE(Utils::id(), id);
}

TEST(UtilsIds, UuidV4HasVersionAndVariant)
{
    const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    // A random digit in the variant position would pass one time in four, so a single sample
    // proves little.
    for (int i = 0; i < 200; ++i) {
        const auto uuid = Utils::uuidV4();
        ASSERT_EQ(uuid.size(), 36u);
        ASSERT_TRUE(std::regex_match(uuid, shape)) << uuid;
    }
}

TEST(UtilsIds, RandomStringStaysWithin20To200Characters)
{
    for (int i = 0; i < 300; ++i) {
        // As a QString the text is measured in characters; a Chinese one takes three bytes in
        // UTF-8 and would distort the 20 to 200 range.
        const auto text = QString::fromStdString(Utils::generateRandomString());
        ASSERT_GE(text.size(), 20);
        ASSERT_LE(text.size(), 200);
        for (QChar c : text)
            ASSERT_TRUE(c.isLetterOrNumber() && (c.unicode() < 0x80 || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5)));
    }
}

TEST(UtilsTime, TimeTexts)
{
    EXPECT_EQ(Utils::getTimeText(3'723'000), "01:02:03");
    EXPECT_EQ(Utils::getTimeText(std::nullopt), "00:00:00");
    EXPECT_EQ(Utils::getTimeText(0), "00:00:00");
    EXPECT_EQ(Utils::getTimeText(359'999'999), "99:59:59");
    // 360,000,000 ms is exactly 100 hours, the first value past what two digits can show, and the
    // text stays at its maximum.
    EXPECT_EQ(Utils::getTimeText(360'000'000), "99:59:59");
    EXPECT_EQ(Utils::getTimeText(36'000'000'000), "99:59:59");
    // Part seconds are dropped, not rounded: 59,999 ms is still 59 seconds.
    EXPECT_EQ(Utils::getTimeText(59'999), "00:00:59");

    EXPECT_EQ(Utils::getDateStringLast2(5), "05");
    EXPECT_EQ(Utils::getDateStringLast2(12), "12");
    EXPECT_EQ(Utils::getDateStringLast2(123), "23");

    ScopedVirtualScheduler clock;
    const auto now = scheduler().now();
    // 3600 + 300 + 5 seconds back gives 01:05:05. On a real clock a second could pass between the
    // two readings.
    EXPECT_EQ(Utils::getTimeDifference(now.addSecs(-(3600 + 5 * 60 + 5))), "01:05:05");
    EXPECT_EQ(Utils::getTimeDifference(now), "00:00:00");
}

TEST(UtilsText, FileNameForDisposition)
{
    struct Case
    {
        std::optional<std::string> header;
        std::optional<std::string> name;
    };
    // The extended name wins over the plain one wherever it stands, provided it decodes. In the
    // "evil" row %5B is an ordinary bracket, so "[2J" stays while the escape before it goes. In
    // the last row both names are empty once cleaned, which counts as no name. The literal is
    // split after \x85 because the compiler would read the "c" as another hex digit.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"attachment; filename*=UTF-8''my%20list.yaml", "my list.yaml"},
        {"attachment; filename=a.yaml", "a.yaml"},
        {"attachment; FILENAME=\"quoted name.yaml\"", "quoted name.yaml"},
        {"attachment; filename=\"x\\\"y.yaml\"", "x\"y.yaml"},
        {"attachment; filename=\"fallback.yaml\"; filename*=UTF-8''%E6%9C%BA%E5%9C%BA.yaml", "机场.yaml"},
        // A language part leaves no two adjacent apostrophes: the plain name wins.
        {"attachment; filename*=UTF-8'en'x.yaml; filename=plain.yaml", "plain.yaml"},
        {"attachment", std::nullopt},
        {"inline; size=10", std::nullopt},
        // A malformed extended name is ignored: the plain one, or none, and never a failure.
        {"attachment; filename*=UTF-8''bad%zzname; filename=plain.yaml", "plain.yaml"},
        {"attachment; filename*=UTF-8''cut%E6", std::nullopt},
        {"attachment; filename*=UTF-8''%FF%FE.yaml", std::nullopt},
        // Control characters from the server never reach the label: line breaks, escapes, NUL.
        {"attachment; filename*=UTF-8''evil%0D%0A%1B%5B2Jname%00.yaml", "evil[2Jname.yaml"},
        {"attachment; filename=\"a\tb\x7f\xc2\x85" "c.yaml\"", "abc.yaml"},
        {"attachment; filename*=UTF-8''%E2%80%A8x%C2%9B.yaml", "x.yaml"},
        {"attachment; filename*=UTF-8''%0A%0D; filename=\"\x07\r\n\"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header.value_or("none"));
        EXPECT_EQ(Utils::getFileNameForDisposition(c.header), c.name);
    }
}

TEST(UtilsText, LocaleForString)
{
    EXPECT_EQ(Utils::getLocaleForString("zh_Hans_CN"), (LocaleParts{"zh", "Hans", "CN"}));
    // Two parts are read as language and region, leaving the script unset; more than three parts
    // give no locale at all.
    EXPECT_EQ(Utils::getLocaleForString("zh_CN"), (LocaleParts{"zh", std::nullopt, "CN"}));
    EXPECT_EQ(Utils::getLocaleForString("en"), (LocaleParts{"en", std::nullopt, std::nullopt}));
    EXPECT_EQ(Utils::getLocaleForString("a_b_c_d"), std::nullopt);
    EXPECT_EQ(Utils::getLocaleForString(std::nullopt), std::nullopt);
}

TEST(UtilsText, OverwriteLabel)
{
    // Only a number in brackets at the very end is raised; otherwise "(1)" is appended. Leading
    // zeros are lost, so 007 becomes 8, and the long run of nines does not fit a 64-bit integer
    // but must still carry over.
    const std::pair<std::string, std::string> cases[] = {
        {"Work", "Work(1)"},     {"Work(1)", "Work(2)"},     {"Work(99)", "Work(100)"},
        {"Work(100)", "Work(101)"}, {"(1)", "(2)"},          {"Work (x)", "Work (x)(1)"},
        {"Work(1) copy", "Work(1) copy(1)"}, {"Work(007)", "Work(8)"},
        {"Big(99999999999999999999999)", "Big(100000000000000000000000)"},
    };
    for (const auto &[label, next] : cases)
        EXPECT_EQ(Utils::getOverwriteLabel(label), next) << label;
}

TEST(UtilsText, HandleWatchPassesTheResultThrough)
{
    auto source = []() -> QCoro::Task<int> { co_return 7; };
    EXPECT_EQ(runTask(Utils::handleWatch(source)), 7);
    // The co_return that is never reached makes this lambda a coroutine. Without it the exception
    // would leave the plain call, not the awaited task.
    auto failing = []() -> QCoro::Task<int> {
        throw AppError("boom");
        co_return 0;
    };
    EXPECT_THROW(runTask(Utils::handleWatch(failing)), AppError);
}
