#include "helper_api.h"

#include "content_type.h"
#include "core_slot.h"
#include "expected_core_digest.h"
#include "log_ring.h"
#include "start_params.h"

namespace hub {

std::string_view firstPathSegment(std::string_view target)
{
    target = target.substr(0, target.find('?'));
    if (target.empty() || target.front() != '/')
        return target;
    target.remove_prefix(1);
    return target.substr(0, target.find('/'));
}

ApiResponse answerRequest(const ApiRequest &request)
{
    const std::string_view segment = firstPathSegment(request.target);
    const std::string &method = request.method;

    // Each route checks the method before the path, so a request that no route accepts fails the
    // method check of at least two routes: it is refused with 405, never 404. Only "start" has
    // refusals of its own, and those rank above 405.
    if (method == "GET" && segment == "ping")
        return {200, std::string(expected_core_digest())};
    if (method == "POST" && segment == "start") {
        if (!isJsonContentType(request.contentType))
            return {415, "The request's content-type is not supported"};
        StartParams params;
        try {
            params = readStartParams(request.body);
        } catch (const StartParamsError &error) {
            return {400, std::string("Request body deserialize error: ") + error.what()};
        }
        return {200, start_core(params)};
    }
    if (method == "POST" && segment == "stop")
        return {200, stop_core()};
    if (method == "GET" && segment == "logs")
        return {200, log_ring().joined(), "text/plain"};
    return {405, "HTTP method not allowed"};
}

} // namespace hub
