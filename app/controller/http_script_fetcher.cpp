#include "http_script_fetcher.h"

#include "request/http_client.h"

namespace {

ScriptHttpResponse toScriptResponse(const HttpResponse &response)
{
    ScriptHttpResponse out;
    out.status = response.statusCode;
    out.headers = response.headers;
    out.body = response.body.toStdString();
    out.url = response.url.toString().toStdString();
    return out;
}

} // namespace

ScriptFetcher httpClientScriptFetcher(HttpClient &client, std::chrono::milliseconds receiveTimeout)
{
    return [&client, receiveTimeout](ScriptHttpRequest request) -> QCoro::Task<ScriptHttpResponse> {
        HttpRequestOptions options;
        options.method = QByteArray::fromStdString(request.method);
        options.url = QUrl(QString::fromStdString(request.url));
        options.headers = request.headers;
        if (request.body)
            options.body = QByteArray::fromStdString(*request.body);
        // The same bounds as a subscription download: a size cap counted as the answer arrives,
        // and a deadline for the whole exchange, so no answer can grow the process or hold the
        // script.
        options.maxBodyBytes = request.maxBodyBytes;
        options.totalTimeout = request.timeLimit;
        options.receiveTimeout = receiveTimeout;
        std::optional<HttpResponse> refused;
        try {
            co_return toScriptResponse(co_await client.send(std::move(options)));
        } catch (const HttpError &error) {
            if (!error.response)
                throw;
            refused = error.response;
        }
        co_return toScriptResponse(*refused);
    };
}
