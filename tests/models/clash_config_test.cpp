/*
 * Checks how the kernel configuration is read from JSON, written back and compared. Most cases are
 * table rows: a JSON text goes through tryRead, which yields no value when the text is refused,
 * and otherwise the row's check inspects the result. Two kinds of damage are kept apart: a wrong
 * plain field usually fails the whole read, while damage inside the tun, dns or geox-url object
 * resets only that object. The remaining tests cover the round trip through text, equality with
 * hashing, and the TUN settings derived for running.
 */
#include "models/clash_config.h"
#include "models/copy_with.h"

#include <gtest/gtest.h>

#include "support/json_records.h"

namespace {

TEST(ClashConfigTest, EmptyObjectIsTheDefaultAndWritesAllKeysInOrder)
{
    const ClashConfig config = fromJson<ClashConfig>(Json::object());
    EXPECT_EQ(config, ClashConfig{});
    const Json json = toJson(config);
    // Compares the order as well as the names, so a key added to the writer has to be placed here
    // at the same position.
    EXPECT_EQ(keysOf(json),
              (std::vector<std::string>{"mixed-port", "socks-port", "port", "redir-port", "tproxy-port", "mode",
                                        "allow-lan", "log-level", "ipv6", "find-process-mode", "keep-alive-interval",
                                        "unified-delay", "tcp-concurrent", "tun", "dns", "geox-url", "geodata-loader",
                                        "proxy-groups", "rule", "global-ua", "external-controller", "hosts"}));
    // An unset value is written as null; the key is not left out.
    EXPECT_TRUE(json["global-ua"].is_null());
    EXPECT_EQ(json["external-controller"], "");
    EXPECT_EQ(json["dns"]["enhanced-mode"], "fake-ip");
    EXPECT_EQ(keysOf(json["tun"]),
              (std::vector<std::string>{"enable", "device", "auto-route", "stack", "dns-hijack", "route-address"}));
    // The default policy has three entries, and their order is kept as well.
    EXPECT_EQ(keysOf(json["dns"]["nameserver-policy"]).size(), 3u);
    EXPECT_EQ(keysOf(json["dns"]["nameserver-policy"]).back(), "geosite:cn");
    EXPECT_EQ(keysOf(json["dns"]["fallback-filter"]),
              (std::vector<std::string>{"geoip", "geoip-code", "geosite", "ipcidr", "domain"}));
    EXPECT_EQ(keysOf(json["geox-url"]), (std::vector<std::string>{"mmdb", "asn", "geoip", "geosite"}));
}

TEST(ClashConfigTest, FieldReadingRules)
{
    struct Case {
        std::string json;
        bool reads;
        // Null in rows that must not read; the loop calls it only when there is a configuration.
        std::function<bool(const ClashConfig &)> check;
    };
    // Numbers lose their fraction towards zero, so 7890.9 gives 7890 and -1.9 gives -1, and a
    // negative port is accepted. Null counts as a missing key, and text is not turned into a
    // number. Enum texts must match the JSON spelling exactly: "select" reads as Selector, while
    // "Selector" itself is refused. find-process-mode is the lenient one: "strict" and even the
    // number 7 become always.
    const std::vector<Case> cases{
        {R"({"mixed-port":7890.9})", true, [](const ClashConfig &c) { return c.mixedPort == 7890; }},
        {R"({"mixed-port":-1.9})", true, [](const ClashConfig &c) { return c.mixedPort == -1; }},
        {R"({"mixed-port":"7890"})", false, nullptr},
        {R"({"mixed-port":null,"port":null})", true, [](const ClashConfig &c) { return c.mixedPort == 7890; }},
        {R"({"allow-lan":1})", false, nullptr},
        {R"({"mode":"Rule"})", false, nullptr},
        {R"({"mode":"global"})", true, [](const ClashConfig &c) { return c.mode == Mode::global; }},
        {R"({"log-level":"verbose"})", false, nullptr},
        {R"({"geodata-loader":"standard"})", true,
         [](const ClashConfig &c) { return c.geodataLoader == GeodataLoader::standard; }},
        {R"({"geodata-loader":"fast"})", false, nullptr},
        {R"({"find-process-mode":"strict"})", true,
         [](const ClashConfig &c) { return c.findProcessMode == FindProcessMode::always; }},
        {R"({"find-process-mode":"off"})", true,
         [](const ClashConfig &c) { return c.findProcessMode == FindProcessMode::off; }},
        {R"({"find-process-mode":7})", true,
         [](const ClashConfig &c) { return c.findProcessMode == FindProcessMode::always; }},
        {R"({"external-controller":"127.0.0.1:9090"})", true,
         [](const ClashConfig &c) { return c.externalController == ExternalControllerStatus::open; }},
        {R"({"external-controller":"0.0.0.0:9090"})", false, nullptr},
        {R"({"hosts":{"a.lan":"10.0.0.2","b.lan":"10.0.0.3"}})", true,
         [](const ClashConfig &c) { return c.hosts == TextMap{{"a.lan", "10.0.0.2"}, {"b.lan", "10.0.0.3"}}; }},
        {R"({"hosts":{"a.lan":["10.0.0.2","10.0.0.3"]}})", false, nullptr},
        {R"({"rule":["MATCH,DIRECT",3]})", false, nullptr},
        {R"({"global-ua":"clash"})", true, [](const ClashConfig &c) { return c.globalUa == "clash"; }},
        {R"({"global-ua":false})", false, nullptr},
        {R"({"unknown-key":{"x":1},"ipv6":true})", true, [](const ClashConfig &c) { return c.ipv6; }},
        {R"({"proxy-groups":[{"name":"G","type":"select"}]})", true,
         [](const ClashConfig &c) { return c.proxyGroups.size() == 1 && c.proxyGroups[0].type == GroupType::Selector; }},
        {R"({"proxy-groups":[{"name":"G","type":"Selector"}]})", false, nullptr},
        {R"({"proxy-groups":["G"]})", false, nullptr},
        {R"([])", false, nullptr},
    };
    for (const auto &c : cases) {
        const auto config = tryRead<ClashConfig>(c.json);
        // Ends the test at the first row with the wrong outcome and prints its JSON, since the
        // rows carry no names.
        ASSERT_EQ(config.has_value(), c.reads) << c.json;
        if (config) {
            EXPECT_TRUE(c.check(*config)) << c.json << "\n" << toString(*config);
        }
    }
}

TEST(ClashConfigTest, TolerantPartsFallBackToTheirWholeDefault)
{
    struct Case {
        std::string json;
        bool reads;
        std::function<bool(const ClashConfig &)> check;
    };
    // In the first row "lwip" is no known stack, so "enable": true is lost along with it, while
    // mixed-port keeps its 1. Damage one level deeper has the same reach: a wrong geoip inside
    // fallback-filter resets all of dns, not just the filter. A key that is merely missing is no
    // damage and takes its own default.
    const std::vector<Case> cases{
        // Damage inside a part replaces that part only; the other fields keep what was read.
        {R"({"mixed-port":1,"tun":{"enable":true,"stack":"lwip"}})", true,
         [](const ClashConfig &c) { return c.tun == Tun{} && c.mixedPort == 1; }},
        {R"({"tun":{"enable":true,"stack":"gvisor","device":"X"}})", true,
         [](const ClashConfig &c) { return c.tun.enable && c.tun.stack == TunStack::gvisor && c.tun.device == "X"; }},
        {R"({"tun":{"enable":true,"dns-hijack":[53]}})", true, [](const ClashConfig &c) { return c.tun == Tun{}; }},
        {R"({"dns":{"enable":false,"fallback-filter":{"geoip":"yes"}}})", true,
         [](const ClashConfig &c) { return c.dns == Dns{}; }},
        {R"({"dns":{"enable":false,"enhanced-mode":"fakeIp"}})", true,
         [](const ClashConfig &c) { return c.dns == Dns{}; }},
        {R"({"dns":{"enable":false,"enhanced-mode":"redir-host","nameserver-policy":{"x":"1.1.1.1"}}})", true,
         [](const ClashConfig &c) {
             // The given policy replaces the default one and is not merged with it: one entry
             // remains, not four.
             return !c.dns.enable && c.dns.enhancedMode == DnsMode::redirHost
                 && c.dns.nameserverPolicy == TextMap{{"x", "1.1.1.1"}} && c.dns.fallbackFilter == FallbackFilter{};
         }},
        {R"({"geox-url":{"mmdb":5,"asn":"https://x/asn"}})", true,
         [](const ClashConfig &c) { return c.geoXUrl == GeoXUrl{}; }},
        {R"({"geox-url":{}})", true, [](const ClashConfig &c) { return c.geoXUrl == GeoXUrl{}; }},
        {R"({"geox-url":{"asn":"https://x/asn"}})", true,
         [](const ClashConfig &c) { return c.geoXUrl.asn == "https://x/asn" && c.geoXUrl.mmdb == GeoXUrl{}.mmdb; }},
        // A part that is not an object at all fails the whole read.
        {R"({"tun":"on"})", false, nullptr},
        {R"({"dns":[]})", false, nullptr},
        {R"({"geox-url":1})", false, nullptr},
        {R"({"tun":null,"dns":null,"geox-url":null})", true, [](const ClashConfig &c) { return c == ClashConfig{}; }},
    };
    for (const auto &c : cases) {
        const auto config = tryRead<ClashConfig>(c.json);
        ASSERT_EQ(config.has_value(), c.reads) << c.json;
        if (config) {
            EXPECT_TRUE(c.check(*config)) << c.json << "\n" << toString(*config);
        }
    }
    // Called directly, these readers accept a null pointer or a value that is no object and return
    // the default. The refusal of "tun": "on" above therefore comes from reading the whole
    // configuration.
    EXPECT_EQ(Tun::safeFormJson(nullptr), Tun{});
    const Json notObject = "x";
    EXPECT_EQ(GeoXUrl::safeFormJson(&notObject), GeoXUrl{});
    EXPECT_EQ(Dns::safeDnsFromJson(notObject), Dns{});
}

TEST(ClashConfigTest, EditedConfigRoundTrips)
{
    ClashConfig config = copyWith(ClashConfig{}, [](ClashConfig &c) {
        c.mixedPort = 7999;
        c.mode = Mode::direct;
        c.tun.enable = true;
        c.tun.routeAddress = {"10.0.0.0/8"};
        c.dns.enhancedMode = DnsMode::normal;
        // An empty list is a value of its own: the round trip must bring it back empty and not
        // fill in the default.
        c.dns.fallbackFilter.geosite = {};
        c.proxyGroups = {ProxyGroup{.name = "Auto", .type = GroupType::URLTest, .interval = 300}};
        c.rule = {"MATCH,DIRECT"};
        c.externalController = ExternalControllerStatus::open;
        // Deliberately not in alphabetical order, so the key check below would notice any sorting.
        c.hosts = {{"z.lan", "10.0.0.9"}, {"a.lan", "10.0.0.1"}};
    });
    const Json json = toJson(config);
    EXPECT_EQ(keysOf(json["hosts"]), (std::vector<std::string>{"z.lan", "a.lan"}));
    EXPECT_EQ(json["proxy-groups"][0]["type"], "url-test");
    // Goes through printed text and a new parse, so it also covers what could get lost in the JSON
    // text, not only in the conversion.
    EXPECT_EQ(fromJson<ClashConfig>(Json::parse(json.dump())), config);
    EXPECT_EQ(fromJson<ClashConfig>(toJson(ClashConfig{})), ClashConfig{});

    // Guards the comparisons above: an equality that ignored the edits would let them pass without
    // proving anything.
    EXPECT_NE(config, ClashConfig{});
    ClashConfig copy = config;
    // Equal configurations must have equal hashes, or lookups in hashed containers would miss
    // them.
    EXPECT_EQ(std::hash<ClashConfig>{}(copy), std::hash<ClashConfig>{}(config));
    // Pins the text form together with the TUN defaults; enum values carry their type name and
    // lists stand in brackets.
    EXPECT_EQ(toString(Tun{}), "Tun(enable: false, device: OV, autoRoute: false, stack: TunStack.mixed, "
                               "dnsHijack: [any:53], routeAddress: [])");
}

TEST(ClashConfigTest, RealTunAlwaysRoutesEverything)
{
    // Starts with automatic routing off and two routes listed, the opposite of what is expected,
    // so both changes become visible.
    const Tun tun{.enable = true, .device = "D", .autoRoute = false, .stack = TunStack::system,
                  .dnsHijack = {"1.1.1.1:53"}, .routeAddress = {"10.0.0.0/8", "fd00::/8"}};
    // Goes through the route modes because the result must be the same for each of them.
    for (RouteMode mode : enumValues<RouteMode>()) {
        const Tun real = tun.getRealTun(mode);
        EXPECT_TRUE(real.autoRoute);
        EXPECT_TRUE(real.routeAddress.empty());
        // The other fields have to come through unchanged; only the routing is overridden, and in
        // the returned copy, since the source is const.
        EXPECT_EQ(real.stack, TunStack::system);
        EXPECT_EQ(real.device, "D");
        EXPECT_EQ(real.dnsHijack, tun.dnsHijack);
        EXPECT_TRUE(real.enable);
    }
}

} // namespace
