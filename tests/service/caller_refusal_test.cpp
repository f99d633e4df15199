// Who may call the helper: no web pages, no foreign Host, only the host program beside the helper,
// and no oversized bodies.
#include "support/service_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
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
    // The host program beside the helper, and the same client under another name.
    HostInstall install;
    const auto host = install.host();
    const auto stranger = install.folder() / "stranger";
    std::filesystem::copy_file(host, stranger);
    HelperProcess helper(install.options());
    ASSERT_GT(helper.port(), 0) << helper.errorOutput();

    // Anyone else is dropped as soon as the connection is accepted: the request is never read,
    // so there is no answer at all.
    const std::string digest = sha256OfFile(coreExecutable());
    EXPECT_EQ(runAsClient(host, helper.port()).output, "200 " + digest + "\n");
    EXPECT_EQ(runAsClient(stranger, helper.port()).output, "no answer\n");
    EXPECT_THROW(exchange(helper.port(), {"GET", "/ping"}), std::runtime_error);
    EXPECT_EQ(runAsClient(host, helper.port()).output, "200 " + digest + "\n") << "the helper keeps serving its host";
}

namespace {

// A script that connects to the helper, writes a start of the core toward its own control port
// and then replaces itself with the host program, keeping the connection open in it. With
// `leaveCopy` a forked child of the script keeps a copy of the connection as well.
const char *const kExecingScript = R"(
import os, socket, sys, time
port, body, host, leave_copy = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4] == "1"
conn = socket.create_connection(("127.0.0.1", port))
conn.set_inheritable(True)
conn.sendall(("POST /start HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\n"
              "Content-Length: %d\r\n\r\n%s" % (port, len(body), body)).encode())
if leave_copy and os.fork() == 0:
    time.sleep(1.5)
    os._exit(0)
os.execv(host, [host])
)";

} // namespace

TEST(CallerRefusal, AScriptThatExecsTheHostAfterWritingItsRequestStartsNoCore)
{
    HostInstall install;
    HelperProcess helper(install.options());
    ASSERT_GT(helper.port(), 0) << helper.errorOutput();
    TempDir scratch;
    const auto script = scratch.path() / "exec_host.py";
    std::ofstream(script) << kExecingScript;
    const std::string digest = sha256OfFile(coreExecutable());

    // Several at once, each toward a control port of its own; the host program they become pings
    // on a connection of its own and stays alive a while with the script's connection.
    struct Attempt
    {
        bool leaveCopy;
        ControlListener control;
        FILE *pipe = nullptr;
    };
    std::vector<std::unique_ptr<Attempt>> attempts;
    for (int i = 0; i < 6; ++i) {
        attempts.push_back(std::make_unique<Attempt>());
        Attempt &attempt = *attempts.back();
        attempt.leaveCopy = i % 2 == 1;
        const std::string body = startBody(install.core().string(), std::to_string(attempt.control.port()));
        const std::string command = clientEnvironment(helper.port(), {}, 1500) + "/usr/bin/python3 '" + script.string() + "' "
            + std::to_string(helper.port()) + " '" + body + "' '" + install.host().string() + "' " + (attempt.leaveCopy ? "1" : "0") + " 2>/dev/null";
        attempt.pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(attempt.pipe, nullptr);
    }
    // Once they have ended, whatever the helper made of their requests has been done.
    for (auto &attempt : attempts) {
        SCOPED_TRACE(attempt->leaveCopy ? "with a forked copy" : "alone");
        char line[256] = {};
        EXPECT_NE(std::fgets(line, sizeof line, attempt->pipe), nullptr);
        EXPECT_EQ(std::string(line), "200 " + digest + "\n") << "the host program itself is served meanwhile";
        ::pclose(attempt->pipe);
    }
    for (auto &attempt : attempts) {
        SCOPED_TRACE(attempt->leaveCopy ? "with a forked copy" : "alone");
        EXPECT_LT(attempt->control.acceptCore(std::chrono::milliseconds(100)), 0) << "a core was started for the script";
    }

    // The host program's own start still runs the core.
    ControlListener control;
    const std::string body = startBody(install.core().string(), std::to_string(control.port()));
    const std::string command = clientEnvironment(helper.port(), body) + "'" + install.host().string() + "' 2>/dev/null";
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    EXPECT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    ::pclose(pipe);
    EXPECT_EQ(std::string(line), "200 \n");
    EXPECT_GE(control.acceptCore(), 0) << "the host program's start ran no core";
}
