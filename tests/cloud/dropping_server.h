#pragma once

#include <map>
#include <memory>
#include <string>

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

// An HTTP server on 127.0.0.1 that takes each request whole (head and body), counts it by path,
// and then closes the connection without answering: a server that carried the request out and
// whose answer was lost. Runs on the test's event loop.
class DroppingServer
{
public:
    DroppingServer()
    {
        m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                take(socket);
        });
    }

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_server.serverPort()); }
    int count(const std::string &path) const
    {
        auto it = m_counts.find(path);
        return it == m_counts.end() ? 0 : it->second;
    }

private:
    void take(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = buffer->left(headEnd);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer->size() < headEnd + 4 + length)
                return;
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            std::string path = requestLine.value(1).toStdString();
            path = path.substr(0, path.find('?'));
            ++m_counts[path];
            buffer->clear();
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    std::map<std::string, int> m_counts;
};
