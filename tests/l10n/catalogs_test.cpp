#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "l10n/message_lookup.h"

namespace {

const std::set<std::string> kFactoryResetKeys{"factoryResetConfirm",  "factoryResetDialogBody", "factoryResetDone",
                                              "factoryResetFailed",   "factoryResetSubtitle",   "factoryResetTitle"};

// Keys that Japanese and Russian carry in English besides the cloud texts.
const std::set<std::string> kEnglishInJaRu{"close",
                                           "customerServiceSubtitle",
                                           "inviteRebate",
                                           "logout",
                                           "logoutConfirmMessage",
                                           "onlineCustomerService",
                                           "outboundModeDirectDesc",
                                           "outboundModeGlobalDesc",
                                           "outboundModeRuleDesc",
                                           "splashSlogan",
                                           "splashWelcome",
                                           "toolsSectionMine"};

const MessageLookup &catalog(const std::string &name)
{
    const MessageLookup *found = MessageLookup::catalog(name);
    if (!found)
        throw std::runtime_error("no catalog " + name);
    return *found;
}

std::string text(const std::string &locale, const std::string &key)
{
    const MessageEntry *entry = catalog(locale).find(key);
    return entry ? entry->evaluate({}, locale) : std::string("<missing>");
}

std::size_t placeholders(const std::string &form)
{
    std::size_t count = 0;
    for (std::size_t at = form.find('{'); at != std::string::npos; at = form.find('{', at + 1))
        ++count;
    return count;
}

} // namespace

TEST(Catalogs, SizesAndTheKeysJapaneseAndRussianLack)
{
    struct Case
    {
        std::string locale;
        std::size_t entries, simple, functions;
    };
    const Case cases[] = {{"en", 649, 629, 20}, {"zh_CN", 649, 629, 20}, {"ja", 643, 623, 20}, {"ru", 643, 623, 20}};
    const auto &english = catalog("en");
    for (const auto &c : cases) {
        const auto &lookup = catalog(c.locale);
        EXPECT_EQ(lookup.size(), c.entries) << c.locale;
        EXPECT_EQ(lookup.functionKeys().size(), c.functions) << c.locale;
        EXPECT_EQ(lookup.size() - lookup.functionKeys().size(), c.simple) << c.locale;

        std::set<std::string> lacking;
        for (const auto &[key, entry] : english.messages()) {
            const MessageEntry *own = lookup.find(key);
            if (!own) {
                lacking.insert(key);
                continue;
            }
            EXPECT_EQ(own->isFunction(), entry.isFunction()) << c.locale << " " << key;
        }
        for (const auto &[key, entry] : lookup.messages())
            EXPECT_TRUE(english.find(key)) << c.locale << " has a key English lacks: " << key;
        const bool partial = c.locale == "ja" || c.locale == "ru";
        EXPECT_EQ(lacking, partial ? kFactoryResetKeys : std::set<std::string>{}) << c.locale;
    }
}

TEST(Catalogs, MessageFunctionsAreNumberedAlphabeticallyAndTakeOneArgument)
{
    const std::vector<std::string> numbered{
        "cloudAuthDebugTestAccount", "cloudRegisterCodeSentTo", "daysAgo",   "deleteMultipTip", "deleteTip",
        "details",                   "emptyTip",                "existsTip", "hoursAgo",        "minutesAgo",
        "mixedPortInUse",            "mixedPortNotOpened",
        "monthsAgo",                 "notSelectedTip",          "nullTip",   "numberTip",       "portTip",
        "selectedCountTitle",        "urlTip",                  "yearsAgo"};
    const std::set<std::string> relative{"minutesAgo", "hoursAgo", "daysAgo", "monthsAgo", "yearsAgo"};
    for (const std::string locale : {"en", "ja", "ru", "zh_CN"}) {
        const auto &lookup = catalog(locale);
        EXPECT_EQ(lookup.functionKeys(), numbered) << locale;
        for (const auto &[key, entry] : lookup.messages()) {
            for (const auto &[category, form] : entry.forms()) {
                // A simple message never holds a placeholder; a function form holds one, except
                // the English "one" forms, which spell the 1 out.
                const bool spelledOne = locale == "en" && category == PluralCategory::one;
                EXPECT_EQ(placeholders(form), entry.isFunction() && !spelledOne ? 1u : 0u) << locale << " " << key;
            }
            if (!entry.isFunction())
                continue;
            std::set<PluralCategory> categories;
            for (const auto &[category, form] : entry.forms())
                categories.insert(category);
            std::set<PluralCategory> expected{PluralCategory::other};
            if (relative.count(key) && locale == "en")
                expected = {PluralCategory::one, PluralCategory::other};
            if (relative.count(key) && locale == "ru")
                expected = {PluralCategory::one, PluralCategory::few, PluralCategory::many, PluralCategory::other};
            EXPECT_EQ(categories, expected) << locale << " " << key;
            if (locale == "ru" && relative.count(key)) {
                EXPECT_EQ(entry.forms().at(PluralCategory::other), entry.forms().at(PluralCategory::few)) << key;
            }
        }
    }
}

TEST(Catalogs, JapaneseAndRussianKeepTheEnglishTextsTheyShould)
{
    for (const std::string locale : {"ja", "ru"}) {
        for (const auto &[key, entry] : catalog("en").messages()) {
            const bool cloud = key.rfind("cloud", 0) == 0 && key != "cloudTicketMessageHint";
            const bool english = cloud || kEnglishInJaRu.count(key) || (locale == "ru" && key == "logcat");
            if (english) {
                EXPECT_EQ(text(locale, key), text("en", key)) << locale << " " << key;
            }
        }
        EXPECT_NE(text(locale, "cloudTicketMessageHint"), text("en", "cloudTicketMessageHint"));
        EXPECT_NE(text(locale, "dashboard"), text("en", "dashboard"));
    }
    EXPECT_EQ(text("ja", "logcat"), "Logcat");
}

TEST(Catalogs, BrandTextsAndNothingElseNamesTheProduct)
{
    struct Case
    {
        std::string key, english, chinese;
    };
    const Case cases[] = {
        {"cloudBrandWordmark", "OV", "Orvane加速"},
        {"splashWelcome", "Welcome to OV", "欢迎使用Orvane加速"},
        {"cloudMineVipMemberTitle", "Orvane VIP member", "尊贵的Orvane加速VIP会员"},
        {"cloudLoginOfficialSiteLine", "Website: ", "防失联："},
    };
    std::set<std::string> brandKeys;
    for (const auto &c : cases) {
        brandKeys.insert(c.key);
        for (const std::string locale : {"en", "ja", "ru"})
            EXPECT_EQ(text(locale, c.key), c.english) << locale << " " << c.key;
        EXPECT_EQ(text("zh_CN", c.key), c.chinese) << c.key;
    }
    for (const std::string locale : {"en", "ja", "ru", "zh_CN"}) {
        for (const auto &[key, entry] : catalog(locale).messages()) {
            if (brandKeys.count(key))
                continue;
            for (const auto &[category, form] : entry.forms()) {
                for (const std::string mark : {"Orvane", "OV", "http://", "https://", "www."})
                    EXPECT_EQ(form.find(mark), std::string::npos) << locale << " " << key << ": " << form;
            }
        }
    }
}

TEST(Catalogs, KeysBuiltAtRunTimeExistEverywhere)
{
    const std::vector<std::pair<std::string, std::string>> keys{
        {"dashboard", "Dashboard"},       {"proxies", "Proxies"},         {"profiles", "Profiles"},
        {"tools", "Mine"},                {"rule", "Rule"},               {"global", "Global"},
        {"direct", "Direct"},             {"action_start", "Start/Stop"}, {"action_view", "Show/Hide"},
        {"action_mode", "Switch mode"},   {"action_proxy", "System proxy"}, {"action_tun", "TUN"},
        {"en", "English"},                {"ja", "Japanese"},             {"ru", "Russian"},
        {"zh_CN", "Simplified Chinese"},  {"expand", "Standard"},         {"shrink", "Shrink"},
        {"min", "Min"},                   {"tab", "Tab"},                 {"list", "List"},
        {"tonalSpotScheme", "TonalSpot"}, {"fidelityScheme", "Fidelity"}, {"monochromeScheme", "Monochrome"},
        {"neutralScheme", "Neutral"},     {"vibrantScheme", "Vibrant"},   {"expressiveScheme", "Expressive"},
        {"contentScheme", "Content"},     {"rainbowScheme", "Rainbow"},   {"fruitSaladScheme", "FruitSalad"},
    };
    for (const auto &[key, english] : keys) {
        EXPECT_EQ(text("en", key), english) << key;
        for (const std::string locale : {"ja", "ru", "zh_CN"}) {
            const MessageEntry *entry = catalog(locale).find(key);
            ASSERT_TRUE(entry) << locale << " " << key;
            EXPECT_FALSE(entry->isFunction()) << locale << " " << key;
        }
    }
}

TEST(Catalogs, MalformedDocumentsAreRefused)
{
    for (const std::string document : {"[]", "{\"a\": 1}", "{\"a\": {\"one\": \"x\"}}", "{\"a\": {\"lots\": \"x\", \"other\": \"y\"}}", "not json"})
        EXPECT_ANY_THROW(MessageLookup::fromJson("xx", document)) << document;
    const auto parsed = MessageLookup::fromJson("xx", R"({"a": "A", "b": {"one": "1 b", "other": "{n} bs"}})");
    EXPECT_EQ(parsed->size(), 2u);
    EXPECT_EQ(parsed->functionKeys(), std::vector<std::string>{"b"});
}
