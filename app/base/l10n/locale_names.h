#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/utils.h"

// Locale names as the message lookup knows them ("en", "en_US", "zh_Hans_CN"), and the matching
// of a requested name against the names that have something (a catalog, a plural rule set).
class LocaleNames
{
public:
    // The codes of a locale as the program reads them: deprecated codes replaced by their current
    // ones (iw -> he, DD -> DE, ...), anything else unchanged.
    static std::string languageCode(const LocaleParts &locale);
    static std::optional<std::string> countryCode(const LocaleParts &locale);
    // Language, then "_" and the script, then "_" and the country, each only when present and
    // not empty.
    static std::string textForm(const LocaleParts &locale);
    // The name a load computes for a locale: the bare language when the country is present but
    // empty, else the text form; then canonicalised.
    static std::string localeName(const LocaleParts &locale);

    // "C" -> "en_ISO"; "en-us" -> "en_US"; names of at most 4 characters, names without a
    // separator and names with long tails stay as they are.
    static std::string canonical(const std::string &name);
    // The language part, lower-cased ("zh_CN" -> "zh"); "invalid" -> "in".
    static std::string shortForm(const std::string &name);
    // The other name of a language that has two (iw/he, fil/tl, id/in, no/nb); else the name.
    static std::string alias(const std::string &name);
    // The first available of: the name, its canonical form, its short form, its alias, the alias
    // of its short form, the alias of its canonical form, "fallback". None when none is.
    static std::optional<std::string> match(const std::string &name,
                                            const std::function<bool(const std::string &)> &isAvailable);

private:
    static std::optional<std::size_t> separator(const std::string &name);
};
