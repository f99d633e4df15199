#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "models/ip_info.h"
#include "models/result.h"
#include "common/scheduler.h"
#include "request/http_client.h"
#include "request/vantor_http_overrides.h"

// The application's HTTP layer (everything but the operator's cloud API): three clients, the
// local proxy they go through, the subscription download and the small outside clients built on
// them. The application services own one per run and install it for their life (request());
// tests make their own.
class Request
{
public:
    static constexpr Millis kSubscriptionReceiveTimeout{20'000};
    static constexpr Millis kSubscriptionConnectTimeout{8'000};
    // The whole download, every route included: a server that trickles never holds it longer.
    static constexpr Millis kSubscriptionDeadline{120'000};
    // The largest subscription document taken, unless the operator setting of this name says
    // otherwise (bytes).
    static constexpr const char *kSubscriptionMaxBytesSetting = "subscriptionMaxBytes";
    static constexpr qint64 kDefaultSubscriptionMaxBytes = 32 * 1024 * 1024;
    static qint64 subscriptionMaxBytes();
    static constexpr const char *kBrowserUserAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

    Request();
    ~Request();

    HttpClient &defaultDio() { return *m_defaultDio; }
    HttpClient &clashDio() { return *m_clashDio; }
    HttpClient &directDio() { return *m_directDio; }

    // The subscription document at an address: one download on the wire at a time, shared by
    // every caller asking for the same address while it is queued or running. The body streams
    // into a private temporary file while it arrives and is refused beyond subscriptionMaxBytes();
    // the download as a whole ends after kSubscriptionDeadline.
    QCoro::Task<HttpResponse> getFileResponseForUrl(QString url);
    // Ends every subscription download in flight or queued now (they fail as cancelled); later
    // ones run as usual. The exit sequence calls it so that no download holds it.
    void cancelSubscriptionDownloads();
    // A GET through the local-proxy-aware client (the editor's import from an address), with the
    // subscription download's size cap, time-outs and deadline, and its errors.
    QCoro::Task<HttpResponse> getTextResponseForUrl(QString url);

    // --- Helper service (plain HTTP on 127.0.0.1:47890, one path per operation) ---
    static constexpr Millis kHelperTimeout{2'000};
    static constexpr int kHelperPort = 47890;

    // Asks the helper to start the core with this argument; false on any failure or refusal.
    QCoro::Task<bool> startCoreByHelper(QString arg);
    // True when the helper answers its ping with the digest of the bundled core.
    QCoro::Task<bool> pingHelper();
    QCoro::Task<bool> stopCoreByHelper();
    // SHA-256 of the bundled core as 64 lower-case hex digits, computed once. Throws on read errors.
    std::string getRuntimeCoreSha256();

    // Tests point the helper calls at their own server and core file.
    void setHelperBaseUrl(QUrl url) { m_helperBaseUrl = std::move(url); }
    void setCorePathProvider(std::function<QString()> provider) { m_corePathProvider = std::move(provider); }

    // --- Public-address check ---
    static constexpr Millis kIpCheckTimeout{10'000};
    struct IpCheckService
    {
        QUrl url;
        std::function<IpInfo(const Json &)> reader;
    };
    // The seven services in their fixed order (addresses from the operator settings).
    std::vector<IpCheckService> ipCheckServices;
    // Asks every service at once; the first useful answer wins and the others are cancelled. All
    // failing gives success with no data; a cancelled check gives error "cancelled".
    QCoro::Task<Result<IpInfo>> checkIp(std::optional<CancelToken> cancelToken = std::nullopt);

    // The local proxy the general and the subscription clients go through while it is usable;
    // none: everything goes direct.
    void setOverrides(std::shared_ptr<VantorHttpOverrides> overrides) { m_overrides = std::move(overrides); }
    std::shared_ptr<VantorHttpOverrides> overrides() const { return m_overrides; }
    // The proxy of one request address under the overrides in force (no proxy without them).
    QNetworkProxy proxyFor(const QUrl &url) const;
    // Whether the application may send through the core's local proxy right now.
    bool canUseLocalProxy() const;
    // The subscription User-Agent, read at each attempt.
    std::string subscriptionUserAgent() const;

private:
    QCoro::Task<HttpResponse> queueSubscriptionDownload(QString url);
    QCoro::Task<HttpResponse> downloadSubscription(QString url, CancelToken cancel);
    // One GET of a document: the body streams into a private file, refused beyond
    // subscriptionMaxBytes(), and the request ends at the deadline (monotonic milliseconds).
    QCoro::Task<HttpResponse> cappedGet(HttpClient &client, QString url, qint64 deadline, CancelToken cancel);
    // The failure of a download as its callers see it: a localized text for the failures a user
    // cannot act on by kind, the HTTP client's error for the others.
    [[noreturn]] static void throwDownloadError(std::exception_ptr failure);
    QCoro::Task<std::optional<HttpResponse>> sendToHelper(HttpRequestOptions options);

    // Before the clients, which ask it for every request.
    std::shared_ptr<VantorHttpOverrides> m_overrides;
    std::unique_ptr<HttpClient> m_directDio;
    std::unique_ptr<HttpClient> m_defaultDio;
    std::unique_ptr<HttpClient> m_clashDio;

    struct InFlight
    {
        std::uint64_t id;
        Future<HttpResponse> download;
    };
    std::map<QString, InFlight> m_subscriptionDownloads;
    std::uint64_t m_nextDownloadId = 1;
    Future<void> m_subscriptionDownloadTail;
    // Shared by every download queued since the last cancelSubscriptionDownloads().
    CancelToken m_subscriptionCancel;

    QUrl m_helperBaseUrl;
    std::function<QString()> m_corePathProvider;
    std::optional<std::string> m_runtimeCoreSha256;
};

// The HTTP layer installed: the application services' for their life, or a test's. Throws
// AppError when none is.
Request &request();
// The caller keeps ownership; nullptr removes it.
void setRequest(Request *installed);

// Whether a failed subscription download should try its next route.
bool shouldRetrySubscriptionViaAlternateRoute(const HttpError &error);
