/*
 * Checks plural handling at three depths: the rule that maps a count to a category, the catalog
 * message that picks a form by it, and the accessors that return finished text. Loading a locale
 * changes what the accessors return for the whole process, so tests that load one derive from the
 * shared fixture. The table test at the end passes its locale to each call and needs no loaded
 * language.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"
#include "l10n/plural_rules.h"
#include "support/english_afterwards.h"

namespace {

using PluralTest = EnglishAfterwards;

} // namespace

TEST_F(PluralTest, RussianFormsFollowTheLastDigits)
{
    struct Case
    {
        double count;
        PluralCategory category;
        std::string days;
    };
    // The last two digits outrank the last one: 21 ends in 1 and is "one", but 111 ends in 11 and
    // is "many", like 11 itself. In the same way 22 is "few" while 12 and 112 are "many". A
    // fraction is "other", whatever its digits.
    const Case cases[] = {
        {0, PluralCategory::many, "0 дней назад"},     {1, PluralCategory::one, "1 день назад"},
        {2, PluralCategory::few, "2 дня назад"},       {5, PluralCategory::many, "5 дней назад"},
        {11, PluralCategory::many, "11 дней назад"},   {12, PluralCategory::many, "12 дней назад"},
        {14, PluralCategory::many, "14 дней назад"},   {21, PluralCategory::one, "21 день назад"},
        {22, PluralCategory::few, "22 дня назад"},     {25, PluralCategory::many, "25 дней назад"},
        {34, PluralCategory::few, "34 дня назад"},     {101, PluralCategory::one, "101 день назад"},
        {111, PluralCategory::many, "111 дней назад"}, {112, PluralCategory::many, "112 дней назад"},
        {1.5, PluralCategory::other, "1.5 дня назад"},
    };
    // Both lookups are dereferenced unchecked, so the Russian catalog and its daysAgo entry must
    // exist.
    const MessageEntry &days = *MessageLookup::catalog("ru")->find("daysAgo");
    // Needed for the accessor calls only; the rule and the catalog entry are told their locale by
    // argument.
    AppLocalizations::load(LocaleParts{"ru", std::nullopt, "RU"});
    for (const auto &c : cases) {
        EXPECT_EQ(PluralRules::category("ru", c.count), c.category) << c.count;
        EXPECT_EQ(days.evaluate(c.count, "ru"), c.days) << c.count;
        // The accessor takes whole numbers. 1.5 would be cut to 1 and give the text for one day,
        // so it is left out here.
        if (c.count == static_cast<long long>(c.count)) {
            EXPECT_EQ(appLocalizations().daysAgo(static_cast<long long>(c.count)), c.days) << c.count;
        }
    }
    EXPECT_EQ(appLocalizations().minutesAgo(3), "3 минуты назад");
    EXPECT_EQ(appLocalizations().hoursAgo(5), "5 часов назад");
    EXPECT_EQ(appLocalizations().monthsAgo(21), "21 месяц назад");
    EXPECT_EQ(appLocalizations().yearsAgo(2), "2 года назад");
    EXPECT_EQ(appLocalizations().yearsAgo(7), "7 лет назад");
}

TEST_F(PluralTest, EnglishChineseAndJapaneseForms)
{
    // Taken once and read again after each load below, so loading must change the object behind
    // this reference.
    const AppLocalizations &l = appLocalizations();
    // Only 1 is singular: 0 and -3 take the plural form, and the minus sign stays in the text.
    const std::pair<long long, std::string> english[] = {
        {1, "1 minute ago"}, {0, "0 minutes ago"}, {2, "2 minutes ago"}, {5, "5 minutes ago"}, {-3, "-3 minutes ago"}};
    for (const auto &[n, text] : english)
        EXPECT_EQ(l.minutesAgo(n), text) << n;
    EXPECT_EQ(l.yearsAgo(2), "2 years ago");
    EXPECT_EQ(l.hoursAgo(1), "1 hour ago");
    EXPECT_EQ(l.daysAgo(1), "1 day ago");
    // Large counts are printed without digit grouping.
    EXPECT_EQ(l.monthsAgo(1000000), "1000000 months ago");

    AppLocalizations::load(LocaleParts{"zh", std::nullopt, "CN"});
    EXPECT_EQ(l.daysAgo(1), "1天前");
    EXPECT_EQ(l.daysAgo(5), "5天前");
    AppLocalizations::load(LocaleParts{"ja", std::nullopt, std::nullopt});
    EXPECT_EQ(l.daysAgo(1), "1日前");
    EXPECT_EQ(l.daysAgo(5), "5日前");

    // A locale without a catalog uses the English forms under its own (here: no) plural rule.
    AppLocalizations::load(LocaleParts{"de", std::nullopt, "DE"});
    // The rule for "de" gives "other" even for 1, yet the singular appears, because a form for
    // exactly 1 is tried before the category.
    EXPECT_EQ(l.daysAgo(1), "1 day ago");
    EXPECT_EQ(l.daysAgo(21), "21 days ago");
}

TEST(PluralRulesTable, ExplicitFormsComeFirstThenTheCategory)
{
    const std::map<PluralCategory, std::string> all{{PluralCategory::zero, "zero"}, {PluralCategory::one, "one"},
                                                    {PluralCategory::two, "two"},   {PluralCategory::few, "few"},
                                                    {PluralCategory::many, "many"}, {PluralCategory::other, "other"}};
    const std::map<PluralCategory, std::string> ruForms{{PluralCategory::one, "one"}, {PluralCategory::few, "few"},
                                                        {PluralCategory::other, "other"}};
    struct Case
    {
        const std::map<PluralCategory, std::string> *forms;
        double count;
        std::string locale, form;
    };
    // Counts 0, 1 and 2 take the zero, one and two forms if present, in any locale: 2 in "ru"
    // gives "two", not "few". Otherwise the category decides, and a missing form falls back to
    // "other": 5 in "ru" is "many", which ruForms lacks.
    const Case cases[] = {
        {&all, 0, "en", "zero"},   {&all, 1, "ja", "one"},     {&all, 2, "en", "two"},
        {&all, 3, "ja", "other"},  {&all, 5, "ru", "many"},    {&all, 2, "ru", "two"},
        {&ruForms, 0, "ru", "other"}, {&ruForms, 5, "ru", "other"}, {&ruForms, 21, "ru_RU", "one"},
        {&ruForms, 21, "en", "other"}, {&ruForms, 1.5, "ru", "other"}, {&ruForms, 22, "xx", "other"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PluralRules::choose(*c.forms, c.count, c.locale), c.form) << c.count << " " << c.locale;

    // A region suffix does not change the rule.
    const std::pair<std::string, PluralCategory> english[] = {
        {"en", PluralCategory::one}, {"en_US", PluralCategory::one}, {"de_DE", PluralCategory::other},
        {"zh_CN", PluralCategory::other}, {"ja_JP", PluralCategory::other}};
    for (const auto &[locale, category] : english)
        EXPECT_EQ(PluralRules::category(locale, 1), category) << locale;
}
