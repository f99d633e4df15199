// The cloud client of the real windowed `orvane` against an operator mirror on 127.0.0.1 that
// answers without a stated length and never ends, as fast as the client takes it.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cloud/cloud_request.h"
#include "support/peak_resident.h"
#include "windowed_host_fixture.h"

namespace {

// Answers every request, once the test lets it go, with a chunked body of 'x' in chunks of 64 KiB,
// sent until the client goes away (or up to kLimitBytes or kLimitTime, so the test always ends).
// Each connection runs on a thread of its own with blocking writes: the client's reading alone
// sets the pace.
class EndlessChunkedServer
{
public:
    static constexpr std::int64_t kLimitBytes = 1LL << 30;
    static constexpr std::chrono::seconds kLimitTime{60};

    EndlessChunkedServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }

    ~EndlessChunkedServer()
    {
        m_stop = true;
        m_acceptor.join();
        for (auto &worker : m_workers)
            worker.join();
        ::close(m_listener);
    }

    int port() const { return m_port; }
    void letGo() { m_go = true; }
    int connections() const { return m_connections; }
    int finished() const { return m_finished; }
    // The most body bytes one connection took before its client went away.
    std::int64_t mostSent() const { return m_mostSent; }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            pollfd ready{m_listener, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++m_connections;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_workers.emplace_back([this, client] { serve(client); });
        }
    }

    void serve(int client)
    {
        // The request's head, then the answer.
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && !m_stop) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, std::size_t(got));
        }
        while (!m_go && !m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string start = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
        std::int64_t sent = 0;
        if (::send(client, start.data(), start.size(), MSG_NOSIGNAL) == ssize_t(start.size())) {
            const std::string piece(64 * 1024, 'x');
            const std::string chunk = "10000\r\n" + piece + "\r\n";
            const auto end = std::chrono::steady_clock::now() + kLimitTime;
            while (!m_stop && sent < kLimitBytes && std::chrono::steady_clock::now() < end) {
                if (::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) != ssize_t(chunk.size()))
                    break;
                sent += std::int64_t(piece.size());
            }
        }
        ::close(client);
        std::int64_t most = m_mostSent;
        while (sent > most && !m_mostSent.compare_exchange_weak(most, sent)) {
        }
        ++m_finished;
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_go{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_finished{0};
    std::atomic<std::int64_t> m_mostSent{0};
    std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};

using CloudAnswerHost = WindowedHostTest;

} // namespace

// The version configuration's mirrors all answer without a stated length and without end: every
// answer is refused once 16 MiB of it arrived, and the program never holds much more than that.
TEST_F(CloudAnswerHost, AnEndlessAnswerWithoutALengthIsRefusedAsItArrives)
{
    EndlessChunkedServer mirror;
    const std::string endless = "http://127.0.0.1:" + std::to_string(mirror.port()) + "/ov_checkVersion.txt";
    const QString settings = m_home.filePath(QStringLiteral("operator_settings.json"));
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const nlohmann::json values = {{"versionMirrorUrls", {endless, endless, endless}},
                                       {"versionFallbackMirrorUrl", endless},
                                       {"ddnsDomainsUrl", endless}};
        file.write(QByteArray::fromStdString(values.dump()));
    }
    start(m_first, {}, {{QStringLiteral("ORVANE_OPERATOR_SETTINGS"), settings}});
    const qint64 pid = m_first.processId();
    ASSERT_TRUE(waitUntil([&] { return mirror.connections() > 0; }, std::chrono::seconds(60)))
        << "the mirrors were never asked";
    // The answers wait until the window has started, so its growth does not count as theirs (well
    // within the client's 15 s receive time-out).
    printed(m_first, m_firstOut, QStringLiteral("bootstrap: ready"));
    waitUntil([] { return false; }, std::chrono::seconds(1));
    const qint64 before = PeakResident::peakBytesOf(pid);
    mirror.letGo();

    // The answers asked for end, each taken no further than the cap (with what the sockets hold
    // on the way), and the program's peak grows by little more.
    ASSERT_TRUE(waitUntil([&] { return mirror.finished() >= 2; }, std::chrono::seconds(90)))
        << mirror.finished() << " of " << mirror.connections() << " answers ended";
    const qint64 peak = PeakResident::peakBytesOf(pid);
    // Taken up to the cap (so the size refused it), and not much further.
    EXPECT_GT(mirror.mostSent(), CloudRequest::kMaxAnswerBytes) << (mirror.mostSent() >> 20) << " MiB taken of one answer";
    EXPECT_LT(mirror.mostSent(), 64LL * 1024 * 1024) << (mirror.mostSent() >> 20) << " MiB taken of one answer";
    ASSERT_GT(before, 0);
    EXPECT_LT(peak - before, 100LL * 1024 * 1024) << "peak " << (peak >> 20) << " MiB, before " << (before >> 20) << " MiB";
    EXPECT_EQ(m_first.state(), QProcess::Running);

    signalProcess(m_first, SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(30000));
}
