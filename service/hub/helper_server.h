#pragma once

#include "helper_options.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace hub {

// The helper's HTTP server on 127.0.0.1: drops callers other than the host program as soon as
// they connect, refuses requests from web pages, then answers through answerRequest.
class HelperServer
{
public:
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024;
    // A request's head (request line and header lines) is cut off past these and answered 431.
    // With the body's limit and the fixed worker count they bound what all connections together
    // hold: at most workerCount() requests are read at a time, each holding at most these bytes
    // (plus the library's bookkeeping for each of these lines) and one body.
    static constexpr std::size_t kMaxHeaderLines = 64;
    static constexpr std::size_t kMaxHeadBytes = 32 * 1024;
    // The backlog the Linux build listens with (the Windows build's is set where httplib is
    // compiled): the kernel caps it at net.core.somaxconn. A local process can open connections
    // faster than a loaded machine schedules the accepting thread; once the backlog is full a
    // connecting caller waits a whole SYN retry (1 s or more).
    static constexpr int kListenBacklog = 4096;
    // A connection may stay idle this long before (and between) requests (the library's own
    // keep-alive time; the spare workers below, not this limit, keep idle callers harmless)...
    static constexpr std::chrono::milliseconds kIdleLimit{5000};
    // ...and a request must arrive whole this long after its first byte.
    static constexpr std::chrono::milliseconds kRequestReadLimit{2000};
    static constexpr std::chrono::milliseconds kWriteLimit{5000};
    // Workers beyond one per processor, so that eight connections that dribble or idle (and as
    // many again) cannot take the worker that the application's ping needs.
    static constexpr std::size_t kSpareWorkers = 16;
    static std::size_t workerCount();

    explicit HelperServer(HelperOptions options);
    ~HelperServer();
    HelperServer(const HelperServer &) = delete;
    HelperServer &operator=(const HelperServer &) = delete;

    // Binds the port of the options; returns the bound port, or -1 when it cannot be bound.
    int bind();
    // Serves until stop() (blocking); false when the bound socket cannot listen.
    bool serve();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace hub
