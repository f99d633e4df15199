#pragma once

#include "helper_options.h"

#include <memory>

namespace hub {

// The helper's HTTP server on 127.0.0.1: refuses callers other than the host program and
// requests from web pages, then answers through answerRequest.
class HelperServer
{
public:
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024;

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
