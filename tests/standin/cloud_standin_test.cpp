/*
 * Runs an HTTP server on the loopback address and calls it with real clients. Responses are set by
 * path, before or after the start, and each request is recorded as a hit. A proxy status, while
 * set, answers proxied requests in place of the stored response, and a held response blocks its
 * client until it is released.
 */
#include <httplib.h>

#include <gtest/gtest.h>

#include "cloud_standin.h"

namespace {

TEST(CloudStandinTest, ServesDocumentsWithHeadersAndRecordsHits)
{
    CloudStandin server;
    StandinResponse doc;
    doc.body = "proxies: []\n";
    doc.userinfo = "upload=1; download=2; total=3; expire=4";
    doc.contentDisposition = "attachment; filename=\"a.yaml\"";
    server.setResponse("/sub", doc);
    StandinResponse gone;
    gone.status = 503;
    server.setResponse("/down", gone);
    const int port = server.start();
    ASSERT_GT(port, 0);

    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers{{"User-Agent", "tester/1"}};
    auto ok = client.Get("/sub", headers);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "proxies: []\n");
    EXPECT_EQ(ok->get_header_value("subscription-userinfo"), doc.userinfo);
    EXPECT_EQ(ok->get_header_value("content-disposition"), doc.contentDisposition);
    EXPECT_EQ(client.Get("/down")->status, 503);
    EXPECT_EQ(client.Get("/nothing")->status, 404);

    // The 503 and the 404 are recorded too, so a path without a response still leaves a hit.
    ASSERT_EQ(server.hits().size(), 3u);
    EXPECT_EQ(server.hits()[0].userAgent, "tester/1");
    EXPECT_EQ(server.hitCount("/sub"), 1);
}

TEST(CloudStandinTest, AnswersProxiedRequestsAndHoldsUntilReleased)
{
    CloudStandin server;
    StandinResponse held;
    held.body = "late";
    held.hold = true;
    server.setResponse("/held", held);
    const int port = server.start();

    // A proxy client sends the whole address; the stand-in serves it by path.
    httplib::Client viaProxy("127.0.0.1", port);
    // The path has a held response, but the proxy status answers first; otherwise this call would
    // block with nobody to release it.
    server.setProxyStatus(502);
    EXPECT_EQ(viaProxy.Get("http://sub.invalid/held")->status, 502);
    ASSERT_EQ(server.hits().size(), 1u);
    EXPECT_TRUE(server.hits()[0].viaProxy);
    EXPECT_EQ(server.hits()[0].path, "/held");

    server.setProxyStatus(std::nullopt);
    // The request below blocks this thread, so the release has to come from another. It waits for
    // a request in flight, as an earlier release could find nothing held.
    std::thread releaser([&] {
        while (server.inFlight() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.releaseHeld();
    });
    auto answer = viaProxy.Get("/held");
    releaser.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "late");
    EXPECT_EQ(server.maxInFlight(), 1);
}

} // namespace
