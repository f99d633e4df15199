#pragma once

#include <map>
#include <string>

enum class PluralCategory { zero, one, two, few, many, other };

// Cardinal plural categories after the published CLDR rules, for the languages the program has
// catalogs for; a locale name that matches none of them (as locale names match) takes the rule
// that always gives "other".
class PluralRules
{
public:
    static PluralCategory category(const std::string &localeName, double count);

    // The form for a count among the given ones ("other" must be there): an explicit 0, 1 or 2
    // first, then the category of the locale's rule, falling back to "other".
    static const std::string &choose(const std::map<PluralCategory, std::string> &forms, double count,
                                     const std::string &localeName);

    // The category named in a catalog ("one", "few", ...); false for an unknown name.
    static bool fromName(const std::string &name, PluralCategory &category);
};
