#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "common/scheduler.h"
#include "request/cancel_token.h"
#include "request/http_error.h"
#include "request/http_response.h"

class QNetworkAccessManager;
class QNetworkProxy;

struct HttpRequestOptions
{
    QByteArray method = "GET";
    QUrl url;
    std::vector<std::pair<std::string, std::string>> headers;
    QByteArray body;
    // From the start of the request until it is on the wire (name lookup and connect included).
    std::optional<Millis> connectTimeout;
    // The longest silence while waiting for the answer and between two pieces of it.
    std::optional<Millis> receiveTimeout;
    // The whole request, answer included; running out counts as a receive time-out.
    std::optional<Millis> totalTimeout;
    std::optional<CancelToken> cancelToken;
    std::function<void(qint64 received, qint64 total)> onReceiveProgress;
    // The most body bytes accepted: an answer that announces or sends more fails with tooLarge as
    // soon as that is known, so an endless body never grows the process.
    std::optional<qint64> maxBodyBytes;
    // When set, the body goes piece by piece into this new file (created 0600, it must not exist)
    // instead of memory; the response's body stays empty. The file is removed when the request
    // fails.
    QString bodyFile;
    // The request goes out at most once, whatever happens to its connection: Qt otherwise sends it
    // again by itself when the connection closes before the answer, after the server may have
    // carried it out. Such a lost answer fails as a closed connection.
    bool sendOnce = false;
    // False: a redirect answer comes back as the response (with its Location) instead of being
    // followed, for callers that check every address they send to.
    bool followRedirects = true;
    // Values that travel with the request but are never sent.
    std::map<std::string, bool> extra;

    bool hasHeader(std::string_view name) const;
};

// One HTTP client on its own QNetworkAccessManager; answers with a size cap are read by an
// HttpExchange of its own instead, with the same proxy decision, redirects, time-outs and errors. Its proxy decision is always explicit: either
// always direct, or asked of its chooser for every request (the HTTP layer's asks its
// VantorHttpOverrides). Redirects are followed (at most 5, never from https to http). Statuses
// outside 200..299 fail with a bad response.
class HttpClient
{
public:
    // chooser: the proxy of every request comes from Options::proxyChooser.
    enum class ProxyPolicy { direct, chooser };

    struct Options
    {
        ProxyPolicy proxyPolicy = ProxyPolicy::direct;
        // Sent when the request has no "User-Agent" of its own.
        std::string baseUserAgent;
        // Asked at each request when set, in place of baseUserAgent.
        std::function<std::string()> userAgentProvider;
        // When set, a request whose connection to the local proxy failed is retried once through
        // this client (it must outlive this one).
        HttpClient *directFallback = nullptr;
        // For ProxyPolicy::chooser: the proxy of one request address.
        std::function<QNetworkProxy(const QUrl &)> proxyChooser;
    };

    explicit HttpClient(Options options);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    QCoro::Task<HttpResponse> send(HttpRequestOptions request);
    // No braced default for the options: made inside the caller's co_await expression, g++ 12 would
    // destroy that temporary twice (common/await_temporaries.h).
    QCoro::Task<HttpResponse> get(QUrl url);
    QCoro::Task<HttpResponse> get(QUrl url, HttpRequestOptions request);

    // Requests of every client still waiting for their answer (harnesses hold virtual time while
    // a real server is working).
    static int requestsInFlight();

    // The marker of a request that already is the direct retry of a failed one.
    static constexpr const char *kDirectFallbackMarker = "_localProxyDirectFallbackAttempted";

private:
    QCoro::Task<HttpResponse> sendOnce(HttpRequestOptions request);
    // Through Qt's access manager.
    QCoro::Task<HttpResponse> sendViaManager(HttpRequestOptions request);
    // Through an exchange of our own that counts the answer against the cap as its bytes arrive,
    // whatever its framing.
    QCoro::Task<HttpResponse> sendCapped(HttpRequestOptions request);
    QNetworkProxy proxyFor(const QUrl &url) const;
    std::string userAgent() const;
    // The request's own headers, then the client's User-Agent when it names none.
    std::vector<std::pair<QByteArray, QByteArray>> defaultHeaders(const HttpRequestOptions &options) const;

    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    // The proxy chosen for each address in flight, to tell a refused proxy from a refused server.
    std::shared_ptr<std::map<QString, QNetworkProxy>> m_decisions;
};

// Whether a failed request should be sent again directly: only when its connection to the local
// proxy (a loopback address) failed, never when the destination itself is on loopback.
bool shouldRetryDirectAfterLocalProxyFailure(const HttpError *error, const QUrl &url, HttpErrorKind kind);
bool isLoopbackHost(const QString &host);
