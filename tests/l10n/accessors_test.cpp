/*
 * Compares the typed accessors of AppLocalizations with the message catalogs behind them. The
 * accessor list comes from including message_keys.inc under four macros, and the tests walk it in
 * English and then in the three other locales; a last test calls accessors that take an argument.
 * AppLocalizations::load changes the locale that appLocalizations() reads, which outlives a test
 * body, and the first and last tests count on starting in English. That is why all of them run on
 * the EnglishAfterwards fixture.
 */
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"
#include "support/english_afterwards.h"

namespace {

// Plain and site accessors take no argument, and a site text has the website's host added to the
// catalog text. Text and count accessors stand for catalog entries that are functions.
enum class Kind { plain, site, text, count };

struct Accessor
{
    // The catalog key, which can differ from the method's name: the key delete is read through
    // delete_().
    std::string key;
    Kind kind;
    // Plain and site accessors: their text in the current locale.
    std::function<std::string(const AppLocalizations &)> read;
};

// The generated accessor list, seen from the outside.
const std::vector<Accessor> &accessors()
{
    // Built once, on the first call. Each macro turns its entries in the included list into braced
    // elements, with #key giving the key as a string and accessor naming the method to call. Text
    // and count entries get an empty read because they need an argument, so callers must test read
    // before calling it. The macros are undefined afterwards so that they don't reach the code
    // below.
    static const std::vector<Accessor> list{
#define ORVANE_L10N_PLAIN(key, accessor) {#key, Kind::plain, [](const AppLocalizations &l) { return l.accessor(); }},
#define ORVANE_L10N_SITE(key, accessor) {#key, Kind::site, [](const AppLocalizations &l) { return l.accessor(); }},
#define ORVANE_L10N_TEXT(key, accessor) {#key, Kind::text, {}},
#define ORVANE_L10N_COUNT(key, accessor) {#key, Kind::count, {}},
#include "l10n/message_keys.inc"
#undef ORVANE_L10N_PLAIN
#undef ORVANE_L10N_SITE
#undef ORVANE_L10N_TEXT
#undef ORVANE_L10N_COUNT
    };
    return list;
}

// Keys of the English catalog that have no accessor, 26 in all. A key that gains an accessor must
// leave this list, or the total of 428 below no longer adds up.
const std::vector<std::string> kRunTimeOnlyKeys{
    "action_mode",     "action_proxy",     "action_start",   "action_tun",    "action_view",
    "contentScheme",   "direct",           "diskFull",       "en",             "expand",        "expressiveScheme",
    "fidelityScheme",  "fruitSaladScheme", "global",         "ja",            "list",
    "min",             "monochromeScheme", "neutralScheme",  "rainbowScheme", "ru",
    "shrink",          "tab",              "tonalSpotScheme", "vibrantScheme", "zh_CN"};

using AccessorTest = EnglishAfterwards;

} // namespace

TEST_F(AccessorTest, TheAccessorListMatchesTheEnglishCatalog)
{
    const MessageLookup &english = *MessageLookup::catalog("en");
    std::size_t plain = 0, text = 0, count = 0;
    std::set<std::string> keys;
    for (const auto &a : accessors()) {
        keys.insert(a.key);
        const MessageEntry *entry = english.find(a.key);
        // ASSERT rather than EXPECT, because the entry is dereferenced next.
        ASSERT_TRUE(entry) << a.key;
        EXPECT_EQ(entry->isFunction(), a.kind == Kind::text || a.kind == Kind::count) << a.key;
        // Adds 0 or 1. Site accessors count as plain here, so 384 plain, 13 text and 5 count make
        // up the 402.
        plain += a.kind == Kind::plain || a.kind == Kind::site;
        text += a.kind == Kind::text;
        count += a.kind == Kind::count;
        if (a.read) {
            // The English default is the English catalog's text; the website line adds the host.
            const std::string expected = AppLocalizations::englishText(a.key) + (a.kind == Kind::site ? "orvane.net" : "");
            EXPECT_EQ(a.read(appLocalizations()), expected) << a.key;
        }
    }
    EXPECT_EQ(accessors().size(), 402u);
    // The set is as large as the list, so no key is listed twice.
    EXPECT_EQ(keys.size(), 402u);
    EXPECT_EQ(plain, 384u);
    EXPECT_EQ(text, 13u);
    EXPECT_EQ(count, 5u);
    for (const auto &key : kRunTimeOnlyKeys) {
        EXPECT_TRUE(english.find(key)) << key;
        keys.insert(key);
    }
    // 402 keys with an accessor and 26 without; a key on both lists would make this smaller.
    EXPECT_EQ(keys.size(), 428u);

    // The keyword keys are reached under their mangled names; the texts stay the keys'.
    EXPECT_EQ(appLocalizations().delete_(), "Delete");
    EXPECT_EQ(appLocalizations().auto_(), "Auto");
    EXPECT_EQ(appLocalizations().tip(), "tip");
    EXPECT_EQ(appLocalizations().tools(), "Mine");
    EXPECT_EQ(appLocalizations().onlyIcon(), "Icon");
    EXPECT_EQ(appLocalizations().cloudPriceStartingAt(), "up");
    // The space in front, like the one after "Expires:" below, is part of the text.
    EXPECT_EQ(appLocalizations().entries(), " entries");
    EXPECT_EQ(appLocalizations().cloudMineExpiresAt(), "Expires: ");
}

TEST_F(AccessorTest, EveryPlainTextOfEveryLocaleIsItsCatalogsOrTheEnglishDefault)
{
    for (const std::string name : {"ja", "ru", "zh_CN"}) {
        // Splits the name into language and country: "zh_CN" gives "zh" and, from index 3 past the
        // underscore, "CN". "ja" is just two characters long and gets no country.
        AppLocalizations::load(LocaleParts{name.substr(0, 2), std::nullopt,
                                           name.size() > 2 ? std::optional<std::string>(name.substr(3)) : std::nullopt});
        const MessageLookup &catalog = *MessageLookup::catalog(name);
        for (const auto &a : accessors()) {
            // Site texts are left out because the added host would make them differ from the
            // catalog.
            if (!a.read || a.kind == Kind::site)
                continue;
            const MessageEntry *entry = catalog.find(a.key);
            // A key that the locale's catalog lacks must read as the English text, not as empty.
            const std::string expected = entry ? entry->evaluate({}, name) : AppLocalizations::englishText(a.key);
            EXPECT_EQ(a.read(appLocalizations()), expected) << name << " " << a.key;
        }
    }
}

TEST_F(AccessorTest, OneArgumentTextsComposeTheirArgument)
{
    // Taken once and used across the loads below, so the test relies on load changing what this
    // same object returns.
    const AppLocalizations &l = appLocalizations();
    struct Case
    {
        std::string name, composed, empty;
    };
    // Read while English is current, which gives the "Port" seen in the composed texts.
    const std::string port = l.port();
    const Case english[] = {
        {"emptyTip", "Port cannot be empty", " cannot be empty"},
        {"numberTip", "Port must be a number", " must be a number"},
        {"nullTip", "No Port yet", "No  yet"},
        {"urlTip", "Port must be a url", " must be a url"},
        {"portTip", "Port must be between 1024 and 49151", " must be between 1024 and 49151"},
        {"deleteMultipTip", "Are you sure you want to delete the selected Port?",
         "Are you sure you want to delete the selected ?"},
        {"existsTip", "Current Port already exists", "Current  already exists"},
        {"deleteTip", "Are you sure you want to delete the current Port?", "Are you sure you want to delete the current ?"},
        {"cloudRegisterCodeSentTo", "Enter the 6-digit code we sent to Port", "Enter the 6-digit code we sent to "},
        {"notSelectedTip",
         "This group does not support manual selection. Switch to the “Port” group to choose a route.",
         "This group does not support manual selection. Switch to the “” group to choose a route."},
    };
    // Maps a row's name to its method. at() throws for a name without an entry, so a row added
    // above without its call fails instead of being skipped.
    const std::map<std::string, std::function<std::string(const std::string &)>> call{
        {"emptyTip", [&](const std::string &a) { return l.emptyTip(a); }},
        {"numberTip", [&](const std::string &a) { return l.numberTip(a); }},
        {"nullTip", [&](const std::string &a) { return l.nullTip(a); }},
        {"urlTip", [&](const std::string &a) { return l.urlTip(a); }},
        {"portTip", [&](const std::string &a) { return l.portTip(a); }},
        {"deleteMultipTip", [&](const std::string &a) { return l.deleteMultipTip(a); }},
        {"existsTip", [&](const std::string &a) { return l.existsTip(a); }},
        {"deleteTip", [&](const std::string &a) { return l.deleteTip(a); }},
        {"cloudRegisterCodeSentTo", [&](const std::string &a) { return l.cloudRegisterCodeSentTo(a); }},
        {"notSelectedTip", [&](const std::string &a) { return l.notSelectedTip(a); }},
    };
    for (const auto &c : english) {
        EXPECT_EQ(call.at(c.name)(port), c.composed) << c.name;
        EXPECT_EQ(call.at(c.name)(""), c.empty) << c.name;
    }

    // The other catalogs put the same argument into their own sentences; Japanese and Russian keep
    // the English sign-up line.
    for (const std::string name : {"ja", "ru", "zh_CN"}) {
        AppLocalizations::load(LocaleParts{name.substr(0, 2), std::nullopt,
                                           name.size() > 2 ? std::optional<std::string>(name.substr(3)) : std::nullopt});
        // Read again after the load, so the argument is in the same language as the sentence
        // around it.
        const std::string label = l.port();
        for (const auto &c : english) {
            const std::string text = call.at(c.name)(label);
            // Just asks that the argument appears somewhere, since its place depends on the
            // language's word order.
            EXPECT_NE(text.find(label), std::string::npos) << name << " " << c.name << ": " << text;
            const bool englishKept = c.name == "cloudRegisterCodeSentTo" && name != "zh_CN";
            if (englishKept) {
                EXPECT_EQ(text, "Enter the 6-digit code we sent to " + label);
            }
        }
    }
    // Depends on zh_CN being the last locale loaded by the loop above.
    EXPECT_EQ(l.emptyTip("端口"), "端口不能为空");
}
