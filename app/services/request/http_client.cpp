#include "http_client.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "common/disk_full_error.h"
#include "common/app_error.h"
#include "common/common_print.h"
#include "common/completer.h"
#include "request/body_sink.h"
#include "request/content_decoding.h"
#include "request/http_exchange.h"
#include "request/http_failure.h"
#include "request/one_shot_body.h"
#include "request/transfer_watch.h"
#include "request/redact_url.h"
#include "request/reply_abortable.h"
#include "request/vantor_http_overrides.h"
#include "common/string_extension.h"

namespace {

using StringExtension::toLowerAscii;

constexpr int kMaxRedirects = 5;
// What Qt buffers of an answer we read piece by piece (capped or into a file).
constexpr qint64 kReadChunk = 256 * 1024;

class ChooserFactory final : public QNetworkProxyFactory
{
public:
    ChooserFactory(std::function<QNetworkProxy(const QUrl &)> chooser,
                   std::shared_ptr<std::map<QString, QNetworkProxy>> decisions)
        : m_chooser(std::move(chooser)), m_decisions(std::move(decisions))
    {
    }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QNetworkProxy proxy = m_chooser ? m_chooser(query.url()) : QNetworkProxy(QNetworkProxy::NoProxy);
        (*m_decisions)[query.url().toString()] = proxy;
        return {proxy};
    }

private:
    std::function<QNetworkProxy(const QUrl &)> m_chooser;
    std::shared_ptr<std::map<QString, QNetworkProxy>> m_decisions;
};

} // namespace

bool HttpRequestOptions::hasHeader(std::string_view name) const
{
    const std::string wanted = toLowerAscii(std::string(name));
    for (const auto &[key, value] : headers) {
        if (toLowerAscii(key) == wanted)
            return true;
    }
    return false;
}

HttpClient::HttpClient(Options options)
    : m_options(std::move(options)),
      m_manager(std::make_unique<QNetworkAccessManager>()),
      m_decisions(std::make_shared<std::map<QString, QNetworkProxy>>())
{
    if (m_options.proxyPolicy == ProxyPolicy::chooser)
        m_manager->setProxyFactory(new ChooserFactory(m_options.proxyChooser, m_decisions));
    else
        VantorHttpOverrides::applyDirectTo(*m_manager);
    m_manager->setAutoDeleteReplies(false);
    m_manager->setTransferTimeout(0);
}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::get(QUrl url)
{
    return get(std::move(url), HttpRequestOptions());
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpRequestOptions request)
{
    request.method = "GET";
    request.url = std::move(url);
    co_return co_await send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequestOptions request)
{
    std::optional<HttpError> failure;
    try {
        co_return co_await sendOnce(request);
    } catch (const HttpError &error) {
        failure = error;
    }
    // The direct retry when the local proxy could not be reached.
    if (!m_options.directFallback || request.extra[kDirectFallbackMarker])
        throw *failure;
    if (!shouldRetryDirectAfterLocalProxyFailure(&*failure, request.url, failure->kind()))
        throw *failure;
    commonPrint().log("Local proxy unavailable, retry request directly: " + redactUrl(request.url));
    HttpRequestOptions retry = request;
    retry.extra[kDirectFallbackMarker] = true;
    try {
        co_return co_await m_options.directFallback->send(std::move(retry));
    } catch (const HttpError &) {
        throw;
    } catch (...) {
    }
    throw *failure;
}

namespace {
int g_requestsInFlight = 0;

struct InFlight
{
    InFlight() { ++g_requestsInFlight; }
    ~InFlight() { --g_requestsInFlight; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;
};
} // namespace

int HttpClient::requestsInFlight()
{
    return g_requestsInFlight;
}

QNetworkProxy HttpClient::proxyFor(const QUrl &url) const
{
    // The manager's own factory, so both ways of reading an answer take the same decision and
    // record it for the failure's address.
    const QList<QNetworkProxy> proxies = m_manager->proxyFactory()->queryProxy(QNetworkProxyQuery(url));
    return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.front();
}

std::string HttpClient::userAgent() const
{
    return m_options.userAgentProvider ? m_options.userAgentProvider() : m_options.baseUserAgent;
}

std::vector<std::pair<QByteArray, QByteArray>> HttpClient::defaultHeaders(const HttpRequestOptions &options) const
{
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    for (const auto &[name, value] : options.headers)
        headers.emplace_back(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    if (!options.hasHeader("User-Agent")) {
        const std::string ua = userAgent();
        if (!ua.empty())
            headers.emplace_back("User-Agent", QByteArray::fromStdString(ua));
    }
    return headers;
}

QCoro::Task<HttpResponse> HttpClient::sendOnce(HttpRequestOptions options)
{
    const InFlight counted;
    if (options.cancelToken && options.cancelToken->isCancelled())
        throw HttpError(HttpErrorKind::cancel, HttpFailure::kindText(HttpErrorKind::cancel, options.url));
    // Only web addresses go out. Qt answers any other (an empty one included) with an error it
    // reports on a later turn of the event loop, even after a cancel in between has already ended
    // the reply, and then complains of a second error.
    const QString scheme = options.url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw HttpError(HttpErrorKind::unknown, HttpFailure::kindText(HttpErrorKind::unknown, options.url));
    // Forget the proxy decision once nothing else is waiting for this address.
    struct ForgetDecision
    {
        std::shared_ptr<std::map<QString, QNetworkProxy>> decisions;
        QString key;
        ~ForgetDecision() { decisions->erase(key); }
    } forget{m_decisions, options.url.toString()};
    // A capped answer is read by our own exchange, which counts it as its bytes arrive.
    if (options.maxBodyBytes)
        co_return co_await sendCapped(std::move(options));
    co_return co_await sendViaManager(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::sendViaManager(HttpRequestOptions options)
{
    QNetworkRequest request(options.url);
    if (options.followRedirects) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(kMaxRedirects);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    for (const auto &[name, value] : defaultHeaders(options))
        request.setRawHeader(name, value);

    // The body is taken as it arrives, into memory or the private file.
    auto sink = std::make_shared<BodySink>(options.bodyFile, std::nullopt);

    QNetworkReply *reply = nullptr;
    if (options.sendOnce) {
        // Unbuffered, so Qt reads the one-shot body itself and cannot replay it.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setHeader(QNetworkRequest::ContentLengthHeader, options.body.size());
        auto *body = new OneShotBody(options.body);
        reply = m_manager->sendCustomRequest(request, options.method, body);
        body->setParent(reply);
    } else if (options.body.isEmpty() && options.method == "GET") {
        reply = m_manager->get(request);
    } else {
        reply = m_manager->sendCustomRequest(request, options.method, options.body);
    }
    QPointer<QNetworkReply> guard(reply);
    if (sink->toFile())
        reply->setReadBufferSize(kReadChunk);

    Completer<void> finished;
    // Why we ended it early, when it was us.
    auto abortKind = std::make_shared<std::optional<HttpErrorKind>>();
    auto abortWith = [guard, abortKind, finished](HttpErrorKind kind) {
        if (!guard || guard->isFinished() || *abortKind)
            return;
        // A reply that already failed ends with its own error; only a cancel still names the end.
        if (!replyAbortable(guard)) {
            if (kind == HttpErrorKind::cancel)
                *abortKind = kind;
            return;
        }
        *abortKind = kind;
        // Not abort(): the network thread may already have queued a failure of its own (the proxy
        // went away a moment ago), and Qt takes that failure after an abort as a second error. The
        // reply is dropped instead; deleting it stops the transfer and discards what it queued.
        Completer<void> end = finished;
        end.safeComplete();
    };

    QObject::connect(reply, &QNetworkReply::finished, reply, [finished]() mutable { finished.safeComplete(); });

    auto watch = std::make_shared<TransferWatch>(options, abortWith);
    const std::weak_ptr<TransferWatch> watching = watch;
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [watching]() {
        if (auto w = watching.lock())
            w->progressed();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [watching]() {
        if (auto w = watching.lock())
            w->progressed();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [watching, progress = options.onReceiveProgress](qint64 received, qint64 total) {
                         if (auto w = watching.lock())
                             w->progressed();
                         if (progress)
                             progress(received, total);
                     });

    // Held by this request alone, so a failed one leaves no file even while its reply waits for
    // deletion.
    auto takeBody = [guard, sinking = std::weak_ptr<BodySink>(sink), abortWith]() {
        const auto body = sinking.lock();
        if (!guard || !body || body->failure())
            return;
        if (!body->take(guard->readAll()))
            abortWith(*body->failure());
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, takeBody);

    co_await finished.future();

    watch->stop();
    if (guard)
        guard->deleteLater();

    const QUrl &url = options.url;
    // A body the disk could not take is no network failure.
    if (sink->noSpace())
        throw DiskFullError();
    if (*abortKind)
        throw HttpError(**abortKind, HttpFailure::failureText(**abortKind, url, std::nullopt));

    takeBody();
    sink->finish();
    if (sink->noSpace())
        throw DiskFullError();
    if (sink->failure())
        throw HttpError(*sink->failure(), HttpFailure::failureText(*sink->failure(), url, std::nullopt));

    HttpFailure::Ended ended;
    ended.error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        ended.status = status.toInt();
    ended.response.statusCode = status.isValid() ? status.toInt() : 0;
    ended.response.body = sink->takeMemory();
    ended.response.url = reply->url();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        ended.response.headers.emplace_back(toLowerAscii(name.toStdString()), value.toStdString());
    HttpResponse response = HttpFailure::conclude(std::move(ended), url, *m_decisions);
    sink->keep();
    co_return response;
}

namespace {

bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

QByteArray headerOf(const HttpResponseParser &answer, const char *name)
{
    for (const auto &[key, value] : answer.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Ends an exchange that may still be reporting: it is deleted once control is back in the loop.
struct LaterDeleter
{
    void operator()(HttpExchange *exchange) const
    {
        exchange->abort();
        exchange->deleteLater();
    }
};

} // namespace

QCoro::Task<HttpResponse> HttpClient::sendCapped(HttpRequestOptions options)
{
    const std::optional<qint64> limit = options.maxBodyBytes;
    BodySink sink(options.bodyFile, limit);
    std::vector<std::pair<QByteArray, QByteArray>> headers = defaultHeaders(options);
    // An answer kept in memory comes decoded, as from Qt's access manager (which asks for these
    // encodings by itself); its decoded size is capped too. A caller that names the encodings it
    // takes decodes the body itself.
    const bool decode = !options.hasHeader("Accept-Encoding") && !sink.toFile();
    if (!options.hasHeader("Accept-Encoding"))
        headers.emplace_back("Accept-Encoding", decode ? QByteArray(ContentDecoding::kAcceptedEncodings) : "identity");

    // Why we ended it early, when it was us; and how to end the exchange running now.
    auto abortKind = std::make_shared<std::optional<HttpErrorKind>>();
    auto stopRunning = std::make_shared<std::function<void()>>();
    TransferWatch watch(options, [abortKind, stopRunning](HttpErrorKind kind) {
        if (*abortKind || !*stopRunning)
            return;
        *abortKind = kind;
        // A copy: stopping resumes the request, which replaces the function.
        const std::function<void()> stop = *stopRunning;
        stop();
    });

    QUrl url = options.url;
    QByteArray method = options.method;
    QByteArray body = options.body;
    HttpFailure::Ended ended;
    for (int redirects = 0;; ++redirects) {
        Completer<void> done;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray location;
        HttpExchange *running = nullptr;
        HttpExchange::Handlers handlers;
        handlers.onSent = [&watch] { watch.progressed(); };
        handlers.onHead = [&] {
            watch.progressed();
            const HttpResponseParser &answer = running->answer();
            const int status = answer.statusCode();
            if (options.followRedirects && isFollowedRedirect(status)) {
                location = headerOf(answer, "location");
                if (!location.isEmpty())
                    return false;
            }
            // A redirect's own length says nothing about the answer.
            if ((status < 300 || status > 399) && limit && answer.contentLength() > *limit) {
                sink.refuse(HttpErrorKind::tooLarge);
                return false;
            }
            return true;
        };
        handlers.onBody = [&](QByteArrayView piece) {
            watch.progressed();
            const bool taken = sink.take(piece);
            if (taken && options.onReceiveProgress)
                options.onReceiveProgress(sink.size(), running->answer().contentLength());
            return taken;
        };
        handlers.onEnd = [&error, done](QNetworkReply::NetworkError end) mutable {
            error = end;
            done.safeComplete();
        };
        const std::unique_ptr<HttpExchange, LaterDeleter> exchange(
            new HttpExchange(HttpExchange::Request{method, url, headers, body, proxyFor(url)}, std::move(handlers)));
        running = exchange.get();
        *stopRunning = [running, done]() mutable {
            running->abort();
            done.safeComplete();
        };
        exchange->start();
        co_await done.future();
        *stopRunning = nullptr;

        if (*abortKind || sink.failure())
            break;
        const HttpResponseParser &answer = exchange->answer();
        if (error == QNetworkReply::NoError && !location.isEmpty()) {
            const QUrl next = url.resolved(QUrl::fromEncoded(location));
            const QString scheme = next.scheme().toLower();
            if (redirects >= kMaxRedirects) {
                ended.error = QNetworkReply::TooManyRedirectsError;
                break;
            }
            if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
                ended.error = QNetworkReply::ProtocolUnknownError;
                break;
            }
            // Never from https to plain http.
            if (url.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http")) {
                ended.error = QNetworkReply::InsecureRedirectError;
                break;
            }
            const int status = answer.statusCode();
            if (status == 303 ? method != "HEAD" : ((status == 301 || status == 302) && method == "POST")) {
                method = "GET";
                body.clear();
            }
            // The Host given for the first address does not name the next one.
            std::erase_if(headers, [](const auto &header) { return header.first.compare("Host", Qt::CaseInsensitive) == 0; });
            url = next;
            continue;
        }
        // A connection that closed before any answer may have carried the request out: a
        // send-once request says so, as through Qt's access manager.
        ended.error = options.sendOnce && error == QNetworkReply::RemoteHostClosedError && !answer.started()
                          ? QNetworkReply::ContentReSendError
                          : error;
        if (answer.headComplete()) {
            ended.status = answer.statusCode();
            ended.response.statusCode = answer.statusCode();
            for (const auto &[name, value] : answer.headers())
                ended.response.headers.emplace_back(toLowerAscii(name.toStdString()), value.toStdString());
        }
        break;
    }
    watch.stop();

    const QUrl &requested = options.url;
    if (sink.noSpace())
        throw DiskFullError();
    if (*abortKind)
        throw HttpError(**abortKind, HttpFailure::failureText(**abortKind, requested, limit));
    sink.finish();
    if (sink.noSpace())
        throw DiskFullError();
    if (sink.failure())
        throw HttpError(*sink.failure(), HttpFailure::failureText(*sink.failure(), requested, limit));

    ended.response.url = url;
    ended.response.body = sink.takeMemory();
    if (decode && ended.error == QNetworkReply::NoError) {
        const auto encoding = ended.response.singleHeader("content-encoding");
        if (encoding && !ended.response.body.isEmpty()) {
            try {
                ended.response.body = ContentDecoding::decode(std::move(ended.response.body), *encoding, limit);
            } catch (const HttpError &error) {
                if (error.kind() != HttpErrorKind::tooLarge)
                    throw;
                throw HttpError(HttpErrorKind::tooLarge, HttpFailure::failureText(HttpErrorKind::tooLarge, requested, limit));
            }
            // What the headers said of the encoded body no longer holds.
            std::erase_if(ended.response.headers, [](const auto &header) {
                return header.first == "content-encoding" || header.first == "content-length";
            });
        }
    }
    HttpResponse response = HttpFailure::conclude(std::move(ended), requested, *m_decisions);
    sink.keep();
    co_return response;
}

bool isLoopbackHost(const QString &host)
{
    const QString text = host.trimmed().toLower();
    if (text == "localhost" || text == "::1")
        return true;
    QHostAddress address;
    return address.setAddress(text) && address.isLoopback();
}

bool shouldRetryDirectAfterLocalProxyFailure(const HttpError *error, const QUrl &url, HttpErrorKind kind)
{
    if (kind != HttpErrorKind::connectionError)
        return false;
    if (isLoopbackHost(url.host()))
        return false;
    if (!error || !error->socketError)
        return false;
    return isLoopbackHost(QString::fromStdString(error->socketAddress));
}
