/*
 * Exercises the calls that start, stop and ping the helper service, with a local server playing
 * the helper and a small file playing the core. For start and stop, an empty body means success
 * and any text is the reason for a refusal. A ping succeeds only if the helper returns the digest
 * of the core file that the path provider names.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "cloud_standin.h"
#include "request/helper_ping.h"
#include "request/request.h"
#include "request_test_support.h"
#include "support/async_test.h"

namespace {

using namespace std::chrono_literals;

// SHA-256 of the three bytes "abc".
const std::string kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class HelperServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        corePath = dir.filePath("VantorCore");
        QFile core(corePath);
        ASSERT_TRUE(core.open(QIODevice::WriteOnly));
        // The content is fixed so that its digest is known in advance; closing the file flushes it
        // before anything reads it back.
        core.write("abc");
        core.close();
        helper.start();
        request.setHelperBaseUrl(QUrl(QString::fromStdString(helper.baseUrl())));
        request.setCorePathProvider([this] { return corePath; });
    }
    void TearDown() override { helper.releaseHeld(); }

    QTemporaryDir dir;
    QString corePath;
    CloudStandin helper;
    // Declared last and so destroyed first, while the server and the folder it works with still
    // exist.
    Request request;
};

TEST_F(HelperServiceTest, StartSendsPathAndArgumentAndReadsTheAnswer)
{
    helper.setResponse("/start", answer(""));
    EXPECT_TRUE(runTask(request.startCoreByHelper("53124")));
    const auto hit = helper.hits().back();
    EXPECT_EQ(hit.method, "POST");
    EXPECT_EQ(hit.contentType, "application/json");
    // Comparing parsed values ignores spacing, but ordered_json also compares key order, so "path"
    // has to come before "arg".
    EXPECT_EQ(nlohmann::ordered_json::parse(hit.body),
              (nlohmann::ordered_json{{"path", corePath.toStdString()}, {"arg", "53124"}}));

    LogCapture log;
    helper.setResponse("/start", answer("digest mismatch"));
    EXPECT_FALSE(runTask(request.startCoreByHelper("1")));
    EXPECT_TRUE(log.contains("Privileged helper rejected core start: digest mismatch"));
    // The body is empty, which would mean success, so this refusal can only come from the status.
    helper.setResponse("/start", answer("", 500));
    EXPECT_FALSE(runTask(request.startCoreByHelper("1")));

    helper.setResponse("/stop", answer(""));
    EXPECT_TRUE(runTask(request.stopCoreByHelper()));
    helper.setResponse("/stop", answer("not running"));
    EXPECT_FALSE(runTask(request.stopCoreByHelper()));
}

TEST_F(HelperServiceTest, PingMatchesTheCoreDigestExactly)
{
    EXPECT_EQ(request.getRuntimeCoreSha256(), kAbcDigest);
    struct Case
    {
        std::string body;
        int status;
        bool expected;
    };
    std::string upper = kAbcDigest;
    for (auto &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A trailing line break is tolerated, but the digest's letter case is not, and a matching
    // digest does not make up for a 503.
    const std::vector<Case> cases = {
        {kAbcDigest, 200, true},
        {kAbcDigest + "\r\n", 200, true},
        {upper, 200, false},
        {std::string(64, '0'), 200, false},
        {"", 200, false},
        {kAbcDigest, 503, false},
    };
    for (const auto &c : cases) {
        helper.setResponse("/ping", answer(c.body, c.status));
        EXPECT_EQ(runTask(request.pingHelper()), c.expected) << c.body << " " << c.status;
    }

    // The listener check joins the ping: a good digest from the wrong process is refused.
    helper.setResponse("/ping", answer(kAbcDigest));
    bool ownedByHelper = false;
    // The callback reads the flag by reference, so the same object gives a different result once
    // the flag changes, although the helper's answer stays the same.
    RequestHelperPing ping(request, [&]() -> QCoro::Task<bool> { co_return ownedByHelper; });
    EXPECT_FALSE(runTask(ping.ping()));
    ownedByHelper = true;
    EXPECT_TRUE(runTask(ping.ping()));
}

TEST_F(HelperServiceTest, NoHelperMeansFalseWithinTwoSeconds)
{
    request.setHelperBaseUrl(QUrl("http://127.0.0.1:" + QString::number(refusedPort())));
    EXPECT_FALSE(runTask(request.pingHelper()));
    EXPECT_FALSE(runTask(request.startCoreByHelper("1")));
    EXPECT_FALSE(runTask(request.stopCoreByHelper()));

    // A helper that never answers: given up after two seconds.
    ScopedVirtualScheduler clock;
    request.setHelperBaseUrl(QUrl(QString::fromStdString(helper.baseUrl())));
    StandinResponse silent = answer(kAbcDigest);
    silent.hold = true;
    helper.setResponse("/ping", silent);
    auto outcome = start(request.pingHelper());
    // The request has to be waiting at the helper before the clock moves; 1999 ms plus 1 ms then
    // meets the two second limit exactly.
    ASSERT_TRUE(waitUntil([&] { return helper.inFlight() == 1; }));
    clock->advance(1999ms);
    EXPECT_FALSE(outcome->done);
    clock->advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_FALSE(*outcome->value);
}

TEST_F(HelperServiceTest, UnreadableCoreMakesThePingFail)
{
    // The helper still returns the digest that matched before, so the failure can only come from
    // the core file that can't be read.
    request.setCorePathProvider([this] { return dir.filePath("missing"); });
    helper.setResponse("/ping", answer(kAbcDigest));
    EXPECT_FALSE(runTask(request.pingHelper()));
}

} // namespace
