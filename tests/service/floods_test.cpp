// Floods a local process may aim at the helper: connections opened and closed as fast as it can,
// and requests whose header lines never end.
#include "support/service_test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace servicetest;
using namespace std::chrono_literals;

namespace {

// Under AddressSanitizer the helper is several times slower and its allocator's quarantine and
// shadow memory dwarf what it holds: the time and memory bounds are checked in the optimised build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBoundsMeaningful = false;
#else
constexpr bool kBoundsMeaningful = true;
#endif

// Threads that each open a connection and close it again at once, until stopped or the count or
// the time is used up. Most reset it (nothing is left behind in TIME_WAIT), some after writing the
// start of a request; a quarter write and close plainly, at most kPlainCloses times each, so the
// closed connections waiting out TIME_WAIT stay far fewer than the local ports.
class ConnectionFlood
{
    enum class Ending { reset, writeThenReset, writeThenClose };

public:
    ConnectionFlood(int port, int threads, int maxConnections, std::chrono::milliseconds limit)
        : deadline_(std::chrono::steady_clock::now() + limit)
        , left_(maxConnections)
    {
        for (int i = 0; i < threads; ++i) {
            const Ending ending = i % 4 == 3 ? Ending::writeThenClose : i % 2 == 1 ? Ending::writeThenReset : Ending::reset;
            threads_.emplace_back([this, port, ending] { run(port, ending); });
        }
    }
    ~ConnectionFlood() { stop(); }
    void stop()
    {
        stop_ = true;
        for (auto &thread : threads_)
            thread.join();
        threads_.clear();
    }
    int made() const { return made_; }
    bool finished() const { return finished_ == int(threads_.size()); }

private:
    static constexpr int kPlainCloses = 5000;

    void run(int port, Ending ending)
    {
        int plainCloses = 0;
        const std::string partial = "GET /ping HTTP/1.1\r\n";
        sockaddr_in helper{};
        helper.sin_family = AF_INET;
        helper.sin_port = htons(uint16_t(port));
        helper.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        while (!stop_ && left_-- > 0 && std::chrono::steady_clock::now() < deadline_
               && (ending != Ending::writeThenClose || plainCloses++ < kPlainCloses)) {
            // A connection not set up at once is given up rather than waited for through a SYN
            // retry: the flood does not slow down with the helper.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            pollfd connecting{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            if ((::connect(fd, reinterpret_cast<const sockaddr *>(&helper), sizeof helper) == 0 || errno == EINPROGRESS)
                && ::poll(&connecting, 1, 100) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                ++made_;
                if (ending == Ending::writeThenReset || ending == Ending::writeThenClose)
                    ::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL);
                if (ending != Ending::writeThenClose) {
                    const linger abort{1, 0};
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                }
            }
            ::close(fd);
        }
        ++finished_;
    }

    std::chrono::steady_clock::time_point deadline_;
    std::atomic<int> left_;
    std::atomic<bool> stop_{false};
    std::atomic<int> made_{0};
    std::atomic<int> finished_{0};
    std::vector<std::thread> threads_;
};

// Threads that each start a request and then send 8 KB header lines until the helper stops taking
// them, then connect again; until the time is up.
class HeaderFlood
{
public:
    HeaderFlood(int port, int threads, std::chrono::milliseconds limit)
        : deadline_(std::chrono::steady_clock::now() + limit)
    {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this, port] { run(port); });
    }
    ~HeaderFlood() { join(); }
    void join()
    {
        for (auto &thread : threads_)
            thread.join();
        threads_.clear();
    }
    long long sentBytes() const { return sent_; }

private:
    void run(int port)
    {
        const std::string start = "GET /ping HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
        const std::string line = "X-Fill: " + std::string(8 * 1024 - 10, 'f') + "\r\n";
        while (std::chrono::steady_clock::now() < deadline_) {
            const int fd = connectTo(port);
            if (fd < 0)
                continue;
            timeval timeout{0, 200 * 1000};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            bool open = ::send(fd, start.data(), start.size(), MSG_NOSIGNAL) > 0;
            while (open && std::chrono::steady_clock::now() < deadline_) {
                const ssize_t n = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
                open = n > 0;
                sent_ += std::max<ssize_t>(n, 0);
            }
            ::close(fd);
        }
    }

    std::chrono::steady_clock::time_point deadline_;
    std::atomic<long long> sent_{0};
    std::vector<std::thread> threads_;
};

} // namespace

TEST(Floods, HostPingIsAnsweredWithinASecondDuringAndAfterAConnectionFlood)
{
    if (!kBoundsMeaningful)
        GTEST_SKIP() << "time and memory bounds are checked in the optimised build";
    HostInstall install;
    HelperProcess helper(install.options());
    ASSERT_GT(helper.port(), 0) << helper.errorOutput();
    const std::string expected = "200 " + sha256OfFile(coreExecutable()) + "\n";

    // As many flooding threads as leave the helper and the client half of the processors: more
    // only measures how the scheduler shares a saturated machine, not the helper.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()) / 2, 2, 4);
    ConnectionFlood flood(helper.port(), threads, 300000, 10s);
    std::this_thread::sleep_for(1s);
    // Timed from the client's connection: starting a program on a loaded machine is no part of
    // the helper's answer.
    for (int i = 0; i < 3; ++i) {
        const ClientRun client = runAsClient(install.host(), helper.port());
        EXPECT_EQ(client.output, expected) << "ping " << i << " during the flood";
        EXPECT_GE(client.answerMs, 0);
        EXPECT_LT(client.answerMs, 1000) << "ping " << i << " during the flood";
    }
    EXPECT_FALSE(flood.finished()) << "the pings came after the flood";
    flood.stop();
    EXPECT_GT(flood.made(), 1000) << "the flood never got going";
    const ClientRun after = runAsClient(install.host(), helper.port());
    EXPECT_EQ(after.output, expected);
    EXPECT_GE(after.answerMs, 0);
    EXPECT_LT(after.answerMs, 1000) << "ping right after the flood";
}

TEST(Floods, EndlessHeaderLinesAreCutOffAnd431KeepsTheHelperSmall)
{
    if (!kBoundsMeaningful)
        GTEST_SKIP() << "time and memory bounds are checked in the optimised build";
    // Every connection is read (caller check off), as the host program's would be.
    HelperProcess helper;
    ASSERT_GT(helper.port(), 0);
    long long flooded = 0;
    {
        HeaderFlood flood(helper.port(), 8, 2s);
        flood.join();
        flooded = flood.sentBytes();
    }
    EXPECT_GT(flooded, 16LL * 1024 * 1024) << "the flood never got going";
    const long long peak = peakResidentBytes(helper.pid());
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 64LL * 1024 * 1024) << "resident peak during the flood";

    const std::string digest = sha256OfFile(coreExecutable());
    const std::string tooLarge = "Request header fields larger than 32768 bytes or more than 64 lines";
    auto withHeaders = [](int count, std::size_t size) {
        HttpRequest::Headers headers;
        for (int i = 0; i < count; ++i)
            headers.emplace_back("X-Fill-" + std::to_string(i), std::string(size, 'f'));
        return HttpRequest{"GET", "/ping", headers};
    };
    struct Case
    {
        const char *name;
        HttpRequest request;
        int status;
        std::string body;
    };
    // Beside the fill, each request has its request line, Host and Connection.
    const std::vector<Case> cases = {
        {"too many header lines", withHeaders(62, 4), 431, tooLarge},
        {"header bytes over the limit", withHeaders(5, 7000), 431, tooLarge},
        {"one long line over the limit", withHeaders(1, 40000), 431, tooLarge},
        {"within both limits", withHeaders(61, 400), 200, digest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse response = exchange(helper.port(), c.request);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
    }
}
