#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "common/scheduler.h"
#include "request/http_client.h"

// The application's HTTP layer (everything but the operator's cloud API): three clients, the
// subscription download and the small outside clients built on them. One instance for the
// process (request()); tests make their own.
class Request
{
public:
    static constexpr Millis kSubscriptionReceiveTimeout{20'000};
    static constexpr Millis kSubscriptionConnectTimeout{8'000};
    static constexpr const char *kBrowserUserAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";

    // The texts a failed download raises; the localization replaces the English defaults.
    struct Messages
    {
        std::function<std::string()> unknownNetworkError = [] { return std::string("Unknown network error"); };
        std::function<std::string()> networkException = [] {
            return std::string("Network exception, please check your connection and try again");
        };
    };

    Request();
    ~Request();

    HttpClient &defaultDio() { return *m_defaultDio; }
    HttpClient &clashDio() { return *m_clashDio; }
    HttpClient &directDio() { return *m_directDio; }
    Messages &messages() { return m_messages; }

    // The subscription document at an address: one download on the wire at a time, shared by
    // every caller asking for the same address while it is queued or running.
    QCoro::Task<HttpResponse> getFileResponseForUrl(QString url);
    // A plain GET through the local-proxy-aware client (the editor's import from an address).
    QCoro::Task<HttpResponse> getTextResponseForUrl(QString url);

    // Whether the application may send through the core's local proxy right now.
    static bool canUseLocalProxy();
    // The subscription User-Agent, read at each attempt.
    static std::string subscriptionUserAgent();

private:
    QCoro::Task<HttpResponse> queueSubscriptionDownload(QString url);
    QCoro::Task<HttpResponse> downloadSubscription(QString url);

    Messages m_messages;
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
};

Request &request();

// Whether a failed subscription download should try its next route.
bool shouldRetrySubscriptionViaAlternateRoute(const HttpError &error);
