#pragma once

// A hostile HTTP server on 127.0.0.1 whose answers have no stated length and never end.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Answers every request, once the test lets it go, with a chunked body of 'x' sent until the
// client goes away (or up to kLimitBytes or kLimitTime, so the test always ends): in chunks of
// 64 KiB, or as one chunk announced as 1 GiB. Each connection runs on a thread of its own with
// blocking writes: the client's reading alone sets the pace.
class EndlessChunkedServer
{
public:
    static constexpr std::int64_t kLimitBytes = 1LL << 30;
    static constexpr std::chrono::seconds kLimitTime{60};

    enum class Framing { smallChunks, oneEndlessChunk };

    explicit EndlessChunkedServer(Framing framing = Framing::smallChunks, std::string contentType = "application/json")
        : m_framing(framing), m_contentType(std::move(contentType))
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
        std::string start = "HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType + "\r\nTransfer-Encoding: chunked\r\n\r\n";
        const std::string piece(64 * 1024, 'x');
        std::string chunk = "10000\r\n" + piece + "\r\n";
        if (m_framing == Framing::oneEndlessChunk) {
            start += "40000000\r\n";
            chunk = piece;
        }
        std::int64_t sent = 0;
        if (::send(client, start.data(), start.size(), MSG_NOSIGNAL) == ssize_t(start.size())) {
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

    Framing m_framing;
    std::string m_contentType;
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
