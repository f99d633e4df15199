// A request running through the local proxy when the proxy goes away (the user stops proxying
// while the dashboard's address check is under way): the request ends with one error, and Qt
// never complains of a second one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtGlobal>

#include "request/http_client.h"
#include "request_test_support.h"
#include "support/async_test.h"
#include "support/qt_messages.h"

namespace {

// The core's mixed port reduced to what matters here: it takes a request and, while the request
// waits for its answer, the whole proxy stops (its listener and every connection closed).
class VanishingProxy
{
public:
    explicit VanishingProxy(bool reset) : m_reset(reset)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_connections.push_back(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_received += socket->readAll();
                    if (m_received.contains("\r\n\r\n"))
                        ++m_requests;
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int requests() const { return m_requests; }
    void stop()
    {
        m_server.close();
        for (QTcpSocket *socket : m_connections) {
            if (m_reset)
                socket->abort();
            else
                socket->disconnectFromHost();
        }
    }

private:
    bool m_reset;
    QTcpServer m_server;
    std::vector<QTcpSocket *> m_connections;
    QByteArray m_received;
    int m_requests = 0;
};

struct Ending
{
    const char *name;
    const char *url;
    bool reset;
    // The check is cancelled right after the proxy stopped, as the dashboard does on Stop.
    bool cancelAfter;
};

void expectNoSecondError(const QtMessages &messages)
{
    // Late events of a dropped connection or a queued start arrive after the end.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    for (const auto &line : messages.lines())
        EXPECT_EQ(line.find("Internal problem"), std::string::npos) << line;
}

TEST(ProxyGoneTest, ARequestThroughAStoppingProxyEndsWithOneError)
{
    const Ending endings[] = {
        {"closed", "http://203.0.113.9/json", false, false},
        {"reset", "http://203.0.113.9/json", true, false},
        {"closed, then cancelled", "http://203.0.113.9/json", false, true},
        {"reset, then cancelled", "http://203.0.113.9/json", true, true},
        {"tunnel closed", "https://203.0.113.9/json", false, false},
        {"tunnel reset, then cancelled", "https://203.0.113.9/json", true, true},
    };
    for (const Ending &ending : endings) {
        SCOPED_TRACE(ending.name);
        VanishingProxy proxy(ending.reset);
        HttpClient::Options options;
        options.proxyPolicy = HttpClient::ProxyPolicy::chooser;
        const quint16 port = proxy.port();
        options.proxyChooser = [port](const QUrl &) {
            return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port);
        };
        HttpClient client(options);
        QtMessages messages;
        CancelToken token;
        HttpRequestOptions request;
        request.cancelToken = token;
        auto outcome = start(client.get(QUrl(QString::fromLatin1(ending.url)), request));
        ASSERT_TRUE(waitUntil([&] { return proxy.requests() >= 1; }));
        proxy.stop();
        if (ending.cancelAfter)
            token.cancel();
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
        EXPECT_TRUE(outcome->error) << "the request cannot succeed";
        expectNoSecondError(messages);
    }
}

// A cancel ends the transfer itself, not only the wait for it: the server sees the connection
// closed, so a cancelled download does not keep pulling bytes in the background.
TEST(ProxyGoneTest, ACancelledRequestClosesItsConnection)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *accepted = nullptr;
    bool closed = false;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        accepted = server.nextPendingConnection();
        QObject::connect(accepted, &QTcpSocket::disconnected, accepted, [&] { closed = true; });
    });
    HttpClient client{HttpClient::Options{}};
    QtMessages messages;
    CancelToken token;
    HttpRequestOptions request;
    request.cancelToken = token;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/held").arg(server.serverPort()));
    auto outcome = start(client.get(url, request));
    ASSERT_TRUE(waitUntil([&] { return accepted && accepted->bytesAvailable() > 0; }));
    token.cancel();
    ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
    EXPECT_TRUE(outcome->error);
    // The dropped reply goes with the event loop's next deferred deletions, which a bare wait
    // loop does not run by itself.
    const bool closedInTime = waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed;
    });
    EXPECT_TRUE(closedInTime) << "the cancelled request's connection stays open";
    expectNoSecondError(messages);
}

// An address the client cannot fetch (none at all, or not a web address) fails by itself; a
// cancel right after, before its failure was reported, is no second error.
TEST(ProxyGoneTest, AnAddressThatCannotBeFetchedFailsOnceEvenWhenCancelledAtOnce)
{
    HttpClient client{HttpClient::Options{}};
    for (const QString &address : {QString(), QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("nothing")}) {
        SCOPED_TRACE(address.toStdString());
        QtMessages messages;
        CancelToken token;
        HttpRequestOptions request;
        request.cancelToken = token;
        auto outcome = start(client.get(QUrl(address), request));
        token.cancel();
        ASSERT_TRUE(waitUntil([&] { return outcome->done; }));
        ASSERT_TRUE(outcome->error);
        try {
            std::rethrow_exception(outcome->error);
        } catch (const HttpError &error) {
            EXPECT_NE(error.kind(), HttpErrorKind::badResponse);
        } catch (...) {
            ADD_FAILURE() << "not an HTTP error: " << outcome->errorText();
        }
        expectNoSecondError(messages);
    }
}

} // namespace
