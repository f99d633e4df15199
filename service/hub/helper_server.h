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
