#pragma once

#include <stdexcept>
#include <string>

// The one error type of the application: a failing operation throws it with the text the user
// (or the log) should see. AppController's safeRun/loadingRun catch it at the boundary.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const std::string &message) : std::runtime_error(message) {}
    explicit AppError(const char *message) : std::runtime_error(message) {}

    std::string message() const { return what(); }
};

// Text of whatever was thrown, for places that catch everything (debouncer, top-level tasks).
std::string describeException(std::exception_ptr error);
