/*
 * Runs the IP check against seven local servers, one for each service position, and looks at the
 * result and at what the servers saw. Answers start out held, so a service stays silent until a
 * test replaces its answer or releases it. A test scripts the answers first, starts the check, and
 * then waits on the outcome or on the request counts. The outcomes told apart are a useful answer,
 * no data, which still counts as success, and cancellation, which is an error.
 */
#include <gtest/gtest.h>

#include "cloud_standin.h"
#include "request/request.h"
#include "request_test_support.h"
#include "support/async_test.h"
#include "support/qt_messages.h"

namespace {

using namespace std::chrono_literals;

class CheckIpTest : public ::testing::Test
{
protected:
    // One server per service, as in real use: Qt opens at most six connections to one server.
    void SetUp() override
    {
        // The seven positions keep their readers; only the addresses point at the stand-ins.
        ASSERT_EQ(request.ipCheckServices.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            servers.push_back(std::make_unique<CloudStandin>());
            servers[i]->start();
            // A service that a test doesn't script must not decide the race, so its default answer
            // is held back.
            servers[i]->setResponse("/json", held("{}"));
            request.ipCheckServices[i].url = QUrl(QString::fromStdString(servers[i]->baseUrl() + "/json"));
        }
    }
    void TearDown() override { releaseAll(); }

    void set(std::size_t i, StandinResponse response) { servers[i]->setResponse("/json", std::move(response)); }
    void releaseAll()
    {
        for (auto &server : servers)
            server->releaseHeld();
    }
    // The total covers the whole life of the fixture, so a test that runs a second check has to
    // compare with an earlier reading.
    std::size_t hits() const
    {
        std::size_t n = 0;
        for (const auto &server : servers)
            n += server->hits().size();
        return n;
    }
    int inFlight() const
    {
        int n = 0;
        for (const auto &server : servers)
            n += server->inFlight();
        return n;
    }
    static StandinResponse held(std::string body, int status = 200)
    {
        StandinResponse r = answer(std::move(body), status);
        r.contentType = "application/json";
        r.hold = true;
        return r;
    }
    static StandinResponse now(std::string body, int status = 200)
    {
        StandinResponse r = held(std::move(body), status);
        r.hold = false;
        return r;
    }

    // Members are destroyed in reverse order: the servers go first, then the overrides, which
    // refer to the request, and the request last.
    Request request;
    ScopedOverrides overrides{request, false, 0};
    std::vector<std::unique_ptr<CloudStandin>> servers;
};

TEST_F(CheckIpTest, FirstUsefulAnswerWinsAndTheOthersAreCancelled)
{
    // Position 3 answers with a body its reader refuses; position 5 answers usefully.
    set(2, now(R"({"ip": 5})"));
    set(4, now(R"({"query": "203.0.113.7", "countryCode": "JP"})"));
    CancelToken token;
    auto outcome = start(request.checkIp(token));
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->value->isSuccess());
    EXPECT_EQ(outcome->value->data, (IpInfo{"203.0.113.7", "JP"}));
    // The test never cancels this token; the check does so itself once it has a winner, while five
    // services are still being held.
    EXPECT_TRUE(token.isCancelled());
}

TEST_F(CheckIpTest, AllFailingGivesNoDataOnlyAfterTheLastFailure)
{
    // Positions 0 and 3 fail by status 503; 1, 2, 4 and 5 return 200 with an empty or unparsable
    // body. Position 6 holds a readable address, but its status 500 must make it a failure too.
    for (std::size_t i = 0; i < 6; ++i)
        set(i, now(i % 2 ? "not json" : "", i % 3 ? 200 : 503));
    set(6, held(R"({"ip": "1.2.3.4"})", 500));
    auto outcome = start(request.checkIp());
    // Seven hits with one still in flight means that six failures have been delivered and only the
    // last service is outstanding.
    ASSERT_TRUE(waitUntil([&] { return hits() == 7u && inFlight() == 1; }));
    EXPECT_FALSE(outcome->done);
    releaseAll();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_TRUE(outcome->value->isSuccess());
    EXPECT_EQ(outcome->value->data, std::nullopt);
}

TEST_F(CheckIpTest, CancelledOrSilentChecks)
{
    CancelToken token;
    auto cancelled = start(request.checkIp(token));
    // Cancelling only after all seven requests have arrived exercises the case where every service
    // is really waiting.
    ASSERT_TRUE(waitUntil([&] { return inFlight() == 7; }));
    token.cancel();
    ASSERT_TRUE(waitUntil([&] { return cancelled->done; }));
    EXPECT_EQ(cancelled->value->type, ResultType::error);
    EXPECT_EQ(cancelled->value->message, "cancelled");
    releaseAll();

    // Nobody answers: every service gives up after ten seconds, and the check ends with no data.
    ScopedVirtualScheduler clock;
    // The cancelled check has already left its hits on the servers, so the next one is recognised
    // by seven more, not by seven in total.
    const auto before = hits();
    auto silent = start(request.checkIp());
    ASSERT_TRUE(waitUntil([&] { return hits() == before + 7; }));
    // 9999 ms plus 1 ms lands exactly on the ten second limit, so the pair of steps catches a
    // limit that is shorter or longer.
    clock->advance(9999ms);
    EXPECT_FALSE(silent->done);
    clock->advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return silent->done; }));
    EXPECT_TRUE(silent->value->isSuccess());
    EXPECT_EQ(silent->value->data, std::nullopt);
}

// Positions the operator gives no address are never asked: with one service configured, its
// answer decides, and a check cancelled at once (a newer check, the proxy stopped) leaves Qt
// nothing to complain of.
TEST_F(CheckIpTest, PositionsWithoutAnAddressAreNotAsked)
{
    for (std::size_t i = 1; i < 7; ++i)
        request.ipCheckServices[i].url = QUrl();
    QtMessages messages;
    for (int round = 0; round < 3; ++round) {
        CancelToken token;
        auto cancelled = start(request.checkIp(token));
        // No wait comes before this, so the cancellation may hit a request that has not reached
        // the server yet.
        token.cancel();
        ASSERT_TRUE(waitUntil([&] { return cancelled->done; }));
        EXPECT_EQ(cancelled->value->message, "cancelled");
    }
    releaseAll();

    set(0, now(R"({"ip": "198.51.100.4", "country_code": "NL"})"));
    auto answered = start(request.checkIp());
    ASSERT_TRUE(waitUntil([&] { return answered->done; }));
    EXPECT_EQ(answered->value->data, (IpInfo{"198.51.100.4", "NL"}));

    set(0, now("{}", 503));
    auto failed = start(request.checkIp());
    ASSERT_TRUE(waitUntil([&] { return failed->done; }));
    EXPECT_TRUE(failed->value->isSuccess());
    EXPECT_EQ(failed->value->data, std::nullopt);

    // The condition is never true, so this just lets events run for 300 ms, giving late Qt
    // messages time to show up before the lines are read.
    waitUntil([] { return false; }, 300ms);
    for (const auto &line : messages.lines())
        EXPECT_EQ(line.find("Internal problem"), std::string::npos) << line;
    for (std::size_t i = 1; i < 7; ++i)
        EXPECT_TRUE(servers[i]->hits().empty());

    // With no address at all there is no answer or failure to wait for, and the check must still
    // finish. The reader is only copied to fill the struct.
    request.ipCheckServices.assign(7, Request::IpCheckService{QUrl(), request.ipCheckServices[0].reader});
    auto unconfigured = start(request.checkIp());
    ASSERT_TRUE(waitUntil([&] { return unconfigured->done; }));
    EXPECT_TRUE(unconfigured->value->isSuccess());
    EXPECT_EQ(unconfigured->value->data, std::nullopt);
}

} // namespace
