/*
 * Fetches documents over HTTP through the local proxy or directly, with a size cap and a deadline
 * for each download. A caller of getFileResponseForUrl shares the map entry of its address or adds
 * one, and queueSubscriptionDownload lets each download wait for the one before it.
 * downloadSubscription then tries its routes through cappedGet, which streams the body into a file
 * and decodes it on a worker. Failures come back as exceptions, which throwDownloadError turns
 * into the callers' errors. The map, the queue tail and the cancel token change without a lock, so
 * these calls belong on one thread.
 */
#include "request.h"

#include <utility>
#include <vector>

#include <QFile>

#include "common/disk_full_error.h"
#include "common/common_print.h"
#include "common/app_path.h"
#include "common/background.h"
#include "common/private_files.h"
#include "common/operator_settings.h"
#include "l10n/app_localizations.h"
#include "request/content_decoding.h"
#include "request/redact_url.h"
#include "request/vantor_http_overrides.h"

namespace {

// Already done, so the first download in the queue has nothing to wait for.
Future<void> completedSignal()
{
    Completer<void> done;
    done.complete();
    return done.future();
}

// Takes both arguments by value because the caller drops the returned task: the coroutine runs on
// by itself and reports only through the target.
QCoro::Task<void> forwardDownload(QCoro::Task<HttpResponse> source, Completer<HttpResponse> target)
{
    try {
        target.complete(co_await std::move(source));
    } catch (...) {
        target.completeError(std::current_exception());
    }
}

// The downloaded body, read back once (it is within the cap) and removed: the private folder
// keeps no copy of a subscription.
QByteArray takeDownloadedFile(const QString &path)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    QByteArray bytes = opened ? file.readAll() : QByteArray();
    // Taken before close(), which can clear the error; a failed readAll() may still return part of
    // the body.
    const bool complete = opened && file.error() == QFileDevice::NoError;
    file.close();
    // Comes before the throw, so an unreadable file is removed too.
    PrivateFiles::safeDelete(path);
    if (!complete)
        throw AppError("Cannot read the downloaded subscription");
    return bytes;
}

// The services' addresses are configuration; their readers follow the answer shape of each position.
std::vector<Request::IpCheckService> defaultIpCheckServices()
{
    // Reader i belongs to address i of the setting; reordering one list alone pairs a service with
    // the wrong reader.
    const std::vector<std::function<IpInfo(const Json &)>> readers = {
        IpInfo::fromIpCountryCodeJson, IpInfo::fromIpCcJson,     IpInfo::fromIpCountryCodeJson,
        IpInfo::fromIpCcJson,          IpInfo::fromQueryCountryCodeJson, IpInfo::fromIpCountryCodeJson,
        IpInfo::fromIpCountryJson,
    };
    std::vector<Request::IpCheckService> services;
    const auto urls = operatorSettings().value("ipCheckServiceUrls");
    for (std::size_t i = 0; i < readers.size(); ++i) {
        // A missing or non-text entry becomes an empty address, which checkIp skips. With two
        // addresses configured, positions 2 to 6 stay empty.
        const bool configured = urls.is_array() && i < urls.size() && urls[i].is_string();
        services.push_back({configured ? QUrl(QString::fromStdString(urls[i].get<std::string>())) : QUrl(), readers[i]});
    }
    return services;
}

} // namespace

Request::Request()
    : ipCheckServices(defaultIpCheckServices()),
      m_subscriptionDownloadTail(completedSignal()),
      m_helperBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(kHelperPort)),
      m_corePathProvider([] { return AppPath().bundledCorePath(); })
{
    // Created in this order so the interceptors can hold the direct client.
    m_directDio = std::make_unique<HttpClient>(HttpClient::Options{});
    // Asked for each request, so overrides installed after construction count without rebuilding
    // the clients.
    const auto localProxy = [this](const QUrl &url) { return proxyFor(url); };
    HttpClient::Options general;
    general.proxyPolicy = HttpClient::ProxyPolicy::chooser;
    general.proxyChooser = localProxy;
    general.baseUserAgent = kBrowserUserAgent;
    general.directFallback = m_directDio.get();
    m_defaultDio = std::make_unique<HttpClient>(general);
    HttpClient::Options clash;
    clash.proxyPolicy = HttpClient::ProxyPolicy::chooser;
    clash.proxyChooser = localProxy;
    // A provider and not a fixed text, since the subscription User-Agent can change while the
    // client lives.
    clash.userAgentProvider = [this] { return subscriptionUserAgent(); };
    clash.directFallback = m_directDio.get();
    m_clashDio = std::make_unique<HttpClient>(clash);
}

Request::~Request() = default;

QNetworkProxy Request::proxyFor(const QUrl &url) const
{
    // The copy keeps the overrides alive during the call even if setOverrides replaces them.
    const auto overrides = m_overrides;
    return overrides ? VantorHttpOverrides::toNetworkProxy(overrides->handleFindProxy(url))
                     : QNetworkProxy(QNetworkProxy::NoProxy);
}

bool Request::canUseLocalProxy() const
{
    const auto overrides = m_overrides;
    return overrides && overrides->canUseLocalProxy();
}

qint64 Request::subscriptionMaxBytes()
{
    const auto value = operatorSettings().value(kSubscriptionMaxBytesSetting);
    // A missing, non-integer, zero or negative setting falls back to the default of 33,554,432
    // bytes.
    if (value.is_number_integer() && value.get<qint64>() > 0)
        return value.get<qint64>();
    return kDefaultSubscriptionMaxBytes;
}

// Empty without overrides; cappedGet then sets no User-Agent header.
std::string Request::subscriptionUserAgent() const
{
    const auto overrides = m_overrides;
    return overrides ? overrides->ua() : std::string();
}

QCoro::Task<HttpResponse> Request::getFileResponseForUrl(QString url)
{
    // The address is compared as given: two spellings of one address are two downloads.
    if (auto it = m_subscriptionDownloads.find(url); it != m_subscriptionDownloads.end()) {
        commonPrint().log("Reuse in-flight subscription download: " + redactUrl(url));
        // The sharer sees the queue's own outcome, without the mapping below.
        auto shared = it->second.download;
        // Awaits a copy of the future, because the first caller may erase the entry before this
        // one resumes.
        co_return co_await shared;
    }

    Completer<HttpResponse> outcome;
    const std::uint64_t id = m_nextDownloadId++;
    // Entered before the download starts, so that a call arriving from then on finds it.
    m_subscriptionDownloads.insert_or_assign(url, InFlight{id, outcome.future()});
    forwardDownload(queueSubscriptionDownload(url), outcome);

    std::exception_ptr failure;
    HttpResponse response;
    try {
        response = co_await outcome.future();
    } catch (...) {
        // Kept for later so that the entry is removed after a failure as well as after a success.
        failure = std::current_exception();
    }
    // The id makes sure that a call removes only its own entry, not one a later download put under
    // the same address.
    if (auto it = m_subscriptionDownloads.find(url); it != m_subscriptionDownloads.end() && it->second.id == id)
        m_subscriptionDownloads.erase(it);
    if (!failure)
        co_return response;

    commonPrint().log("getFileResponseForUrl error " + describeException(failure));
    throwDownloadError(failure);
}

void Request::throwDownloadError(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError &error) {
        // The redirect reason goes before the kind, so a refused redirect keeps its own text
        // whatever kind it carries.
        if (error.redirect == HttpError::Redirect::tooMany)
            throw AppError(appLocalizations().subscriptionRedirectLoop());
        if (error.redirect == HttpError::Redirect::insecure)
            throw AppError(appLocalizations().subscriptionInsecureRedirect());
        if (error.kind() == HttpErrorKind::tooLarge)
            throw AppError(appLocalizations().subscriptionTooLarge(byteLimitText(subscriptionMaxBytes())));
        if (error.kind() == HttpErrorKind::unknown)
            throw AppError(appLocalizations().unknownNetworkError());
        if (error.kind() == HttpErrorKind::badResponse)
            throw AppError(appLocalizations().networkException());
        // Time-outs and cancellation stay HttpError, so callers can still tell them apart by kind.
        throw;
    } catch (const DiskFullError &) {
        throw;
    } catch (...) {
        // Errors of other types land here, among them the AppError of a body that could not be
        // read back.
        throw AppError(appLocalizations().unknownNetworkError());
    }
}

void Request::cancelSubscriptionDownloads()
{
    // The new token is in place before the old one is cancelled, so a download started in reaction
    // to the cancellation is not cancelled with it.
    CancelToken cancelled = std::exchange(m_subscriptionCancel, CancelToken());
    cancelled.cancel();
}

QCoro::Task<HttpResponse> Request::queueSubscriptionDownload(QString url)
{
    // Taken when queued and not when its turn comes, so a cancellation during the wait reaches
    // this download too.
    const CancelToken cancel = m_subscriptionCancel;
    // Taking the old tail and leaving a new one must happen without a suspension in between. Asked
    // for A, B and C in turn, B waits for A's future and C for B's.
    Future<void> previous = m_subscriptionDownloadTail;
    Completer<void> mine;
    m_subscriptionDownloadTail = mine.future();
    try {
        co_await previous;
    } catch (...) {
    }

    std::exception_ptr failure;
    HttpResponse response;
    try {
        if (cancel.isCancelled())
            throw HttpError(HttpErrorKind::cancel, "The subscription download was cancelled: " + redactUrl(url));
        response = co_await downloadSubscription(url, cancel);
    } catch (...) {
        failure = std::current_exception();
    }
    // Must run on success and failure alike, before the rethrow; otherwise every later download
    // would wait forever.
    mine.complete();
    if (failure)
        std::rethrow_exception(failure);
    co_return response;
}

QCoro::Task<HttpResponse> Request::downloadSubscription(QString url, CancelToken cancel)
{
    struct Route
    {
        HttpClient *client;
        const char *name;
    };
    std::vector<Route> routes;
    // Without a usable proxy the direct client gets both attempts, so a passing failure still has
    // a second chance.
    if (canUseLocalProxy())
        routes = {{m_clashDio.get(), "proxy"}, {m_directDio.get(), "direct"}};
    else
        routes = {{m_directDio.get(), "direct"}, {m_directDio.get(), "direct-retry"}};

    // One deadline for both routes: if the first takes 90 of the 120 seconds, the second has 30
    // left. Time spent waiting in the queue is not counted.
    const qint64 deadline = scheduler().monotonicMs() + kSubscriptionDeadline.count();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        try {
            auto get = cappedGet(*routes[i].client, url, deadline, cancel);
            // Only an HttpError can lead to the next route; a full disk or a local read error
            // leaves the loop at once.
            co_return co_await std::move(get);
        } catch (const HttpError &error) {
            const auto status = error.statusCode();
            commonPrint().log(std::string("Subscription download failed via ") + routes[i].name + ": " +
                              httpErrorKindName(error.kind()) + " " + (status ? std::to_string(*status) : ""));
            // Past the deadline no route is tried any more.
            if (i + 1 < routes.size() && shouldRetrySubscriptionViaAlternateRoute(error)
                && scheduler().monotonicMs() < deadline)
                continue;
            throw;
        }
    }
    // Not reached with the routes above: each pass returns, throws or continues to a route that
    // exists.
    throw AppError("no download route");
}

QCoro::Task<HttpResponse> Request::cappedGet(HttpClient &client, QString url, qint64 deadline, CancelToken cancel)
{
    HttpRequestOptions options;
    options.url = QUrl(url);
    const std::string ua = subscriptionUserAgent();
    if (!ua.empty())
        options.headers.emplace_back("User-Agent", ua);
    // Asked for in encodings inflated on the worker below: the network layer decompresses
    // the encodings it asks for itself on the event loop, a body of megabytes in one turn.
    options.headers.emplace_back("Accept-Encoding", ContentDecoding::kAcceptedEncodings);
    options.receiveTimeout = kSubscriptionReceiveTimeout;
    options.connectTimeout = kSubscriptionConnectTimeout;
    // Only what is left of the deadline: with 119,500 ms gone the request gets 500 ms, and past
    // the deadline zero, not a negative time.
    options.totalTimeout = Millis(std::max<qint64>(0, deadline - scheduler().monotonicMs()));
    options.maxBodyBytes = subscriptionMaxBytes();
    options.cancelToken = cancel;
    PrivateFiles::ensurePrivateDir(co_await appPath().tempPath());
    options.bodyFile = co_await appPath().tempFilePath();
    auto get = client.get(QUrl(url), options);
    HttpResponse response = co_await std::move(get);
    // Read back (megabytes) and inflated on a worker, not on the event loop; the cap
    // counts the inflated bytes as it counted the received ones.
    auto reading = runInBackground([path = options.bodyFile,
                                    encoding = response.singleHeader("content-encoding").value_or(""),
                                    limit = options.maxBodyBytes] {
        return ContentDecoding::decode(takeDownloadedFile(path), encoding, limit);
    });
    // The body went to the file, so the decoded bytes are put into the response here; its headers
    // stay as received.
    response.body = co_await std::move(reading);
    co_return response;
}

QCoro::Task<HttpResponse> Request::getTextResponseForUrl(QString url)
{
    // Whatever a document server sends, the import takes no more, and no longer, than a
    // subscription download would.
    std::exception_ptr failure;
    try {
        // Neither queued nor shared, and with a token of its own, so cancelSubscriptionDownloads()
        // does not end it.
        auto get = cappedGet(*m_clashDio, url, scheduler().monotonicMs() + kSubscriptionDeadline.count(), CancelToken());
        co_return co_await std::move(get);
    } catch (...) {
        failure = std::current_exception();
    }
    commonPrint().log("getTextResponseForUrl error " + describeException(failure));
    throwDownloadError(failure);
}

bool shouldRetrySubscriptionViaAlternateRoute(const HttpError &error)
{
    switch (error.kind()) {
    // A cancelled download must not start again, and a document over the cap is no smaller by
    // another route.
    case HttpErrorKind::cancel:
    case HttpErrorKind::tooLarge:
        return false;
    case HttpErrorKind::badResponse: {
        const auto status = error.statusCode();
        // 408, 429 and 5xx may pass, so 503 is tried again; 404 is the server's answer and would
        // be the same by the other route.
        return !status || *status == 408 || *status == 429 || *status >= 500;
    }
    default:
        // Time-outs and connection failures may be the route's fault.
        return true;
    }
}

namespace {
// Not owned: whoever installs a Request must remove it with setRequest(nullptr) before destroying
// it.
Request *g_installed = nullptr;
} // namespace

Request &request()
{
    if (!g_installed)
        throw AppError("No HTTP layer is installed");
    return *g_installed;
}

void setRequest(Request *installed)
{
    g_installed = installed;
}
