// Starting and stopping the real stand-in core through the running helper, and the error output
// it keeps.
#include "support/service_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <signal.h>

using namespace servicetest;

namespace {

// Runs helper processes and judges them from outside, through their HTTP answers, their exit codes
// and the state of the core they start. A ControlListener must exist before a start is posted,
// because its port travels in the request body. The core connects back to it, and that connection
// yields the core's process id and shows whether the core still lives. Effects that an answer
// promises are checked at once, while those that arrive in their own time, such as log lines, are
// polled with waitFor.
std::string coreLines(int from, int to)
{
    std::string out;
    for (int i = from; i <= to; ++i)
        out += (i > from ? "\n" : "") + std::string("stand-in core line ") + std::to_string(i) + "\n";
    return out;
}

HelperProcess::Options writingLines(int lines)
{
    HelperProcess::Options options;
    // The helper starts the core, so the setting is placed in the helper's environment to reach
    // it.
    options.env = {"VANTOR_STANDIN_STDERR_LINES=" + std::to_string(lines)};
    return options;
}

std::string logsOf(const HelperProcess &helper)
{
    return exchange(helper.port(), {"GET", "/logs"}).body;
}

// Starts the core against a control listener and returns the core's connection.
int startCore(const HelperProcess &helper, ControlListener &control)
{
    const HttpResponse answer = postStart(helper.port(), startBody(coreExecutable().string(), std::to_string(control.port())));
    // EXPECT is used because a fatal ASSERT cannot return from a function with a result. Callers
    // check for a negative connection themselves.
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "") << "the core was refused";
    return control.acceptCore();
}

} // namespace

TEST(CoreGateway, StartRunsTheCoreAndStopEndsAndReapsIt)
{
    HelperProcess helper(writingLines(101));
    ControlListener control;
    const int connection = startCore(helper, control);
    ASSERT_GE(connection, 0) << "the core never connected";
    // Taken while the core is connected, since the id is needed after the stop to see that the
    // process is gone.
    const pid_t core = ControlListener::peerProcess(connection);
    ASSERT_GT(core, 0);
    EXPECT_TRUE(ControlListener::isOpen(connection));

    // 101 lines: the ring keeps the last 100, each entry ending in a line feed, joined by one.
    const std::string expected = coreLines(2, 101);
    EXPECT_TRUE(waitFor([&] { return logsOf(helper) == expected; })) << logsOf(helper);

    const HttpResponse stop = exchange(helper.port(), {"POST", "/stop", {}, ""});
    EXPECT_EQ(stop.status, 200);
    EXPECT_EQ(stop.body, "");
    // The answer comes only after the core has ended and been waited for.
    EXPECT_FALSE(processExists(core));
    EXPECT_TRUE(ControlListener::waitClosed(connection));
    EXPECT_EQ(logsOf(helper), expected) << "stopping does not clear the ring";
}

TEST(CoreGateway, TwoLinesAreSeparatedByAnEmptyLine)
{
    HelperProcess helper(writingLines(2));
    ControlListener control;
    ASSERT_GE(startCore(helper, control), 0);
    // The text is spelled out instead of built with coreLines, so the separator is pinned
    // independently of that function.
    EXPECT_TRUE(waitFor([&] { return logsOf(helper) == "stand-in core line 1\n\nstand-in core line 2\n"; })) << logsOf(helper);
}

TEST(CoreGateway, SecondStartReplacesTheFirstCoreWithoutOrphan)
{
    HelperProcess helper;
    ControlListener first, second;
    const int firstConnection = startCore(helper, first);
    ASSERT_GE(firstConnection, 0);
    const pid_t firstCore = ControlListener::peerProcess(firstConnection);
    ASSERT_GT(firstCore, 0);

    // The second start names another port, so a connection on this listener cannot come from the
    // first core.
    const int secondConnection = startCore(helper, second);
    ASSERT_GE(secondConnection, 0);
    EXPECT_FALSE(processExists(firstCore)) << "the first core was ended and waited for before the second start answered";
    EXPECT_TRUE(ControlListener::waitClosed(firstConnection));
    const pid_t secondCore = ControlListener::peerProcess(secondConnection);
    EXPECT_TRUE(processExists(secondCore));
    EXPECT_TRUE(ControlListener::isOpen(secondConnection));
}

TEST(CoreGateway, OverlappingStartsLeaveExactlyOneCore)
{
    HelperProcess helper;
    constexpr int kStarts = 4;
    std::vector<std::unique_ptr<ControlListener>> controls;
    std::vector<std::future<HttpResponse>> answers;
    for (int i = 0; i < kStarts; ++i) {
        controls.push_back(std::make_unique<ControlListener>());
        const std::string body = startBody(coreExecutable().string(), std::to_string(controls.back()->port()));
        // The async policy gives each request its own thread; a deferred one would run only at
        // get(), one after the other. The body is captured by value because the local string ends
        // with this loop round.
        answers.push_back(std::async(std::launch::async, [&helper, body] { return postStart(helper.port(), body); }));
    }
    for (auto &answer : answers)
        EXPECT_EQ(answer.get().body, "");

    // Replaced cores were ended before the later starts answered (some never connected); only the
    // core of the last stored start stays connected.
    std::vector<int> connections;
    EXPECT_TRUE(waitFor([&] {
        for (auto &control : controls) {
            // A zero timeout keeps one silent listener from holding up the others. Accepted
            // connections are kept across polls, so with three accepted and two of them closed the
            // count is 1 and the wait ends.
            const int connection = control->acceptCore(std::chrono::milliseconds(0));
            if (connection >= 0)
                connections.push_back(connection);
        }
        return std::count_if(connections.begin(), connections.end(), ControlListener::isOpen) == 1;
    }));
    exchange(helper.port(), {"POST", "/stop", {}, ""});
    EXPECT_TRUE(waitFor([&] { return std::none_of(connections.begin(), connections.end(), ControlListener::isOpen); }));
}

TEST(CoreGateway, FailedCreationIsAnsweredAndLogged)
{
    // The same bytes as the core (so the digest matches), but not executable.
    TempDir dir;
    const auto copy = dir.path() / "VantorCore";
    std::filesystem::copy_file(coreExecutable(), copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    HelperProcess::Options options;
    options.args = {"--no-caller-check", "--core-folder", dir.path().string()};
    HelperProcess helper(options);
    // Port 1 is just a filler, as this core never gets far enough to connect.
    const HttpResponse answer = postStart(helper.port(), startBody(copy.string(), "1"));
    // A failed creation still answers 200, so only the body tells it from a success. The log entry
    // holds the same text plus a line feed.
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "Permission denied (os error 13)");
    EXPECT_EQ(logsOf(helper), "Permission denied (os error 13)\n");
}

TEST(CoreGateway, StopSignalsEndTheCoreAndTheHelperWithCodeZero)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Each signal ends its helper, so every round needs a new one.
        HelperProcess helper;
        ControlListener control;
        const int connection = startCore(helper, control);
        ASSERT_GE(connection, 0);
        const pid_t core = ControlListener::peerProcess(connection);

        EXPECT_EQ(helper.stopWith(signal), 0);
        EXPECT_TRUE(ControlListener::waitClosed(connection));
        // Polled, unlike after /stop, because no HTTP answer here marks the moment when the core
        // has been waited for.
        EXPECT_TRUE(waitFor([&] { return !processExists(core); }));
    }
}

TEST(CoreGateway, TakenPortEndsTheHelperWithAnError)
{
    HelperProcess first;
    HelperProcess::Options options;
    // The first helper stays alive to the end of the test and so keeps this port taken while the
    // second one tries it.
    options.port = first.port();
    HelperProcess second(options);
    EXPECT_EQ(second.waitForExit(), 1);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix,
    // whatever text follows.
    EXPECT_EQ(second.errorOutput().rfind("Error:", 0), 0u) << second.errorOutput();
}
