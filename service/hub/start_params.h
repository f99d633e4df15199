#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace hub {

// The body of a start request.
struct StartParams
{
    std::string path;
    std::string arg;

    bool operator==(const StartParams &) const = default;
};

// The reader's message, ending in " at line N column M".
class StartParamsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads one JSON value, an object with the string fields `path` and `arg` (other keys skipped)
// or an array of exactly those two strings; only white space may follow it.
StartParams readStartParams(std::string_view body);

} // namespace hub
