/*
 * Carries one HTTP/1.1 request over a socket of its own, plain or TLS, and hands the answer to its
 * owner through callbacks. Once connected, it writes the request in one go; arriving bytes go
 * through the parser, which calls the head and body handlers. A finished, refused, broken or
 * closed answer ends in finish(), which reports the end at most once. The m_ended flag guards
 * every path, because a handler may abort the exchange in the middle of a read.
 */
#include "request/http_exchange.h"

#include <QSslSocket>
#include <QTcpSocket>

namespace {

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The reply error Qt's access manager reports for a socket error.
QNetworkReply::NetworkError replyErrorOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::ProxyConnectionRefusedError: return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError: return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyNotFoundError: return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyConnectionTimeoutError: return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyAuthenticationRequiredError: return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyProtocolError: return QNetworkReply::UnknownProxyError;
    case QAbstractSocket::SslHandshakeFailedError: return QNetworkReply::SslHandshakeFailedError;
    // Whatever is not listed, an unreachable network included, falls together here.
    default: return QNetworkReply::UnknownNetworkError;
    }
}

bool hasHeader(const std::vector<std::pair<QByteArray, QByteArray>> &headers, const char *name)
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// A missing handler counts as consent, so the parser goes on. The parser is told about HEAD
// because such an answer has no body even when its headers announce a length.
HttpExchange::HttpExchange(Request request, Handlers handlers)
    : m_request(std::move(request)),
      m_handlers(std::move(handlers)),
      m_parser(HttpResponseParser::Handlers{[this] { return !m_handlers.onHead || m_handlers.onHead(); },
                                            [this](QByteArrayView piece) {
                                                return !m_handlers.onBody || m_handlers.onBody(piece);
                                            }},
               m_request.method == "HEAD")
{
}

HttpExchange::~HttpExchange()
{
    closeSocket();
}

void HttpExchange::start()
{
    const QUrl &url = m_request.url;
    const bool https = isHttps(url);
    QTcpSocket *socket = https ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    // What the socket holds between two reads stays small.
    socket->setReadBufferSize(kReadChunk);
    QString host = url.host(QUrl::FullyEncoded);
    quint16 port = quint16(url.port(https ? 443 : 80));
    // With NoProxy set, the socket connects to the proxy like to any server, and no CONNECT tunnel
    // is made. An https request keeps its proxy on the socket instead, which tunnels to the real
    // host.
    if (m_request.proxy.type() == QNetworkProxy::HttpProxy && !https) {
        // A plain request is handed to an HTTP proxy in absolute form, as Qt's access manager does.
        socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        host = m_request.proxy.hostName();
        port = m_request.proxy.port();
    } else {
        socket->setProxy(m_request.proxy);
    }

    QObject::connect(socket, &QAbstractSocket::readyRead, this, [this] { readAvailable(); });
    QObject::connect(socket, &QAbstractSocket::bytesWritten, this, [this] {
        // The signal can come several times for one request; only an emptied write queue counts as
        // sent, and m_sent keeps the notice from repeating.
        if (!m_sent && m_socket && m_socket->bytesToWrite() == 0) {
            m_sent = true;
            if (m_handlers.onSent)
                m_handlers.onSent();
        }
    });
    // One closed connection can raise both this signal and disconnected; whichever comes first
    // ends the exchange.
    QObject::connect(socket, &QAbstractSocket::errorOccurred, this,
                     [this](QAbstractSocket::SocketError error) { connectionEnded(replyErrorOf(error)); });
    QObject::connect(socket, &QAbstractSocket::disconnected, this,
                     [this] { connectionEnded(QNetworkReply::RemoteHostClosedError); });
    if (https) {
        auto *tls = static_cast<QSslSocket *>(socket);
        // Waiting for encrypted rather than connected keeps the request back until the TLS
        // handshake is done.
        QObject::connect(tls, &QSslSocket::encrypted, this, [this] { sendRequest(); });
        tls->connectToHostEncrypted(host, port);
    } else {
        QObject::connect(socket, &QAbstractSocket::connected, this, [this] { sendRequest(); });
        socket->connectToHost(host, port);
    }
}

// Ends without calling onEnd, so an owner that waits for the end must complete that wait itself.
void HttpExchange::abort()
{
    m_ended = true;
    closeSocket();
}

void HttpExchange::closeSocket()
{
    if (!m_socket)
        return;
    // Disconnecting comes first because abort() can emit disconnected at once, which would
    // re-enter connectionEnded(). The deletion is deferred because this often runs inside one of
    // the socket's own signals.
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void HttpExchange::sendRequest()
{
    if (m_ended || !m_socket)
        return;
    const QUrl &url = m_request.url;
    // Must match the proxy test in start(). For the path /a?b=1#c a direct or tunnelled request
    // sends "/a?b=1"; the absolute form puts scheme and host before it. The fragment is dropped in
    // both.
    const bool absoluteForm = m_request.proxy.type() == QNetworkProxy::HttpProxy && !isHttps(url);
    QByteArray target = absoluteForm ? url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toEncoded()
                                     : url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray head = m_request.method + ' ' + target + " HTTP/1.1\r\n";
    const auto &headers = m_request.headers;
    if (!hasHeader(headers, "Host"))
        head += "Host: " + url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toUtf8() + "\r\n";
    for (const auto &[name, value] : headers)
        head += name + ": " + value + "\r\n";
    // An empty POST, PUT or PATCH still states "Content-Length: 0", so the server knows no body
    // follows; an empty GET states nothing. A length given by the caller wins.
    const bool carriesBody = !m_request.body.isEmpty() || m_request.method == "POST" || m_request.method == "PUT" ||
                             m_request.method == "PATCH";
    if (carriesBody && !hasHeader(headers, "Content-Length"))
        head += "Content-Length: " + QByteArray::number(m_request.body.size()) + "\r\n";
    head += "\r\n";
    m_socket->write(head + m_request.body);
}

void HttpExchange::readAvailable()
{
    // The socket is tested again on each round because the handlers called below may close it.
    // Draining matters, since readyRead announces new data, not bytes left behind.
    while (!m_ended && m_socket && m_socket->bytesAvailable() > 0) {
        const QByteArray piece = m_socket->read(kReadChunk);
        if (piece.isEmpty())
            break;
        // An answer implies the request went out, whatever the write notices said.
        if (!m_sent) {
            m_sent = true;
            if (m_handlers.onSent)
                m_handlers.onSent();
            // onSent may have aborted the exchange; the piece must then not reach the other
            // handlers.
            if (m_ended)
                return;
        }
        m_parser.feed(piece);
        switch (m_parser.state()) {
        case HttpResponseParser::State::done:
        // A handler that refused the answer also ends here without an error, so the owner must
        // remember why it refused.
        case HttpResponseParser::State::stopped:
            finish(QNetworkReply::NoError);
            return;
        case HttpResponseParser::State::failed:
            finish(QNetworkReply::ProtocolFailure);
            return;
        default:
            break;
        }
    }
}

void HttpExchange::connectionEnded(QNetworkReply::NetworkError error)
{
    if (m_ended)
        return;
    // Other errors end the exchange at once, without reading what the socket still holds.
    if (error != QNetworkReply::RemoteHostClosedError) {
        finish(error);
        return;
    }
    // What arrived before the close is read first; the close may be the answer's end.
    readAvailable();
    if (m_ended)
        return;
    // An answer without a stated length ends with the close, so the parser decides whether this
    // was a proper end or a cut-off answer.
    m_parser.closed();
    finish(m_parser.state() == HttpResponseParser::State::done ? QNetworkReply::NoError
                                                                : QNetworkReply::RemoteHostClosedError);
}

// Callers return right after this without touching the exchange. The owner must not delete it
// directly inside onEnd, as that handler is a member still running; deleteLater() is the way.
void HttpExchange::finish(QNetworkReply::NetworkError error)
{
    if (m_ended)
        return;
    m_ended = true;
    closeSocket();
    // Last: the handler may end the owner's interest in this object.
    if (m_handlers.onEnd)
        m_handlers.onEnd(error);
}
