#include <optional>
#include <set>

#include <gtest/gtest.h>

#include <yaml-cpp/yaml.h>

#include "common/app_error.h"
#include "profile/proxy_server_rewrite.h"

namespace {

using namespace ProxyServerRewrite;

struct DdnsState
{
    std::map<std::string, std::string> assigned;
    std::map<std::string, std::string> bindings;
    std::map<std::string, int> positions;
};

std::string rewrite(const std::string &text, const TextMap &map, DdnsState &state, bool force = false,
                    const std::vector<std::string> &protocols = {})
{
    return applyDdnsDomainMapToProxies(text, map, state.assigned, state.bindings, state.positions, protocols, force);
}

YAML::Node proxyNamed(const std::string &text, const std::string &name)
{
    for (const auto &entry : YAML::Load(text)["proxies"])
        if (entry["name"].as<std::string>() == name)
            return entry;
    return {};
}

TEST(ProxyServerRewriteTest, AddressHelperTables)
{
    EXPECT_EQ(lastHostPortColon("1.2.3.4:443"), 7u);
    EXPECT_EQ(lastHostPortColon("host"), std::nullopt);
    EXPECT_EQ(lastHostPortColon(":443"), std::nullopt);
    EXPECT_EQ(lastHostPortColon("host:123456"), std::nullopt);
    EXPECT_EQ(lastHostPortColon("host:"), std::nullopt);
    // IPv6: a bare literal has no port (its last group is part of the address); the bracketed
    // form with a port has one, and its host loses the brackets.
    EXPECT_EQ(lastHostPortColon("2001:db8::1"), std::nullopt);
    EXPECT_EQ(lastHostPortColon("::1"), std::nullopt);
    EXPECT_EQ(lastHostPortColon("[2001:db8::1]:443"), 13u);
    EXPECT_EQ(lastHostPortColon("[2001:db8::1]"), std::nullopt);
    EXPECT_EQ(hostOnlyFromCandidate("2001:db8::1"), "2001:db8::1");
    EXPECT_EQ(hostOnlyFromCandidate(" [2001:db8::1]:443 "), "2001:db8::1");
    EXPECT_EQ(hostOnlyFromCandidate("[2001:db8::1]"), "2001:db8::1");
    EXPECT_EQ(hostOnlyFromCandidate("1.2.3.4:443"), "1.2.3.4");
    EXPECT_EQ(joinHostPort("2001:db8::1", "443"), "[2001:db8::1]:443");
    EXPECT_EQ(joinHostPort("1.2.3.4", "443"), "1.2.3.4:443");
    EXPECT_EQ(joinHostPort("2001:db8::1", ""), "2001:db8::1");

    const std::vector<std::string> two{"1.1.1.1", "2.2.2.2"};
    const std::vector<std::string> three{"1.1.1.1", "2.2.2.2", "3.3.3.3"};
    EXPECT_EQ(parseDdnsIpCandidates("[\"1.1.1.1\", \"2.2.2.2\"]"), two);
    EXPECT_EQ(parseDdnsIpCandidates("1.1.1.1;2.2.2.2|3.3.3.3"), three);
    EXPECT_EQ(parseDdnsIpCandidates("1.1.1.1 2.2.2.2"), two);
    EXPECT_EQ(parseDdnsIpCandidates("1.1.1.1\xE3\x80\x81" "2.2.2.2"), two);
    EXPECT_EQ(parseDdnsIpCandidates("1.1.1.1\xEF\xBC\x8C" "2.2.2.2"), two);
    EXPECT_EQ(parseDdnsIpCandidates("['1.1.1.1',,2.2.2.2]"), two);
    EXPECT_TRUE(parseDdnsIpCandidates("   ").empty());

    EXPECT_EQ(stripJsonQuotes(" \" a \" "), "a");
    EXPECT_EQ(stripJsonQuotes("'b'"), "b");
    EXPECT_EQ(stripJsonQuotes("\""), "\"");

    EXPECT_EQ(replaceEndpointHost("1.2.3.4:443", "D"), "D:443");
    EXPECT_EQ(replaceEndpointHost("1.2.3.4:443, 5.6.7.8", "D"), "D:443, D");
    EXPECT_EQ(replaceEndpointHost("1.2.3.4  5.6.7.8:80", "D"), "D  D:80");
    EXPECT_EQ(replaceEndpointHost("1.2.3.4", " "), "1.2.3.4");
    EXPECT_EQ(replaceEndpointHost("2001:db8::1", "D"), "D");
    EXPECT_EQ(replaceEndpointHost("[2001:db8::1]:443", "D"), "D:443");
    EXPECT_EQ(replaceEndpointHost("1.2.3.4:443", "2001:db8::9"), "[2001:db8::9]:443");
    // Every separator the candidate lists accept splits here too, so no port is lost.
    EXPECT_EQ(replaceEndpointHost("1.2.3.4:443\xE3\x80\x81" "5.6.7.8", "D"), "D:443\xE3\x80\x81" "D");
    EXPECT_EQ(replaceEndpointHost("1.2.3.4:443\xEF\xBC\x8C" "5.6.7.8:80", "D"), "D:443\xEF\xBC\x8C" "D:80");
}

TEST(ProxyServerRewriteTest, StableChoiceAndPortHandling)
{
    const TextMap map{{"node.example.com", "1.2.3.4, 5.6.7.8"}, {"v6.example.com", "2001:db8::1, 2001:db8::2"}};
    struct Case
    {
        const char *name;
        std::string proxy;
        std::string expectedServer;
        std::optional<std::string> expectedPort;
    };
    const std::vector<Case> cases = {
        // Already one of its domain's candidates: kept, port untouched.
        {"keeps a published address", "{name: a, type: ss, server: 5.6.7.8, port: 1}", "5.6.7.8", "1"},
        // Host with the port in the server and no "port" key: the port stays appended.
        {"keeps the server's port", "{name: a, type: ss, server: node.example.com:443}", "1.2.3.4:443", std::nullopt},
        // A bare IPv6 address that is one of the candidates is the proxy's address, not host and port.
        {"keeps a published IPv6 address", "{name: a, type: ss, server: '2001:db8::1', port: 1}", "2001:db8::1", "1"},
        {"replaces by an IPv6 candidate", "{name: a, type: ss, server: v6.example.com, port: 1}", "2001:db8::1", "1"},
        {"brackets an IPv6 candidate before the server's port",
         "{name: a, type: ss, server: 'v6.example.com:443'}", "[2001:db8::1]:443", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DdnsState state;
        const std::string out = rewrite("proxies:\n  - " + c.proxy + "\n", map, state);
        auto proxy = proxyNamed(out, "a");
        EXPECT_EQ(proxy["server"].as<std::string>(), c.expectedServer);
        if (c.expectedPort)
            EXPECT_EQ(proxy["port"].as<std::string>(), *c.expectedPort);
        else
            EXPECT_FALSE(proxy["port"]);
    }

    // A candidate with its own port over a "port" key: host into server, port as an integer.
    DdnsState state;
    const TextMap withPort{{"node.example.com", "1.2.3.4:8443"}};
    const std::string out =
        rewrite("proxies:\n  - name: a\n    type: ss\n    server: node.example.com\n    port: 443\n", withPort, state);
    EXPECT_EQ(out, "proxies:\n  - name: a\n    type: ss\n    server: \"1.2.3.4\"\n    port: 8443\n");
    EXPECT_EQ(state.assigned["a"], "1.2.3.4");
    EXPECT_EQ(state.bindings["a"], "node.example.com");
}

TEST(ProxyServerRewriteTest, RoundRobinSpreadsAndForcedRotationAvoidsTheCurrentHost)
{
    const TextMap map{{"Node.Example.com", "10.0.0.1;10.0.0.2;10.0.0.3"}};
    const std::string doc = "proxies:\n"
                            "  - {name: a, type: ss, server: node.example.com, port: 1}\n"
                            "  - {name: b, type: ss, server: node.example.com, port: 1}\n";
    DdnsState state;
    const std::string out = rewrite(doc, map, state);
    EXPECT_EQ(proxyNamed(out, "a")["server"].as<std::string>(), "10.0.0.1");
    EXPECT_EQ(proxyNamed(out, "b")["server"].as<std::string>(), "10.0.0.2");
    EXPECT_EQ(state.positions["node.example.com"], 2);

    // Rewriting again changes nothing: every proxy keeps its published address.
    EXPECT_EQ(rewrite(out, map, state), out);

    // Forced rotation: the stored position points at a's own address, which is skipped.
    DdnsState forced;
    forced.positions["node.example.com"] = 0;
    const std::string rotated = rewrite("proxies:\n  - {name: a, type: ss, server: 10.0.0.1, port: 1}\n", map, forced, true);
    EXPECT_EQ(proxyNamed(rotated, "a")["server"].as<std::string>(), "10.0.0.2");
    EXPECT_EQ(forced.positions["node.example.com"], 2);

    // A single candidate stays even when rotation is forced.
    DdnsState single;
    const std::string doc1 = "proxies:\n  - {name: a, type: ss, server: 10.0.0.9, port: 1}\n";
    EXPECT_EQ(rewrite(doc1, {{"n.example", "10.0.0.9"}}, single, true), doc1);
}

TEST(ProxyServerRewriteTest, UnmatchedProxiesAndFiltersAreLeftAlone)
{
    const TextMap map{{"node.example.com", "1.2.3.4"}};
    DdnsState state;
    const std::string doc = "proxies:\n  - {name: x, type: ss, server: other.example.net, sni: none.example, port: 1}\n";
    EXPECT_EQ(rewrite(doc, map, state), doc);
    EXPECT_EQ(state.bindings.count("x"), 0u);

    // The protocol filter refuses a type; the sni finds the domain of an admitted one.
    const std::string two = "proxies:\n"
                            "  - {name: v, type: VMess, server: a.example, sni: node.example.com, port: 1}\n"
                            "  - {name: t, type: trojan, server: b.example, sni: node.example.com, port: 1}\n";
    const std::string out = rewrite(two, map, state, false, {" vmess "});
    EXPECT_EQ(proxyNamed(out, "v")["server"].as<std::string>(), "1.2.3.4");
    EXPECT_EQ(proxyNamed(out, "t")["server"].as<std::string>(), "b.example");

    // Nodes that share a name keep their servers, at every rewrite: an assignment kept for one of
    // them would otherwise move the other one the next time (found by fuzzing).
    const std::string twins = "proxies:\n"
                              "  - {name: b, server: r }\n"
                              "  - {name: b, server: node.example.com}\n"
                              "  - {name: c, server: node.example.com}\n";
    DdnsState fresh;
    const std::string once = rewrite(twins, map, fresh);
    EXPECT_EQ(rewrite(once, map, fresh), once);
    const YAML::Node proxies = YAML::Load(once)["proxies"];
    EXPECT_EQ(proxies[0]["server"].as<std::string>(), "r");
    EXPECT_EQ(proxies[1]["server"].as<std::string>(), "node.example.com");
    EXPECT_EQ(proxies[2]["server"].as<std::string>(), "1.2.3.4");
}

TEST(ProxyServerRewriteTest, StripsGeneratedClonesFromProxiesAndGroups)
{
    const std::string doc = "proxies:\n"
                            "  - name: A\n    server: a\n"
                            "  - name: A [DDNS]\n    server: a\n"
                            "  # second clone\n"
                            "  - name: 'A [DDNS 2]'\n    server: a\n"
                            "  - name: B [DDNS]\n    server: b\n"
                            "proxy-groups:\n"
                            "  - name: G\n    proxies: [A, 'A [DDNS]', 'B [DDNS]', \"A [DDNS 2]\"]\n"
                            "  - name: H\n    proxies:\n      - A [DDNS]\n      - A   # main\n"
                            "rules: []\n";
    const std::string out = stripDdnsProxyClones(doc);
    EXPECT_EQ(out, "proxies:\n"
                   "  - name: A\n    server: a\n"
                   "  - name: B [DDNS]\n    server: b\n"
                   "proxy-groups:\n"
                   "  - name: G\n    proxies: [A, 'B [DDNS]']\n"
                   "  - name: H\n    proxies:\n      - A   # main\n"
                   "rules: []\n");
    // Without clones the text comes back as it was, also when the list holds entries that are no
    // proxies (found by fuzzing: such an entry alone made the list be rewritten without it).
    EXPECT_EQ(stripDdnsProxyClones(out), out);
    const std::string odd = "proxies:\n  - {name: a, type: ss, server: x, port: 1}\n  - 1\n  - [b]\n";
    EXPECT_EQ(stripDdnsProxyClones(odd), odd);
    DdnsState state;
    EXPECT_EQ(rewrite(odd, {}, state), odd);
}

TEST(ProxyServerRewriteTest, NodeNamesReplaceServersWithADifferentSni)
{
    const std::string doc = "proxies:\n"
                            "  - {name: p1, type: ss, server: s1, sni: x1}\n"
                            "  - {name: p2, type: ss, server: s2}\n"
                            "  - {name: p3, type: ss, server: s3, sni: x3}\n"
                            "  - {name: p4, type: ss, server: s4, sni: s4}\n"
                            "  - {name: p5, type: ss, server: s5, sni: x5}\n";
    const std::string out = replaceAllProxyServer(doc, {" node-a ", "", "node-b"}, {});
    EXPECT_EQ(out, "proxies:\n"
                   "  - {name: p1, type: ss, server: \"node-a\", sni: x1}\n"
                   "  - {name: p2, type: ss, server: s2}\n"
                   "  - {name: p3, type: ss, server: \"node-b\", sni: x3}\n"
                   "  - {name: p4, type: ss, server: s4, sni: s4}\n"
                   "  - {name: p5, type: ss, server: \"node-a\", sni: x5}\n");
    EXPECT_EQ(replaceAllProxyServer(doc, {" "}, {}), doc);
}

// Everything the rewrite does not touch comes back byte for byte: comments, key order, quoting
// styles, flow and block forms, blank lines and a missing final newline.
TEST(ProxyServerRewriteTest, UntouchedTextStaysByteIdentical)
{
    const std::string doc = "# subscription: example\n"
                            "mixed-port: 7890   # keep\n"
                            "dns: {enable: true, nameserver: ['1.1.1.1', \"8.8.8.8\"]}\n"
                            "\n"
                            "proxies:\n"
                            "- name: \"东京 01\"   # tokyo\n"
                            "  type: vmess\n"
                            "  server: 'tokyo.node.example'\n"
                            "  port: \"443\"\n"
                            "  uuid: 007\n"
                            "  tls: yes\n"
                            "- {name: 'osaka', type: trojan, server: osaka.node.example,port: 8443, sni: osaka.node.example}\n"
                            "-   name: plain\n"
                            "    type: ss\n"
                            "    server: 9.9.9.9\n"
                            "    port: 1\n"
                            "proxy-groups:\n"
                            "  - {name: Auto, type: url-test, proxies: [\"东京 01\", osaka, plain]}\n"
                            "rules:\n"
                            "  - MATCH,Auto";
    const TextMap map{{"tokyo.node.example", "1.1.1.1:8443"}, {"osaka.node.example", "2.2.2.2"}};
    DdnsState state;
    const std::string out = rewrite(doc, map, state);

    std::string expected = doc;
    auto swap = [&](const std::string &from, const std::string &to) {
        const auto at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    swap("server: 'tokyo.node.example'\n  port: \"443\"", "server: '1.1.1.1'\n  port: 8443");
    swap("server: osaka.node.example,port", "server: \"2.2.2.2\",port");
    EXPECT_EQ(out, expected);
    EXPECT_EQ(rewrite(out, map, state), out);

    EXPECT_THROW(rewrite("proxies: [a, b", map, state), AppError);
    EXPECT_EQ(rewrite("- just a list\n", map, state), "- just a list\n");
    EXPECT_EQ(rewrite("proxies: nope\n", map, state), "proxies: nope\n");
}

// Texts whose parser positions are not their byte offsets (a byte order mark, UTF-16), and forms
// that cannot be changed in place safely: a flow plain scalar that goes on past its line, a block
// scalar, a server or a proxy that an alias names elsewhere, a clone that an alias names. Where the
// change can be made in place it is, with everything else kept byte for byte, comments included;
// else the document stays exactly as it was and the log says why (found by fuzzing: the document
// was written anew, and lost its comments, anchors and merge keys).
TEST(ProxyServerRewriteTest, FormsThatCannotBeChangedInPlaceLeaveTheDocumentAsItIs)
{
    const std::string bom = "\xEF\xBB\xBF";
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("proxies:\n  - {name: a, server: s.example, sni: other}\n"))
        utf16 += std::string{c, '\0'};
    struct Case
    {
        const char *name;
        std::string text;
        std::string expected; // empty: the text as it was
    };
    const Case cases[] = {
        {"byte order mark", bom + "proxies:\n  - name: a\n    server: s.example # c\n    sni: other\n",
         bom + "proxies:\n  - name: a\n    server: \"n1.example\" # c\n    sni: other\n"},
        {"comments on the changed lines",
         "proxies:\n  - name: a   # first\n    server: 's.example'   # the node\n    sni: other #x\n",
         "proxies:\n  - name: a   # first\n    server: 'n1.example'   # the node\n    sni: other #x\n"},
        {"UTF-16", utf16, ""},
        {"flow scalar over two lines", "proxies: [{name: a, server: s.example\n   x, sni: other, port: 1}]\n", ""},
        {"block scalar beside a merge key",
         "base: &base {type: vmess, port: 443}  # shared\nproxies:\n  - <<: *base\n    name: a\n"
         "    server: |\n      s.example\n    sni: other\n",
         ""},
        {"aliased proxy", "template: &t {name: a, server: s.example, sni: other}\nproxies:\n  - *t\n", ""},
        {"aliased server", "host: &h s.example\nproxies:\n  - {name: a, server: *h, sni: other}\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replaceAllProxyServer(c.text, {"n1.example"}, {}), c.expected.empty() ? c.text : c.expected);
    }

    // The domain map's rewrite and the clone removal follow the same rule.
    DdnsState state;
    const TextMap map{{"s.example", "1.1.1.1, 2.2.2.2"}};
    const std::string block = "proxies:\n  - name: a\n    type: ss\n    server: >-\n      s.example\n    port: 1\n";
    EXPECT_EQ(rewrite(block, map, state), block);
    const std::string aliasedClone = "c: &c {name: 'a [DDNS]', server: s.example}\nproxies:\n"
                                     "  - {name: a, server: s.example}\n  - *c\ngroups: [*c]\n";
    EXPECT_EQ(stripDdnsProxyClones(aliasedClone), aliasedClone);
    auto reported = applyDdnsDomainMapReportingChanges(block, map, state.assigned, state.bindings, state.positions, {});
    EXPECT_EQ(reported.text, block);
    EXPECT_TRUE(reported.changedNames.empty());
}

// A plain server or port that goes on over the next lines (after a colon without a blank, which
// is text, or at any depth below its key) is replaced whole or not at all: cutting it after its
// first line left the rest as a broken line (found by fuzzing). One that ends on its line is still
// replaced, whatever the lines after it look like.
TEST(ProxyServerRewriteTest, PlainScalarsOverSeveralLinesAreNotCutAfterTheirFirstLine)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::string expected; // empty: the text as it was
    };
    const Case cases[] = {
        {"continued by a colon and text", "proxies:\n  - server: a\n     :t\n    sni: t\n", ""},
        {"continued by key-like text", "proxies:\n  - server: a\n      b:c\n    sni: t\n", ""},
        {"continued past the value's column",
         "proxies:\n  - server: node.example.com\n                 .backup\n    sni: t\n", ""},
        {"continued after a blank line", "proxies:\n  - server: a\n\n      b\n    sni: t\n", ""},
        {"a colon inside one line", "proxies:\n  - server: a:b\n    sni: t\n",
         "proxies:\n  - server: \"n1.example\"\n    sni: t\n"},
        {"the next key right below", "proxies:\n  - server: a\n    sni: t:x\n",
         "proxies:\n  - server: \"n1.example\"\n    sni: t:x\n"},
        {"a comment below", "proxies:\n  - server: a\n      # a\n    sni: t\n",
         "proxies:\n  - server: \"n1.example\"\n      # a\n    sni: t\n"},
        {"a quoted value over two lines", "proxies:\n  - server: \"a\n      b\"\n    sni: t\n",
         "proxies:\n  - server: \"n1.example\"\n    sni: t\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = replaceAllProxyServer(c.text, {"n1.example", "n2.example"}, {});
        EXPECT_EQ(out, c.expected.empty() ? c.text : c.expected);
        EXPECT_NO_THROW(YAML::Load(out));
    }

    // A port over two lines: the domain map's rewrite leaves the whole document alone.
    DdnsState state;
    const std::string port = "proxies:\n  - name: a\n    type: ss\n    server: s.example\n    port: 44\n      3\n";
    EXPECT_EQ(rewrite(port, {{"s.example", "1.2.3.4:8443"}}, state), port);
}

TEST(ProxyServerRewriteTest, EffectiveServersAndEndpointChanges)
{
    const TextMap map{{"ignored-key", "[\"1.2.3.4:80\", \"5.6.7.8\"]"}};
    EXPECT_TRUE(hasEffectiveDdnsProxyServer("proxies:\n  - {type: ss, server: ' 1.2.3.4 '}\n", map, {}));
    EXPECT_FALSE(hasEffectiveDdnsProxyServer("proxies:\n  - {type: ss, server: 1.2.3.4}\n", map, {"vmess"}));
    EXPECT_FALSE(hasEffectiveDdnsProxyServer("proxies:\n  - {type: ss, server: 9.9.9.9}\n", map, {}));
    EXPECT_FALSE(hasEffectiveDdnsProxyServer("proxies:\n  - {type: ss, server: 1.2.3.4}\n", {}, {}));
    EXPECT_FALSE(hasEffectiveDdnsProxyServer("proxies:\n  - {type: ss, server: 1.2.3.4}\n", {{"k", " "}}, {}));
    EXPECT_THROW(hasEffectiveDdnsProxyServer("proxies: [", map, {}), AppError);

    const std::string before = "proxies:\n"
                               "  - {name: a, server: h1, port: 1}\n"
                               "  - {name: b, server: h2, port: '2'}\n"
                               "  - {name: gone, server: h3}\n";
    const std::string after = "proxies:\n"
                              "  - {name: new, server: h9}\n"
                              "  - {name: b, server: h2, port: 3}\n"
                              "  - {name: a, server: h1, port: 1}\n";
    EXPECT_EQ(changedProxyNamesFromProxiesYaml(before, after), (std::vector<std::string>{"new", "b", "gone"}));
    EXPECT_TRUE(changedProxyNamesFromProxiesYaml(before, before).empty());
    const auto endpoints = proxyEndpointsFromProxiesYaml(before);
    ASSERT_EQ(endpoints.size(), 3u);
    EXPECT_EQ(endpoints[1].second, "h2:2");
    EXPECT_EQ(endpoints[2].second, "h3");
    EXPECT_TRUE(proxyEndpointsFromProxiesYaml("proxies: [").empty());
    // An IPv6 server with a port is shown bracketed, so the port stays readable.
    const auto v6 = proxyEndpointsFromProxiesYaml("proxies:\n  - {name: a, server: '2001:db8::1', port: 443}\n");
    ASSERT_EQ(v6.size(), 1u);
    EXPECT_EQ(v6[0].second, "[2001:db8::1]:443");
}

// The rewrite reports the names a second look at both documents finds, from its own single parse.
TEST(ProxyServerRewriteTest, ReportedChangesMatchTheDiffOfBothDocuments)
{
    const TextMap pool{{"a.example", "1.1.1.1,1.1.1.2"}, {"b.example", "[2001:db8::1]:8443"},
                       {"c.example", "c1.example:9000"}, {"n.example", "null"}};
    struct Case
    {
        const char *what;
        std::string text;
        TextMap map;
        std::vector<std::string> protocols;
        std::optional<std::set<std::string>> targets;
    };
    const std::vector<Case> cases{
        {"block list with ports",
         "proxies:\n  - name: p1\n    type: ss\n    server: a.example\n    port: 443\n"
         "  - name: p2\n    type: vmess\n    server: b.example\n    port: '80'\n"
         "  - name: p3\n    type: ss\n    server: c.example\n"
         "  - name: p4\n    type: ss\n    server: other.example\n    port: 1\n",
         pool, {}, std::nullopt},
        {"flow entries, a repeated name, an entry without a name",
         "proxies:\n  - {name: p, server: a.example, port: 1}\n  - {name: p, server: c.example}\n"
         "  - {server: a.example}\n  - 7\n",
         pool, {}, std::nullopt},
        {"clones go and the rest is rewritten",
         "proxies:\n  - name: A\n    server: a.example\n  - name: A [DDNS]\n    server: a.example\n"
         "  - name: B\n    server: x.example\nproxy-groups:\n  - name: G\n    proxies: [A, 'A [DDNS]', B]\n",
         pool, {}, std::nullopt},
        {"clones go with no map",
         "proxies:\n  - name: A\n    server: a.example\n  - name: A [DDNS 2]\n    server: z.example\n",
         {}, {}, std::nullopt},
        {"a protocol filter and a target list",
         "proxies:\n  - {name: s, type: ss, server: a.example}\n  - {name: v, type: vmess, server: a.example}\n"
         "  - {name: w, type: vmess, server: b.example, port: 2}\n",
         pool, {"vmess"}, std::set<std::string>{"v"}},
        {"a host that reads as null when unquoted",
         "proxies:\n  - {name: n, server: n.example, port: 5}\n", pool, {}, std::nullopt},
        {"nothing to change", "proxies:\n  - {name: q, server: 9.9.9.9}\n", pool, {}, std::nullopt},
        {"no proxies list", "rules: []\n", pool, {}, std::nullopt},
    };
    for (const auto &c : cases) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (force ? ", forced rotation" : ""));
            DdnsState plain, reporting;
            const std::string expected = applyDdnsDomainMapToProxies(
                c.text, c.map, plain.assigned, plain.bindings, plain.positions, c.protocols, force, c.targets);
            const auto result =
                applyDdnsDomainMapReportingChanges(c.text, c.map, reporting.assigned, reporting.bindings,
                                                   reporting.positions, c.protocols, force, c.targets);
            EXPECT_EQ(result.text, expected);
            EXPECT_EQ(result.changedNames, changedProxyNamesFromProxiesYaml(c.text, expected)) << expected;
            EXPECT_EQ(reporting.assigned, plain.assigned);
            EXPECT_EQ(reporting.positions, plain.positions);
        }
    }
    DdnsState state;
    EXPECT_THROW(applyDdnsDomainMapReportingChanges("proxies: [", pool, state.assigned, state.bindings,
                                                    state.positions, {}),
                 AppError);
}

TEST(ProxyServerRewriteTest, GroupsShowTheNodeDomainInPlaceOfTheAddress)
{
    Group group;
    group.all = {Proxy{"a", "ss", std::nullopt, std::string("1.2.3.4:443, 5.6.7.8")},
                 Proxy{"b", "ss", std::nullopt, std::string("")},
                 Proxy{"c", "vmess", std::nullopt, std::string("1.2.3.4")},
                 Proxy{"d", "ss", std::nullopt, std::string("5.6.7.8:80")},
                 Proxy{"e", "ss", std::nullopt, std::string("9.9.9.9")}};
    const TextMap map{{"Node.Example", "1.2.3.4;5.6.7.8"}};
    // A bound proxy shows its domain on every endpoint; an unbound one is found by its address.
    const auto shown = enrichGroupsProxyServerForDisplay(map, {{"a", " NODE.example "}}, {group}, {"ss"});
    EXPECT_EQ(shown[0].all[0].server, "node.example:443, node.example");
    EXPECT_EQ(shown[0].all[1].server, "");
    EXPECT_EQ(shown[0].all[2].server, "1.2.3.4");
    EXPECT_EQ(shown[0].all[3].server, "node.example:80");
    EXPECT_EQ(shown[0].all[4].server, "9.9.9.9");

    const auto filled = enrichGroupsYamlServerFallbackOnly({group}, {{"b", " h:1 "}, {"a", "x"}});
    EXPECT_EQ(filled[0].all[1].server, "h:1");
    EXPECT_EQ(filled[0].all[0].server, "1.2.3.4:443, 5.6.7.8");
}

} // namespace
