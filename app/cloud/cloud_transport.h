#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QUrl>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_timing.h"
#include "common/completer.h"
#include "l10n/fixed_texts.h"
#include "models/cloud_version_model.h"
#include "models/json_reader.h"
#include "request/http_client.h"

// How the cloud client reaches the operator: the base address of the API (chosen from the remote
// configuration's candidates, probed, remembered), the direct client with its proxy fallback, and
// the failover every API call runs inside: up to three attempts on the same address (the retry
// rule), a re-run when another call has already replaced the address meanwhile, and one switch to
// another address after a single shared recovery. Calls that create something on the server
// (orders, checkouts, transfers, tickets, registrations) are sent again, here or elsewhere, only
// when the failed request never left (connect time-out, refused connection, failed host lookup,
// TLS failure): a retry after a lost answer could buy twice.
//
// Request addresses with their query (the passport calls carry the password there) never reach a
// log line or an error text; everything is logged through redactUrl.
class CloudTransport
{
public:
    static constexpr const char *kProbePath = "/api/v1/guest/comm/config";
    static constexpr const char *kUserAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";
    // Extra-data markers of a request.
    static constexpr const char *kRouteProbe = "_cloudRouteProbe";
    static constexpr const char *kProxyFallback = "_cloudProxyFallback";
    static constexpr const char *kNonIdempotent = "_cloudNonIdempotent";
    // The most bytes of one answer (API, version configuration, DDNS map): the largest the
    // operator sends are lists of kilobytes; one past this is refused as it arrives.
    static constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

    struct Options
    {
        CloudTiming timing;
        // The uniform pick among reachable base addresses and the mirror shuffle; a fresh unseeded
        // generator by default.
        std::function<std::size_t(std::size_t count)> randomIndex;
        // The environment's proxy directive for an address ("DIRECT" or "PROXY host:port"); the
        // standard proxy variables by default.
        std::function<std::string(const QUrl &)> environmentProxy;
        // The mirrors; the operator settings by default.
        std::optional<std::vector<std::string>> mirrorUrls;
        std::optional<std::string> fallbackMirrorUrl;
    };

    // Fetches the remote configuration and keeps it: the base address candidates come from it.
    using ConfigurationSource = std::function<QCoro::Task<CloudVersionModel>()>;

    explicit CloudTransport(Options options);
    ~CloudTransport();
    CloudTransport(const CloudTransport &) = delete;
    CloudTransport &operator=(const CloudTransport &) = delete;

    const Options &options() const { return m_options; }
    const CloudTiming &timing() const { return m_options.timing; }
    // Set once by the owner, before the first call.
    void setConfigurationSource(ConfigurationSource source) { m_configurationSource = std::move(source); }
    std::string baseUrl;

    // --- Sending ---
    using Send = std::function<QCoro::Task<HttpResponse>()>;
    using Failure = std::exception_ptr;
    QCoro::Task<HttpResponse> _safeRequest(Send send, std::function<bool(const Failure &)> shouldRetry = {});
    // A GET or POST through the direct client with the fixed headers and the proxy fallback.
    QCoro::Task<HttpResponse> _sendDirect(HttpRequestOptions request);
    HttpRequestOptions baseRequest(QByteArray method, QUrl url) const;
    std::size_t randomIndex(std::size_t count);
    HttpClient &directClient() { return *m_directClient; }
    HttpClient &proxyClient() { return *m_proxyClient; }
    // The standard proxy variables' choice for an address: "DIRECT" or "PROXY host:port".
    static std::string environmentProxyDirective(const QUrl &url);

    // --- Failover ---
    bool _shouldRetrySameBaseUrl(const Failure &failure) const;
    bool _isRecoverableBaseUrlFailure(const Failure &failure) const;
    bool _isAuthenticatedForbiddenFailure(const Failure &failure) const;
    static bool shouldFailoverAuthenticatedRequest(const std::optional<std::string> &authorization,
                                                   std::optional<int> status, const QUrl &url);
    static std::optional<std::string> _authorizationHeader(const std::vector<std::pair<std::string, std::string>> &headers);
    static std::optional<std::string> _uriOrigin(const QUrl &url);
    static std::optional<std::string> _uriOrigin(const std::string &url);
    bool _failedRequestUsesStaleBaseUrl(const Failure &failure) const;
    // Whether a failure proves the request never reached the server (the only failures after which
    // a call that creates something may be sent again).
    static bool _requestNeverSent(const Failure &failure);
    template<typename T>
    QCoro::Task<T> _withBaseUrlRecovery(std::function<QCoro::Task<T>()> action, bool idempotent = true);
    QCoro::Task<void> _recoverBaseUrl(std::optional<std::string> failedOrigin);
    QCoro::Task<void> _ensureBaseUrlNonEmpty();

    // --- API exchanges ---
    // One API exchange in the shape every operation shares; the answer's body decoded as JSON
    // (null for an empty body; a body that is not JSON fails with a parse error).
    struct ApiCall
    {
        QByteArray method = "GET";
        std::string path;
        std::vector<std::pair<std::string, std::string>> query;
        std::optional<Json> body;
        bool authenticated = true;
        bool idempotent = true;
    };
    QCoro::Task<Json> _api(ApiCall call);
    QCoro::Task<Json> _authedGet(std::string path, std::vector<std::pair<std::string, std::string>> query = {});
    QCoro::Task<Json> _authedPost(std::string path, std::optional<Json> data = std::nullopt,
                                  std::vector<std::pair<std::string, std::string>> query = {}, bool idempotent = true);
    static bool _isApiSuccess(const Json &body);
    static void _ensureApiSuccess(const Json &body);
    static std::optional<std::string> _responseMessage(const Json &body);
    static std::string errorMessage(const std::exception_ptr &error, const std::string &fallback = FixedText::cloudDataError);

    // --- Base address (cloud_transport_base_url.cpp) ---
    QCoro::Task<void> refreshBaseUrl(std::set<std::string> excludedOrigins = {});
    QCoro::Task<void> primeBaseUrlFromCache();
    QCoro::Task<void> clearBaseUrlCache();
    static std::string _normalizeBaseUrl(const std::string &text);
    static std::vector<std::string> _uniqueNormalizedBaseUrls(const std::vector<std::string> &list,
                                                              const std::optional<std::string> &extra);
    QCoro::Task<std::optional<std::string>> _pickRandomReachableBaseUrl(std::vector<std::string> candidates);
    static bool _isValidConfigProbeResponse(const HttpResponse &response);
    static std::optional<Json> _decodeJsonObject(const Json &value);
    static std::optional<Json> _decodeJsonObject(const QByteArray &body);
    int baseUrlRefreshGeneration() const { return m_baseUrlRefreshGeneration; }

private:
    QCoro::Task<std::string> _authData();
    QCoro::Task<std::optional<std::string>> probe(std::string candidate);

    Options m_options;
    ConfigurationSource m_configurationSource;
    std::unique_ptr<HttpClient> m_directClient;
    std::unique_ptr<HttpClient> m_proxyClient;
    std::optional<Future<void>> m_baseUrlRecovery;
    std::uint64_t m_recoveryId = 0;
    int m_baseUrlRefreshGeneration = 0;
};

#include "cloud/cloud_transport_recovery.h"
