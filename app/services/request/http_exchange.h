#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "request/http_response_parser.h"

class QTcpSocket;

// One HTTP/1.1 request and its answer on a connection of its own, read as the bytes arrive. Qt's
// access manager reads a chunk of a chunked answer whole in its network thread before handing any
// of it on, so a server sending one endless chunk grows the process however the caller caps the
// answer; here every piece reaches the handlers as it is read from the socket.
// Failures are reported in the terms of Qt's replies so both paths share one mapping to HttpError.
//
// Through an HTTP proxy a plain http request goes in absolute form to the proxy, an https one
// through a CONNECT tunnel; a SOCKS5 proxy is the socket's own. TLS uses Qt's default
// configuration: the system's trust store and peer verification against the address's host.
class HttpExchange final : public QObject
{
public:
    static constexpr qint64 kReadChunk = 256 * 1024;

    struct Request
    {
        QByteArray method = "GET";
        QUrl url;
        // Sent as given; Host and Content-Length are added unless present. No "Connection: close"
        // unless given: this side closes once the answer is read, as Qt's access manager does when
        // it ends, so the server does not keep the closed connection's port.
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QNetworkProxy proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    };

    struct Handlers
    {
        // The whole request is on the wire.
        std::function<void()> onSent;
        // The answer's head arrived (answer() tells it); false ends the exchange there.
        std::function<bool()> onHead;
        // A piece of the body as read; false ends the exchange there.
        std::function<bool(QByteArrayView piece)> onBody;
        // Called once at the end, unless abort() came first: NoError when the answer was read to
        // its end or a handler ended it; otherwise the failure (ProtocolFailure: the answer was
        // malformed, protocolFailure() says how).
        std::function<void(QNetworkReply::NetworkError error)> onEnd;
    };

    HttpExchange(Request request, Handlers handlers);
    ~HttpExchange() override;

    void start();
    // Ends the exchange without a report.
    void abort();

    const HttpResponseParser &answer() const { return m_parser; }
    const std::string &protocolFailure() const { return m_parser.failure(); }

private:
    void sendRequest();
    void readAvailable();
    void connectionEnded(QNetworkReply::NetworkError error);
    void finish(QNetworkReply::NetworkError error);
    void closeSocket();

    Request m_request;
    Handlers m_handlers;
    HttpResponseParser m_parser;
    QPointer<QTcpSocket> m_socket;
    bool m_sent = false;
    bool m_ended = false;
};
