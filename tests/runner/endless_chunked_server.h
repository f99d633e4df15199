#pragma once

// A hostile HTTP server on 127.0.0.1 whose answers have no stated length and never end.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "support/thread_per_client_server.h"

// Answers every request, once the test lets it go, with a chunked body of 'x' sent until the
// client goes away (or up to kLimitBytes or kLimitTime, so the test always ends): in chunks of
// 64 KiB, or as one chunk announced as 1 GiB.
class EndlessChunkedServer : public ThreadPerClientServer
{
public:
    static constexpr std::int64_t kLimitBytes = 1LL << 30;
    static constexpr std::chrono::seconds kLimitTime{60};

    enum class Framing { smallChunks, oneEndlessChunk };

    explicit EndlessChunkedServer(Framing framing = Framing::smallChunks, std::string contentType = "application/json")
        : m_framing(framing), m_contentType(std::move(contentType))
    {
        start();
    }
    ~EndlessChunkedServer() override { stop(); }

    void letGo() { m_go = true; }
    int finished() const { return m_finished; }
    // The most body bytes one connection took before its client went away.
    std::int64_t mostSent() const { return m_mostSent; }

private:
    void serve(int client) override
    {
        readHead(client);
        while (!m_go && !stopping())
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
            while (!stopping() && sent < kLimitBytes && std::chrono::steady_clock::now() < end) {
                if (::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) != ssize_t(chunk.size()))
                    break;
                sent += std::int64_t(piece.size());
            }
        }
        std::int64_t most = m_mostSent;
        while (sent > most && !m_mostSent.compare_exchange_weak(most, sent)) {
        }
        ++m_finished;
    }

    Framing m_framing;
    std::string m_contentType;
    std::atomic<bool> m_go{false};
    std::atomic<int> m_finished{0};
    std::atomic<std::int64_t> m_mostSent{0};
};
