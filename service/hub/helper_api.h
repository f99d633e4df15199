#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hub {

inline constexpr const char *kTextUtf8 = "text/plain; charset=utf-8";

struct ApiRequest
{
    std::string method;
    std::string target; // as sent: not percent-decoded, query included
    std::optional<std::string> contentType;
    std::string body;
};

struct ApiResponse
{
    int status = 200;
    std::string body;
    std::string contentType = kTextUtf8;

    bool operator==(const ApiResponse &) const = default;
};

// The text between the leading slash and the next slash (or the query).
std::string_view firstPathSegment(std::string_view target);

// Answers a request that passed the caller checks: one of the routes ping, start, stop and logs,
// or the refusal that ranks highest among the routes' refusals.
ApiResponse answerRequest(const ApiRequest &request);

} // namespace hub
