// The helper's HTTP request path: the caller checks, the body limit, routing, the Content-Type
// rule and the start-body reader, behind the real server on a loopback port. Each input is sent
// as raw bytes on a new connection ("@PORT@" stands for the bound port, so inputs can name the
// right Host); the server must answer with HTTP or close, within a few seconds.
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "fuzz_check.h"
#include "hub/helper_server.h"

namespace {

struct Server
{
    Server()
        : helper(hub::HelperOptions{0, false, {}})
    {
        port = helper.bind();
        FUZZ_CHECK(port > 0);
        thread = std::thread([this] { helper.serve(); });
    }
    hub::HelperServer helper;
    int port = -1;
    std::thread thread;
};

// libFuzzer's alarm signal (every half of the time-out) interrupts the calls of this program; an
// interrupted call is the fuzzer's doing, not the server's, so it is made again. An interrupted
// connect goes on in the background: its outcome is waited for rather than asked for twice.
bool connectTo(int sock, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return true;
    if (errno != EINTR)
        return false;
    pollfd fd{sock, POLLOUT, 0};
    int ready;
    do
        ready = ::poll(&fd, 1, -1);
    while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t length = sizeof error;
    return ready > 0 && ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

template <typename Call>
ssize_t retryInterrupted(Call call)
{
    ssize_t n;
    do
        n = call();
    while (n < 0 && errno == EINTR);
    return n;
}

std::string withPort(std::string text, int port)
{
    const std::string placeholder = "@PORT@";
    const std::string value = std::to_string(port);
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Server *server = new Server; // lives for the whole run, like the helper
    const std::string request = withPort(fuzzText(data, size), server->port);

    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    FUZZ_CHECK(sock >= 0);
    FUZZ_CHECK(connectTo(sock, server->port));
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n =
            retryInterrupted([&] { return ::send(sock, request.data() + sent, request.size() - sent, MSG_NOSIGNAL); });
        if (n <= 0)
            break; // the server may close early (a refused or oversized request)
        sent += std::size_t(n);
    }
    ::shutdown(sock, SHUT_WR);

    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        pollfd fd{sock, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        FUZZ_CHECK(left.count() > 0); // the server neither answered nor closed
        if (::poll(&fd, 1, int(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = retryInterrupted([&] { return ::recv(sock, buffer, sizeof buffer, 0); });
        if (n <= 0)
            break;
        answer.append(buffer, std::size_t(n));
    }
    ::close(sock);
    if (!answer.empty())
        FUZZ_CHECK(answer.starts_with("HTTP/1.1 "));
    return 0;
}
