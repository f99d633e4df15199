/*
 * Checks how a Config document is read from JSON by Config::realFromJson and written back by
 * toJson, comparing records by equality, hash and dumped text. Damage is handled in two ways:
 * broken application settings or theme values are replaced by defaults and the read goes on, while
 * the damaged samples in the other sections make the whole read throw AppError. The round-trip
 * tests also fix the key order, the precision of large ids and the rule that a WebDAV password is
 * read but not written out.
 */
#include <gtest/gtest.h>

#include "models/config.h"
#include "support/json_records.h"

namespace {

// Json::parse runs before the Config reader, so each literal passed here has to be well-formed
// JSON. Otherwise the parser's own exception would surface instead of the AppError that the
// failure tests expect.
Config read(const char *text)
{
    return Config::realFromJson(Json::parse(text));
}

TEST(ConfigDocument, NoneAndEmptyGiveTheDefaultDocument)
{
    // A JSON null counts as no stored document and reads like an empty object. Other non-objects
    // don't get this treatment: an empty array is refused in DamageElsewhereFailsTheWholeRead.
    Config none = Config::realFromJson(Json(nullptr));
    Config empty = read("{}");
    EXPECT_EQ(none, empty);
    EXPECT_EQ(empty.themeProps, defaultThemeProps());
    EXPECT_EQ(empty.themeProps.primaryColor, 0xFF8DB4C9);
    // Zero marks a window size that has not been stored yet; size() then supplies a usable one.
    EXPECT_EQ(empty.windowProps.width, 0);
    EXPECT_EQ(empty.windowProps.height, 0);
    EXPECT_EQ(empty.appSettingProps.dashboardWidgets, defaultDashboardWidgets());
    EXPECT_EQ(empty.appSettingProps.testUrl, "https://www.gstatic.com/generate_204");
    EXPECT_EQ(empty.networkProps.bypassDomain.back(), "192.168.*");
    EXPECT_EQ(empty.davProps, std::nullopt);
    EXPECT_EQ(empty.patchClashConfig, ClashConfig{});
}

TEST(ConfigDocument, DefaultRoundTripWritesElevenKeysInOrder)
{
    Config config;
    Json written = toJson(config);
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"currentProfileId", "overrideDns", "hotKeyActions",
                                                         "appSettingProps", "davProps", "networkProps", "vpnProps",
                                                         "themeProps", "proxiesStyleProps", "windowProps",
                                                         "patchClashConfig"}));
    // Unset optionals are written as null rather than left out, which keeps the key list the same
    // whatever is set.
    EXPECT_TRUE(written["currentProfileId"].is_null());
    EXPECT_TRUE(written["davProps"].is_null());
    // The width stays a floating-point number in JSON even when its value is a whole 0.
    EXPECT_TRUE(written["windowProps"]["width"].is_number_float());
    EXPECT_EQ(Config::realFromJson(Json::parse(written.dump())), config);
}

TEST(ConfigDocument, EditedDocumentRoundTripsExactly)
{
    Config config;
    // A detour through double would round this id to 9007199254740992, so the search for the exact
    // digits in the dumped text would fail.
    config.currentProfileId = 9007199254740993; // 2^53 + 1
    config.overrideDns = true;
    config.hotKeyActions = {{HotAction::mode, 0x00070004, {KeyboardModifier::control, KeyboardModifier::alt}}};
    config.appSettingProps.locale = "zh_CN";
    // The same card twice must survive the round trip: the list is kept as stored, without
    // removing duplicates.
    config.appSettingProps.dashboardWidgets = {DashboardWidget::memoryInfo, DashboardWidget::memoryInfo};
    config.appSettingProps.restoreStrategy = RestoreStrategy::override;
    // The password has to be empty here. It is not written out, so any other value would come back
    // as "" and break the equality check below.
    config.davProps = DAVProps{"https://dav.example", "me", "", "b.zip"};
    config.networkProps.routeMode = RouteMode::bypassPrivate;
    config.vpnProps.accessControlProps.acceptList = {"a", "b"};
    // An unset colour is a value of its own and must not turn back into the default colour on
    // reading.
    config.themeProps.primaryColor = std::nullopt;
    config.themeProps.themeMode = ThemeMode::dark;
    config.themeProps.schemeVariant = SchemeVariant::fruitSalad;
    config.themeProps.textScale = {true, 1.25};
    config.proxiesStyleProps.cardType = ProxyCardType::min;
    config.windowProps = {800, 600, 10.5, std::nullopt};
    config.patchClashConfig.mode = Mode::global;

    std::string text = toJson(config).dump();
    EXPECT_NE(text.find("9007199254740993"), std::string::npos);
    Config back = Config::realFromJson(Json::parse(text));
    EXPECT_EQ(back, config);
    EXPECT_EQ(std::hash<Config>{}(back), std::hash<Config>{}(config));
    // Writing the re-read document gives the same bytes, so repeated load and save cycles don't
    // alter the text.
    EXPECT_EQ(toJson(back).dump(), text);
    // Fractions are cut off, not rounded: 12.9 becomes 12.
    EXPECT_EQ(read(R"({"currentProfileId": 12.9})").currentProfileId, 12);
}

TEST(ConfigDocument, WindowSizeFallsBackWhenEitherSideIsUnset)
{
    // Both sides must be above zero, or the pair is replaced as a whole. A stored 800 x 0 gives
    // 680 x 580, not 800 x 580.
    EXPECT_EQ(read(R"({"windowProps": {}})").windowProps.size(), QSizeF(680, 580));
    EXPECT_EQ(read(R"({"windowProps": {"width": 800, "height": 0}})").windowProps.size(), QSizeF(680, 580));
    EXPECT_EQ(read(R"({"windowProps": {"width": -1, "height": 600}})").windowProps.size(), QSizeF(680, 580));
    EXPECT_EQ(read(R"({"windowProps": {"width": 800, "height": 600}})").windowProps.size(), QSizeF(800, 600));
}

TEST(ConfigDocument, DamagedApplicationSettingsFallBackToTheirDefault)
{
    // A value of the wrong kind, or an unknown restoreStrategy, discards the whole section. The
    // stored autoRun next to it is lost too, since the result must equal a default
    // AppSettingProps.
    const char *damaged[] = {
        R"({"appSettingProps": "text"})",
        R"({"appSettingProps": [1]})",
        R"({"appSettingProps": {"autoRun": true, "dashboardWidgets": "networkSpeed"}})",
        R"({"appSettingProps": {"autoRun": true, "restoreStrategy": "merge"}})",
        R"({"appSettingProps": {"autoRun": "yes"}})",
    };
    for (const char *text : damaged)
        EXPECT_EQ(read(text).appSettingProps, AppSettingProps{}) << text;

    AppSettingProps cards = read(R"({"appSettingProps": {"dashboardWidgets": ["networkSpeed", "memoryInfo"]}})").appSettingProps;
    EXPECT_EQ(cards.dashboardWidgets, (std::vector<DashboardWidget>{DashboardWidget::networkSpeed, DashboardWidget::memoryInfo}));

    // One unknown card replaces only the card list; the other settings keep their stored values.
    for (const char *text : {R"({"appSettingProps": {"autoRun": true, "dashboardWidgets": ["networkSpeed", "clock"]}})",
                             R"({"appSettingProps": {"autoRun": true, "dashboardWidgets": ["networkSpeed", 3]}})"}) {
        // The number 3 is treated like the unknown name "clock": as long as dashboardWidgets is a
        // list, a bad element costs just the list. A plain string in its place, as tested above,
        // costs the whole section.
        AppSettingProps props = read(text).appSettingProps;
        EXPECT_TRUE(props.autoRun) << text;
        EXPECT_EQ(props.dashboardWidgets, defaultDashboardWidgets()) << text;
        EXPECT_EQ(props.dashboardWidgets.size(), 7u);
    }
}

TEST(ConfigDocument, ThemeReadsStoredValuesOrFallsBackWhole)
{
    // A present but empty theme differs from a missing one. Here primaryColor is unset, while a
    // document without themeProps gets defaultThemeProps(), which has a colour.
    ThemeProps stored = read(R"({"themeProps": {}})").themeProps;
    EXPECT_EQ(stored.primaryColor, std::nullopt);
    EXPECT_EQ(stored.primaryColors, defaultPrimaryColors());
    EXPECT_EQ(stored.themeMode, ThemeMode::light);
    EXPECT_EQ(stored.schemeVariant, SchemeVariant::content);
    EXPECT_FALSE(stored.pureBlack);
    EXPECT_EQ(stored.textScale, (TextScale{false, 1.0}));

    // 4287477961.7 loses its fraction, and the result is above the signed 32-bit maximum of
    // 2147483647, hence the 64-bit elements.
    EXPECT_EQ(read(R"({"themeProps": {"primaryColors": [4287477961.7, 1]}})").themeProps.primaryColors,
              (std::vector<std::int64_t>{4287477961, 1}));
    // One bad field, even the nested scale, replaces the theme as a whole, and an explicit null
    // counts as damage too.
    for (const char *text : {R"({"themeProps": {"themeMode": "dim"}})", R"({"themeProps": {"primaryColors": ["red"]}})",
                             R"({"themeProps": "dark"})", R"({"themeProps": {"textScale": {"scale": "big"}}})",
                             R"({"themeProps": null})"})
        EXPECT_EQ(read(text).themeProps, defaultThemeProps()) << text;
}

TEST(ConfigDocument, DamageElsewhereFailsTheWholeRead)
{
    // Values are not converted between kinds: "800" is no width and 1 is no boolean. WebDAV
    // settings need both user and password, and a hot key needs an action, so leaving one out
    // fails the read as well.
    const char *failing[] = {
        R"({"networkProps": {"routeMode": "global"}})",
        R"({"networkProps": {"bypassDomain": ["a", 1]}})",
        R"({"vpnProps": {"accessControlProps": {"mode": "all"}}})",
        R"({"proxiesStyleProps": {"type": "grid"}})",
        R"({"windowProps": {"width": "800"}})",
        R"({"davProps": {"uri": "https://dav", "password": ""}})",
        R"({"davProps": {"uri": "https://dav", "user": "me"}})",
        R"({"hotKeyActions": [{"key": 4}]})",
        R"({"hotKeyActions": [{"action": "quit"}]})",
        R"({"hotKeyActions": [{"action": "start", "modifiers": ["super"]}]})",
        R"({"hotKeyActions": {"action": "start"}})",
        R"({"currentProfileId": "12"})",
        R"({"overrideDns": 1})",
        R"({"patchClashConfig": {"mode": "smart"}})",
        R"([])",
    };
    for (const char *text : failing)
        EXPECT_THROW(read(text), AppError) << text;
}

TEST(ConfigParts, HotKeysAndWebDavDefaults)
{
    // The first hot key shows that key and modifiers may be missing. In the second, 30.8 is cut to
    // 30 and the repeated shift is dropped, leaving shift, alt in order of first appearance,
    // unlike the dashboard cards, which keep duplicates.
    Config config = read(R"({"hotKeyActions": [{"action": "start"},
                                              {"action": "tun", "key": 30.8, "modifiers": ["shift", "alt", "shift"]}],
                             "davProps": {"uri": "https://dav", "user": "me", "password": "old-secret"}})");
    ASSERT_EQ(config.hotKeyActions.size(), 2u);
    EXPECT_EQ(config.hotKeyActions[0], (HotKeyAction{HotAction::start, std::nullopt, {}}));
    EXPECT_EQ(config.hotKeyActions[1], (HotKeyAction{HotAction::tun, 30, {KeyboardModifier::shift, KeyboardModifier::alt}}));
    EXPECT_EQ(toJson(config.hotKeyActions[1]).dump(), R"({"action":"tun","key":30,"modifiers":["shift","alt"]})");

    // An older document's password is read as stored, but never written back nor shown.
    ASSERT_TRUE(config.davProps);
    EXPECT_EQ(config.davProps->fileName, "backup.zip");
    EXPECT_EQ(config.davProps->password, "old-secret");
    std::string written = toJson(config).dump();
    EXPECT_EQ(written.find("old-secret"), std::string::npos);
    // The password key stays in the output with empty text. Leaving it out would make the written
    // document unreadable, because the reader refuses davProps without a password.
    EXPECT_EQ(toJson(*config.davProps)["password"], "");
    EXPECT_EQ(toString(config).find("old-secret"), std::string::npos);
    EXPECT_EQ(Config::realFromJson(Json::parse(written)).davProps->password, "");
}

} // namespace
