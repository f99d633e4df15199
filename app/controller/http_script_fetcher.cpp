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

ScriptFetcher httpClientScriptFetcher(HttpClient &client)
{
    return [&client](ScriptHttpRequest request) -> QCoro::Task<ScriptHttpResponse> {
        HttpRequestOptions options;
        options.method = QByteArray::fromStdString(request.method);
        options.url = QUrl(QString::fromStdString(request.url));
        options.headers = request.headers;
        if (request.body)
            options.body = QByteArray::fromStdString(*request.body);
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
