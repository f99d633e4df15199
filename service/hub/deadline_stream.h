#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <vector>

namespace hub {

// The helper's connection stream: every read of one request must arrive before a fixed deadline,
// so a caller that sends slowly (or not at all) holds a worker only that long. Writes wait at most
// a fixed time for room in the socket.
class DeadlineStream final : public httplib::Stream
{
public:
    using Clock = std::chrono::steady_clock;

    DeadlineStream(socket_t sock, Clock::time_point readDeadline, std::chrono::milliseconds writeLimit);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override { return sock_; }

    // From now on the request head (request line, header lines and the blank line after them)
    // may hold at most this many lines and bytes: past either, reads fail and headTooLarge() says why.
    void limitHead(std::size_t maxLines, std::size_t maxBytes);
    bool headTooLarge() const { return headTooLarge_; }

    // Whether data (or the end of the stream) arrives on the socket within the limit.
    static bool waitReadable(socket_t sock, std::chrono::milliseconds limit);
    // Whether the other end has already closed the connection without sending anything (or reset it).
    static bool peerHasClosed(socket_t sock);
    static void shutdownAndClose(socket_t sock);

private:
    socket_t sock_;
    Clock::time_point readDeadline_;
    std::chrono::milliseconds writeLimit_;
    std::vector<char> buffer_;
    std::size_t offset_ = 0;
    std::size_t filled_ = 0;

    // How many of the next bytes still belong to the head within its limits (0 once it is over).
    std::size_t takeHead(const char *data, std::size_t size);
    bool headLimited_ = false;
    bool headEnded_ = false;
    bool headTooLarge_ = false;
    std::size_t maxHeadLines_ = 0;
    std::size_t maxHeadBytes_ = 0;
    std::size_t headLines_ = 0;
    std::size_t headBytes_ = 0;
    std::size_t lineBytes_ = 0;
    char previous_ = 0;
};

} // namespace hub
