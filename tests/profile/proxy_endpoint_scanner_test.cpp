// The endpoints read from the parser's events are the ones the document's tree gives, on the
// shapes a profile takes and on the fuzz corpus of the documents the rewrite and the subscription
// reader were fed.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include "profile/proxy_endpoint_scanner.h"
#include "profile/proxy_server_rewrite.h"
#include "support/subscription_profile.h"

namespace {

using ProxyServerRewrite::proxyEndpointsFromProxiesYaml;
using ProxyServerRewrite::proxyEndpointsFromYamlTree;
using Endpoints = ProxyEndpointScanner::Endpoints;

// One row of the table. Endpoints keeps order, so expected lists name and endpoint pairs in the
// order they must come out. An empty list stands for every text that yields nothing, whether it
// has no proxies or is damaged.
struct Case
{
    const char *what;
    std::string text;
    Endpoints expected;
};

// Each row goes through both readers. Order and override are checked together: with a at h1, b at
// h2 and a again at h3 port 9, the later a overwrites the endpoint in the first slot, so the
// result is a with h3:9, then b with h2.
TEST(ProxyEndpointScannerTest, ReadsWhatTheTreeReads)
{
    // A port joins the server only when it trims to a whole number above 0: ' 7 ' gives h4:7,
    // while x and 0 leave the bare server. An entry without a usable name or server is dropped
    // whole.
    const std::vector<Case> cases = {
        {"block and flow entries, quoted and plain",
         "proxies:\n  - name: a\n    server: h1\n    port: 1\n  - {name: 'b', server: \"h2\", port: '2'}\n",
         {{"a", "h1:1"}, {"b", "h2:2"}}},
        {"no port, a port that is no whole number above 0",
         "proxies:\n  - {name: a, server: h1}\n  - {name: b, server: h2, port: x}\n  - {name: c, server: h3, port: 0}\n"
         "  - {name: d, server: h4, port: ' 7 '}\n",
         {{"a", "h1"}, {"b", "h2"}, {"c", "h3"}, {"d", "h4:7"}}},
        {"names and servers trimmed, blank ones dropped",
         "proxies:\n  - {name: ' a ', server: ' h1 '}\n  - {name: ' ', server: h2}\n  - {name: c, server: ''}\n",
         {{"a", "h1"}}},
        {"null values are absent, a quoted null is a text",
         "proxies:\n  - {name: a, server: ~}\n  - {name: b, server: null, port: 1}\n  - {name: c, server: 'null'}\n"
         "  - {name: d, server:}\n",
         {{"c", "null"}}},
        {"the first of a repeated key counts, even when it holds no text",
         "proxies:\n  - {name: a, server: h1, server: h2}\n  - {name: b, server: [x], server: h3}\n",
         {{"a", "h1"}}},
        {"a repeated name keeps its first place and its last endpoint",
         "proxies:\n  - {name: a, server: h1}\n  - {name: b, server: h2}\n  - {name: a, server: h3, port: 9}\n",
         {{"a", "h3:9"}, {"b", "h2"}}},
        {"nested values, entries that are no maps, keys that are no texts",
         "proxies:\n  - {name: a, server: h1, ws-opts: {headers: {server: x, name: y}}, alpn: [name, server]}\n"
         "  - just-a-text\n  - [name, server]\n  - ~\n  - ? [name]\n    : z\n    name: b\n    server: h2\n",
         {{"a", "h1"}, {"b", "h2"}}},
        {"the first proxies key of the root map, only at the top",
         "proxy-groups:\n  - {name: g, proxies: [a]}\nproxies:\n  - {name: a, server: h1}\nproxies:\n  - {name: b, server: h2}\n",
         {{"a", "h1"}}},
        {"a first proxies key without a list", "proxies: none\nproxies:\n  - {name: a, server: h1}\n", {}},
        {"a root that is no map", "- proxies:\n  - {name: a, server: h1}\n", {}},
        {"tagged scalars", "proxies:\n  - {name: !!str 12, server: !!str h1, port: !!int 3}\n", {{"12", "h1:3"}}},
        {"the first document only",
         "proxies:\n  - {name: a, server: h1}\n---\nproxies:\n  - {name: b, server: h2}\n", {{"a", "h1"}}},
        {"a damaged document after the list gives nothing",
         "proxies:\n  - {name: a, server: h1}\nrules: [\n", {}},
        {"anchors are read through", "proxies:\n  - &first {name: a, server: &host h1}\n", {{"a", "h1"}}},
        {"an alias for a server is resolved by the tree",
         "hosts:\n  main: &host h9\nproxies:\n  - {name: a, server: *host, port: 1}\n", {{"a", "h9:1"}}},
        {"an alias for a whole entry is resolved by the tree",
         "base: &base {name: a, server: h1}\nproxies:\n  - *base\n  - {name: b, server: h2}\n",
         {{"a", "h1"}, {"b", "h2"}}},
        {"an alias elsewhere in an entry changes nothing",
         "opts: &ws {path: /}\nproxies:\n  - {name: a, server: h1, ws-opts: *ws}\n", {{"a", "h1"}}},
        {"IPv6 servers are bracketed before their port",
         "proxies:\n  - {name: a, server: '2001:db8::1', port: 443}\n  - {name: b, server: '::1'}\n",
         {{"a", "[2001:db8::1]:443"}, {"b", "::1"}}},
        {"empty", "", {}},
        {"comments only", "# nothing\n", {}},
    };
    // Both readers are held to the written answer, not just to each other, so a mistake they share
    // still fails. A failing row prints its description and the remaining rows still run.
    for (const auto &c : cases) {
        EXPECT_EQ(proxyEndpointsFromProxiesYaml(c.text), c.expected) << c.what;
        EXPECT_EQ(proxyEndpointsFromYamlTree(c.text), c.expected) << c.what;
    }
}

// A result that tests false means the scan gives up and the tree has to answer. It says nothing
// about whether endpoints exist: the last text has an empty list and still tests true.
TEST(ProxyEndpointScannerTest, LeavesAnAliasWhereTheEndpointsAreReadToTheTree)
{
    EXPECT_FALSE(ProxyEndpointScanner::scan("h: &h x\nproxies:\n  - {name: a, server: *h}\n"));
    EXPECT_FALSE(ProxyEndpointScanner::scan("e: &e {name: a}\nproxies:\n  - *e\n"));
    // Here the alias stands for the list itself, so there are no entries to read from the events.
    EXPECT_FALSE(ProxyEndpointScanner::scan("l: &l []\nproxies: *l\n"));
    // An alias under a key that is neither name, server nor port has no bearing on the endpoint,
    // so the scan can finish by itself.
    EXPECT_TRUE(ProxyEndpointScanner::scan("o: &o {}\nproxies:\n  - {name: a, server: h, opts: *o}\n"));
    EXPECT_TRUE(ProxyEndpointScanner::scan("proxies: []\nrest: &r x\nmore: *r\n"));
}

TEST(ProxyEndpointScannerTest, AGeneratedSubscriptionReadsLikeItsTree)
{
    SubscriptionProfile profile;
    profile.proxyCount = 3000;
    profile.extraGroups = 10;
    const std::string text = profile.document();
    const Endpoints scanned = proxyEndpointsFromProxiesYaml(text);
    // This has to stop the test on failure, because back() below is undefined on an empty list. It
    // also keeps two empty results from passing as equal.
    ASSERT_EQ(scanned.size(), 3000u);
    EXPECT_EQ(scanned, proxyEndpointsFromYamlTree(text));
    // Nodes count from 0, so index 2999 is the last of 3000; checking it shows that the end of a
    // long list is read too.
    EXPECT_EQ(scanned.back(), (std::pair<std::string, std::string>{SubscriptionProfile::nodeName(2999), "127.0.0.1:22999"}));
}

// Every document of the fuzz corpus of the rewrite (after its first byte, the set-up) and of the
// subscription reader.
TEST(ProxyEndpointScannerTest, TheFuzzCorpusReadsLikeItsTree)
{
    // Counts the files compared, since a missing or empty folder would simply skip the loop and
    // let the test pass.
    int documents = 0;
    for (const char *target : {"proxy_server_rewrite", "subscription_document"}) {
        const QString folder = QStringLiteral(ORVANE_SOURCE_DIR "/fuzz/corpus/") + QLatin1String(target);
        QDirIterator it(folder, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            QByteArray bytes = file.readAll();
            // Only the rewrite's inputs carry the leading set-up byte; cutting one from the other
            // folder would alter the document itself.
            if (std::string(target) == "proxy_server_rewrite" && !bytes.isEmpty())
                bytes.remove(0, 1);
            // The conversion goes by length, so zero bytes inside a file, as UTF-16 text has,
            // reach both readers.
            const std::string text = bytes.toStdString();
            // No expected answer exists for these inputs; the tree's reading is the reference, and
            // damaged documents must agree as well.
            EXPECT_EQ(proxyEndpointsFromProxiesYaml(text), proxyEndpointsFromYamlTree(text))
                << file.fileName().toStdString();
            ++documents;
        }
    }
    // The total covers both folders together and must reach at least 21.
    EXPECT_GT(documents, 20);
}

} // namespace
