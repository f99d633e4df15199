#pragma once

#include <optional>
#include <string>

#include "common/app_error.h"
#include "request/http_response.h"

// How an HTTP request failed. The kinds decide the retry rules of the subscription download and
// the local-proxy fallback.
enum class HttpErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancel,
    connectionError,
    // The answer is larger than the request accepts (announced or received).
    tooLarge,
    unknown,
};

const char *httpErrorKindName(HttpErrorKind kind);

// A size limit as people read it: whole mebibytes when it is one, else bytes.
std::string byteLimitText(long long bytes);

// What the socket layer reported behind a connection error or an unknown failure, independent of
// Qt's own wording (the cloud client's rules look for these).
enum class HttpErrorCause {
    none,
    hostLookup,
    refused,
    closed,
    proxy,
    tls,
};

// The error of the HTTP clients. Its text names the address only in redacted form.
class HttpError : public AppError
{
public:
    HttpError(HttpErrorKind kind, const std::string &message) : AppError(message), m_kind(kind) {}

    HttpErrorKind kind() const { return m_kind; }
    // Set for bad responses: the answer that was refused.
    std::optional<HttpResponse> response;
    std::optional<int> statusCode() const
    {
        return response ? std::optional<int>(response->statusCode) : std::nullopt;
    }

    // Set when the failure was the socket's own (refused, reset, unreachable): the address the
    // socket tried to reach, which is the proxy's when the request went through a proxy.
    bool socketError = false;
    std::string socketAddress;
    HttpErrorCause cause = HttpErrorCause::none;

    // Why the redirects were not followed to the end (kind unknown).
    enum class Redirect { none, tooMany, insecure };
    Redirect redirect = Redirect::none;

private:
    HttpErrorKind m_kind;
};
