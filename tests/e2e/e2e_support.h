#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVariant>

#include "common/app_path.h"
#include "controller/screen_host.h"
#include "harness.h"
#include "profile/profile_storage.h"
#include "support/async_test.h"

// Records what the application shows: dialogs (closed without a value) and notices.
class RecordingScreenHost final : public ScreenHost
{
public:
    bool hasMountedContext() const override { return true; }
    QCoro::Task<std::optional<QVariant>> showCommonDialog(CommonDialogRequest request) override
    {
        dialogs.push_back(std::move(request));
        co_return std::nullopt;
    }
    void showNotifier(const std::string &text, const QVariant &) override { notices.push_back(text); }
    void launchUrl(const std::string &url) override { urls.push_back(url); }

    int noticesContaining(const std::string &part) const
    {
        int count = 0;
        for (const auto &notice : notices)
            count += notice.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<CommonDialogRequest> dialogs;
    std::vector<std::string> notices;
    std::vector<std::string> urls;
};

// A loopback server that sends back whatever it receives: the far end of traffic through the
// core's mixed port, and a proxy node that answers latency tests.
class EchoServer
{
public:
    EchoServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] { peer->write(peer->readAll()); });
                QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// Sends `bytes` through the mixed port (SOCKS5 CONNECT to 127.0.0.1:target) and waits for them to
// come back; true when all did. Real sockets only: the application's clock is not involved.
inline bool echoThroughMixedPort(quint16 mixedPort, quint16 target, int bytes)
{
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, mixedPort);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return false;
    socket.write(QByteArray::fromHex("050100"));
    if (!waitUntil([&] { return received.size() >= 2; }) || received.left(2) != QByteArray::fromHex("0500"))
        return false;
    received.clear();
    QByteArray request = QByteArray::fromHex("050100017f000001");
    request.append(char(target >> 8)).append(char(target & 0xff));
    socket.write(request);
    if (!waitUntil([&] { return received.size() >= 10; }) || received.at(1) != 0)
        return false;
    received.clear();
    socket.write(QByteArray(bytes, 'x'));
    const bool echoed = waitUntil([&] { return received.size() >= bytes; });
    socket.disconnectFromHost();
    return echoed;
}

// A subscription profile as an earlier run left it: its document already downloaded and stored, so
// the start-up applies it without going to the network. Before load().
inline Profile seedStoredProfile(Harness &h, const std::string &url, const std::string &document)
{
    Profile profile = h.seedProfile(url);
    const QString file = h.drive(appPath().getProfilePath(QString::number(profile.id)));
    h.drive(ProfileStorage::writeProfile(file, document));
    return profile;
}
