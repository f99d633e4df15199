// Who may call the helper: no web pages, no foreign Host, only the host program beside the helper,
// and no oversized bodies.
#include "support/service_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

using namespace servicetest;

namespace {

struct RefusalCase
{
    const char *name;
    HttpRequest request;
    int status;
    std::string body;
};

} // namespace

TEST(CallerRefusal, RefusesWebPagesForeignHostsAndLargeBodies)
{
    HelperProcess helper;
    const int port = helper.port();
    ASSERT_GT(port, 0);
    const std::string fromWebPage = "Requests from web pages are not accepted";
    const std::string foreignHost = "The Host header does not name the helper";
    const std::string tooLarge = "Request body larger than 65536 bytes";

    const std::vector<RefusalCase> cases = {
        {"Origin on ping", {"GET", "/ping", {{"Origin", "http://example.com"}}}, 403, fromWebPage},
        {"Origin on start", {"POST", "/start", {{"Origin", "null"}, {"Content-Type", "text/plain"}}, startBody("/x", "1")}, 403, fromWebPage},
        {"Origin on stop", {"POST", "/stop", {{"Origin", "http://127.0.0.1:" + std::to_string(port)}}, ""}, 403, fromWebPage},
        {"Host by name", {"GET", "/ping", {{"Host", "localhost:" + std::to_string(port)}}}, 403, foreignHost},
        {"Host of another port", {"GET", "/ping", {{"Host", "127.0.0.1:" + std::to_string(port + 1)}}}, 403, foreignHost},
        {"rebinding name", {"GET", "/logs", {{"Host", "attacker.example"}}}, 403, foreignHost},
        {"no Host", {"GET", "/ping", {}, std::nullopt, false}, 403, foreignHost},
        {"body over 64 KiB", {"POST", "/start", {}, std::string(64 * 1024 + 1, ' ')}, 413, tooLarge},
        {"body over 64 KiB to stop", {"POST", "/stop", {}, std::string(100 * 1024, 'x')}, 413, tooLarge},
        {"body of exactly 64 KiB is read", {"POST", "/start", {}, std::string(64 * 1024, ' ')}, 400,
         "Request body deserialize error: EOF while parsing a value at line 1 column 65536"},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse response = exchange(port, c.request);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
    }
}

TEST(CallerRefusal, AcceptsOnlyTheHostProgramBesideTheHelper)
{
    // A helper installed in a folder of its own, with a host program "orvane" beside it (this test
    // executable under that name, acting as a plain client), and the same client under another name.
    TempDir install;
    const auto helperCopy = install.path() / "VantorHelperService";
    const auto host = install.path() / "orvane";
    const auto stranger = install.path() / "stranger";
    std::filesystem::copy_file(helperExecutable(), helperCopy);
    std::filesystem::copy_file("/proc/self/exe", host);
    std::filesystem::copy_file("/proc/self/exe", stranger);
    for (const auto &file : {helperCopy, host, stranger})
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);

    HelperProcess::Options options;
    options.args = {};
    options.executable = helperCopy;
    HelperProcess helper(options);
    ASSERT_GT(helper.port(), 0) << helper.errorOutput();

    // Anyone else is dropped as soon as the connection is accepted: the request is never read,
    // so there is no answer at all.
    const std::string digest = sha256OfFile(coreExecutable());
    EXPECT_EQ(runAsClient(host, helper.port()).output, "200 " + digest + "\n");
    EXPECT_EQ(runAsClient(stranger, helper.port()).output, "no answer\n");
    EXPECT_THROW(exchange(helper.port(), {"GET", "/ping"}), std::runtime_error);
    EXPECT_EQ(runAsClient(host, helper.port()).output, "200 " + digest + "\n") << "the helper keeps serving its host";
}
