#include <gtest/gtest.h>

#include <cstdlib>

#include "cloud/cloud_errors.h"
#include "cloud_test_support.h"
#include "dropping_server.h"
#include "support/peak_resident.h"

namespace {

// Both getUserBalance and getUserCommissionBalance read this path, so hits on it count the two
// calls together.
constexpr const char *kInfo = "/api/v1/user/info";

// Both origins as login domains, the first as the base address.
class CloudTransportTest : public CloudFixture
{
protected:
    // The base fixture has already started the servers and built the client. Pinning the base
    // address to origin 0 gives each test a known first target, so a later value of origin(1)
    // shows that the client moved.
    CloudTransportTest()
    {
        signInDemo();
        client->baseUrl = origin(0);
    }

    int hits(int originIndex, const std::string &path) { return cloud.origin(originIndex).hitCount(path); }
    // A recovery reads the published configuration from the mirrors, so an unchanged sum shows
    // that none took place. Take the sum before and after a step, as the counters are running
    // totals.
    int mirrorHits()
    {
        int total = 0;
        for (int i = 0; i < 4; ++i)
            total += cloud.mirrors().hitCount(CloudOperatorStandin::mirrorPath(i));
        return total;
    }
};

// Empty both for an error that is not HTTP and for an HTTP error without a status, such as a
// refused connection. Comparing it with a number therefore fails in either case.
std::optional<int> statusOf(const std::exception_ptr &error)
{
    const auto *http = asHttpError(error);
    return http ? http->statusCode() : std::nullopt;
}

TEST_F(CloudTransportTest, StatusesDecideBetweenRetryFailoverAndPassingOn)
{
    struct Case
    {
        int status;
        bool withAuthorization;
        // Counts the first send too: 3 means one send and two repeats on the same address.
        int attemptsOnFirst;
        bool failsOver;
    };
    // 403 appears twice because the authorization decides it: with one, the refusal is blamed on
    // the address and the call moves; without one, it is an ordinary answer for the caller. 500 is
    // repeated in place, while 502, 503 and 504 leave at once.
    const Case cases[] = {
        {401, true, 1, false}, {403, true, 1, true},  {403, false, 1, false}, {404, true, 1, true},
        {408, true, 3, false}, {429, true, 3, false}, {500, true, 3, false},  {502, true, 1, true},
        {503, true, 1, true},  {504, true, 1, true},
    };
    // Read before the loop, which overwrites the stored value with an empty string in the case
    // without authorization.
    const std::string authData = store().getString("authData").value();
    for (const auto &c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status) + (c.withAuthorization ? " with" : " without") + " auth");
        store().setString("authData", c.withAuthorization ? authData : "");
        // A case that failed over leaves the client on origin 1. Without this reset the next case
        // would not reach origin 0, and its count there would stay at 0.
        client->baseUrl = origin(0);
        // The servers live through all the cases, so hits are compared as differences.
        const int before0 = hits(0, kInfo);
        const int before1 = hits(1, kInfo);
        // The answer stays in place until it is cleared, so a repeated attempt meets the same
        // status. Its message is what the caller must see when the call does not move.
        cloud.origin(0).setResponse(kInfo, answer(R"({"status":"fail","message":"refused here"})", c.status));

        const auto error = failureOf(client->getUserBalance());
        EXPECT_EQ(hits(0, kInfo) - before0, c.attemptsOnFirst);
        if (c.failsOver) {
            // The other origin answers the real API (403 there when the authorization is empty).
            EXPECT_EQ(hits(1, kInfo) - before1, 1);
            EXPECT_EQ(client->baseUrl, origin(1));
            EXPECT_FALSE(error) << describeException(error);
        } else {
            EXPECT_EQ(hits(1, kInfo) - before1, 0);
            EXPECT_EQ(statusOf(error), c.status);
            EXPECT_EQ(CloudRequest::errorMessage(error), "refused here");
        }
        cloud.origin(0).clearResponse(kInfo);
    }
}

TEST_F(CloudTransportTest, AnUnreachableOriginFailsOverAtOnceAndTheCallSucceeds)
{
    // Origin A goes down: refused connections. The probe picks B.
    cloud.origin(0).stop();
    auto &lines = log;
    const double balance = runTask(client->getUserBalance());
    EXPECT_EQ(balance, 1250);
    EXPECT_EQ(client->baseUrl, origin(1));
    // The new address must reach the preference store too, not just the client's memory.
    EXPECT_EQ(store().getString("baseUrl"), origin(1));
    // The log names the excluded address by its origin, so the expected text goes through the same
    // normalisation.
    EXPECT_TRUE(lines.contains("🔄 BaseUrl 疑似失效，排除 " + *CloudRequest::_uriOrigin(origin(0))));
    EXPECT_TRUE(lines.contains("cloud_request_error platform=windows type=connectionError"));
    EXPECT_TRUE(lines.contains("Connection refused"));
    // No retry on the dead address: the failover handles it.
    EXPECT_FALSE(lines.contains("⚠️ 请求重试"));
}

TEST_F(CloudTransportTest, AConnectionClosedMidAnswerFailsOver)
{
    StandinFault closed;
    closed.pathPrefix = kInfo;
    closed.closeConnection = true;
    cloud.origin(0).setFault(closed);
    EXPECT_EQ(runTask(client->getUserBalance()), 1250);
    // Unlike a refused connection, this request did reach origin 0. Sending it again on origin 1
    // is acceptable because it only reads.
    EXPECT_EQ(hits(0, kInfo), 1);
    EXPECT_EQ(client->baseUrl, origin(1));
    EXPECT_TRUE(log.contains("type=connectionError"));
}

TEST_F(CloudTransportTest, AReceiveTimeoutFailsOverForReadsButNeverResendsAnOrder)
{
    // A short receive time-out; the held answers make it certain where it fires.
    auto quick = makeClient(Millis(2'000));
    quick->baseUrl = origin(0);
    // Hides the fixture's client of the same name, so the rest of the test runs with the
    // two-second time-out.
    CloudRequest *client = quick.get();
    StandinFault hold;
    hold.pathPrefix = kInfo;
    hold.hold = true;
    // One request is held. The resend goes to origin 1, which has no fault, and is answered
    // normally.
    hold.remaining = 1;
    cloud.origin(0).setFault(hold);
    EXPECT_EQ(runTask(client->getUserBalance()), 1250);
    EXPECT_EQ(hits(0, kInfo), 1);
    EXPECT_EQ(hits(1, kInfo), 1);
    cloud.origin(0).releaseHeld();

    // An order: the server got it, the answer is lost. Not sent again, not elsewhere.
    client->baseUrl = origin(0);
    // The count is taken after this cancellation, so the order placed below must raise it by
    // exactly one.
    runTask(client->cancelOrder("2024110100030003"));
    const int orders = cloud.api().orderCount(CloudOperatorApi::kDemoEmail);
    hold.pathPrefix = "/api/v1/user/order/save";
    cloud.origin(0).setFault(hold);
    const auto error = failureOf(client->getTradeNo("month_price", 1, ""));
    ASSERT_TRUE(asHttpError(error)) << describeException(error);
    const auto kind = asHttpError(error)->kind();
    // Either time-out kind is accepted; what matters is that the order ends as a time-out and not
    // as a status or a parse error.
    EXPECT_TRUE(kind == HttpErrorKind::receiveTimeout || kind == HttpErrorKind::connectionTimeout) << httpErrorKindName(kind);
    cloud.origin(0).releaseHeld();
    // The server finishes the order on its own schedule after the release, when the client has
    // already given up, so the count has to be awaited. It proves that the order went through
    // although the caller saw a failure.
    ASSERT_TRUE(waitUntil([&] { return cloud.api().orderCount(CloudOperatorApi::kDemoEmail) == orders + 1; }));
    EXPECT_EQ(hits(0, "/api/v1/user/order/save"), 1);
    EXPECT_EQ(hits(1, "/api/v1/user/order/save"), 0);
    // The failed order must not move the base address either.
    EXPECT_EQ(client->baseUrl, origin(0));
}

TEST_F(CloudTransportTest, ACreatingCallWhoseAnswerIsLostIsSentOnceAndFailsAsANetworkFailure)
{
    // The server carries each request out and closes the connection without an answer: Qt would
    // send such a request again by itself, and the operator would create everything twice.
    DroppingServer dropping;
    struct Case
    {
        const char *path;
        std::function<QCoro::Task<void>()> call;
    };
    // Each entry is a coroutine lambda whose captured this lives in the lambda object, not in the
    // coroutine. The vector must therefore outlive each run, which it does by spanning the loop.
    const std::vector<Case> cases = {
        {"/api/v1/user/order/save",
         [this]() -> QCoro::Task<void> { co_await client->getTradeNo("month_price", 1, "SAVE10"); }},
        {"/api/v1/user/ticket/save",
         [this]() -> QCoro::Task<void> { co_await client->createTicket(1, "It stopped working", "Help"); }},
        {"/api/v1/user/transfer",
         [this]() -> QCoro::Task<void> { co_await client->transferCommissionToBalance(1000); }},
        {"/api/v1/passport/auth/register",
         [this]() -> QCoro::Task<void> { co_await client->register_("123456", "new@example.com", "", "secret-pass"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        client->baseUrl = dropping.baseUrl();
        const auto error = failureOf(c.call());
        ASSERT_TRUE(asHttpError(error)) << describeException(error);
        EXPECT_EQ(asHttpError(error)->kind(), HttpErrorKind::connectionError);
        EXPECT_FALSE(CloudRequest::errorMessage(error).empty());
        // A resend would follow within milliseconds; give it far longer.
        waitUntil([] { return false; }, std::chrono::milliseconds(500));
        // Counted only after the wait above, whose condition never holds and which therefore
        // serves as a plain delay. Counting earlier could miss a late resend.
        EXPECT_EQ(dropping.count(c.path), 1);
        EXPECT_EQ(client->baseUrl, dropping.baseUrl()) << "no other address was tried";
    }
    EXPECT_EQ(hits(0, "/api/v1/user/order/save") + hits(1, "/api/v1/user/order/save"), 0);
}

TEST_F(CloudTransportTest, AnAnswerPastTheCapIsRefusedAsItArrivesAndNotAskedForAgain)
{
    // An answer of 40 MiB, streamed.
    StandinResponse endless;
    endless.streamPieceBytes = 64 * 1024;
    // 640 pieces of 64 KiB make 40 MiB. The 16 MiB cap is reached after 256 of them, so the client
    // has to stop well before the end.
    endless.streamPieces = 640;
    endless.contentType = "application/octet-stream";
    cloud.origin(0).setResponse(kInfo, endless);
    // Clears the recorded peak, so that memory used by earlier tests does not count towards this
    // one.
    ASSERT_TRUE(PeakResident::reset());
    const qint64 before = PeakResident::currentBytes();
    const auto error = failureOf(client->getUserBalance());
    const qint64 grown = PeakResident::peakBytes() - before;
    ASSERT_TRUE(asHttpError(error)) << describeException(error);
    EXPECT_EQ(asHttpError(error)->kind(), HttpErrorKind::tooLarge);
    EXPECT_NE(CloudRequest::errorMessage(error).find("The answer is larger than 16 MiB"), std::string::npos)
        << CloudRequest::errorMessage(error);
    // An oversized answer would be just as large the second time, so it is neither repeated here
    // nor asked of origin 1.
    EXPECT_EQ(hits(0, kInfo), 1);
    EXPECT_EQ(hits(1, kInfo), 0);
    if (kPeakResidentMeaningful) {
        EXPECT_LT(grown, 96LL * 1024 * 1024);
    }
}

TEST_F(CloudTransportTest, AnOrderIsSentElsewhereWhenItNeverLeft)
{
    runTask(client->cancelOrder("2024110100030003"));
    const int orders = cloud.api().orderCount(CloudOperatorApi::kDemoEmail);
    // With the listener gone the connection is refused before a byte of the order is sent. Sending
    // it to origin 1 therefore cannot create a second order, unlike after a lost answer.
    cloud.origin(0).stop();
    const std::string tradeNo = runTask(client->getTradeNo("month_price", 1, ""));
    EXPECT_FALSE(tradeNo.empty());
    EXPECT_EQ(cloud.api().orderCount(CloudOperatorApi::kDemoEmail), orders + 1);
    EXPECT_EQ(client->baseUrl, origin(1));
}

TEST_F(CloudTransportTest, AStaleOriginReRunsOnTheCurrentAddressWithoutARecovery)
{
    StandinFault fault;
    fault.pathPrefix = kInfo;
    fault.hold = true;
    // The request is held first and answered with 502 on release, which makes the failure arrive
    // late.
    fault.status = 502;
    fault.remaining = 1;
    cloud.origin(0).setFault(fault);
    auto call = start(client->getUserBalance());
    // The request has to be at origin 0 before the base address changes; otherwise the call could
    // start on origin 1 and not fail at all.
    ASSERT_TRUE(waitUntil([&] { return hits(0, kInfo) == 1; }));
    // Meanwhile another call's failover moved the base address.
    client->baseUrl = origin(1);
    const int mirrorsBefore = mirrorHits();
    cloud.origin(0).releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return call->done; }));
    EXPECT_FALSE(call->error) << call->errorText();
    EXPECT_EQ(hits(1, kInfo), 1);
    // The failed address was no longer the current one, so the client went straight to the current
    // one without reading the mirrors.
    EXPECT_EQ(mirrorHits(), mirrorsBefore);
    EXPECT_TRUE(log.contains("↪️ 旧 BaseUrl 请求延迟失败，直接使用当前 BaseUrl 重试"));
}

TEST_F(CloudTransportTest, TwoCallsFailingTogetherShareOneRecovery)
{
    StandinFault fault;
    // The prefix covers both calls, and remaining = 2 holds one request of each.
    fault.pathPrefix = "/api/v1/user/";
    fault.hold = true;
    fault.status = 503;
    fault.remaining = 2;
    cloud.origin(0).setFault(fault);
    // The recovery waits at the mirrors until both failures have arrived.
    StandinFault mirrorHold;
    // Keeps the first recovery open. If it could finish early, the second failure would find the
    // base address already moved and take the stale-address path instead of joining.
    mirrorHold.hold = true;
    mirrorHold.remaining = 1;
    cloud.mirrors().setFault(mirrorHold);
    auto &lines = log;
    auto first = start(client->getUserBalance());
    auto second = start(client->getUserCommissionBalance());
    ASSERT_TRUE(waitUntil([&] { return hits(0, kInfo) == 2; }));
    cloud.origin(0).releaseHeld();
    // This line is logged by the call that joins the running recovery, so the mirror may be
    // released only after it appears.
    ASSERT_TRUE(waitUntil([&] { return lines.contains("⏳ 等待正在进行的 BaseUrl 恢复任务…"); }));
    cloud.mirrors().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return first->done && second->done; }));
    EXPECT_EQ(first->value, 1250) << first->errorText();
    EXPECT_EQ(second->value, 3600) << second->errorText();
    EXPECT_EQ(lines.count("🔄 BaseUrl 疑似失效"), 1);
    EXPECT_EQ(lines.count("⏳ 等待正在进行的 BaseUrl 恢复任务…"), 1);
    // One re-run for each of the two calls, both on the address found by the single recovery.
    EXPECT_EQ(hits(1, kInfo), 2);
}

TEST_F(CloudTransportTest, NoOtherAddressPassesTheOriginalFailureOn)
{
    Json only = cloud.defaultVersionData();
    // The recovery leaves out the failed address, so a list holding just origin 0 gives it no
    // candidate.
    only["loginDomains"] = Json::array({origin(0)});
    cloud.publishVersionData(only);
    cloud.origin(0).setResponse(kInfo, answer("{}", 502));
    const auto error = failureOf(client->getUserBalance());
    EXPECT_EQ(statusOf(error), 502);
    EXPECT_TRUE(log.contains("❌ 未找到不同于失败线路的可用 BaseUrl，返回原异常"));
    EXPECT_EQ(client->baseUrl, origin(0));
}

TEST_F(CloudTransportTest, ADirectFailureIsSentOnceThroughTheEnvironmentsProxy)
{
    CloudStandin proxy;
    proxy.start();
    // The proxy itself serves the operator's API, so a request for the dead address still gets a
    // real answer through it.
    cloud.api().attach(proxy);
    // The client's options look this member up at each request, so setting it after the client was
    // built takes effect.
    environmentProxy = [&](const QUrl &) { return "PROXY 127.0.0.1:" + std::to_string(proxy.port()); };
    Json only = cloud.defaultVersionData();
    const std::string dead = "http://127.0.0.1:" + std::to_string(refusedPort());
    only["loginDomains"] = Json::array({dead});
    // List and base address both name the dead port, so no failover can rescue the call and the
    // proxy is the remaining way.
    only["baseUrl"] = dead;
    cloud.publishVersionData(only);
    client->baseUrl = dead;

    EXPECT_EQ(runTask(client->getUserBalance()), 1250);
    ASSERT_EQ(proxy.hits().size(), 1u);
    EXPECT_TRUE(proxy.hits()[0].viaProxy);
    // Success through the proxy does not count as a new address.
    EXPECT_EQ(client->baseUrl, dead);

    // The proxied copy fails too: the caller sees the direct failure.
    proxy.setProxyStatus(502);
    const auto error = failureOf(client->getUserBalance());
    ASSERT_TRUE(asHttpError(error));
    EXPECT_EQ(asHttpError(error)->kind(), HttpErrorKind::connectionError);
}

TEST_F(CloudTransportTest, TheStandardProxyVariablesNameTheProxy)
{
    ::setenv("http_proxy", "http://127.0.0.1:3128", 1);
    ::setenv("no_proxy", "localhost,.internal.example", 1);
    // http_proxy is turned into a directive of the form "PROXY host:port", without the scheme.
    EXPECT_EQ(CloudRequest::environmentProxyDirective(QUrl("http://api.example.com/x")), "PROXY 127.0.0.1:3128");
    // The entry ".internal.example" matches as a suffix, so a.internal.example goes direct.
    EXPECT_EQ(CloudRequest::environmentProxyDirective(QUrl("http://a.internal.example/x")), "DIRECT");
    EXPECT_EQ(CloudRequest::environmentProxyDirective(QUrl("http://localhost/x")), "DIRECT");
    ::unsetenv("https_proxy");
    ::unsetenv("HTTPS_PROXY");
    ::unsetenv("all_proxy");
    ::unsetenv("ALL_PROXY");
    // http_proxy is still set but applies to http addresses only. The https and all-scheme
    // variables are removed above so that the machine's own settings cannot change the result.
    EXPECT_EQ(CloudRequest::environmentProxyDirective(QUrl("https://api.example.com/x")), "DIRECT");
    ::unsetenv("http_proxy");
    ::unsetenv("no_proxy");
}

TEST(CloudTransportRules, EnvelopeSuccessAndMessages)
{
    struct Case
    {
        const char *body;
        bool success;
    };
    // Data can overrule the status: an empty object or false fails even beside "success", while
    // null leaves the decision to the status. Data such as 1 or [0] is enough without a status.
    // The status word is case-sensitive, so "SUCCESS" fails.
    const Case cases[] = {
        {R"({"status":"success","data":{}})", false}, {R"({"data":1})", true},
        {R"({"status":1})", true},                    {R"({"status":"SUCCESS"})", false},
        {R"({"status":"fail","data":"  "})", false},  {R"({"data":[0]})", true},
        {R"({"status":"success","data":null})", true}, {R"({"data":false,"status":"success"})", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CloudRequest::_isApiSuccess(Json::parse(c.body)), c.success) << c.body;
    EXPECT_FALSE(CloudRequest::_isApiSuccess(Json()));

    // A blank message is passed over for the error field, whose text is trimmed.
    EXPECT_EQ(CloudRequest::_responseMessage(Json::parse(R"({"message":"  ","error":" boom "})")), "boom");
    EXPECT_EQ(CloudRequest::_responseMessage(Json::parse(R"({"message":12})")), "12");
    EXPECT_EQ(CloudRequest::_responseMessage(Json::parse(R"({"status":"fail"})")), std::nullopt);
    try {
        CloudRequest::_ensureApiSuccess(Json::parse(R"({"status":"fail"})"));
        FAIL();
    } catch (const CloudException &e) {
        EXPECT_STREQ(e.what(), "请求失败");
    }

    // The "Exception: " prefix is cut so that the user sees only the message itself.
    EXPECT_EQ(CloudRequest::errorMessage(std::make_exception_ptr(CloudException("Exception: 余额不足"))), "余额不足");
    EXPECT_EQ(CloudRequest::errorMessage(std::make_exception_ptr(CloudFormatError("bad"))), "数据异常");
    // A parse error gives the caller's own fallback text, here "x".
    EXPECT_EQ(CloudRequest::errorMessage(std::make_exception_ptr(CloudParseError("bad")), "x"), "x");
    EXPECT_EQ(CloudRequest::errorMessage(std::make_exception_ptr(std::logic_error("state"))), "数据异常");
}

TEST(CloudTransportRules, OriginsAndAuthenticatedForbidden)
{
    // Scheme and host become lower case, the default port 443 is dropped, and path, query and
    // fragment are cut. Below, 8080 is kept for http while 80 is dropped.
    EXPECT_EQ(CloudRequest::_uriOrigin(std::string("HTTPS://Api.Example.com:443/x?y#z")), "https://api.example.com");
    EXPECT_EQ(CloudRequest::_uriOrigin(std::string("http://a.example:8080/")), "http://a.example:8080");
    EXPECT_EQ(CloudRequest::_uriOrigin(std::string("http://a.example:80")), "http://a.example");
    EXPECT_EQ(CloudRequest::_uriOrigin(std::string("no-scheme")), std::nullopt);
    EXPECT_EQ(CloudRequest::_uriOrigin(std::string("")), std::nullopt);

    const QUrl user("https://a.example/api/v1/user/info");
    // The token is trimmed before it is judged: " t " counts as an authorization, two blanks do
    // not.
    EXPECT_TRUE(CloudRequest::shouldFailoverAuthenticatedRequest(std::string(" t "), 403, user));
    EXPECT_FALSE(CloudRequest::shouldFailoverAuthenticatedRequest(std::string("  "), 403, user));
    EXPECT_FALSE(CloudRequest::shouldFailoverAuthenticatedRequest(std::nullopt, 403, user));
    EXPECT_FALSE(CloudRequest::shouldFailoverAuthenticatedRequest(std::string("t"), 401, user));
    // A 403 from the sign-in path is an answer about the credentials, so it does not move the
    // client even with a token.
    EXPECT_FALSE(CloudRequest::shouldFailoverAuthenticatedRequest(
        std::string("t"), 403, QUrl("https://a.example/api/v1/passport/auth/login")));
    EXPECT_EQ(CloudRequest::_authorizationHeader({{"Accept", "*/*"}, {"AUTHORIZATION", "x"}, {"authorization", "y"}}), "x");
}

TEST(CloudTransportRules, FailuresThatAreNotHttpDecideByTheirText)
{
    // Default options suffice, as the helpers only classify the error and send nothing.
    CloudRequest cloud;
    struct Case
    {
        std::exception_ptr error;
        bool recoverable;
    };
    // The type is looked at before the text: a parse error mentioning a certificate is not
    // recoverable, while an AppError or an HTTP error of unknown kind is judged by its message. A
    // send time-out is recoverable whatever its text. "SocketException" matches by exact case, so
    // the lower-case spelling does not.
    const Case cases[] = {
        {std::make_exception_ptr(AppError("SocketException: reset")), true},
        {std::make_exception_ptr(AppError("Failed host lookup: x")), true},
        {std::make_exception_ptr(AppError("handshake: Bad Certificate")), true},
        {std::make_exception_ptr(AppError("TLS alert")), true},
        {std::make_exception_ptr(AppError("socketexception")), false},
        {std::make_exception_ptr(CloudParseError("certificate")), false},
        {std::make_exception_ptr(HttpError(HttpErrorKind::unknown, "HandshakeException: x")), true},
        {std::make_exception_ptr(HttpError(HttpErrorKind::unknown, "redirects")), false},
        {std::make_exception_ptr(HttpError(HttpErrorKind::sendTimeout, "x")), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cloud._isRecoverableBaseUrlFailure(c.error), c.recoverable) << describeException(c.error);
    // Same-address retries: not for recoverable failures and not for plain client errors.
    EXPECT_FALSE(cloud._shouldRetrySameBaseUrl(std::make_exception_ptr(HttpError(HttpErrorKind::connectionError, "x"))));
    EXPECT_TRUE(cloud._shouldRetrySameBaseUrl(std::make_exception_ptr(AppError("other"))));
}

} // namespace
