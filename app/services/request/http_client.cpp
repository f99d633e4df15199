#include "http_client.h"

#include <cerrno>

#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "common/disk_full_error.h"
#include "common/app_error.h"
#include "common/common_print.h"
#include "common/completer.h"
#include "common/private_files.h"
#include "request/one_shot_body.h"
#include "request/redact_url.h"
#include "request/reply_abortable.h"
#include "request/vantor_http_overrides.h"
#include "common/string_extension.h"

namespace {

using StringExtension::toLowerAscii;

constexpr int kMaxRedirects = 5;
// What Qt buffers of an answer we read piece by piece (capped or into a file).
constexpr qint64 kReadChunk = 256 * 1024;

// Marker words of the socket-level causes, the same whatever Qt's own texts say.
const char *causeText(HttpErrorCause cause)
{
    switch (cause) {
    case HttpErrorCause::hostLookup: return " (Failed host lookup)";
    case HttpErrorCause::refused: return " (SocketException: Connection refused)";
    case HttpErrorCause::closed: return " (SocketException: Connection closed)";
    case HttpErrorCause::proxy: return " (SocketException: proxy connection failed)";
    case HttpErrorCause::tls: return " (HandshakeException: CERTIFICATE_VERIFY_FAILED, TLS handshake failed)";
    case HttpErrorCause::none: return "";
    }
    return "";
}

HttpErrorCause causeOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError: return HttpErrorCause::hostLookup;
    case QNetworkReply::ConnectionRefusedError: return HttpErrorCause::refused;
    case QNetworkReply::RemoteHostClosedError: return HttpErrorCause::closed;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return HttpErrorCause::proxy;
    case QNetworkReply::SslHandshakeFailedError: return HttpErrorCause::tls;
    default: return HttpErrorCause::none;
    }
}

std::string kindText(HttpErrorKind kind, const QUrl &url)
{
    const std::string where = redactUrl(url);
    switch (kind) {
    case HttpErrorKind::connectionTimeout: return "Connection timed out: " + where;
    case HttpErrorKind::sendTimeout: return "Sending the request timed out: " + where;
    case HttpErrorKind::receiveTimeout: return "Receiving the answer timed out: " + where;
    case HttpErrorKind::badCertificate: return "The server's certificate was refused: " + where;
    case HttpErrorKind::badResponse: return "Bad response: " + where;
    case HttpErrorKind::cancel: return "The request was cancelled: " + where;
    case HttpErrorKind::connectionError: return "Connection error: " + where;
    case HttpErrorKind::tooLarge: return "The answer is too large: " + where;
    case HttpErrorKind::unknown: return "Request failed: " + where;
    }
    return "Request failed: " + where;
}

// Every connection error of Qt that the socket itself reported; the proxy kinds name the proxy.
bool isSocketLevel(QNetworkReply::NetworkError error, bool &viaProxy)
{
    viaProxy = false;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        viaProxy = true;
        return true;
    default:
        return false;
    }
}

std::string resolvedAddress(const QString &host)
{
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return "127.0.0.1";
    return host.toStdString();
}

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
    if (m_options.proxyPolicy == ProxyPolicy::overrides)
        VantorHttpOverrides::applyTo(*m_manager, [decisions = m_decisions](const QUrl &url, const QNetworkProxy &proxy) {
            (*decisions)[url.toString()] = proxy;
        });
    else if (m_options.proxyPolicy == ProxyPolicy::chooser)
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

QCoro::Task<HttpResponse> HttpClient::sendOnce(HttpRequestOptions options)
{
    const InFlight counted;
    QNetworkRequest request(options.url);
    if (options.followRedirects) {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(kMaxRedirects);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    }
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    if (!options.hasHeader("User-Agent")) {
        std::string ua = m_options.userAgentProvider ? m_options.userAgentProvider() : m_options.baseUserAgent;
        if (!ua.empty())
            request.setRawHeader("User-Agent", QByteArray::fromStdString(ua));
    }

    if (options.cancelToken && options.cancelToken->isCancelled())
        throw HttpError(HttpErrorKind::cancel, kindText(HttpErrorKind::cancel, options.url));
    // Only web addresses go out. Qt answers any other (an empty one included) with an error it
    // reports on a later turn of the event loop, even after a cancel in between has already ended
    // the reply, and then complains of a second error.
    const QString scheme = options.url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw HttpError(HttpErrorKind::unknown, kindText(HttpErrorKind::unknown, options.url));

    // The body is taken as it arrives, into memory or the private file, and counted against the cap.
    struct BodySink
    {
        QByteArray memory;
        std::unique_ptr<QFile> file;
        qint64 size = 0;
        // Set once the body was refused (too large, or the file could not take it).
        std::optional<HttpErrorKind> failure;
        // The file could not take it because the disk is full.
        bool noSpace = false;
    };
    auto sink = std::make_shared<BodySink>();
    if (!options.bodyFile.isEmpty()) {
        PrivateFiles::createNewFile(options.bodyFile);
        sink->file = std::make_unique<QFile>(options.bodyFile);
        // Unbuffered: the file holds what has arrived, not what a buffer will write later.
        if (!sink->file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            PrivateFiles::safeDelete(options.bodyFile);
            throw AppError("Cannot write the download file");
        }
    }
    // Whatever happens below, a failed request leaves no partial file.
    struct RemoveUnlessKept
    {
        QString path;
        bool keep = false;
        ~RemoveUnlessKept()
        {
            if (!keep && !path.isEmpty())
                PrivateFiles::safeDelete(path);
        }
    } partialFile{options.bodyFile};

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
    if (options.maxBodyBytes || sink->file)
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

    auto connectTimer = std::make_shared<TimerHandle>();
    auto receiveTimer = std::make_shared<TimerHandle>();
    TimerHandle totalTimer;
    auto armReceive = [receiveTimer, abortWith, limit = options.receiveTimeout]() {
        receiveTimer->cancel();
        if (limit)
            *receiveTimer = scheduler().singleShot(*limit, [abortWith]() { abortWith(HttpErrorKind::receiveTimeout); });
    };
    if (options.connectTimeout)
        *connectTimer = scheduler().singleShot(*options.connectTimeout,
                                               [abortWith]() { abortWith(HttpErrorKind::connectionTimeout); });
    if (options.totalTimeout)
        totalTimer = scheduler().singleShot(*options.totalTimeout,
                                            [abortWith]() { abortWith(HttpErrorKind::receiveTimeout); });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [connectTimer, armReceive]() {
        connectTimer->cancel();
        armReceive();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [connectTimer, armReceive]() {
        connectTimer->cancel();
        armReceive();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [armReceive, progress = options.onReceiveProgress](qint64 received, qint64 total) {
                         armReceive();
                         if (progress)
                             progress(received, total);
                     });

    // Taking the body: the announced length is checked first, every piece counts; too much ends
    // the request.
    const auto limit = options.maxBodyBytes;
    auto takeBody = [guard, sink, limit, abortWith]() {
        if (!guard || sink->failure)
            return;
        const QByteArray piece = guard->readAll();
        sink->size += piece.size();
        if (limit && sink->size > *limit)
            sink->failure = HttpErrorKind::tooLarge;
        else if (!sink->file)
            sink->memory.append(piece);
        else if (sink->file->write(piece) != piece.size()) {
            sink->failure = HttpErrorKind::unknown;
            sink->noSpace = sink->file->error() == QFileDevice::ResourceError || DiskFullError::isNoSpace(errno);
        }
        if (sink->failure)
            abortWith(*sink->failure);
    };
    if (limit) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [guard, sink, limit, abortWith]() {
            if (!guard || sink->failure)
                return;
            // A redirect's own length says nothing about the answer.
            const int status = guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QVariant length = guard->header(QNetworkRequest::ContentLengthHeader);
            if ((status < 300 || status > 399) && length.isValid() && length.toLongLong() > *limit) {
                sink->failure = HttpErrorKind::tooLarge;
                abortWith(HttpErrorKind::tooLarge);
            }
        });
    }
    QObject::connect(reply, &QNetworkReply::readyRead, reply, takeBody);

    std::uint64_t cancelSubscription = 0;
    if (options.cancelToken)
        cancelSubscription = options.cancelToken->subscribe([abortWith]() { abortWith(HttpErrorKind::cancel); });

    co_await finished.future();

    connectTimer->cancel();
    receiveTimer->cancel();
    totalTimer.cancel();
    if (options.cancelToken)
        options.cancelToken->unsubscribe(cancelSubscription);
    if (guard)
        guard->deleteLater();

    const QUrl &url = options.url;
    // Forget the decision once nothing else is waiting for this address.
    struct ForgetDecision
    {
        std::shared_ptr<std::map<QString, QNetworkProxy>> decisions;
        QString key;
        ~ForgetDecision() { decisions->erase(key); }
    } forget{m_decisions, url.toString()};
    // A body the disk could not take is no network failure.
    if (sink->noSpace)
        throw DiskFullError();
    // A refused size names the limit.
    auto failureText = [&url, limit](HttpErrorKind kind) {
        if (kind == HttpErrorKind::tooLarge && limit)
            return "The answer is larger than " + byteLimitText(*limit) + ": " + redactUrl(url);
        return kindText(kind, url);
    };
    if (*abortKind)
        throw HttpError(**abortKind, failureText(**abortKind));

    takeBody();
    if (sink->file && !sink->failure) {
        if (!sink->file->flush()) {
            sink->failure = HttpErrorKind::unknown;
            sink->noSpace = sink->file->error() == QFileDevice::ResourceError || DiskFullError::isNoSpace(errno);
        }
        sink->file->close();
    }
    if (sink->noSpace)
        throw DiskFullError();
    if (sink->failure)
        throw HttpError(*sink->failure, failureText(*sink->failure));

    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.statusCode = status.isValid() ? status.toInt() : 0;
    response.body = std::move(sink->memory);
    response.url = reply->url();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.emplace_back(toLowerAscii(name.toStdString()), value.toStdString());

    const auto error = reply->error();
    if (error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError) {
        HttpError failure(HttpErrorKind::unknown, kindText(HttpErrorKind::unknown, url) + " (redirects)");
        failure.redirect = error == QNetworkReply::TooManyRedirectsError ? HttpError::Redirect::tooMany
                                                                          : HttpError::Redirect::insecure;
        throw failure;
    }
    if (status.isValid() && (response.statusCode < 200 || response.statusCode > 299)) {
        HttpError bad(HttpErrorKind::badResponse,
                      "Bad response " + std::to_string(response.statusCode) + ": " + redactUrl(url));
        bad.response = std::move(response);
        throw bad;
    }
    if (error == QNetworkReply::NoError) {
        partialFile.keep = true;
        co_return response;
    }

    const HttpErrorCause cause = causeOf(error);
    if (error == QNetworkReply::SslHandshakeFailedError) {
        HttpError failure(HttpErrorKind::badCertificate, kindText(HttpErrorKind::badCertificate, url) + causeText(cause));
        failure.cause = cause;
        throw failure;
    }
    if (error == QNetworkReply::ContentReSendError) {
        // Only a send-once request ends so: its connection closed before the answer and Qt would
        // have sent it again.
        HttpError failure(HttpErrorKind::connectionError,
                          kindText(HttpErrorKind::connectionError, url) + causeText(HttpErrorCause::closed));
        failure.cause = HttpErrorCause::closed;
        throw failure;
    }
    if (error == QNetworkReply::OperationCanceledError)
        throw HttpError(HttpErrorKind::cancel, kindText(HttpErrorKind::cancel, url));
    if (error == QNetworkReply::TimeoutError)
        throw HttpError(HttpErrorKind::receiveTimeout, kindText(HttpErrorKind::receiveTimeout, url));
    bool viaProxy = false;
    if (isSocketLevel(error, viaProxy)) {
        HttpError failure(HttpErrorKind::connectionError, kindText(HttpErrorKind::connectionError, url) + causeText(cause));
        failure.cause = cause;
        // A failed name lookup never reached any address.
        if (error != QNetworkReply::HostNotFoundError && error != QNetworkReply::ProxyNotFoundError) {
            failure.socketError = true;
            // Qt reports a refused HTTP proxy as a refused connection: the decision taken for this
            // address tells which socket it was.
            const QNetworkProxy proxy = m_decisions->count(url.toString()) ? m_decisions->at(url.toString())
                                                                            : QNetworkProxy(QNetworkProxy::NoProxy);
            viaProxy = viaProxy || proxy.type() == QNetworkProxy::HttpProxy;
            failure.socketAddress = viaProxy ? resolvedAddress(proxy.hostName()) : resolvedAddress(url.host());
        }
        throw failure;
    }
    HttpError failure(HttpErrorKind::unknown, kindText(HttpErrorKind::unknown, url) + causeText(cause));
    failure.cause = cause;
    throw failure;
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
