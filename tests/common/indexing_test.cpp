/*
 * Checks the generation of text keys that sort between two given keys, so an item can be placed
 * anywhere without renaming its neighbours. An absent bound leaves that side open. Two tables pin
 * down exact keys and error texts. The three loops feed each result back in as a bound, showing
 * that repeated appending, inserting and prepending keep the order and how the keys grow.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/indexing.h"

namespace {

using Key = std::optional<std::string>;

// Turns the outcome into text so that one table can hold refusals and accepted input alike. An
// exception other than AppError is not caught and fails the test.
std::string errorOf(const Key &a, const Key &b)
{
    try {
        Indexing::generateKeyBetween(a, b);
    } catch (const AppError &e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(Indexing, WorkedExamples)
{
    // The head letter fixes how many digits follow: one for "a" and "Z", two for "b" and "Y", 26
    // for "A" and "z".
    const std::string kSmallest = "A" + std::string(26, '0');
    const std::string kLargest = "z" + std::string(26, 'z');
    struct Case
    {
        Key a, b;
        std::string expected;
    };
    // Digits run 0-9, A-Z, a-z, so V has the value 31, the middle of 62. Between a0 and a0V half
    // of 31 rounds up to 16, which is G. A whole integer between the bounds is preferred to a
    // fraction: a0 and b00 give a1.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "a0"}, {"a0", std::nullopt, "a1"}, {"az", std::nullopt, "b00"},
        {std::nullopt, "a0", "Zz"},         {"Zz", std::nullopt, "a0"}, {"a0", "a1", "a0V"},
        {"a0", "a0V", "a0G"},               {"a0V", "a1", "a0l"},       {"a0", "b00", "a1"},
        {std::nullopt, "a0V", "a0"},        {"Zz", "a0", "ZzV"},        {"a1", "a2", "a1V"},
        // Below the smallest integer only fractions remain.
        {std::nullopt, kSmallest + "V", kSmallest + "G"},
        // Past the largest integer a fraction is added instead.
        {kLargest, std::nullopt, kLargest + "V"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a.value_or("none") + " / " + c.b.value_or("none"));
        const auto key = Indexing::generateKeyBetween(c.a, c.b);
        EXPECT_EQ(key, c.expected);
        if (c.a) {
            EXPECT_LT(*c.a, key);
        }
        if (c.b) {
            EXPECT_LT(key, *c.b);
        }
    }
}

TEST(Indexing, ErrorTextsAreExact)
{
    const std::string smallest = "A" + std::string(26, '0');
    struct Case
    {
        Key a, b;
        std::string message;
    };
    // "b0" is one digit short for its head, and "a00" and "a10" are an integer followed by a
    // fraction ending in 0, which is refused. "a0!" passes as an upper bound because a0 alone
    // already sorts below it.
    const Case cases[] = {
        {"a1", "a0", "Second order key must be greater than the first: a1, a0"},
        {"a1", "a1", "Second order key must be greater than the first: a1, a1"},
        {"a00", std::nullopt, "Invalid order key: a00"},
        {"b0", std::nullopt, "Invalid order key: b0"},
        {"!", std::nullopt, "Invalid order key head: !"},
        {std::nullopt, "a0!", "(no error)"},
        {smallest, std::nullopt, "Invalid order key: " + smallest},
        {std::nullopt, smallest, "Invalid order key: " + smallest},
        {"a0", "a10", "Invalid order key: a10"},
        {"", std::nullopt, "Invalid order key: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a.value_or("none") + " / " + c.b.value_or("none"));
        EXPECT_EQ(errorOf(c.a, c.b), c.message);
    }
}

TEST(Indexing, AppendingAtTheEndCountsUpThroughTheIntegers)
{
    Key last;
    std::vector<std::string> keys;
    // The one-digit integers a0 to az take indexes 0 to 61, so index 62 is the first that needs
    // the head "b" and two digits.
    for (int i = 0; i < 64; ++i) {
        last = Indexing::generateKeyBetween(last, std::nullopt);
        keys.push_back(*last);
    }
    EXPECT_EQ(keys[0], "a0");
    EXPECT_EQ(keys[1], "a1");
    EXPECT_EQ(keys[61], "az");
    EXPECT_EQ(keys[62], "b00");
    EXPECT_EQ(keys[63], "b01");
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(Indexing, InsertingJustAboveAKeyGrowsOneDigitEverySixSteps)
{
    std::vector<std::string> keys;
    Key upper = "a1";
    // Each result is the next upper bound, so the last digit halves through 31, 16, 8, 4, 2 and 1.
    // Nothing fits between 0 and 1, so the next key keeps a 0 and starts again at V: a00V.
    for (int i = 0; i < 60; ++i) {
        upper = Indexing::generateKeyBetween("a0", upper);
        keys.push_back(*upper);
        // A fraction ending in 0 would be refused as the bound of the next round.
        ASSERT_NE(upper->back(), '0') << *upper;
        ASSERT_GT(*upper, "a0");
    }
    const std::vector<std::string> head(keys.begin(), keys.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"a0V", "a0G", "a08", "a04", "a02", "a01", "a00V"}));
    EXPECT_EQ(keys[12].size(), keys[6].size() + 1);
    EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
}

TEST(Indexing, PrependingWalksDownIntoNegativeIntegers)
{
    Key first = "a0";
    std::vector<std::string> keys{"a0"};
    for (int i = 0; i < 70; ++i) {
        first = Indexing::generateKeyBetween(std::nullopt, first);
        keys.insert(keys.begin(), *first);
    }
    // a0 stays last, so the first prepended key is second from the back. The 62 one-digit Z keys
    // end with Z0 at size - 63, and the next step down needs two digits.
    EXPECT_EQ(keys[keys.size() - 2], "Zz");
    EXPECT_EQ(keys[keys.size() - 63], "Z0");
    EXPECT_EQ(keys[keys.size() - 64], "Yzz");
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}
