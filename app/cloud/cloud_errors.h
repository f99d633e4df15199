#pragma once

#include <exception>
#include <string>

#include "common/app_error.h"
#include "models/cloud_format_error.h"
#include "models/json_reader.h"
#include "request/http_error.h"

// A plain failure of the cloud client with a message for the user (a refused ticket, an empty
// base address). errorMessage shows its text.
class CloudException : public AppError
{
public:
    using AppError::AppError;
};

// An answer whose record has a value of the wrong kind. Never retried or failed over.
class CloudParseError : public AppError
{
public:
    using AppError::AppError;
};

// An internal state the base-address refresh cannot go on from. Only logged.
class CloudStateError : public AppError
{
public:
    using AppError::AppError;
};

// A failure of the cloud API's HTTP client: the HTTP layer's error together with the request it
// belongs to. The request address is kept for the failover rules only; the message names it
// redacted (no query: the passport calls carry the password there).
class CloudHttpFailure : public HttpError
{
public:
    CloudHttpFailure(const HttpError &error, QUrl requestUrl, std::vector<std::pair<std::string, std::string>> headers)
        : HttpError(error), requestUrl(std::move(requestUrl)), requestHeaders(std::move(headers))
    {
    }

    QUrl requestUrl;
    std::vector<std::pair<std::string, std::string>> requestHeaders;
};

// The HTTP-client failure inside an exception pointer, or nullptr.
const HttpError *asHttpError(const std::exception_ptr &error);
const CloudHttpFailure *asCloudHttpFailure(const std::exception_ptr &error);

// scheme://host[:port]/path of an address: its query, fragment and user information never reach a
// log line of the cloud client.
std::string cloudLogUrl(const QUrl &url);
