/*
 * Reduces locale parts and locale names to a few comparable spellings and tries them in order
 * against a caller's test. Parts pass through code replacement and textForm() into localeName(),
 * which canonicalises the result; match() later derives the other spellings from such a name. The
 * functions keep no state between calls. Table lookups compare case-sensitively, so a code in
 * another case passes through unreplaced.
 */
#include "locale_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "common/string_extension.h"

namespace {

using StringExtension::toLowerAscii;
using StringExtension::toUpperAscii;

using Replacement = std::pair<std::string_view, std::string_view>;

// Deprecated language subtags of the IANA language subtag registry with their preferred values.
// None of them maps to en, ja, ru or zh, so a replacement never changes which catalog serves.
constexpr std::array kLanguageReplacements = std::to_array<Replacement>({
    {"aam", "aas"}, {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"},
    {"ccq", "rki"}, {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"},
    {"drh", "khk"}, {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"},
    {"guv", "duz"}, {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"in", "id"},   {"iw", "he"},
    {"jeg", "oyb"}, {"ji", "yi"},   {"jw", "jv"},   {"kgc", "tdf"}, {"kgh", "kml"}, {"koj", "kwv"},
    {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"}, {"kzj", "dtp"},
    {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mo", "ro"},   {"mst", "mry"},
    {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"},
    {"oun", "vaj"}, {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"},
    {"pry", "prt"}, {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
    {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"},
    {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"}, {"xia", "acn"}, {"xkh", "waw"},
    {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
});

constexpr std::array kCountryReplacements = std::to_array<Replacement>({
    {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
});

template<std::size_t N>
std::string replaced(const std::array<Replacement, N> &table, const std::string &code)
{
    // One pass only: a result is not looked up again, which lets one table hold both directions of
    // a pair, as alias() needs.
    for (const auto &[from, to] : table) {
        if (from == code)
            return std::string(to);
    }
    return code;
}

} // namespace

std::string LocaleNames::languageCode(const LocaleParts &locale)
{
    return replaced(kLanguageReplacements, locale.languageCode);
}

std::optional<std::string> LocaleNames::countryCode(const LocaleParts &locale)
{
    // Absent and empty stay distinct here because localeName() treats them differently.
    if (!locale.countryCode)
        return std::nullopt;
    return replaced(kCountryReplacements, *locale.countryCode);
}

std::string LocaleNames::textForm(const LocaleParts &locale)
{
    std::string text = languageCode(locale);
    if (locale.scriptCode && !locale.scriptCode->empty())
        text += "_" + *locale.scriptCode;
    if (const auto country = countryCode(locale); country && !country->empty())
        text += "_" + *country;
    return text;
}

std::string LocaleNames::localeName(const LocaleParts &locale)
{
    const auto country = countryCode(locale);
    // An empty country drops the script as well: zh with Hans and an empty country gives zh, but
    // with no country at all it gives zh_Hans.
    const std::string name = country && country->empty() ? languageCode(locale) : textForm(locale);
    return canonical(name);
}

std::optional<std::size_t> LocaleNames::separator(const std::string &name)
{
    // Only indexes 2 and 3 are tested, after a two- or three-letter language; the size checks
    // before each call keep the index in range.
    const auto isSeparator = [&](std::size_t i) { return name[i] == '-' || name[i] == '_'; };
    if (name.size() > 2 && isSeparator(2))
        return 2;
    if (name.size() > 3 && isSeparator(3))
        return 3;
    return std::nullopt;
}

std::string LocaleNames::canonical(const std::string &name)
{
    if (name == "C")
        return "en_ISO";
    // Five characters is the shortest name with a two-letter language, a separator and a
    // two-letter country.
    if (name.size() <= 4)
        return name;
    const auto at = separator(name);
    if (!at)
        return name;
    const std::string head = name.substr(0, *at);
    std::string tail = name.substr(*at + 1);
    // Short tails count as regions: zh-cn gives zh_CN. A longer tail keeps its case and its inner
    // separators, so zh-Hans-CN becomes zh_Hans-CN, with only the first separator changed.
    if (tail.size() <= 3)
        tail = toUpperAscii(tail);
    return head + "_" + tail;
}

std::string LocaleNames::shortForm(const std::string &name)
{
    if (name == "invalid")
        return "in";
    if (name.size() < 2)
        return name;
    if (const auto at = separator(name))
        return toLowerAscii(name.substr(0, *at));
    // Without a separator, up to three characters are read as a language code, so EN gives en;
    // longer names keep their case.
    return name.size() <= 3 ? toLowerAscii(name) : name;
}

std::string LocaleNames::alias(const std::string &name)
{
    // Pairs match whole names only. iw_IL therefore has no alias of its own, and match() reaches
    // he through the alias of its short form, iw.
    static constexpr std::array kPairs = std::to_array<Replacement>({
        {"iw", "he"}, {"he", "iw"}, {"fil", "tl"}, {"tl", "fil"},
        {"id", "in"}, {"in", "id"}, {"no", "nb"}, {"nb", "no"},
    });
    return replaced(kPairs, name);
}

std::optional<std::string> LocaleNames::match(const std::string &name,
                                              const std::function<bool(const std::string &)> &isAvailable)
{
    const std::string canonicalName = canonical(name);
    const std::string shortName = shortForm(name);
    // Order decides: an exact or regional name wins over the bare language. With en, ja, ru and
    // zh_CN available, en-gb fails as itself and as en_GB, then matches en; zh-TW finds nothing,
    // because plain zh is not in that list. The result is the candidate that passed, not the
    // requested name, so callers can use it directly as a key.
    for (const std::string &candidate : {name, canonicalName, shortName, alias(name), alias(shortName),
                                         alias(canonicalName), std::string("fallback")}) {
        if (isAvailable(candidate))
            return candidate;
    }
    return std::nullopt;
}
