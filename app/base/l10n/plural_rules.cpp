/*
 * Picks the plural form of a text for a count. A locale name is resolved to a rule function
 * through a table, the rule splits the count into its integer part and a fraction flag and returns
 * a category, and choose looks that category up among the caller's forms after trying exact
 * matches for 0, 1 and 2. Nothing is kept between calls. The reference choose returns points into
 * the caller's map, so it lives no longer than that map.
 */
#include "plural_rules.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "locale_names.h"

namespace {

// i: the integer digits of the count, v: whether it has visible fraction digits.
struct Operands
{
    std::int64_t i = 0;
    bool fraction = false;
};

// The sign is dropped, so -1 counts like 1, and 2.5 gives i = 2 with the flag set. A double
// carries no trailing zeros, so 1.0 is the plain integer 1.
Operands operands(double count)
{
    const double magnitude = std::fabs(count);
    return {static_cast<std::int64_t>(magnitude), magnitude != std::floor(magnitude)};
}

PluralCategory english(double count)
{
    const auto [i, fraction] = operands(count);
    return i == 1 && !fraction ? PluralCategory::one : PluralCategory::other;
}

PluralCategory russian(double count)
{
    const auto [i, fraction] = operands(count);
    // Must come before the digit tests, which see only the integer part: 1.5 would otherwise pass
    // as "one".
    if (fraction)
        return PluralCategory::other;
    const auto last = i % 10;
    const auto lastTwo = i % 100;
    // 21 gives "one" and 22 "few", but 11 and 112 end as "many" because their last two digits keep
    // them out of both tests.
    if (last == 1 && lastTwo != 11)
        return PluralCategory::one;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return PluralCategory::few;
    return PluralCategory::many;
}

PluralCategory alwaysOther(double) { return PluralCategory::other; }

using Rule = PluralCategory (*)(double);

constexpr std::array kRules = std::to_array<std::pair<const char *, Rule>>({
    {"en", english},
    {"ja", alwaysOther},
    {"ru", russian},
    {"zh", alwaysOther},
});

Rule ruleFor(const std::string &localeName)
{
    // The predicate accepts only names in kRules, and it can only answer yes or no, so the rule is
    // looked up again below by the matched name.
    const auto matched = LocaleNames::match(localeName, [](const std::string &name) {
        for (const auto &[ruleName, rule] : kRules) {
            if (name == ruleName)
                return true;
        }
        return false;
    });
    if (matched) {
        for (const auto &[ruleName, rule] : kRules) {
            if (*matched == ruleName)
                return rule;
        }
    }
    return alwaysOther;
}

} // namespace

PluralCategory PluralRules::category(const std::string &localeName, double count)
{
    return ruleFor(localeName)(count);
}

const std::string &PluralRules::choose(const std::map<PluralCategory, std::string> &forms, double count,
                                       const std::string &localeName)
{
    const auto form = [&](PluralCategory c) { return forms.find(c); };
    // Kept as a lambda so that map::at, which throws std::out_of_range when "other" is missing,
    // runs only when the fallback is reached.
    const auto other = [&]() -> const std::string & { return forms.at(PluralCategory::other); };
    // Compares the signed count itself, before any locale rule: an English 0 takes a given "zero"
    // form although the rule says "other", while -1 goes on to the rule.
    const auto exact = [&](double n, PluralCategory c) { return count == n && form(c) != forms.end(); };
    if (exact(0, PluralCategory::zero))
        return form(PluralCategory::zero)->second;
    if (exact(1, PluralCategory::one))
        return form(PluralCategory::one)->second;
    if (exact(2, PluralCategory::two))
        return form(PluralCategory::two)->second;

    const PluralCategory wanted = category(localeName, count);
    if (auto it = form(wanted); it != forms.end())
        return it->second;
    // A "two" the forms lack falls back to "few" before "other".
    if (wanted == PluralCategory::two) {
        if (auto it = form(PluralCategory::few); it != forms.end())
            return it->second;
    }
    return other();
}

// The match is exact, case included, and category keeps its old value when false is returned.
bool PluralRules::fromName(const std::string &name, PluralCategory &category)
{
    static constexpr std::array kNames = std::to_array<std::pair<const char *, PluralCategory>>({
        {"zero", PluralCategory::zero}, {"one", PluralCategory::one}, {"two", PluralCategory::two},
        {"few", PluralCategory::few},   {"many", PluralCategory::many}, {"other", PluralCategory::other},
    });
    for (const auto &[text, value] : kNames) {
        if (name == text) {
            category = value;
            return true;
        }
    }
    return false;
}
