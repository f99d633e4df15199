/*
 * Implements a socket stream whose reads share one absolute deadline while each write gets a time
 * limit of its own. All waiting goes through waitFor, which polls a single socket. read refills
 * buffer_ once it is used up and hands out pieces of it; after limitHead, which has to come before
 * the first read to count the whole head, those pieces pass through takeHead until the blank line.
 * The static functions work on a bare socket and need no stream.
 */
#include "deadline_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace hub {

namespace {

#ifdef _WIN32
using PollEntry = WSAPOLLFD;
int pollOne(PollEntry &entry, int timeoutMs) { return WSAPoll(&entry, 1, timeoutMs); }
constexpr int kSendFlags = 0;
#else
using PollEntry = pollfd;
int pollOne(PollEntry &entry, int timeoutMs) { return ::poll(&entry, 1, timeoutMs); }
// Without this flag, sending on a connection the peer has closed raises SIGPIPE, which by default
// ends the process.
constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

bool waitFor(socket_t sock, short events, std::chrono::milliseconds limit)
{
    // Fixed once, so a poll repeated after a signal waits only for what is left of the limit.
    const auto deadline = DeadlineStream::Clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - DeadlineStream::Clock::now());
        PollEntry entry{};
        entry.fd = sock;
        entry.events = events;
        // A negative timeout would make poll wait forever, hence the clamp. A limit of 0 still
        // polls once, which peerHasClosed relies on.
        const int ready = pollOne(entry, int(std::max<long long>(0, left.count())));
        // Errors and hang-ups count as ready too; the recv or send that follows reports them.
        if (ready > 0)
            return true;
        if (ready == 0 || left.count() <= 0)
            return false;
#ifndef _WIN32
        if (errno != EINTR)
            return false;
#else
        return false;
#endif
    }
}

void endpointOf(socket_t sock, bool remote, std::string &ip, int &port)
{
    sockaddr_in addr{};
#ifdef _WIN32
    int length = sizeof addr;
#else
    socklen_t length = sizeof addr;
#endif
    const int rc = remote ? ::getpeername(sock, reinterpret_cast<sockaddr *>(&addr), &length)
                          : ::getsockname(sock, reinterpret_cast<sockaddr *>(&addr), &length);
    // On failure, or for anything but IPv4, ip and port keep the values the caller gave them.
    if (rc != 0 || addr.sin_family != AF_INET)
        return;
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text))
        ip = text;
    port = ntohs(addr.sin_port);
}

} // namespace

DeadlineStream::DeadlineStream(socket_t sock, Clock::time_point readDeadline, std::chrono::milliseconds writeLimit)
    : sock_(sock)
    , readDeadline_(readDeadline)
    , writeLimit_(writeLimit)
    , buffer_(4096)
{
}

bool DeadlineStream::is_readable() const
{
    // Bytes already in the buffer stay readable after the deadline has passed.
    if (offset_ < filled_)
        return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(readDeadline_ - Clock::now());
    return left.count() > 0 && waitFor(sock_, POLLIN, left);
}

bool DeadlineStream::is_writable() const
{
    return waitFor(sock_, POLLOUT, writeLimit_);
}

ssize_t DeadlineStream::read(char *ptr, size_t size)
{
    if (offset_ >= filled_) {
        if (!is_readable())
            return -1;
        offset_ = filled_ = 0;
#ifdef _WIN32
        const int n = ::recv(sock_, buffer_.data(), int(buffer_.size()), 0);
#else
        const ssize_t n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
#endif
        if (n <= 0)
            return n;
        filled_ = std::size_t(n);
    }
    std::size_t count = std::min(size, filled_ - offset_);
    if (headLimited_ && !headEnded_) {
        // Only bytes about to be handed over are counted. If a limit falls inside the piece, the
        // part before it is still delivered and the next read fails.
        count = takeHead(buffer_.data() + offset_, count);
        if (count == 0)
            return -1;
    }
    std::memcpy(ptr, buffer_.data() + offset_, count);
    offset_ += count;
    return ssize_t(count);
}

ssize_t DeadlineStream::write(const char *ptr, size_t size)
{
    if (!is_writable())
        return -1;
#ifdef _WIN32
    // The length parameter is an int here, so a huge size is capped and the returned count may be
    // smaller than size.
    return ::send(sock_, ptr, int(std::min<size_t>(size, 1 << 30)), kSendFlags);
#else
    return ::send(sock_, ptr, size, kSendFlags);
#endif
}

void DeadlineStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    endpointOf(sock_, true, ip, port);
}

void DeadlineStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    endpointOf(sock_, false, ip, port);
}

void DeadlineStream::limitHead(std::size_t maxLines, std::size_t maxBytes)
{
    headLimited_ = true;
    maxHeadLines_ = maxLines;
    maxHeadBytes_ = maxBytes;
}

// The head ends at the first line that is a bare CR LF, as the server library reads it. A line is
// counted (and refused past the limit) at its line feed, before the library sees the line whole.
std::size_t DeadlineStream::takeHead(const char *data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        const bool endsLine = c == '\n';
        // Tested before the limits, so the blank line's line feed counts toward neither: "A", CR,
        // LF, CR, LF passes with limits of 4 bytes and 1 line.
        if (endsLine && lineBytes_ == 1 && previous_ == '\r') {
            headEnded_ = true;
            return size;
        }
        if (headBytes_ == maxHeadBytes_ || (endsLine && headLines_ == maxHeadLines_)) {
            headTooLarge_ = true;
            return i;
        }
        // The counters are members because a line may be spread over several reads.
        ++headBytes_;
        previous_ = c;
        if (endsLine) {
            ++headLines_;
            lineBytes_ = 0;
        } else {
            ++lineBytes_;
        }
    }
    return size;
}

bool DeadlineStream::waitReadable(socket_t sock, std::chrono::milliseconds limit)
{
    return waitFor(sock, POLLIN, limit);
}

bool DeadlineStream::peerHasClosed(socket_t sock)
{
    if (!waitFor(sock, POLLIN, std::chrono::milliseconds(0)))
        return false;
    // Peeking leaves a waiting byte in place for the later read; waiting data therefore means the
    // peer does not count as closed.
    char byte = 0;
#ifdef _WIN32
    const int n = ::recv(sock, &byte, 1, MSG_PEEK);
    return n == 0 || (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK && WSAGetLastError() != WSAEINTR);
#else
    const ssize_t n = ::recv(sock, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
#endif
}

// Streams do not close their socket; this does, and the socket must not be used afterwards.
void DeadlineStream::shutdownAndClose(socket_t sock)
{
#ifdef _WIN32
    ::shutdown(sock, SD_BOTH);
    ::closesocket(sock);
#else
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
#endif
}

} // namespace hub
