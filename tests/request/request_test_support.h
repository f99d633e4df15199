#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTcpServer>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include "cloud_standin.h"
#include "common/common_print.h"
#include "request/http_response.h"
#include "request/vantor_http_overrides.h"
#include "support/test_ports.h"

#include <qcoro/qcorotask.h>

inline StandinResponse answer(std::string body, int status = 200)
{
    StandinResponse response;
    response.body = std::move(body);
    response.status = status;
    return response;
}

// The outcome of a task started in the background, for tests that run several at once.
template<typename T>
struct Outcome
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    std::string errorText() const { return error ? describeException(error) : std::string(); }
};

template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

template<typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    capture(std::move(task), out);
    return out;
}

// Installs the process-wide proxy decision with a test's local-proxy state.
class ScopedOverrides
{
public:
    ScopedOverrides(bool usable, int mixedPort, std::string ua = "OV/v6.6.0 clash-verge Platform/windows")
    {
        VantorHttpOverrides::install(std::make_shared<VantorHttpOverrides>(VantorHttpOverrides::Environment{
            [usable] { return usable; }, [mixedPort] { return mixedPort; }, [ua] { return ua; }}));
    }
    ~ScopedOverrides() { VantorHttpOverrides::install(nullptr); }
};

// Collects the debug lines written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        m_previous = commonPrint().setSink([this](const std::string &line) { lines.push_back(line); });
    }
    ~LogCapture() { commonPrint().setSink(m_previous); }
    bool contains(const std::string &text) const
    {
        for (const auto &line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    int count(const std::string &text) const
    {
        int n = 0;
        for (const auto &line : lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;

private:
    CommonPrint::Sink m_previous;
};

// A loopback listener whose accept queue is full, so new connections hang in the handshake.
class StalledListener
{
public:
    StalledListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Fill the queue: the kernel drops further handshakes.
        for (int i = 0; i < 2; ++i) {
            int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
            m_fillers.push_back(filler);
        }
    }
    ~StalledListener()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};
