#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cloud_standin.h"
#include "common/operator_settings.h"
#include "l10n/app_localizations.h"
#include "request/request.h"
#include "request_test_support.h"
#include "support/async_test.h"
#include "support/temp_app_path.h"

namespace {

using namespace std::chrono_literals;

const char *kUa = "OV/v6.6.0 clash-verge Platform/windows";

TEST(SubscriptionRetryRuleTest, WhichFailuresTryTheNextRoute)
{
    auto bad = [](std::optional<int> status) {
        HttpError error(HttpErrorKind::badResponse, "x");
        if (status) {
            error.response.emplace();
            error.response->statusCode = *status;
        }
        return error;
    };
    EXPECT_TRUE(shouldRetrySubscriptionViaAlternateRoute(bad(std::nullopt)));
    for (int status : {408, 429, 500, 502, 503})
        EXPECT_TRUE(shouldRetrySubscriptionViaAlternateRoute(bad(status))) << status;
    for (int status : {400, 401, 403, 404, 410})
        EXPECT_FALSE(shouldRetrySubscriptionViaAlternateRoute(bad(status))) << status;
    EXPECT_FALSE(shouldRetrySubscriptionViaAlternateRoute(HttpError(HttpErrorKind::cancel, "x")));
    for (auto kind : {HttpErrorKind::connectionTimeout, HttpErrorKind::sendTimeout, HttpErrorKind::receiveTimeout,
                      HttpErrorKind::badCertificate, HttpErrorKind::connectionError, HttpErrorKind::unknown})
        EXPECT_TRUE(shouldRetrySubscriptionViaAlternateRoute(HttpError(kind, "x"))) << httpErrorKindName(kind);
}

// An answer streamed in pieces of `pieceBytes`. Not text: the stand-in compresses text answers for
// a client that accepts gzip, and its compressor holds small or repetitive pieces back, so nothing
// would reach the client while the server streams.
StandinResponse streamed(std::size_t pieceBytes)
{
    StandinResponse response;
    response.streamPieceBytes = pieceBytes;
    response.contentType = "application/octet-stream";
    return response;
}

class SubscriptionDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        origin.start();
        localProxy.start();
    }
    void TearDown() override
    {
        origin.releaseHeld();
        localProxy.releaseHeld();
    }
    QString at(const std::string &path) const { return QString::fromStdString(origin.baseUrl() + path); }
    int hitsVia(bool proxy) const
    {
        int n = 0;
        for (const auto &hit : origin.hits())
            n += hit.viaProxy == proxy ? 1 : 0;
        for (const auto &hit : localProxy.hits())
            n += hit.viaProxy == proxy ? 1 : 0;
        return n;
    }

    // What the downloads left in the private temporary folder.
    QStringList leftovers() const
    {
        return QDir(paths.home() + "/tmp").entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Downloads stream into the private temporary folder of this home.
    ScopedTempAppPath paths;
    // The origin is on a loopback address that is not one of the exact loopback names, so the
    // local proxy is asked for it.
    CloudStandin origin{"127.0.0.2"};
    CloudStandin localProxy;
    Request request;

    // The downloads that share the subscription's cap and deadline: the subscription itself and
    // the editor's import from an address.
    struct CappedDownload
    {
        const char *name;
        std::function<QCoro::Task<HttpResponse>(QString)> get;
    };
    std::vector<CappedDownload> cappedDownloads()
    {
        return {{"subscription", [this](QString url) { return request.getFileResponseForUrl(std::move(url)); }},
                {"editor import", [this](QString url) { return request.getTextResponseForUrl(std::move(url)); }}};
    }
};

TEST_F(SubscriptionDownloadTest, ReturnsBodyAndHeadersWithTheSubscriptionUserAgent)
{
    ScopedOverrides overrides(request, false, 0);
    StandinResponse doc = answer("proxies: []\n");
    doc.userinfo = "upload=1; download=2; total=3; expire=4";
    doc.contentDisposition = "attachment; filename*=UTF-8''my%20sub.yaml";
    origin.setResponse("/sub", doc);

    auto response = runTask(request.getFileResponseForUrl(at("/sub?token=abc")));
    EXPECT_EQ(response.body, "proxies: []\n");
    EXPECT_EQ(response.singleHeader("subscription-userinfo"), doc.userinfo);
    EXPECT_EQ(response.singleHeader("content-disposition"), doc.contentDisposition);
    ASSERT_EQ(origin.hits().size(), 1u);
    EXPECT_EQ(origin.hits()[0].userAgent, kUa);
}

// The route and fallback matrix: which routes run and how the download ends.
TEST_F(SubscriptionDownloadTest, RouteAndFallbackMatrix)
{
    struct Case
    {
        const char *name;
        bool usable;
        std::optional<int> proxyStatus; // the local proxy's own answer, when it gives one
        int originStatus;
        int expectedProxyHits;
        int expectedDirectHits;
        const char *expectedError; // empty: success
        std::vector<std::string> expectedLogs;
    };
    const std::string networkException = "Network exception, please check your connection and try again";
    const std::vector<Case> cases = {
        {"proxy answers", true, std::nullopt, 200, 1, 0, "", {}},
        {"503 on proxy goes direct", true, 503, 200, 1, 1, "", {"Subscription download failed via proxy: badResponse 503"}},
        {"404 on proxy is final", true, 404, 200, 1, 0, networkException.c_str(), {"via proxy: badResponse 404"}},
        {"404 direct is final", false, std::nullopt, 404, 0, 1, networkException.c_str(), {"via direct: badResponse 404"}},
        {"503 direct is retried once", false, std::nullopt, 503, 0, 2, networkException.c_str(),
         {"via direct: badResponse 503", "via direct-retry: badResponse 503"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedOverrides overrides(request, c.usable, localProxy.port());
        localProxy.setProxyStatus(c.proxyStatus);
        // Without its own answer the local proxy serves the document as if fetched upstream.
        localProxy.setResponse("/sub", answer("via proxy"));
        origin.setResponse("/sub", answer("direct", c.originStatus));
        const auto proxyBefore = hitsVia(true), directBefore = hitsVia(false);
        LogCapture log;

        auto outcome = start(request.getFileResponseForUrl(at("/sub")));
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
        EXPECT_EQ(hitsVia(true) - proxyBefore, c.expectedProxyHits);
        EXPECT_EQ(hitsVia(false) - directBefore, c.expectedDirectHits);
        EXPECT_EQ(outcome->errorText(), c.expectedError);
        for (const auto &line : c.expectedLogs)
            EXPECT_TRUE(log.contains(line)) << line;
    }
}

TEST_F(SubscriptionDownloadTest, ConnectionFailuresAreRetriedAndPassedOnUnchanged)
{
    ScopedOverrides overrides(request, false, 0);
    LogCapture log;
    const QString url = "http://127.0.0.1:" + QString::number(refusedPort()) + "/sub?token=SECRET";
    try {
        runTask(request.getFileResponseForUrl(url));
        FAIL() << "expected a connection error";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::connectionError);
        EXPECT_EQ(std::string(error.what()).find("SECRET"), std::string::npos);
    }
    EXPECT_TRUE(log.contains("via direct: connectionError"));
    EXPECT_TRUE(log.contains("via direct-retry: connectionError"));
    for (const auto &line : log.lines)
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

TEST_F(SubscriptionDownloadTest, TimeoutsTryTheNextRoute)
{
    ScopedVirtualScheduler clock;
    ScopedOverrides overrides(request, false, 0);
    StandinResponse held = answer("late");
    held.hold = true;
    origin.setResponse("/slow", held);
    LogCapture log;

    // Receive time-out on both direct attempts: 20 s each. The clock moves only once the
    // attempt has reached the server, so its connect time-out cannot be what fires.
    auto silent = start(request.getFileResponseForUrl(at("/slow")));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return origin.hitCount("/slow") == attempt; }));
        // Stop moving the clock as soon as the attempt failed, before the next one connects.
        ASSERT_TRUE(waitUntil([&] {
            if (log.count("receiveTimeout") < attempt)
                clock->advance(1s);
            return log.count("receiveTimeout") >= attempt;
        }));
    }
    ASSERT_TRUE(silent->done);
    EXPECT_EQ(httpErrorKind(*silent), HttpErrorKind::receiveTimeout);
    EXPECT_EQ(origin.hitCount("/slow"), 2);
    EXPECT_TRUE(log.contains("via direct-retry: receiveTimeout"));

    // Connect time-out on both direct attempts: 8 s each.
    StalledListener stalled;
    const qint64 before = clock->monotonicMs();
    auto hanging = start(request.getFileResponseForUrl("http://127.0.0.1:" + QString::number(stalled.port()) + "/s"));
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(1s);
        return hanging->done;
    }));
    EXPECT_EQ(httpErrorKind(*hanging), HttpErrorKind::connectionTimeout);
    EXPECT_TRUE(log.contains("via direct: connectionTimeout"));
    EXPECT_TRUE(log.contains("via direct-retry: connectionTimeout"));
    EXPECT_LE(clock->monotonicMs() - before, 18'000);
}

TEST_F(SubscriptionDownloadTest, ConcurrentRequestsForOneAddressShareTheDownload)
{
    ScopedOverrides overrides(request, false, 0);
    StandinResponse held = answer("shared");
    held.hold = true;
    origin.setResponse("/sub", held);
    LogCapture log;

    auto first = start(request.getFileResponseForUrl(at("/sub")));
    auto second = start(request.getFileResponseForUrl(at("/sub")));
    ASSERT_TRUE(waitUntil([&] { return origin.inFlight() == 1; }));
    origin.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return first->done && second->done; }));
    EXPECT_EQ(first->value->body, "shared");
    EXPECT_EQ(second->value->body, "shared");
    EXPECT_EQ(origin.hitCount("/sub"), 1);
    EXPECT_TRUE(log.contains("Reuse in-flight subscription download: "));

    // A bad response: the first caller gets the message text, the sharer the client's error.
    StandinResponse refused = answer("no", 404);
    refused.hold = true;
    origin.setResponse("/sub", refused);
    auto third = start(request.getFileResponseForUrl(at("/sub")));
    auto fourth = start(request.getFileResponseForUrl(at("/sub")));
    ASSERT_TRUE(waitUntil([&] { return origin.inFlight() == 1; }));
    origin.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return third->done && fourth->done; }));
    EXPECT_EQ(third->errorText(), "Network exception, please check your connection and try again");
    try {
        std::rethrow_exception(fourth->error);
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
        EXPECT_EQ(error.statusCode(), 404);
    }
    EXPECT_EQ(origin.hitCount("/sub"), 2);

    // Once finished, the same address downloads anew.
    origin.setResponse("/sub", answer("fresh"));
    EXPECT_EQ(runTask(request.getFileResponseForUrl(at("/sub"))).body, "fresh");
}

TEST_F(SubscriptionDownloadTest, DownloadsRunOneAtATimeInRequestOrder)
{
    ScopedOverrides overrides(request, false, 0);
    StandinResponse failing = answer("gone", 404);
    failing.hold = true;
    origin.setResponse("/a", failing);
    StandinResponse b = answer("b");
    b.hold = true;
    origin.setResponse("/b", b);
    origin.setResponse("/c", answer("c"));

    auto a = start(request.getFileResponseForUrl(at("/a")));
    auto bOut = start(request.getFileResponseForUrl(at("/b")));
    auto c = start(request.getFileResponseForUrl(at("/c")));
    ASSERT_TRUE(waitUntil([&] { return origin.inFlight() == 1; }));
    EXPECT_EQ(origin.hits().size(), 1u);
    origin.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return origin.hitCount("/b") == 1 && origin.inFlight() == 1; }));
    EXPECT_TRUE(a->done);
    EXPECT_FALSE(c->done);
    origin.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return a->done && bOut->done && c->done; }));

    EXPECT_EQ(origin.maxInFlight(), 1);
    const auto hits = origin.hits();
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].path, "/a");
    EXPECT_EQ(hits[1].path, "/b");
    EXPECT_EQ(hits[2].path, "/c");
    EXPECT_FALSE(a->errorText().empty());
    EXPECT_EQ(bOut->value->body, "b");
    EXPECT_EQ(c->value->body, "c");
}

// The size cap: an answer larger than the operator's limit fails as soon as that is known (its
// announced length, or the bytes received), is not tried again on the next route, and leaves no
// file; an answer of exactly the limit is taken whole.
TEST_F(SubscriptionDownloadTest, TheSizeCapEndsLargeAndEndlessAnswers)
{
    ScopedOverrides overrides(request, false, 0);
    constexpr qint64 kCap = 1024 * 1024;
    const auto previous = operatorSettings().value(Request::kSubscriptionMaxBytesSetting);
    operatorSettings().set(Request::kSubscriptionMaxBytesSetting, kCap);
    struct Restore
    {
        nlohmann::ordered_json value;
        ~Restore() { operatorSettings().set(Request::kSubscriptionMaxBytesSetting, value); }
    } restore{previous};

    StandinResponse endless = streamed(64 * 1024);
    StandinResponse announced = answer(std::string(kCap + 1, 'y'));
    StandinResponse streamedOver = streamed(1000);
    streamedOver.streamPieces = kCap / 1000 + 1;
    const struct
    {
        const char *name;
        StandinResponse response;
        qint64 expectedSize; // -1: refused
    } cases[] = {
        {"endless body", endless, -1},
        {"announced length over the cap", announced, -1},
        {"streamed body just over the cap", streamedOver, -1},
        {"exactly the cap", answer(std::string(kCap, 'z')), kCap},
    };
    // The editor's import from an address takes a document under the same cap.
    const auto entries = cappedDownloads();
    for (const auto &entry : entries) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(entry.name) + ": " + c.name);
            const std::string path = std::string("/big") + (&entry == &entries.front() ? "" : "-text") + std::to_string(&c - cases);
            origin.setResponse(path, c.response);
            auto outcome = start(entry.get(at(path)));
            ASSERT_TRUE(waitUntil([&] { return outcome->done; }, std::chrono::seconds(60)));
            if (c.expectedSize < 0) {
                EXPECT_EQ(outcome->errorText(), "The subscription is larger than 1 MiB and was not downloaded");
                EXPECT_EQ(origin.hitCount(path), 1) << "a refused size is not tried again";
            } else {
                ASSERT_TRUE(outcome->value) << outcome->errorText();
                EXPECT_EQ(outcome->value->body.size(), c.expectedSize);
            }
            EXPECT_EQ(leftovers(), QStringList()) << "nothing of the download stays behind";
        }
    }
}

// The body goes into a private file while it arrives: mode 0600 in the private temporary folder,
// removed once it has been read back.
TEST_F(SubscriptionDownloadTest, TheBodyArrivesInAPrivateFileThatIsGoneAfterwards)
{
    ScopedOverrides overrides(request, false, 0);
    StandinResponse slow = streamed(1024);
    slow.streamPieces = 40;
    slow.streamInterval = std::chrono::milliseconds(25);
    origin.setResponse("/slow", slow);

    auto outcome = start(request.getFileResponseForUrl(at("/slow")));
    ASSERT_TRUE(waitUntil([&] { return origin.streamedBytes() > 0 && !leftovers().isEmpty(); }))
        << leftovers().join(' ').toStdString();
    if (!outcome->done) {
        const QStringList files = leftovers();
        ASSERT_EQ(files.size(), 1);
        struct stat file = {}, folder = {};
        ASSERT_EQ(::stat(QFile::encodeName(paths.home() + "/tmp/" + files.front()).constData(), &file), 0);
        ASSERT_EQ(::stat(QFile::encodeName(paths.home() + "/tmp").constData(), &folder), 0);
        EXPECT_EQ(file.st_mode & 0777, 0600u);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
    }
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }, std::chrono::seconds(60)));
    ASSERT_TRUE(outcome->value) << outcome->errorText();
    EXPECT_EQ(outcome->value->body, QByteArray(40 * 1024, 'x'));
    EXPECT_EQ(leftovers(), QStringList());
}

// A server that sends a little now and then, never silent long enough for the receive time-out,
// is cut off by the overall deadline, and no further route is tried after it; the editor's import
// from an address has the same deadline.
TEST_F(SubscriptionDownloadTest, ATricklingServerIsCutOffByTheDeadline)
{
    ScopedVirtualScheduler clock;
    ScopedOverrides overrides(request, false, 0);
    StandinResponse trickle = streamed(1);
    trickle.streamInterval = std::chrono::milliseconds(5);
    const auto entries = cappedDownloads();
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.name);
        const std::string path = "/trickle" + std::to_string(&entry - entries.data());
        origin.setResponse(path, trickle);
        const qint64 begin = clock->monotonicMs();
        auto outcome = start(entry.get(at(path)));
        // A quarter of a virtual second each time the client has taken more (the download file
        // grows): the receive time-out (20 s of silence) never fires, the deadline does. The client's
        // side counts, not the server's, so a slow client on a loaded machine never makes silence out
        // of bytes in flight. The step is small because Qt reports progress, which re-arms the receive
        // time-out, at most every 100 ms of real time: many pieces can land between two reports.
        auto received = [&] {
            const QStringList files = leftovers();
            return files.isEmpty() ? qint64(0) : QFileInfo(paths.home() + "/tmp/" + files.front()).size();
        };
        qint64 seen = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                if (const qint64 now = received(); now > seen) {
                    seen = now;
                    clock->advance(Millis(250));
                }
                return outcome->done;
            },
            std::chrono::seconds(240)));
        EXPECT_EQ(httpErrorKind(*outcome), HttpErrorKind::receiveTimeout);
        EXPECT_GE(clock->monotonicMs() - begin, Request::kSubscriptionDeadline.count());
        EXPECT_LE(clock->monotonicMs() - begin, Request::kSubscriptionDeadline.count() + 2000);
        EXPECT_EQ(origin.hitCount(path), 1);
        EXPECT_EQ(leftovers(), QStringList());
    }
}

// A redirect loop and a redirect to plain HTTP are told apart from an unknown network error.
TEST_F(SubscriptionDownloadTest, RedirectFailuresSayWhatHappened)
{
    ScopedOverrides overrides(request, false, 0);
    for (int i = 0; i < 8; ++i) {
        StandinResponse hop;
        hop.redirectTo = "/loop" + std::to_string((i + 1) % 8);
        origin.setResponse("/loop" + std::to_string(i), hop);
    }
    auto outcome = start(request.getFileResponseForUrl(at("/loop0")));
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_EQ(outcome->errorText(), appLocalizations().subscriptionRedirectLoop());
    EXPECT_NE(outcome->errorText(), appLocalizations().unknownNetworkError());
}

// The exit cancels what is downloading and what waits in the queue; later downloads run.
TEST_F(SubscriptionDownloadTest, CancellingEndsTheRunningAndTheQueuedDownloads)
{
    ScopedOverrides overrides(request, false, 0);
    StandinResponse held = answer("late");
    held.hold = true;
    origin.setResponse("/held", held);
    origin.setResponse("/queued", answer("queued"));

    auto running = start(request.getFileResponseForUrl(at("/held")));
    auto queued = start(request.getFileResponseForUrl(at("/queued")));
    ASSERT_TRUE(waitUntil([&] { return origin.inFlight() == 1; }));
    request.cancelSubscriptionDownloads();
    ASSERT_TRUE(waitUntil([&] { return running->done && queued->done; }));
    EXPECT_FALSE(running->errorText().empty());
    EXPECT_FALSE(queued->errorText().empty());
    EXPECT_EQ(origin.hitCount("/queued"), 0);
    origin.releaseHeld();

    EXPECT_EQ(runTask(request.getFileResponseForUrl(at("/queued"))).body, "queued");
    EXPECT_EQ(leftovers(), QStringList());
}

} // namespace
