#pragma once

#include "request/request.h"

// Installs an HTTP layer of the test's own for the lifetime of the object (what the application
// services do for a run).
class ScopedRequest
{
public:
    ScopedRequest() { setRequest(&request); }
    ~ScopedRequest() { setRequest(nullptr); }
    ScopedRequest(const ScopedRequest &) = delete;
    ScopedRequest &operator=(const ScopedRequest &) = delete;

    Request request;
};
