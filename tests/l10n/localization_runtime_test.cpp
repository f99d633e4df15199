/*
 * Pins how a locale becomes texts: the spelling of its name, the match against the catalog names,
 * the load that sets the default name and registers a catalog, and the choice between the setting
 * and the system's locales. Most tests run tables of inputs and expected results through these
 * steps. The message registry and the current AppLocalizations are process-wide, so the tests that
 * load languages share the EnglishAfterwards fixture, while the table tests just query. Texts
 * without a catalog entry fall back to English defaults, or to the key itself for run-time
 * lookups.
 */
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "l10n/app_localization_delegate.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_names.h"
#include "l10n/localization_scope.h"
#include "l10n/message_registry.h"
#include "support/english_afterwards.h"

namespace {

// Leaves script and country absent unless given. An absent part and an empty one are different
// inputs, and the tables below use both.
LocaleParts locale(std::string language, std::optional<std::string> script = std::nullopt,
                   std::optional<std::string> country = std::nullopt)
{
    return LocaleParts{std::move(language), std::move(script), std::move(country)};
}

using LoadTest = EnglishAfterwards;

} // namespace

TEST(LocaleNamesTable, NamesOfLocales)
{
    struct Case
    {
        LocaleParts locale;
        std::string textForm, localeName;
    };
    // Empty parts are dropped, so zh with an empty script and TW gives zh_TW. Outdated codes are
    // replaced in both language and country: iw becomes he, DD becomes DE, and mo with ZR becomes
    // ro_CD. The last row is where the two forms differ: textForm keeps the country as given,
    // haw_us, while localeName gives haw_US.
    const Case cases[] = {
        {locale("en", std::nullopt, ""), "en", "en"},
        {locale("en"), "en", "en"},
        {locale("en", std::nullopt, "US"), "en_US", "en_US"},
        {locale("zh", std::nullopt, "CN"), "zh_CN", "zh_CN"},
        {locale("zh", "Hans", "CN"), "zh_Hans_CN", "zh_Hans_CN"},
        {locale("zh", "", "TW"), "zh_TW", "zh_TW"},
        {locale("iw", std::nullopt, "IL"), "he_IL", "he_IL"},
        {locale("de", std::nullopt, "DD"), "de_DE", "de_DE"},
        {locale("in"), "id", "id"},
        {locale("mo", std::nullopt, "ZR"), "ro_CD", "ro_CD"},
        {locale("haw", std::nullopt, "us"), "haw_us", "haw_US"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LocaleNames::textForm(c.locale), c.textForm) << c.textForm;
        EXPECT_EQ(LocaleNames::localeName(c.locale), c.localeName) << c.textForm;
    }
}

TEST(LocaleNamesTable, CanonicalShortAndAliasForms)
{
    struct Case
    {
        std::string name, canonical, shortForm, alias;
    };
    // canonical turns en-us into en_US but leaves ab-c alone, whose second part is a single
    // letter. shortForm is no plain two-letter cut: abcdef stays whole while invalid gives in.
    // alias swaps complete codes such as iw for he and returns other names untouched, even en-us.
    const Case cases[] = {
        {"C", "en_ISO", "C", "C"},
        {"en-us", "en_US", "en", "en-us"},
        {"zh_cn", "zh_CN", "zh", "zh_cn"},
        {"haw_us", "haw_US", "haw", "haw_us"},
        {"zh_Hans_CN", "zh_Hans_CN", "zh", "zh_Hans_CN"},
        {"en_US", "en_US", "en", "en_US"},
        {"ab-c", "ab-c", "ab", "ab-c"},
        {"EN", "EN", "en", "EN"},
        {"abcdef", "abcdef", "abcdef", "abcdef"},
        {"invalid", "invalid", "in", "invalid"},
        {"iw", "iw", "iw", "he"},
        {"fil", "fil", "fil", "tl"},
        {"no", "no", "no", "nb"},
        {"x", "x", "x", "x"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LocaleNames::canonical(c.name), c.canonical) << c.name;
        EXPECT_EQ(LocaleNames::shortForm(c.name), c.shortForm) << c.name;
        EXPECT_EQ(LocaleNames::alias(c.name), c.alias) << c.name;
    }
}

TEST(LocaleNamesTable, MatchingAgainstTheCatalogNames)
{
    const std::set<std::string> catalogs{"en", "ja", "ru", "zh_CN"};
    // The matcher learns what exists through this predicate alone, so the table needs no
    // registered catalogs.
    const auto available = [&](const std::string &name) { return catalogs.count(name) > 0; };
    // en_US has no catalog of its own and matches by its short form en, while zh_cn matches by its
    // canonical form zh_CN. zh_TW shortens to zh, which is not in the set, so Chinese without CN
    // finds nothing. C finds nothing although en_ISO finds en, because the short form of C is C.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"en_US", "en"}, {"en-us", "en"},     {"ja_JP", "ja"},        {"ru_RU", "ru"},     {"zh_CN", "zh_CN"},
        {"zh_cn", "zh_CN"}, {"zh", std::nullopt}, {"zh_TW", std::nullopt}, {"zh_Hans_CN", std::nullopt},
        {"de_DE", std::nullopt}, {"C", std::nullopt}, {"en_ISO", "en"},
    };
    for (const auto &[name, match] : cases)
        EXPECT_EQ(LocaleNames::match(name, available), match) << name;

    // Aliases and the "fallback" name are candidates too.
    const std::set<std::string> other{"he", "in", "fallback"};
    const auto inOther = [&](const std::string &name) { return other.count(name) > 0; };
    // iw_IL shortens to iw, whose alias he is available. id finds the older code in, the reverse
    // of the replacement made when a name is built. de_DE has no candidate of its own and ends at
    // "fallback".
    EXPECT_EQ(LocaleNames::match("iw_IL", inOther), "he");
    EXPECT_EQ(LocaleNames::match("id", inOther), "in");
    EXPECT_EQ(LocaleNames::match("de_DE", inOther), "fallback");
}

TEST(LocaleNamesTable, ExactCatalogsAndSupportedLocales)
{
    for (const std::string name : {"en", "ja", "ru", "zh_CN"})
        EXPECT_EQ(MessageRegistry::findExact(name)->localeName(), name);
    // The exact lookup does no case folding, shortening or canonical spelling, and an empty name
    // gives null as well.
    for (const std::string name : {"en_US", "EN", "zh", "zh_cn", ""})
        EXPECT_EQ(MessageRegistry::findExact(name), nullptr) << name;
    // This lookup goes through the matching, so en_US finds en while zh_TW still finds nothing.
    EXPECT_EQ(MessageRegistry::findGeneratedMessagesFor("en_US")->localeName(), "en");
    EXPECT_EQ(MessageRegistry::findGeneratedMessagesFor("zh_TW"), nullptr);

    // Support is decided by language alone: zh_TW and ja with a script count as supported. A
    // supported locale can therefore still lack a catalog, as zh_TW does.
    const std::pair<LocaleParts, bool> supported[] = {
        {locale("zh", std::nullopt, "TW"), true}, {locale("ru"), true},        {locale("de", std::nullopt, "DE"), false},
        {locale("en", std::nullopt, "GB"), true}, {locale("ja", "Jpan"), true}, {locale("iw"), false},
    };
    const AppLocalizationDelegate delegate;
    for (const auto &[loc, expected] : supported)
        EXPECT_EQ(delegate.isSupported(loc), expected) << LocaleNames::textForm(loc);
    EXPECT_FALSE(delegate.shouldReload(AppLocalizationDelegate{}));
    std::vector<std::string> names;
    for (const auto &loc : AppLocalizationDelegate::supportedLocales())
        names.push_back(LocaleNames::textForm(loc));
    // Compared as a vector, so the order of the supported locales is pinned too.
    EXPECT_EQ(names, (std::vector<std::string>{"en", "ja", "ru", "zh_CN"}));
}

TEST_F(LoadTest, LoadsSetTheDefaultNameAndRegisterWhatMatches)
{
    struct Case
    {
        LocaleParts locale;
        std::string name, dashboard;
    };
    // The default name is set even where no catalog matches: zh_Hans_CN becomes the default while
    // its dashboard text is the English one.
    const Case cases[] = {
        {locale("en", std::nullopt, ""), "en", "Dashboard"},
        {locale("en", std::nullopt, "US"), "en_US", "Dashboard"},
        {locale("zh", std::nullopt, "CN"), "zh_CN", "仪表盘"},
        {locale("ja", std::nullopt, "JP"), "ja_JP", "ダッシュボード"},
        {locale("ru"), "ru", "Панель"},
        {locale("zh"), "zh", "Dashboard"},
        {locale("zh", "Hans", "CN"), "zh_Hans_CN", "Dashboard"},
        {locale("zh", std::nullopt, "TW"), "zh_TW", "Dashboard"},
        {locale("iw", std::nullopt, "IL"), "he_IL", "Dashboard"},
        {locale("de", std::nullopt, "DD"), "de_DE", "Dashboard"},
    };
    // The rows share one registry, so catalogs from earlier rows stay registered. The plain zh row
    // must show English even though zh_CN was loaded two rows before it... and the default name
    // alone decides which texts are used.
    for (const auto &c : cases) {
        const auto loaded = AppLocalizations::load(c.locale);
        EXPECT_EQ(MessageRegistry::defaultLocale(), c.name);
        EXPECT_EQ(loaded.get(), &AppLocalizations::current());
        EXPECT_EQ(loaded->dashboard(), c.dashboard) << c.name;
        // Every instance and the global give the texts of the latest load.
        EXPECT_EQ(appLocalizations().dashboard(), c.dashboard) << c.name;
    }
    // Compared as sets because the order of registration does not matter here. Locales without a
    // match, such as de_DE, must not have added a name.
    const auto registered = MessageRegistry::registeredNames();
    EXPECT_EQ(std::set<std::string>(registered.begin(), registered.end()),
              (std::set<std::string>{"en", "ja", "ru", "zh_CN"}));
}

TEST_F(LoadTest, ALocaleWithoutCatalogGivesEnglishDefaultsAndKeysShowThemselves)
{
    AppLocalizations::load(locale("ja"));
    // The same reference is read again after the next load and must then give that load's texts.
    const auto &texts = appLocalizations();
    EXPECT_EQ(texts.text("action_tun"), "TUN");
    EXPECT_EQ(texts.text("rule"), "ルール");
    EXPECT_EQ(texts.confirm(), "確認");

    // False reports that no catalog matches. The load that follows still succeeds and makes de_DE
    // the default.
    EXPECT_FALSE(MessageRegistry::initializeMessages("de_DE"));
    AppLocalizations::load(locale("de", std::nullopt, "DE"));
    // Methods such as confirm carry their English text and plural rule with them, so they work
    // without a catalog: 1 gives "1 minute ago" and 3 gives "3 minutes ago". text has nothing but
    // the key to fall back on, so "rule" comes back as "rule".
    EXPECT_EQ(texts.confirm(), "Confirm");
    EXPECT_EQ(texts.emptyTip("Port"), "Port cannot be empty");
    EXPECT_EQ(texts.minutesAgo(1), "1 minute ago");
    EXPECT_EQ(texts.minutesAgo(3), "3 minutes ago");
    EXPECT_EQ(texts.text("rule"), "rule");
    EXPECT_EQ(texts.text("action_tun"), "action_tun");
    EXPECT_EQ(texts.text("no such key"), "no such key");
    // The language item passes the default choice's text through the run-time lookup unchanged.
    EXPECT_EQ(texts.text(texts.defaultText()), "Default");
}

TEST_F(LoadTest, LoadingAgainAddsNothingAndReplacesTheCurrentInstance)
{
    // Holding the first instance keeps its address occupied; otherwise the second could be
    // allocated in the same place and the pointer comparison would mean nothing.
    const auto first = AppLocalizations::load(locale("ru", std::nullopt, "RU"));
    const auto registered = MessageRegistry::registeredNames();
    const auto second = AppLocalizations::load(locale("ru", std::nullopt, "RU"));
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(&AppLocalizations::current(), second.get());
    EXPECT_EQ(MessageRegistry::registeredNames(), registered);
    // An earlier instance still gives the latest texts.
    AppLocalizations::load(locale("en"));
    // An instance does not keep the texts of its own load; reads go to whatever is current.
    EXPECT_EQ(first->settings(), "Settings");
    EXPECT_EQ(appLocalizations().settings(), "Settings");
}

TEST_F(LoadTest, ReadsBeforeTheFirstLoadAndTheUninitialisedLookup)
{
    // Clears the process-wide registry, because earlier tests may already have loaded catalogs.
    MessageRegistry::resetForTests();
    EXPECT_FALSE(MessageRegistry::isInitialized());
    // A lookup with nothing loaded takes en_US and shows the English defaults.
    const AppLocalizations detached;
    EXPECT_EQ(detached.confirm(), "Confirm");
    EXPECT_EQ(detached.text("action_tun"), "action_tun");
    // The lookups above set this default themselves, as nothing had been loaded.
    EXPECT_EQ(MessageRegistry::defaultLocale(), "en_US");
    // Loading en_US now must not keep the cached "no catalog" of that lookup.
    AppLocalizations::load(locale("en", std::nullopt, "US"));
    EXPECT_TRUE(MessageRegistry::isInitialized());
    // "TUN" comes from the catalog, whereas the fallback would be the key. confirm would not show
    // the difference, since its default and its English entry read the same.
    EXPECT_EQ(detached.text("action_tun"), "TUN");
}

TEST_F(LoadTest, ScreensReachTheirScopesInstance)
{
    // Declared on the stack as the owner: the scope and both objects are deleted through their
    // parents.
    QObject root;
    auto *scope = new LocalizationScope(&root);
    auto *screen = new QObject(scope);
    auto *outside = new QObject(&root);
    // A scope that has no localizations yet counts as none: maybeOf returns null and of throws.
    EXPECT_EQ(AppLocalizations::maybeOf(screen), nullptr);
    EXPECT_THROW(AppLocalizations::of(screen), AppError);

    scope->setLocalizations(AppLocalizations::load(locale("zh", std::nullopt, "CN")));
    EXPECT_EQ(AppLocalizations::maybeOf(screen), scope->localizations().get());
    EXPECT_EQ(AppLocalizations::of(screen).save(), "保存");
    // This object is a sibling of the scope under the same root. The search goes up through the
    // parents, so it must not find it.
    EXPECT_EQ(AppLocalizations::maybeOf(outside), nullptr);
}

TEST_F(LoadTest, WebsiteLineTakesTheOperatorsHost)
{
    // Expects English to be current on entry, without a load of its own. The host is the same in
    // both languages; just the words around it are translated.
    EXPECT_EQ(appLocalizations().cloudLoginOfficialSiteLine(), "Website: orvane.net");
    AppLocalizations::load(locale("zh", std::nullopt, "CN"));
    EXPECT_EQ(appLocalizations().cloudLoginOfficialSiteLine(), "防失联：orvane.net");
}

// startupLocale takes the setting, or else the first system locale, without asking whether it is
// supported. resolve yields a supported locale for the screens.
TEST(LocaleChoiceTable, StartupAndScreenResolution)
{
    const std::vector<LocaleParts> germanThenRussian{locale("de", std::nullopt, "DE"), locale("ru", std::nullopt, "RU")};
    struct Case
    {
        std::optional<std::string> setting;
        std::vector<LocaleParts> system;
        std::string startup, screen;
    };
    // With no setting, German then Russian starts as de_DE but resolves to ru, the first supported
    // entry. zh_TW resolves to zh_CN by language, although loading zh_TW itself would show
    // English. With neither a setting nor system locales, startup takes en_US and the screens en.
    const Case cases[] = {
        {"ja", germanThenRussian, "ja", "ja"},
        {"zh_CN", germanThenRussian, "zh_CN", "zh_CN"},
        {"zh_TW", {}, "zh_TW", "zh_CN"},
        {"de_DE", {}, "de_DE", "en"},
        {std::nullopt, germanThenRussian, "de_DE", "ru"},
        {std::nullopt, {locale("zh", "Hant", "TW")}, "zh_Hant_TW", "zh_CN"},
        {std::nullopt, {locale("fr", std::nullopt, "FR")}, "fr_FR", "en"},
        {std::nullopt, {}, "en_US", "en"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LocaleNames::textForm(LocaleChoice::startupLocale(c.setting, c.system)), c.startup) << c.startup;
        EXPECT_EQ(LocaleNames::textForm(LocaleChoice::resolve(c.setting, c.system)), c.screen) << c.startup;
    }

    // An encoding suffix is dropped, dashes become underscores, and C and POSIX stand for en_US.
    // An empty name gives no locale at all.
    const std::pair<std::string, std::optional<std::string>> systemNames[] = {
        {"C", "en_US"},         {"POSIX", "en_US"}, {"C.UTF-8", "en_US"},     {"zh-Hans-CN", "zh_Hans_CN"},
        {"en-US", "en_US"},     {"ru_RU.UTF-8", "ru_RU"}, {"ja", "ja"},        {"", std::nullopt},
    };
    for (const auto &[name, expected] : systemNames) {
        const auto parsed = LocaleChoice::fromSystemName(name);
        EXPECT_EQ(parsed ? std::optional<std::string>(LocaleNames::textForm(*parsed)) : std::nullopt, expected) << name;
    }
    // The list depends on the machine, so the test requires no more than one entry.
    EXPECT_FALSE(LocaleChoice::systemLocales().empty());
}
