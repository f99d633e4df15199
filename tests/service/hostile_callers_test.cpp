// What a hostile local process may try against the helper: odd files and arguments in a start,
// slow connections, rewriting the core file around the digest, and killing the helper.
#include "support/service_test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace servicetest;
using namespace std::chrono_literals;

namespace {

const std::string kNotRegular = "The program requesting execution is not a regular file.";
const std::string kBadArgument = "The argument of the program requesting execution must be a port number from 1 to 65535.";

std::string outside(const std::filesystem::path &folder)
{
    return "The helper program only allows execution of programs in the folder " + folder.string() + ".";
}

const std::string &coreDigest()
{
    static const std::string digest = sha256OfFile(coreExecutable());
    return digest;
}

std::string mismatch()
{
    return "The SHA256 hash of the program requesting execution is: . The helper program only allows execution of "
           "applications with the SHA256 hash: "
        + coreDigest() + ".";
}

HelperProcess::Options withCoreFolder(const std::filesystem::path &folder)
{
    HelperProcess::Options options;
    options.args = {"--no-caller-check", "--core-folder", folder.string()};
    return options;
}

void copyExecutable(const std::filesystem::path &from, const std::filesystem::path &to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(to, std::filesystem::perms::owner_all);
}

// Connections that send a request one byte at a time, far too slowly, and connect again whenever
// the helper drops them.
class Dribblers
{
public:
    Dribblers(int port, int count)
    {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, port] { run(port); });
    }
    ~Dribblers()
    {
        stop_ = true;
        for (auto &thread : threads_)
            thread.join();
    }
    int dropped() const { return dropped_; }

private:
    void run(int port)
    {
        const std::string request = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Slow: 1\r\n\r\n";
        while (!stop_) {
            const int fd = connectTo(port);
            if (fd < 0) {
                std::this_thread::sleep_for(50ms);
                continue;
            }
            std::size_t sent = 0;
            while (!stop_) {
                if (::send(fd, request.data() + sent % request.size(), 1, MSG_NOSIGNAL) != 1 || !ControlListener::isOpen(fd)) {
                    ++dropped_;
                    break;
                }
                ++sent;
                std::this_thread::sleep_for(150ms);
            }
            ::close(fd);
            std::this_thread::sleep_for(200ms);
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> dropped_{0};
    std::vector<std::thread> threads_;
};

std::string readText(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the content over the file in place (same file, no new name), as its owner could.
bool overwriteInPlace(const std::filesystem::path &file, const std::string &content)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::pwrite(fd, content.data(), content.size(), 0) == ssize_t(content.size()) && ::ftruncate(fd, off_t(content.size())) == 0;
    ::close(fd);
    return ok;
}

} // namespace

TEST(StartRules, OnlyAPortArgumentAndARegularFileInTheAllowedFolderReachTheDigest)
{
    TempDir allowed, elsewhere;
    const auto core = allowed.path() / "VantorCore";
    copyExecutable(coreExecutable(), core);
    copyExecutable(coreExecutable(), elsewhere.path() / "VantorCore");
    ASSERT_EQ(::mkfifo((allowed.path() / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(allowed.path() / "folder");
    std::filesystem::create_symlink(coreExecutable(), allowed.path() / "link-to-outside");
    std::ofstream(allowed.path() / "notes.txt") << "not the core";
    const std::string passwdDigest = sha256OfFile("/etc/passwd");

    HelperProcess helper(withCoreFolder(allowed.path()));
    ASSERT_GT(helper.port(), 0) << helper.errorOutput();
    const std::string real = allowed.path().string();

    struct Case
    {
        const char *name;
        std::string path;
        std::string arg;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"endless device", "/dev/zero", "1", kNotRegular},
        {"FIFO without a writer", real + "/fifo", "1", kNotRegular},
        {"folder", real + "/folder", "1", kNotRegular},
        {"the core outside the folder", (elsewhere.path() / "VantorCore").string(), "1", outside(allowed.path())},
        {"a link inside leading outside", real + "/link-to-outside", "1", outside(allowed.path())},
        {"a readable system file", "/etc/passwd", "1", outside(allowed.path())},
        {"another file inside", real + "/notes.txt", "1", mismatch()},
        {"a missing file inside", real + "/missing", "1", mismatch()},
        {"options as argument", core.string(), "-d /etc", kBadArgument},
        {"port zero", core.string(), "0", kBadArgument},
        {"port above the range", core.string(), "65536", kBadArgument},
        {"empty argument", core.string(), "", kBadArgument},
        {"signed", core.string(), "+80", kBadArgument},
        {"leading zero", core.string(), "080", kBadArgument},
        {"trailing space", core.string(), "80 ", kBadArgument},
        {"bad argument is checked before the file", "/dev/zero", "x", kBadArgument},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse answer = postStart(helper.port(), startBody(c.path, c.arg));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, c.answer);
        EXPECT_EQ(answer.body.find(passwdDigest), std::string::npos);
        // Nothing above may pin a worker or end the helper.
        EXPECT_EQ(exchange(helper.port(), {"GET", "/ping"}).body, coreDigest());
    }

    // The core itself, also through a path that leaves the folder and comes back, is started.
    ControlListener control;
    const std::string roundabout = real + "/folder/../VantorCore";
    EXPECT_EQ(postStart(helper.port(), startBody(roundabout, std::to_string(control.port()))).body, "");
    EXPECT_GE(control.acceptCore(), 0) << "the core never connected";
}

TEST(SlowCallers, PingAnswersWithinTwoSecondsWhileEightConnectionsDribble)
{
    // Connections the helper has to read (its caller check off): each is cut at the request
    // deadline, and the workers left over answer the ping at once.
    HelperProcess helper;
    ASSERT_GT(helper.port(), 0);
    const std::string &digest = coreDigest();
    {
        Dribblers dribblers(helper.port(), 8);
        std::this_thread::sleep_for(300ms);
        for (int i = 0; i < 6; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            const HttpResponse ping = exchange(helper.port(), {"GET", "/ping"});
            const auto took = std::chrono::steady_clock::now() - begin;
            EXPECT_EQ(ping.body, digest);
            EXPECT_LT(took, 2s) << "ping " << i;
            std::this_thread::sleep_for(700ms);
        }
        EXPECT_TRUE(waitFor([&] { return dribblers.dropped() >= 8; })) << "slow requests must be cut off";
    }

    // With the caller check on, the same connections from a foreign program are dropped before
    // anything is read, and the host program's ping gets through.
    HostInstall install;
    HelperProcess guarded(install.options());
    ASSERT_GT(guarded.port(), 0) << guarded.errorOutput();
    Dribblers dribblers(guarded.port(), 8);
    EXPECT_TRUE(waitFor([&] { return dribblers.dropped() >= 8; })) << "foreign connections must be dropped";
    for (int i = 0; i < 3; ++i) {
        // Timed from the client's connection: starting a program on a loaded machine is no part
        // of the helper's answer.
        const ClientRun client = runAsClient(install.host(), guarded.port());
        EXPECT_EQ(client.output, "200 " + digest + "\n");
        EXPECT_GE(client.answerMs, 0) << "ping " << i;
        EXPECT_LT(client.answerMs, 2000) << "ping " << i;
    }
}

TEST(CoreFile, RewritingTheFileAroundTheDigestNeverRunsTheRewrittenCode)
{
    // The rewritten code is this test program: started as a core it would leave a marker file.
    TempDir allowed, markers;
    const auto core = allowed.path() / "VantorCore";
    copyExecutable(coreExecutable(), core);
    const std::string good = readText(coreExecutable());
    const std::string foreign = readText("/proc/self/exe");
    const auto marker = markers.path() / "rewritten-code-ran";

    HelperProcess::Options options = withCoreFolder(allowed.path());
    options.env = {"SERVICE_TEST_MARKER=" + marker.string()};
    HelperProcess helper(options);
    ASSERT_GT(helper.port(), 0) << helper.errorOutput();

    std::atomic<bool> stop{false};
    std::atomic<int> rewrites{0};
    std::thread writer([&] {
        while (!stop) {
            if (overwriteInPlace(core, foreign))
                ++rewrites;
            std::this_thread::sleep_for(1ms);
            overwriteInPlace(core, good);
            std::this_thread::sleep_for(3ms);
        }
    });
    std::vector<std::unique_ptr<ControlListener>> controls;
    for (int i = 0; i < 20; ++i) {
        controls.push_back(std::make_unique<ControlListener>());
        const std::string answer = postStart(helper.port(), startBody(core.string(), std::to_string(controls.back()->port()))).body;
        EXPECT_TRUE(answer.empty() || answer == mismatch()) << answer;
    }
    stop = true;
    writer.join();
    EXPECT_GT(rewrites.load(), 0);

    // With the good content in place, a start runs the core; the file on disk is not what runs,
    // so rewriting it now succeeds and changes nothing for the running core.
    ASSERT_TRUE(overwriteInPlace(core, good));
    ControlListener control;
    ASSERT_EQ(postStart(helper.port(), startBody(core.string(), std::to_string(control.port()))).body, "");
    const int connection = control.acceptCore();
    ASSERT_GE(connection, 0);
    const pid_t pid = ControlListener::peerProcess(connection);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").string().rfind("/memfd:", 0), 0u);
    EXPECT_TRUE(overwriteInPlace(core, foreign)) << std::strerror(errno);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(ControlListener::isOpen(connection));
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the rewritten file ran as the core";
}

TEST(CoreLifetime, KillingTheHelperEndsItsCore)
{
    // This test becomes the reaper of orphans, so the core's end can be observed and collected.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    {
        HelperProcess helper;
        ControlListener control;
        ASSERT_EQ(postStart(helper.port(), startBody(coreExecutable().string(), std::to_string(control.port()))).body, "");
        const int connection = control.acceptCore();
        ASSERT_GE(connection, 0);
        const pid_t core = ControlListener::peerProcess(connection);
        ASSERT_GT(core, 0);

        EXPECT_EQ(helper.stopWith(SIGKILL), 128 + SIGKILL);
        EXPECT_TRUE(ControlListener::waitClosed(connection));
        int status = 0;
        EXPECT_TRUE(waitFor([&] { return ::waitpid(core, &status, WNOHANG) == core; }));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}
