/*
 * Checks how makeRealProfile merges a profile's raw configuration with the app's settings into the
 * configuration the kernel gets. Most tests build their input with inputFor, change a few settings
 * and compare single keys of the merged JSON. Json is the ordered variant here, so the position of
 * a key is part of the result and several tests check it. The last two tests go further: one
 * compares the encoded YAML with a fixture file, the other runs the merge and the encoding as
 * background tasks and expects the same output.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/string_extension.h"
#include "common/yaml.h"
#include "core/background_tasks.h"
#include "core/real_profile.h"
#include "support/async_test.h"

using Json = nlohmann::ordered_json;

namespace {

// Returns the keys in the order they stand in the document. This works because Json keeps
// insertion order; the default nlohmann type would sort them and make the order checks
// meaningless.
std::vector<std::string> keysOf(const Json &map)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : map.items())
        keys.push_back(key);
    return keys;
}

// The smallest input for a merge; settings not named here keep their defaults and tests override
// them afterwards. The folder and the id 42 come back in the provider tests as
// /data/profiles/providers/42.
RealProfileInput inputFor(Json raw)
{
    RealProfileInput input;
    input.profilesPath = "/data/profiles";
    input.profileId = 42;
    input.rawConfig = std::move(raw);
    input.defaultUA = "OV/v6.6.0 clash-verge Platform/windows";
    return input;
}

// A file that cannot be opened reads as empty text, not as an error. The golden test still fails
// then: an empty input is not valid JSON, and an empty expected text does not match the output.
std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(RealProfile, PortKeysKeepTheirPlaceOrFollowTheLogLevel)
{
    // A port key the profile already has stays first, but its value 1234 is overwritten with 0.
    const auto withPort = makeRealProfile(inputFor(Json::parse(R"({"port":1234,"proxies":[]})")));
    EXPECT_EQ(keysOf(withPort)[0], "port");
    EXPECT_EQ(withPort["port"], 0);

    // Without a port key in the profile the new ones are added at fixed places: port directly
    // after log-level, then socks-port, with rules as the last key of all.
    const auto keys = keysOf(makeRealProfile(inputFor(Json::parse(R"({"proxies":[]})"))));
    const auto logLevel = std::find(keys.begin(), keys.end(), "log-level");
    // Has to be an ASSERT, because the next checks dereference positions after this iterator.
    ASSERT_NE(logLevel, keys.end());
    EXPECT_EQ(*(logLevel + 1), "port");
    EXPECT_EQ(*(logLevel + 2), "socks-port");
    EXPECT_EQ(keys.back(), "rules");
}

TEST(RealProfile, TunIsAlwaysMixedAutoRoutedWithFixedMtu)
{
    // Profile and settings disagree on purpose. The switch follows the settings (true becomes
    // false), while the stack is neither the profile's system nor the settings' gvisor but mixed.
    // The unknown key extra survives.
    auto input = inputFor(Json::parse(R"({"tun":{"enable":true,"stack":"system","extra":1}})"));
    input.realPatchConfig.tun.stack = TunStack::gvisor;
    input.realPatchConfig.tun.enable = false;
    const auto tun = makeRealProfile(input)["tun"];
    // Comparing the dumped text also fixes the key order: the profile's keys keep their places and
    // the added ones follow.
    EXPECT_EQ(tun.dump(), R"({"enable":false,"stack":"mixed","extra":1,"device":"OV","dns-hijack":["any:53"],"route-address":[],"auto-route":true,"auto-detect-interface":true,"mtu":1500})");
}

TEST(RealProfile, DnsIsReplacedUnlessTheProfileEnablesItAndNoOverrideIsAsked)
{
    struct Case
    {
        const char *profileDns;
        bool overrideDns;
        bool appendSystemDns;
        bool replaced;
        bool systemAppendedToPatch;
    };
    const Case cases[] = {
        {R"({"enable":true,"nameserver":["1.1.1.1"]})", false, false, false, false},
        {R"({"enable":false,"nameserver":["1.1.1.1"]})", false, false, true, true},
        {R"(null)", false, false, true, true},
        {R"({"enable":true,"nameserver":["1.1.1.1"]})", true, false, true, false},
    };
    for (const auto &c : cases) {
        // For the null case the dns key exists with a null value, which is treated like a profile
        // without DNS settings.
        auto input = inputFor(Json{{"dns", Json::parse(c.profileDns)}});
        input.overrideDns = c.overrideDns;
        input.appendSystemDns = c.appendSystemDns;
        const auto dns = makeRealProfile(input)["dns"];
        SCOPED_TRACE(c.profileDns);
        // A section that is kept must come through unchanged, so it is compared as a whole and the
        // checks for a replaced one are skipped.
        if (!c.replaced) {
            EXPECT_EQ(dns, Json::parse(c.profileDns));
            continue;
        }
        auto servers = input.realPatchConfig.dns.nameserver;
        if (c.systemAppendedToPatch)
            servers.push_back("system://");
        EXPECT_EQ(dns["nameserver"], Json(servers));
        // The profile's section has neither a policy nor a listen address, so these two show that
        // the whole section was exchanged and not just its servers.
        EXPECT_EQ(dns["nameserver-policy"]["www.baidu.com"], "114.114.114.114");
        EXPECT_EQ(dns["listen"], "127.0.0.1:1053");
    }

    auto input = inputFor(Json{{"dns", {{"enable", true}, {"nameserver", {"1.1.1.1"}}}}});
    input.appendSystemDns = true;
    EXPECT_EQ(makeRealProfile(input)["dns"]["nameserver"], Json({"1.1.1.1", "system://"}));
}

// The profile's entry comes first and the settings' entries follow in their own order. Two names
// become an array, a single name stays a plain string, and a value made of nothing but separators
// is kept as it was written.
TEST(RealProfile, HostsValuesSplitOnSeparators)
{
    auto input = inputFor(Json{{"hosts", {{"mine.lan", "10.0.0.2"}}}});
    input.realPatchConfig.hosts = {{"two.lan", "a.example, b.example"}, {"one.lan", "c.example"}, {"odd.lan", " ,; "}};
    const auto hosts = makeRealProfile(input)["hosts"];
    EXPECT_EQ(hosts.dump(), R"({"mine.lan":"10.0.0.2","two.lan":["a.example","b.example"],"one.lan":"c.example","odd.lan":" ,; "})");
}

TEST(RealProfile, AddedRulesLeadAndMatchTargetsFollowTheProfile)
{
    struct Case
    {
        std::vector<std::string> profileRules;
        std::vector<std::string> added;
        std::vector<std::string> expected;
    };
    const std::string quic = kQuicRejectRule;
    // An added rule aimed at match, in either case, takes the target of the profile's MATCH rule,
    // so "DOMAIN,x.com,match" becomes "DOMAIN,x.com,Proxy". Without a MATCH rule the text stays.
    // The third case repeats the QUIC rule in other case and spacing, in the profile and among the
    // added rules, and both copies are dropped because the rule already leads the list. Empty
    // input still gives that one rule.
    const Case cases[] = {
        {{"DOMAIN,a.com,DIRECT", "MATCH,Proxy"}, {"DOMAIN,x.com,match"},
         {quic, "DOMAIN,x.com,Proxy", "DOMAIN,a.com,DIRECT", "MATCH,Proxy"}},
        {{"DOMAIN,a.com,DIRECT"}, {"DOMAIN,x.com,MATCH"}, {quic, "DOMAIN,x.com,MATCH", "DOMAIN,a.com,DIRECT"}},
        {{" and,((network,udp),(dst-port,443),(geosite,openai)),reject ", "MATCH,DIRECT"},
         {"AND,((NETWORK,UDP),(DST-PORT,443),(GEOSITE,openai)),REJECT"}, {quic, "MATCH,DIRECT"}},
        {{}, {}, {quic}},
    };
    for (const auto &c : cases) {
        auto input = inputFor(Json{{"rules", c.profileRules}});
        std::int64_t id = 1;
        for (const auto &rule : c.added)
            input.addedRules.push_back(Rule{id++, rule, std::nullopt});
        EXPECT_EQ(makeRealProfile(input)["rules"], Json(c.expected));
    }
}

TEST(RealProfile, ProviderPathsStayInsideTheProfilesProvidersFolder)
{
    // Covers each way a provider can name its file. With a url the name is the MD5 of that url and
    // the given path is ignored. Without one, a relative path is placed inside the folder, so
    // "./cache/p.yaml" ends as proxies/cache/p.yaml.
    const auto raw = Json::parse(R"({
      "proxy-providers": {
        "remote": {"type": "http", "url": "https://sub.example/p", "path": "/etc/passwd"},
        "remoteNoUrl": {"type": "http", "path": "./cache/p.yaml"},
        "local": {"type": "file", "path": "mine.yaml"},
        "escape": {"type": "file", "path": "../../../../etc/shadow"},
        "absolute": {"type": "file", "path": "/home/user/.ssh/id_rsa"},
        "inline": {"type": "inline", "payload": []}
      },
      "rule-providers": {"r": {"type": "http", "url": "https://sub.example/r"}}
    })");
    const auto config = makeRealProfile(inputFor(raw));
    const auto &proxies = config["proxy-providers"];
    EXPECT_EQ(proxies["remote"]["path"], "/data/profiles/providers/42/proxies/" + StringExtension::toMd5("https://sub.example/p"));
    EXPECT_EQ(proxies["remoteNoUrl"]["path"], "/data/profiles/providers/42/proxies/cache/p.yaml");
    EXPECT_EQ(proxies["local"]["path"], "/data/profiles/providers/42/proxies/mine.yaml");
    // A path that climbs out of the folder or is absolute removes the whole provider entry, not
    // just its path.
    EXPECT_FALSE(proxies.contains("escape"));
    EXPECT_FALSE(proxies.contains("absolute"));
    EXPECT_TRUE(proxies.contains("inline"));
    EXPECT_EQ(config["rule-providers"]["r"]["path"], "/data/profiles/providers/42/rules/" + StringExtension::toMd5("https://sub.example/r"));
}

// The app's secret is written whether the controller is open or not: opening it later reaches
// the kernel as a live update that keeps the file's secret.
TEST(RealProfile, ExternalControllerAlwaysCarriesTheAppsSecret)
{
    auto input = inputFor(Json{{"secret", ""}});
    input.externalControllerSecret = "s3cret";
    EXPECT_EQ(makeRealProfile(input)["secret"], "s3cret");
    EXPECT_EQ(makeRealProfile(input)["external-controller"], "");
    input.realPatchConfig.externalController = ExternalControllerStatus::open;
    const auto config = makeRealProfile(input);
    EXPECT_EQ(config["external-controller"], "127.0.0.1:9090");
    EXPECT_EQ(config["secret"], "s3cret");
    // The profile's empty secret was overwritten where it stood, so the key is still the first
    // one.
    EXPECT_EQ(keysOf(config)[0], "secret");
}

// What a subscription may open beyond the ports of the settings: its controllers never, its
// listeners, tunnels and inbound servers on the loopback address unless the LAN is allowed.
TEST(RealProfile, ProfileListenersStayLocalAndControllersNeedTheSecret)
{
    const char *fourKeys = R"({
        "listeners": [{"name": "open", "type": "mixed", "port": 7001, "listen": "0.0.0.0"},
                      {"name": "default", "type": "socks", "port": 7002},
                      {"name": "v6", "type": "http", "port": 7003, "listen": "::"},
                      {"name": "local", "type": "http", "port": 7004, "listen": "::1"},
                      {"name": "named", "type": "http", "port": 7005, "listen": "LOCALHOST"}],
        "tunnels": ["tcp/udp,0.0.0.0:6553,1.1.1.1:53,proxy", "tcp, :6554 ,t.example:80",
                    {"network": ["tcp"], "address": "[::]:7777", "target": "t.example:80"},
                    "tcp,nowhere,t.example:80", {"network": ["udp"], "target": "t.example:53"}, "tcp"],
        "external-controller-tls": "0.0.0.0:9443",
        "external-controller-unix": "mihomo.sock",
        "secret": ""})";
    // The inbound servers come in two forms. The TUIC section has a listen address that can be
    // moved to loopback with its port 10443 kept; the two link texts are removed as a whole unless
    // the LAN is allowed.
    const char *otherKeys = R"({
        "external-controller": "0.0.0.0:9090",
        "external-controller-pipe": "\\.\\pipe\\mihomo",
        "external-doh-server": "/dns-query",
        "external-controller-cors": {"allow-origins": ["*"], "allow-private-network": true},
        "bind-address": "*",
        "tuic-server": {"enable": true, "listen": "0.0.0.0:10443"},
        "ss-config": "ss://aes-128-gcm:pass@:23456",
        "vmess-config": "vmess://1:7f4ad2ec-5dbc-4f68-a8b9-2e4a8f2d2d3a@:12345"})";
    // A null pointer in the table means the key must not exist. That differs from the JSON text
    // for an empty string, which demands a key with an empty value, as with a closed
    // external-controller.
    const char *absent = nullptr;
    struct Case
    {
        const char *profile;
        bool allowLan;
        ExternalControllerStatus controller;
        const char *secret;
        std::vector<std::pair<const char *, const char *>> expected; // JSON pointer, JSON text or absent
    };
    const auto open = ExternalControllerStatus::open;
    const auto closed = ExternalControllerStatus::close;
    // Each profile runs with and without LAN access. With it, listeners and tunnels pass
    // unchanged: the incomplete entry at /tunnels/5 is still there, so none was dropped. The extra
    // controller keys are absent in both runs.
    const Case cases[] = {
        {fourKeys, false, closed, "s3cret",
         {{"/listeners/0/listen", R"("127.0.0.1")"},
          {"/listeners/1/listen", R"("127.0.0.1")"},
          {"/listeners/2/listen", R"("127.0.0.1")"},
          {"/listeners/3/listen", R"("::1")"},
          {"/listeners/4/listen", R"("LOCALHOST")"},
          {"/tunnels", R"(["tcp/udp,127.0.0.1:6553,1.1.1.1:53,proxy", "tcp,127.0.0.1:6554,t.example:80",
                         {"network": ["tcp"], "address": "127.0.0.1:7777", "target": "t.example:80"}])"},
          {"/external-controller-tls", absent},
          {"/external-controller-unix", absent},
          {"/external-controller", R"("")"},
          {"/secret", R"("s3cret")"}}},
        {fourKeys, true, open, "s3cret",
         {{"/listeners/0/listen", R"("0.0.0.0")"},
          {"/listeners/1/listen", absent},
          {"/tunnels/0", R"("tcp/udp,0.0.0.0:6553,1.1.1.1:53,proxy")"},
          {"/tunnels/5", R"("tcp")"},
          {"/external-controller-tls", absent},
          {"/external-controller-unix", absent},
          {"/external-controller", R"("127.0.0.1:9090")"},
          {"/secret", R"("s3cret")"}}},
        // No secret to ask for: the controller stays closed whatever the switch says.
        {fourKeys, false, open, "", {{"/external-controller", R"("")"}, {"/external-controller-tls", absent}}},
        {otherKeys, false, closed, "s3cret",
         {{"/external-controller", R"("")"},
          {"/external-controller-pipe", absent},
          {"/external-doh-server", absent},
          {"/external-controller-cors/allow-origins", R"(["*"])"},
          {"/bind-address", R"("*")"},
          {"/tuic-server/listen", R"("127.0.0.1:10443")"},
          {"/ss-config", absent},
          {"/vmess-config", absent}}},
        {otherKeys, true, open, "s3cret",
         {{"/external-controller", R"("127.0.0.1:9090")"},
          {"/external-controller-pipe", absent},
          {"/external-doh-server", absent},
          {"/tuic-server/listen", R"("0.0.0.0:10443")"},
          {"/ss-config", R"("ss://aes-128-gcm:pass@:23456")"},
          {"/vmess-config", R"("vmess://1:7f4ad2ec-5dbc-4f68-a8b9-2e4a8f2d2d3a@:12345")"}}},
        // A TUIC server whose address names no port cannot be moved: it is left out.
        {R"({"tuic-server": {"enable": true, "listen": "0.0.0.0"}})", false, closed, "s3cret", {{"/tuic-server", absent}}},
        {R"({"tuic-server": {"enable": true}})", false, closed, "s3cret", {{"/tuic-server", absent}}},
    };
    for (const auto &c : cases) {
        auto input = inputFor(Json::parse(c.profile));
        input.realPatchConfig.allowLan = c.allowLan;
        input.realPatchConfig.externalController = c.controller;
        input.externalControllerSecret = c.secret;
        const auto merged = makeRealProfile(input);
        for (const auto &[pointer, value] : c.expected) {
            SCOPED_TRACE(std::string(pointer) + (c.allowLan ? " lan" : "") + " in " + c.profile);
            const Json::json_pointer at(pointer);
            if (!value) {
                EXPECT_FALSE(merged.contains(at));
            } else {
                // An ASSERT, because at() on a constant document throws when the pointer leads
                // nowhere.
                ASSERT_TRUE(merged.contains(at));
                EXPECT_EQ(merged.at(at), Json::parse(value));
            }
        }
        // The ports of the settings keep what the settings say.
        EXPECT_EQ(merged["mixed-port"], input.realPatchConfig.mixedPort);
        EXPECT_EQ(merged["allow-lan"], c.allowLan);
    }
}

// Without LAN access the DNS listener is reachable from this machine only: the configured port
// on the loopback address, whether the address comes from the settings or the profile.
TEST(RealProfile, DnsListensOnLoopbackUnlessTheLanIsAllowed)
{
    struct Case
    {
        const char *profileDns;
        const char *patchListen;
        bool allowLan;
        const char *listen;
    };
    const Case cases[] = {
        {"null", "0.0.0.0:1053", false, "127.0.0.1:1053"},
        {"null", "0.0.0.0:1053", true, "0.0.0.0:1053"},
        {"null", ":5353", false, "127.0.0.1:5353"},
        {"null", "[::]:53", false, "127.0.0.1:53"},
        {"null", "192.168.1.20:53", false, "127.0.0.1:53"},
        {"null", "127.0.0.2:1053", false, "127.0.0.2:1053"},
        {"null", "[::1]:1053", false, "[::1]:1053"},
        {"null", "", false, ""},
        {R"({"enable":true,"listen":"0.0.0.0:7874"})", "0.0.0.0:1053", false, "127.0.0.1:7874"},
        {R"({"enable":true,"listen":"0.0.0.0:7874"})", "0.0.0.0:1053", true, "0.0.0.0:7874"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.profileDns) + " " + c.patchListen + (c.allowLan ? " lan" : ""));
        auto input = inputFor(Json{{"dns", Json::parse(c.profileDns)}});
        input.realPatchConfig.allowLan = c.allowLan;
        input.realPatchConfig.dns.listen = c.patchListen;
        const auto merged = makeRealProfile(input);
        EXPECT_EQ(merged["dns"]["listen"], c.listen);
        EXPECT_EQ(merged["allow-lan"], c.allowLan);
    }
}

// The whole file for a small profile, byte for byte: key order, quoting of hostile keys, the
// sniffer ports as texts, the user agent and the added keys.
TEST(RealProfile, GoldenKernelFile)
{
    // The fixture folder is fixed at compile time by a macro, so the test does not depend on the
    // working directory.
    const std::string dir = std::string(ORVANE_TEST_FIXTURES) + "/";
    auto input = inputFor(Json::parse(readFile(dir + "profile_small.json")));
    input.realPatchConfig.hosts = {{"*.corp.example", "10.1.1.1, 10.1.1.2"}};
    input.addedRules = {Rule{1, "DOMAIN-SUFFIX,ads.example,REJECT", std::nullopt}};
    const std::string yaml = Yaml::encode(makeRealProfile(input));
    const std::string expected = readFile(dir + "profile_small.expected.yaml");
    // An EXPECT and not an ASSERT, so that after a mismatch the lines below still write the actual
    // output beside the expected file for comparison.
    EXPECT_EQ(yaml, expected);
    if (yaml != expected)
        std::ofstream(dir + "profile_small.actual.yaml") << yaml;
}

TEST(RealProfile, BackgroundTasksGiveTheSameResult)
{
    auto input = inputFor(Json::parse(R"({"proxies":[{"name":"a","type":"ss"}],"rules":["MATCH,DIRECT"]})"));
    const auto merged = runTask(makeRealProfileTask(input));
    // Equality of ordered JSON also covers the order of the keys, so the task has to match the
    // direct call in layout as well as in values.
    EXPECT_EQ(merged, makeRealProfile(input));
    EXPECT_EQ(runTask(encodeYamlTask(merged)), Yaml::encode(merged));
}
