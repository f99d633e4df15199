// A settings row's field on a real provider container: it reads and writes exactly its field,
// hears only that field's changes, and refuses values that do not fit.
#include <gtest/gtest.h>

#include "common/app_error.h"
#include "providers/settings_providers.h"
#include "state/provider_container.h"
#include "views/config/settings_field_access.h"

namespace {

// Exercises SettingsFieldAccess without any QML: an accessor is built from a container, a section
// name and a JSON pointer, and values pass through it as Json. The table test writes one value per
// case, while the other tests build their accessors directly. Each container is local to a test or
// a single table case, so no result depends on an earlier write elsewhere.
struct FieldCase
{
    const char *section;
    const char *pointer;
    // Written and then compared with what read() returns, so it has to be in the form the field is
    // read back in.
    Json value;
};

TEST(SettingsFieldAccess, WritesReplaceOnlyTheirFieldAndReadBack)
{
    const std::vector<FieldCase> cases{
        {"patchClashConfig", "/ipv6", true},
        {"patchClashConfig", "/keep-alive-interval", -5},
        {"patchClashConfig", "/global-ua", "Mihomo"},
        {"patchClashConfig", "/global-ua", nullptr},
        {"patchClashConfig", "/geodata-loader", "standard"},
        {"patchClashConfig", "/external-controller", "127.0.0.1:9090"},
        {"patchClashConfig", "/tun/stack", "gvisor"},
        {"patchClashConfig", "/dns/enhanced-mode", "redir-host"},
        {"patchClashConfig", "/dns/fallback-filter/geoip-code", "US"},
        {"patchClashConfig", "/dns/nameserver", Json::array({"1.1.1.1"})},
        {"patchClashConfig", "/hosts", Json{{"z.lan", "10.0.0.2"}, {"a.lan", "10.0.0.1"}}},
        {"networkSetting", "/bypassDomain", Json::array()},
        {"networkSetting", "/appendSystemDns", true},
        {"appSetting", "/locale", "zh_CN"},
        {"appSetting", "/locale", nullptr},
        {"appSetting", "/developerMode", true},
        {"themeSetting", "/primaryColor", 0xFFFFB3C9LL},
        {"themeSetting", "/textScale/scale", 1.2},
        {"overrideDns", "", true},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(std::string(c.section) + c.pointer);
        // A container per case keeps the null for /global-ua from starting out with the Mihomo
        // written by the case before it.
        state::ProviderContainer container;
        const Json before = toJson(container.read(patchClashConfigProvider));
        SettingsFieldAccess field(container, c.section, c.pointer);
        field.write(c.value);
        EXPECT_EQ(field.read(), c.value);
        if (std::string(c.section) == "patchClashConfig") {
            Json expected = before;
            // Replaces one node of the earlier document: for /tun/stack, the rest of tun and the
            // other keys must still equal their old values.
            expected[Json::json_pointer(c.pointer)] = c.value;
            // Every other field, nested records and map order included, is carried over.
            EXPECT_EQ(toJson(container.read(patchClashConfigProvider)), expected);
        }
    }
}

TEST(SettingsFieldAccess, WatchersHearOnlyTheirOwnFieldOncePerChange)
{
    state::ProviderContainer container;
    SettingsFieldAccess ipv6(container, "patchClashConfig", "/ipv6");
    SettingsFieldAccess geoip(container, "patchClashConfig", "/dns/fallback-filter/geoip");
    std::vector<Json> ipv6Heard, geoipHeard;
    auto a = ipv6.watch([&](const Json &v) { ipv6Heard.push_back(v); });
    auto b = geoip.watch([&](const Json &v) { geoipHeard.push_back(v); });

    ipv6.write(true);
    ipv6.write(true); // the same value again: nothing published
    geoip.write(false);
    ipv6.write(false);
    // Watching alone delivers nothing, and the callbacks have run by now without an event-loop
    // turn. The ipv6 watcher hears true, nothing for the repeat, then false.
    EXPECT_EQ(ipv6Heard, (std::vector<Json>{true, false}));
    EXPECT_EQ(geoipHeard, (std::vector<Json>{false}));
}

TEST(SettingsFieldAccess, ValuesThatDoNotFitAreRefusedAndNothingIsStored)
{
    state::ProviderContainer container;
    const ClashConfig before = container.read(patchClashConfigProvider);
    SettingsFieldAccess mode(container, "patchClashConfig", "/dns/enhanced-mode");
    // A string fits this field, but not this one; the port below gets digits as text, which are
    // not converted to a number.
    EXPECT_THROW(mode.write("warp"), AppError);
    SettingsFieldAccess port(container, "patchClashConfig", "/mixed-port");
    EXPECT_THROW(port.write("7890"), AppError);
    SettingsFieldAccess missing(container, "patchClashConfig", "/no-such-field");
    // An unknown pointer is refused by write(), not by the constructor, whereas an unknown section
    // already throws on construction.
    EXPECT_THROW(missing.write(1), AppError);
    EXPECT_EQ(container.read(patchClashConfigProvider), before);
    EXPECT_THROW(SettingsFieldAccess(container, "vpnSetting", "/enable"), AppError);
}

} // namespace
