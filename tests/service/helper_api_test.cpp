// The helper's HTTP API against the running program: routing, Content-Type rule, body errors and
// the digest check, as one table.
#include "support/service_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace servicetest;

namespace {

// One helper process answers the rows in table order, so whatever an earlier request changes in it
// is still there for the later ones. Each row pairs a request, written out in braces or built by
// `post`, with the status, body and Content-Type that must come back. The expected texts are put
// together before the table from the digest of the real core. No row gets a core started: a start
// that parses names a missing file or one with other content, and ends in the digest refusal.
struct ApiCase
{
    const char *name;
    HttpRequest request;
    int status;
    std::string body;       // exact, or the beginning when `prefixOnly`
    bool prefixOnly = false;
    // Rows are filled by position, so one that needs another type must spell out `prefixOnly`
    // first, as the logs row does with `false`.
    std::string contentType = "text/plain; charset=utf-8";
};

// Without a `contentType` no such header is added to the request, which is not the same as an
// empty value: the row for a start without Content-Type depends on it.
HttpRequest post(const std::string &target, const std::string &body, std::optional<std::string> contentType = std::nullopt)
{
    HttpRequest request{"POST", target, {}, body};
    if (contentType)
        request.headers.emplace_back("Content-Type", *contentType);
    return request;
}

// The computed digest is never told: the refusal would otherwise reveal the digest of any file
// the helper can read.
std::string mismatch(const std::string &expected)
{
    // Only the digest the helper demands is filled in, so a missing file and a file with other
    // content must give the very same text.
    return "The SHA256 hash of the program requesting execution is: . The helper program only allows execution of "
           "applications with the SHA256 hash: "
        + expected + ".";
}

} // namespace

TEST(HelperApi, AnswersEveryRequestOfTheTable)
{
    TempDir dir;
    const std::string other = (dir.path() / "not-the-core").string();
    // The temporary stream is closed at the end of this statement, so the five bytes are on disk
    // before the helper can be asked about the file.
    std::ofstream(other) << "hello";
    const std::string missing = (dir.path() / "missing").string();
    const std::string digest = sha256OfFile(coreExecutable());
    const std::string refusedMissing = mismatch(digest);
    const std::string notAllowed = "HTTP method not allowed";
    const std::string unsupported = "The request's content-type is not supported";
    const std::string bad = "Request body deserialize error: ";

    HelperProcess::Options options;
    // Both `other` and `missing` lie in the allowed folder; outside it the helper would answer
    // with its folder refusal and the digest rows would not reach their check.
    options.args = {"--no-caller-check", "--core-folder", dir.path().string()};
    HelperProcess helper(options);
    ASSERT_GT(helper.port(), 0) << helper.errorOutput();

    const std::vector<ApiCase> cases = {
        // Logs come first: before any core output the ring is empty.
        {"logs before any output", {"GET", "/logs"}, 200, "", false, "text/plain"},
        {"ping", {"GET", "/ping"}, 200, digest},
        {"ping with trailing slash", {"GET", "/ping/"}, 200, digest},
        {"ping with more segments and a query", {"GET", "/ping/anything?x=1"}, 200, digest},
        {"ping in capitals", {"GET", "/PING"}, 405, notAllowed},
        {"root", {"GET", "/"}, 405, notAllowed},
        {"unknown path", {"GET", "/nowhere"}, 405, notAllowed},
        {"percent-encoded segment is not decoded", {"GET", "/%70ing"}, 405, notAllowed},
        {"HEAD is not GET", {"HEAD", "/ping"}, 405, ""},
        {"POST to ping", post("/ping", ""), 405, notAllowed},
        {"GET of start", {"GET", "/start"}, 405, notAllowed},
        {"PUT to ping", {"PUT", "/ping", {}, "x"}, 405, notAllowed},
        {"PUT anywhere", {"PUT", "/anything", {}, "x"}, 405, notAllowed},
        {"DELETE of stop", {"DELETE", "/stop"}, 405, notAllowed},
        {"OPTIONS of logs", {"OPTIONS", "/logs"}, 405, notAllowed},
        {"PATCH of start", {"PATCH", "/start", {}, startBody(missing, "1")}, 405, notAllowed},
        {"stop without a core", post("/stop", ""), 200, ""},
        {"stop ignores its body", post("/stop/x", "not json at all"), 200, ""},
        // Content-Type
        {"no Content-Type is JSON", post("/start", startBody(missing, "1")), 200, refusedMissing},
        {"JSON with charset", post("/start", startBody(missing, "1"), "application/json; charset=utf-8"), 200, refusedMissing},
        {"JSON in capitals", post("/start", startBody(missing, "1"), "APPLICATION/JSON"), 200, refusedMissing},
        {"text/plain", post("/start", startBody(missing, "1"), "text/plain"), 415, unsupported},
        {"another subtype", post("/start", startBody(missing, "1"), "application/ld+json"), 415, unsupported},
        {"malformed media type", post("/start", startBody(missing, "1"), "application/json; charset"), 415, unsupported},
        {"not a media type", post("/start", startBody(missing, "1"), "json"), 415, unsupported},
        // Body errors
        {"empty body", post("/start", ""), 400, bad + "EOF while parsing a value at line 1 column 0"},
        {"only path", post("/start", R"({"path":"/x"})"), 400, bad + "missing field `arg`", true},
        {"nothing", post("/start", "{}"), 400, bad + "missing field `path`", true},
        {"duplicate path", post("/start", R"({"path":"a","path":"b","arg":"1"})"), 400, bad + "duplicate field `path`", true},
        {"array too short", post("/start", R"(["/x"])"), 400, bad + "invalid length 1, expected struct StartParams with 2 elements", true},
        {"neither object nor array", post("/start", R"("text")"), 400, bad + R"(invalid type: string "text", expected struct StartParams)", true},
        {"field not a string", post("/start", "{\"path\":\"/x\",\n\"arg\":1}"), 400, bad + "invalid type: integer `1`, expected a string at line 2 column 7"},
        {"trailing characters", post("/start", startBody(missing, "1") + " x"), 400, bad + "trailing characters", true},
        {"array too long", post("/start", R"(["/x","1","2"])"), 400, bad + "trailing characters", true},
        {"broken JSON", post("/start", R"({"path":"/x",)"), 400, bad + "EOF while parsing an object", true},
        // Accepted shapes reach the digest check
        {"further keys are skipped", post("/start", R"({"x":[1,{"y":null}],"path":")" + missing + R"(","arg":"1","z":true})"), 200, refusedMissing},
        {"two-element array", post("/start", R"([")" + missing + R"(","1"])"), 200, refusedMissing},
        {"another file", post("/start", startBody(other, "1")), 200, mismatch(digest)},
        {"start path with more segments", post("/start/x?y=1", startBody(other, "1")), 200, mismatch(digest)},
    };

    for (const ApiCase &c : cases) {
        // The checks in the loop do not end the test, so a failure is reported with its row's name
        // and the remaining rows still run.
        SCOPED_TRACE(c.name);
        const HttpResponse response = exchange(helper.port(), c.request);
        EXPECT_EQ(response.status, c.status);
        if (c.prefixOnly) {
            // A response shorter than the expected beginning is compared whole and fails, as
            // `substr` from 0 cannot throw. The full body is printed because the comparison shows
            // only the cut part.
            EXPECT_EQ(response.body.substr(0, c.body.size()), c.body) << response.body;
        } else {
            EXPECT_EQ(response.body, c.body);
        }
        // For HEAD only the status and the empty body are checked. The other rows, refusals
        // included, must match the type exactly, charset parameter and all.
        if (c.request.method != "HEAD") {
            EXPECT_EQ(response.header("content-type"), c.contentType);
        }
    }
}
