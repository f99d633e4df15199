/*
 * Turns the end of a transfer into a returned HttpResponse or a thrown HttpError. conclude tests
 * the end in a fixed order: stopped redirects, then a status outside 200 to 299, then success,
 * then the remaining errors by kind. For the error it throws, causeOf sorts Qt's codes into
 * causes, causeText adds marker words, isSocketLevel picks what becomes connectionError, and
 * kindText writes the sentence with the redacted address. failureText serves a failure whose kind
 * is already known. Nothing is kept between calls.
 */
#include "request/http_failure.h"

#include "request/redact_url.h"

namespace HttpFailure {

namespace {

// Marker words of the socket-level causes, the same whatever Qt's own texts say.
const char *causeText(HttpErrorCause cause)
{
    // Each text begins with a space because conclude appends it straight after kindText's address;
    // none gives an empty text, so it can be appended without a test.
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
    // ProxyAuthenticationRequiredError lands here although causeOf names the proxy for it:
    // conclude then reports an unknown failure with the proxy cause and no socket address.
    default:
        return false;
    }
}

std::string resolvedAddress(const QString &host)
{
    // No lookup is made: this one name, in any letter case, is turned into an address, and every
    // other host comes back as written.
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return "127.0.0.1";
    return host.toStdString();
}

} // namespace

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

std::string failureText(HttpErrorKind kind, const QUrl &url, std::optional<qint64> limit)
{
    // A tooLarge without a limit falls back to the general sentence, and a limit given with
    // another kind is ignored.
    if (kind == HttpErrorKind::tooLarge && limit)
        return "The answer is larger than " + byteLimitText(*limit) + ": " + redactUrl(url);
    return kindText(kind, url);
}

HttpResponse conclude(Ended ended, const QUrl &url, const std::map<QString, QNetworkProxy> &decisions)
{
    const auto error = ended.error;
    HttpResponse &response = ended.response;
    // Tested before the status, because a redirect that was not followed can carry its own 3xx
    // status and would otherwise end as a bad response.
    if (error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError) {
        HttpError failure(HttpErrorKind::unknown, kindText(HttpErrorKind::unknown, url) + " (redirects)");
        failure.redirect = error == QNetworkReply::TooManyRedirectsError ? HttpError::Redirect::tooMany
                                                                          : HttpError::Redirect::insecure;
        throw failure;
    }
    // ended.status tells whether an answer arrived at all; without that test the default
    // statusCode of 0 would count as bad. The status outranks the error: a 404 that Qt also
    // reports as ContentNotFoundError ends here as badResponse, with the answer attached.
    if (ended.status && (response.statusCode < 200 || response.statusCode > 299)) {
        HttpError bad(HttpErrorKind::badResponse,
                      "Bad response " + std::to_string(response.statusCode) + ": " + redactUrl(url));
        bad.response = std::move(response);
        throw bad;
    }
    // A good status alone is not enough: a 200 whose connection broke in mid-body goes on to the
    // error cases, and its partial body is dropped. response is a reference, so without the move
    // it would be copied.
    if (error == QNetworkReply::NoError)
        return std::move(response);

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
        // causeOf has no entry for ContentReSendError, so the cause is set by hand.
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
            const auto decision = decisions.find(url.toString());
            // The address must be spelled as it was when the decision was stored; with no entry
            // the connection counts as direct.
            const QNetworkProxy proxy = decision != decisions.end() ? decision->second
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

} // namespace HttpFailure
