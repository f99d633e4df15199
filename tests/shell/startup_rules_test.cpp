// The start-up rules: format-error tests, the upgrade marker, the prompt texts, the development
// switches and the window placement.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/app_error.h"
#include "common/preference_file_store.h"
#include "plugins/window_placement.h"
#include "shell/startup/bootstrap_rules.h"
#include "shell/startup/host_launch.h"
#include "shell/startup/startup_registry.h"

namespace {

// Gives a real nlohmann parse_error, so the format-error test covers what the library throws and
// not a hand-built copy.
std::exception_ptr parseError()
{
    try {
        // An object key must start with a quote, so "{x" makes parse throw. The result is bound to
        // a variable and cast to void only to quiet unused-result warnings.
        auto parsed = nlohmann::json::parse("{x");
        (void)parsed;
    } catch (...) {
        return std::current_exception();
    }
    // Reached only if the bad text parses; the null pointer then goes into the table in place of
    // an error.
    return nullptr;
}

TEST(BootstrapRules, FormatErrorsForTheBootstrapAndForTheErrorScreen)
{
    const struct
    {
        // Errors are held as exception_ptr so that one table can mix exception types without
        // slicing them; the rules have to rethrow to see the type.
        std::exception_ptr error;
        // The two answers differ in one row: an AppError that names the preferences file counts as
        // a format error for the bootstrap, but the error screen offers no repair for it.
        bool bootstrap, screen;
    } cases[] = {
        {std::make_exception_ptr(PreferenceFormatError("bad")), true, true},
        {parseError(), true, true},
        {std::make_exception_ptr(AppError("Unexpected character at 3")), true, true},
        {std::make_exception_ptr(AppError("cannot read shared_preferences.json")), true, false},
        {std::make_exception_ptr(AppError("Local data is damaged. A reset is required to fix this issue.")), false, false},
        {std::make_exception_ptr(std::runtime_error("disk full")), false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BootstrapRules::isPreferencesFormatError(c.error, "shared_preferences"), c.bootstrap);
        EXPECT_EQ(BootstrapRules::errorScreenOffersRepair(c.error), c.screen);
    }
}

TEST(BootstrapRules, UpgradeMarker)
{
    // Outer spaces and a lower-case "v" are removed. A capital "V" stays, so "V6.6.0" and "6.6.0"
    // count as different versions.
    EXPECT_EQ(BootstrapRules::normalizeVersionKey("  v6.6.0 "), "6.6.0");
    EXPECT_EQ(BootstrapRules::normalizeVersionKey("V6.6.0"), "V6.6.0");
    // An empty marker means no version was recorded yet: the step stores the current one and logs
    // an initialization, not a change.
    auto first = BootstrapRules::upgradeMarkerStep("", "6.6.1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->logLine, "[APP_UPGRADE] initialize version marker for 6.6.1");
    EXPECT_EQ(first->newMarker, "6.6.1");
    // Both sides are equal once normalized, so there is no step and nothing to log or store.
    EXPECT_FALSE(BootstrapRules::upgradeMarkerStep("v6.6.0", "6.6.0"));
    auto change = BootstrapRules::upgradeMarkerStep("6.6.0", "6.6.1");
    ASSERT_TRUE(change);
    EXPECT_EQ(change->logLine, "[APP_UPGRADE] detected version change: 6.6.0 -> 6.6.1, keep local data");
    EXPECT_EQ(change->newMarker, "6.6.1");
}

TEST(BootstrapRules, PromptAndClipboardTexts)
{
    EXPECT_EQ(BootstrapRules::windowsPromptBody(17134),
              "当前系统构建号：17134\n最低支持：Windows 10 1809 (build 17763)。\n\n请升级 Windows 后再启动本程序。");
    // rfind with position 0 matches only at the start of the text, so this checks the first line
    // and leaves the rest open.
    EXPECT_EQ(BootstrapRules::windowsPromptBody(std::nullopt).rfind("当前系统构建号：未知\n", 0), 0u);
    EXPECT_EQ(BootstrapRules::copyDetailsText("Bad state: unknown", ""),
              "=== ERROR ===\nBad state: unknown\n\n=== STACK TRACE ===\n");
    // The whole text has to be a number: "17763a" gives no value, where an atoi-like reading would
    // give 17763.
    EXPECT_EQ(StartupRegistryText::parseBuildNumber("17763"), 17763);
    EXPECT_EQ(StartupRegistryText::parseBuildNumber("17763a"), std::nullopt);
    EXPECT_EQ(StartupRegistryText::parseBuildNumber(""), std::nullopt);
}

TEST(HostLaunch, DevelopmentSwitchesSkipTheGuard)
{
    EXPECT_FALSE(HostLaunch::hasDevelopmentSwitch(nullptr));
    // Two dashes, one or none are accepted, and a value after "=" does not matter.
    for (const char *yes : {"--vm-service-port=123", "vm-service-port", "-qmljsdebugger=port:1", "enable-checked-mode"})
        EXPECT_TRUE(HostLaunch::hasDevelopmentSwitch(yes)) << yes;
    // The names are case-sensitive, and an empty argument is no switch.
    for (const char *no : {"--auto-run", "VM-SERVICE-PORT", ""})
        EXPECT_FALSE(HostLaunch::hasDevelopmentSwitch(no)) << no;

    // Like C's atoi: leading spaces and one sign are accepted, reading stops at the first other
    // character, and text without leading digits gives 0. "+7abc" gives 7.
    const struct
    {
        long long expected;
        const char *text;
    } atoiCases[] = {{0, ""}, {0, "x1"}, {2, "  2"}, {-3, "-3"}, {7, "+7abc"}};
    for (const auto &c : atoiCases)
        EXPECT_EQ(HostLaunch::atoiLike(c.text), c.expected) << c.text;

    std::map<std::string, std::string> env;
    // Looks before indexing, since operator[] would insert the missing name; an unset variable
    // reads as an empty string.
    auto read = [&](const std::string &name) { return env.count(name) ? env[name] : std::string(); };
    EXPECT_FALSE(HostLaunch::isDevelopmentLaunch(read, {"--auto-run"}));
    EXPECT_TRUE(HostLaunch::isDevelopmentLaunch(read, {"--auto-run", "--vm-service-port=0"}));
    env[HostLaunch::kSwitchCountVariable] = "2";
    // The count is inclusive: with 2, the variable ending in 2 is still read. The one ending in 1
    // is unset here and does not end the search.
    env[std::string(HostLaunch::kSwitchVariablePrefix) + "2"] = "enable-checked-mode=true";
    EXPECT_TRUE(HostLaunch::isDevelopmentLaunch(read, {}));
    // A count of 0, a negative count or no number: only the command line counts.
    for (const char *count : {"0", "-2", "many"}) {
        // The switch variable from above stays set, so a false answer can come only from the
        // count.
        env[HostLaunch::kSwitchCountVariable] = count;
        EXPECT_FALSE(HostLaunch::isDevelopmentLaunch(read, {})) << count;
    }
    EXPECT_EQ(HostLaunch::scaleForDpi(1280, 96), 1280);
    EXPECT_EQ(HostLaunch::scaleForDpi(1280, 144), 1920);
    // 96 dpi is the unscaled size. 10 * 120 / 96 is 12.5 and gives 12, so the fraction is dropped.
    EXPECT_EQ(HostLaunch::scaleForDpi(10, 120), 12);
}

TEST(WindowPlacement, CentredMovedOrLeftAlone)
{
    using Kind = WindowPlacement::Decision::Kind;
    const std::vector<QRectF> displays{QRectF(0, 0, 1920, 1080)};
    const struct
    {
        // The last two numbers are top, then left. In the fourth row the window starts at x -200,
        // y -300 and ends at x 600, y 300, which is on the display; in the fifth, y 3000 is below
        // it.
        WindowProps props;
        Kind kind;
    } cases[] = {
        {WindowProps{}, Kind::Center},
        {WindowProps{800, 600, 0.0, 0.0}, Kind::Center},
        {WindowProps{800, 600, 100.0, 200.0}, Kind::Move},
        // Top-left off every display, the far corner on one.
        {WindowProps{800, 600, -300.0, -200.0}, Kind::Move},
        // A display that was removed.
        {WindowProps{800, 600, 3000.0, 100.0}, Kind::Keep},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowPlacement::decide(c.props, displays).kind, c.kind);
    // QPointF takes x first, so top 100 and left 200 become (200, 100).
    EXPECT_EQ(WindowPlacement::decide(WindowProps{800, 600, 100.0, 200.0}, displays).position, QPointF(200, 100));
    EXPECT_EQ(WindowProps{}.size(), QSizeF(680, 580));
}

} // namespace

#include "plugins/plugin_registry.h"

namespace {

TEST(PluginRegistry, RegistersInTheFixedOrder)
{
    // The views are kept after the callback returns, so the registered names need storage that
    // outlives the call, as string literals have.
    std::vector<std::string_view> seen;
    PluginRegistry::registerPlatformPlugins([&](std::string_view name) { seen.push_back(name); });
    // Stops the test before the fixed indexes below could read past the end.
    ASSERT_EQ(seen.size(), 15u);
    EXPECT_EQ(seen.front(), "ConnectivityPlusPlugin");
    EXPECT_EQ(seen[8], "ProxyPluginCApi");
    EXPECT_EQ(seen[13], "WindowExtPluginCApi");
    EXPECT_EQ(seen.back(), "WindowManagerPlugin");
}

} // namespace
