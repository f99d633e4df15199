/*
 * Gives the request tests their shared pieces: short forms for a canned answer and for the kind of
 * an error, and two helpers that undo their effect when they go out of scope. One puts a fixed
 * local-proxy state into a Request, the other holds a loopback port on which connecting does not
 * complete. A test must keep each helper alive until the requests that depend on it have ended.
 */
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
#include "request/http_error.h"
#include "request/http_response.h"
#include "request/request.h"
#include "request/vantor_http_overrides.h"
#include "support/test_ports.h"
#include "support/log_capture.h"
#include "support/task_outcome.h"

#include <qcoro/qcorotask.h>

// The kind of HttpError an ended request failed with; none when it did not fail with one.
template<typename T>
std::optional<HttpErrorKind> httpErrorKind(const Outcome<T> &outcome)
{
    // Rethrowing is how the type of a stored exception is found. An exception of another type ends
    // in nullopt, just as no error does.
    try {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } catch (const HttpError &error) {
        return error.kind();
    } catch (...) {
    }
    return std::nullopt;
}

inline StandinResponse answer(std::string body, int status = 200)
{
    StandinResponse response;
    response.body = std::move(body);
    response.status = status;
    return response;
}

// Hands an HTTP layer the proxy decision of a test's local-proxy state.
class ScopedOverrides
{
public:
    ScopedOverrides(Request &request, bool usable, int mixedPort, std::string ua = "OV/v6.6.0 clash-verge Platform/windows")
        : m_request(request)
    {
        m_request.setOverrides(std::make_shared<VantorHttpOverrides>(VantorHttpOverrides::Environment{
            [usable] { return usable; }, [mixedPort] { return mixedPort; }, [ua] { return ua; }}));
    }
    // Clears the overrides and does not bring back earlier ones, so two of these must not be
    // nested on one Request.
    ~ScopedOverrides() { m_request.setOverrides(nullptr); }
    ScopedOverrides(const ScopedOverrides &) = delete;
    ScopedOverrides &operator=(const ScopedOverrides &) = delete;

private:
    Request &m_request;
};


// A loopback listener whose accept queue is full, so new connections hang in the handshake.
class StalledListener
{
public:
    StalledListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 from the zeroed address lets the kernel choose a free port, which getsockname
        // then reads back.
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
            // Non-blocking, because a blocking connect could hang the constructor once the queue
            // is full.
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
