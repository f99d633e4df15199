#include <gtest/gtest.h>

#include "cloud_standin.h"
#include "common/operator_settings.h"
#include "request/http_client.h"
#include "request/redact_url.h"
#include "request/request.h"
#include "request/vantor_http_overrides.h"
#include "request_test_support.h"
#include "support/async_test.h"

namespace {

using namespace std::chrono_literals;

TEST(VantorHttpOverridesTest, ProxyDirectiveTable)
{
    struct Case
    {
        bool usable;
        int port;
        const char *url;
        const char *expected;
    };
    const Case cases[] = {
        {true, 7890, "http://localhost/x", "DIRECT"},
        {true, 7890, "http://127.0.0.1:9090/x", "DIRECT"},
        {true, 7890, "http://[::1]/x", "DIRECT"},
        {true, 7890, "https://sub.example.com/a", "PROXY localhost:7890"},
        // Only the exact loopback names are exempt.
        {true, 7890, "http://127.0.0.2/a", "PROXY localhost:7890"},
        {true, 0, "https://sub.example.com/a", "DIRECT"},
        {false, 7890, "https://sub.example.com/a", "DIRECT"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VantorHttpOverrides::resolveProxyDirective(c.usable, c.port, QUrl(c.url)), c.expected) << c.url;

    EXPECT_EQ(VantorHttpOverrides::toNetworkProxy("DIRECT").type(), QNetworkProxy::NoProxy);
    const auto proxy = VantorHttpOverrides::toNetworkProxy("PROXY localhost:7890");
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), "localhost");
    EXPECT_EQ(proxy.port(), 7890);
}

TEST(VantorHttpOverridesTest, MirrorHostsAlwaysGoDirect)
{
    // The operator settings outlive this test, so the old value is put back at the end. The checks
    // in between are EXPECT and not ASSERT, which would return before the restore.
    auto saved = operatorSettings().value("versionMirrorUrls");
    operatorSettings().set("versionMirrorUrls", {"https://mirror-a.example.net/v.json"});
    // The setting lists /v.json but the request is for /other: the match is on the host, not on
    // the whole address.
    EXPECT_EQ(VantorHttpOverrides::resolveProxyDirective(true, 7890, QUrl("https://mirror-a.example.net/other")),
              "DIRECT");
    EXPECT_EQ(VantorHttpOverrides::resolveProxyDirective(true, 7890, QUrl("https://mirror-b.example.net/v.json")),
              "PROXY localhost:7890");
    operatorSettings().set("versionMirrorUrls", saved);
}

TEST(HttpRetryRulesTest, DirectRetryOnlyForARefusedLocalProxy)
{
    // A refusal counts as the local proxy's when the socket error names a loopback address. The
    // two other errors each break one part of that: a public peer address, and no socket details
    // set.
    HttpError proxyRefused(HttpErrorKind::connectionError, "x");
    proxyRefused.socketError = true;
    proxyRefused.socketAddress = "127.0.0.1";
    HttpError destinationRefused = proxyRefused;
    destinationRefused.socketAddress = "203.0.113.5";
    HttpError lookupFailed(HttpErrorKind::connectionError, "x");

    const QUrl publicUrl("https://sub.example.com/a");
    EXPECT_TRUE(shouldRetryDirectAfterLocalProxyFailure(&proxyRefused, publicUrl, HttpErrorKind::connectionError));
    // From here each check changes one input of the accepted case above: destination, failure
    // kind, peer address, socket details, and last the error object itself.
    EXPECT_FALSE(shouldRetryDirectAfterLocalProxyFailure(&proxyRefused, QUrl("http://127.0.0.1:5/a"),
                                                         HttpErrorKind::connectionError));
    EXPECT_FALSE(shouldRetryDirectAfterLocalProxyFailure(&proxyRefused, publicUrl, HttpErrorKind::connectionTimeout));
    EXPECT_FALSE(shouldRetryDirectAfterLocalProxyFailure(&destinationRefused, publicUrl, HttpErrorKind::connectionError));
    EXPECT_FALSE(shouldRetryDirectAfterLocalProxyFailure(&lookupFailed, publicUrl, HttpErrorKind::connectionError));
    EXPECT_FALSE(shouldRetryDirectAfterLocalProxyFailure(nullptr, publicUrl, HttpErrorKind::connectionError));

    for (const char *host : {"localhost", " LOCALHOST ", "::1", "127.0.0.1", "127.1.2.3"})
        EXPECT_TRUE(isLoopbackHost(host)) << host;
    for (const char *host : {"example.com", "10.0.0.1", "", "localhost.example"})
        EXPECT_FALSE(isLoopbackHost(host)) << host;
}

TEST(RedactUrlTest, KeepsSchemeHostPortAndPathOnly)
{
    // The first row loses user:pw, the query and the fragment but keeps port 8443. The text that
    // is no address is replaced whole, so none of it is echoed.
    const std::pair<const char *, const char *> cases[] = {
        {"https://user:pw@sub.example.com:8443/api/sub?token=SECRET#frag", "https://sub.example.com:8443/api/sub"},
        {"http://127.0.0.1:9/x", "http://127.0.0.1:9/x"},
        {"http://[::1]:8080/a%20b?k=v", "http://[::1]:8080/a%20b"},
        {"https://example.com/sub?token=SECRET", "https://example.com/sub"},
        {"not a url", "<address>"},
    };
    for (const auto &[url, shown] : cases)
        EXPECT_EQ(redactUrl(QString(url)), shown) << url;
}

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override { server.start(); }
    QUrl at(const std::string &path) const { return QUrl(QString::fromStdString(server.baseUrl() + path)); }

    CloudStandin server;
    HttpClient direct{HttpClient::Options{}};
};

TEST_F(HttpClientTest, ReadsBodyHeadersAndFollowsRedirects)
{
    StandinResponse doc;
    doc.body = "proxies: []\n";
    doc.userinfo = "upload=1; download=2; total=3; expire=4";
    server.setResponse("/doc", doc);
    StandinResponse hop;
    hop.redirectTo = "/doc";
    server.setResponse("/hop", hop);

    HttpRequestOptions options;
    // Starts at -1 so that a callback that never ran differs from a report of 0 bytes; it must end
    // at 12, the size of the body.
    qint64 lastReceived = -1;
    options.onReceiveProgress = [&](qint64 received, qint64) { lastReceived = received; };
    options.headers.emplace_back("User-Agent", "tester/2");
    auto response = runTask(direct.get(at("/hop"), options));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body.toStdString(), doc.body);
    EXPECT_EQ(response.singleHeader("Subscription-Userinfo"), doc.userinfo);
    EXPECT_EQ(response.singleHeader("content-disposition"), std::nullopt);
    EXPECT_EQ(response.url.path(), "/doc");
    EXPECT_EQ(lastReceived, static_cast<qint64>(doc.body.size()));
    // The last hit is the redirected request to /doc, so the caller's header has to survive the
    // redirect.
    EXPECT_EQ(server.hits().back().userAgent, "tester/2");
}

TEST_F(HttpClientTest, FailureKindsAndRedactedTexts)
{
    StandinResponse missing;
    missing.status = 404;
    server.setResponse("/gone", missing);
    // Builds a chain and not a cycle: /loop0 points to /loop1 and so on to /loop6, which points to
    // /loop7, where no answer is set. The client has to give up because of the number of hops.
    for (int i = 0; i < 7; ++i) {
        StandinResponse loop;
        loop.redirectTo = "/loop" + std::to_string(i + 1);
        server.setResponse("/loop" + std::to_string(i), loop);
    }

    try {
        runTask(direct.get(at("/gone?token=SECRET")));
        FAIL() << "expected a bad response";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
        EXPECT_EQ(error.statusCode(), 404);
        EXPECT_EQ(std::string(error.what()).find("SECRET"), std::string::npos);
    }
    try {
        runTask(direct.get(at("/loop0")));
        FAIL() << "expected too many redirects";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::unknown);
    }
    try {
        runTask(direct.get(QUrl("http://127.0.0.1:" + QString::number(refusedPort()) + "/x")));
        FAIL() << "expected a refused connection";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
        // The direct-retry rule reads these two fields, so a real refusal has to fill them the way
        // the rule's own test assumes.
        EXPECT_TRUE(error.socketError);
        EXPECT_EQ(error.socketAddress, "127.0.0.1");
    }
}

TEST_F(HttpClientTest, CancelTokenEndsARequestInFlight)
{
    StandinResponse held;
    held.hold = true;
    server.setResponse("/held", held);
    CancelToken token;
    HttpRequestOptions options;
    options.cancelToken = token;
    auto outcome = start(direct.get(at("/held"), options));
    // Cancelling before the server holds the request would test a refused start instead of an
    // ended transfer.
    ASSERT_TRUE(waitUntil([&] { return server.inFlight() == 1; }));
    token.cancel();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(httpErrorKind(*outcome), HttpErrorKind::cancel);
    // A cancelled token refuses new requests at once.
    EXPECT_THROW(runTask(direct.get(at("/held"), options)), HttpError);
    server.releaseHeld();
}

TEST_F(HttpClientTest, TimeoutsRunOnTheScheduler)
{
    ScopedVirtualScheduler clock;
    StandinResponse held;
    held.hold = true;
    server.setResponse("/held", held);

    // Receive time-out: the answer never comes.
    HttpRequestOptions receive;
    receive.receiveTimeout = 20s;
    auto silent = start(direct.get(at("/held"), receive));
    // Each poll moves the virtual clock by 1 s, so the 20 s of silence take about twenty polls and
    // not 20 real seconds.
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(1s);
        return silent->done;
    }));
    EXPECT_EQ(httpErrorKind(*silent), HttpErrorKind::receiveTimeout);
    EXPECT_GE(clock->monotonicMs(), 20'000);

    // Connect time-out: the handshake never completes.
    StalledListener stalled;
    HttpRequestOptions connect;
    connect.connectTimeout = 8s;
    connect.receiveTimeout = 20s;
    // The clock has already moved during the first part, so the connect time-out is measured from
    // here.
    const qint64 before = clock->monotonicMs();
    auto hanging = start(direct.get(QUrl("http://127.0.0.1:" + QString::number(stalled.port()) + "/x"), connect));
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(1s);
        return hanging->done;
    }));
    EXPECT_EQ(httpErrorKind(*hanging), HttpErrorKind::connectionTimeout);
    // 8 s plus one step of 1 s. The bound is also far below the 20 s receive time-out, so that one
    // cannot have ended the request.
    EXPECT_LE(clock->monotonicMs() - before, 9'000);
    server.releaseHeld();
}

TEST_F(HttpClientTest, OverridesClientGoesThroughTheLocalProxyAndFallsBackDirectly)
{
    // The destination must not be one of the exact loopback names, or it would always go direct.
    CloudStandin origin("127.0.0.2");
    StandinResponse doc;
    doc.body = "from origin";
    origin.setResponse("/doc", doc);
    origin.start();
    const QUrl url(QString::fromStdString(origin.baseUrl() + "/doc"));

    // The HTTP layer's subscription client: asks the layer's overrides, falls back on its own
    // direct client.
    Request layer;
    HttpClient &clash = layer.clashDio();

    // The local proxy answers.
    server.setResponse("/doc", answer("from proxy"));
    {
        ScopedOverrides overrides(layer, true, server.port());
        EXPECT_EQ(runTask(clash.get(url)).body, "from proxy");
        EXPECT_TRUE(server.hits().back().viaProxy);
    }
    // The local proxy refuses: retried once directly, and the direct attempt's error is the one
    // passed on (a name that cannot resolve, so the retry fails in a known way). A destination on
    // loopback is never retried: its failure cannot be the local proxy's.
    {
        ScopedOverrides overrides(layer, true, refusedPort());
        LogCapture log;
        try {
            runTask(clash.get(QUrl("http://sub.invalid/doc?token=SECRET")));
            FAIL() << "expected the direct retry to fail";
        } catch (const HttpError &error) {
            EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
            // A refused proxy would leave socketError true, so false shows that the direct
            // attempt's lookup failure was passed on.
            EXPECT_FALSE(error.socketError);
        }
        EXPECT_EQ(log.count("Local proxy unavailable, retry request directly: http://sub.invalid/doc"), 1);
        for (const auto &line : log.lines)
            EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        EXPECT_THROW(runTask(clash.get(url)), HttpError);
        EXPECT_EQ(log.count("Local proxy unavailable"), 1);
    }
    // Not usable: direct from the start.
    {
        ScopedOverrides overrides(layer, false, server.port());
        // Hits from the first block are still on record, so the counts before and after are
        // compared. The port given is a working one, which leaves the usable flag as the reason
        // for going direct.
        const auto proxyHits = server.hits().size();
        EXPECT_EQ(runTask(clash.get(url)).body, "from origin");
        EXPECT_EQ(server.hits().size(), proxyHits);
    }
}

} // namespace
