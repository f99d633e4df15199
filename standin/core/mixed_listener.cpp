/*
 * Accepts local proxy clients on one port and relays each to the target it names. The first byte
 * of a connection selects SOCKS5 or HTTP; the handshake then yields a host and port,
 * connectUpstream opens the second socket, and from there bytes are copied both ways. m_stage
 * drives all of this and decides what incoming client bytes mean. Connections belong to the
 * listener and add to its shared counters, so the totals outlive any single connection.
 */
#include "mixed_listener.h"

#include <QHostAddress>
#include <QList>
#include <QUrl>

MixedConnection::MixedConnection(QTcpSocket *client, TrafficCounters &counters, Opened opened, QObject *parent)
    : QObject(parent), m_client(client), m_counters(counters), m_opened(std::move(opened))
{
    client->setParent(this);
    connect(client, &QTcpSocket::readyRead, this, &MixedConnection::onClientData);
    connect(client, &QTcpSocket::disconnected, this, &MixedConnection::closeBoth);
}

void MixedConnection::closeBoth()
{
    if (m_stage == Stage::Closed)
        return;
    // Set before the sockets are touched, because their disconnected signals lead back here and
    // must find the work done. Deletion is deferred since this often runs inside a signal of one
    // of those sockets.
    m_stage = Stage::Closed;
    if (m_upstream) {
        m_upstream->flush();
        m_upstream->disconnectFromHost();
    }
    if (m_client) {
        m_client->flush();
        m_client->disconnectFromHost();
    }
    deleteLater();
}

void MixedConnection::onClientData()
{
    const QByteArray bytes = m_client->readAll();
    if (m_stage == Stage::Piping) {
        forwardToUpstream(bytes);
        return;
    }
    if (m_stage == Stage::Connecting) {
        // The target is not connected yet, so early client bytes wait here and are sent in order
        // by onUpstreamConnected.
        m_pendingForUpstream += bytes;
        return;
    }
    m_buffer += bytes;
    if (m_stage == Stage::Sniff && !m_buffer.isEmpty()) {
        m_socks = quint8(m_buffer[0]) == 0x05;
        m_stage = m_socks ? Stage::SocksGreeting : Stage::HttpHead;
    }
    // These are separate checks rather than an else chain, so a client that sends greeting and
    // request in one packet is served in one pass: the greeting handler moves the stage on and the
    // next check picks it up.
    if (m_stage == Stage::SocksGreeting)
        handleSocksGreeting();
    if (m_stage == Stage::SocksRequest)
        handleSocksRequest();
    if (m_stage == Stage::HttpHead)
        handleHttpHead();
}

void MixedConnection::handleSocksGreeting()
{
    // The second byte counts the offered methods, so 05 01 00 is complete at 3 bytes. A shorter
    // greeting stays in m_buffer until more arrives.
    if (m_buffer.size() < 2 || m_buffer.size() < 2 + quint8(m_buffer[1]))
        return;
    const int methods = quint8(m_buffer[1]);
    const QByteArray offered = m_buffer.mid(2, methods);
    m_buffer.remove(0, 2 + methods);
    // Only method 0, no authentication, is supported; a client that does not offer it gets 05 ff
    // and is closed.
    if (!offered.contains(char(0x00))) {
        fail(QByteArray::fromHex("05ff"));
        return;
    }
    m_client->write(QByteArray::fromHex("0500"));
    m_stage = Stage::SocksRequest;
}

void MixedConnection::handleSocksRequest()
{
    // Five bytes are needed because a domain name carries its length in the fifth. The full size
    // depends on the address type: 4 + 4 + 2 = 10 bytes for IPv4, 5 + 11 + 2 = 18 for an 11-letter
    // name.
    if (m_buffer.size() < 5)
        return;
    const quint8 command = quint8(m_buffer[1]);
    const quint8 type = quint8(m_buffer[3]);
    int addressLength = 0;
    int offset = 4;
    if (type == 0x01) {
        addressLength = 4;
    } else if (type == 0x04) {
        addressLength = 16;
    } else if (type == 0x03) {
        addressLength = quint8(m_buffer[4]);
        offset = 5;
    } else {
        fail(QByteArray::fromHex("05080001000000000000"));
        return;
    }
    if (m_buffer.size() < offset + addressLength + 2)
        return;
    const QByteArray address = m_buffer.mid(offset, addressLength);
    // The port is in network byte order: 0x01 0xBB gives 443.
    const quint16 port = quint16((quint8(m_buffer[offset + addressLength]) << 8) | quint8(m_buffer[offset + addressLength + 1]));
    m_buffer.remove(0, offset + addressLength + 2);
    if (command != 0x01) {
        fail(QByteArray::fromHex("05070001000000000000"));
        return;
    }
    std::string host;
    if (type == 0x03) {
        host = address.toStdString();
    } else if (type == 0x01) {
        host = QHostAddress(quint32((quint8(address[0]) << 24) | (quint8(address[1]) << 16) | (quint8(address[2]) << 8) |
                                    quint8(address[3])))
                   .toString()
                   .toStdString();
    } else {
        Q_IPV6ADDR raw;
        for (int i = 0; i < 16; ++i)
            raw[i] = quint8(address[i]);
        host = QHostAddress(raw).toString().toStdString();
    }
    // Bytes after the request already belong to the target and must not be parsed as handshake.
    m_pendingForUpstream = m_buffer;
    m_buffer.clear();
    connectUpstream(host, port);
}

void MixedConnection::handleHttpHead()
{
    const int end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // Bounds the memory a client can take by never ending its header.
        if (m_buffer.size() > 64 * 1024)
            fail("HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\n\r\n");
        return;
    }
    const QByteArray head = m_buffer.left(end);
    const QByteArray rest = m_buffer.mid(end + 4);
    m_buffer.clear();
    QList<QByteArray> lines = head.split('\n');
    for (auto &line : lines)
        line = line.trimmed();
    const QList<QByteArray> requestLine = lines.value(0).split(' ');
    if (requestLine.size() != 3) {
        fail("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
        return;
    }
    const QByteArray method = requestLine[0];
    if (method == "CONNECT") {
        const QByteArray target = requestLine[1];
        // The last colon separates the port, so "[::1]:443" splits into "[::1]" and 443; the
        // brackets are then stripped for the socket.
        const int colon = target.lastIndexOf(':');
        bool ok = false;
        const quint16 port = colon > 0 ? target.mid(colon + 1).toUShort(&ok) : 0;
        if (!ok) {
            fail("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
            return;
        }
        QByteArray host = target.left(colon);
        if (host.startsWith('[') && host.endsWith(']'))
            host = host.mid(1, host.size() - 2);
        m_connectMethod = true;
        m_pendingForUpstream = rest;
        connectUpstream(host.toStdString(), port);
        return;
    }
    const QUrl url(QString::fromLatin1(requestLine[1]));
    if (url.scheme() != "http" || url.host().isEmpty()) {
        fail("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
        return;
    }
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += "?" + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray forwarded = method + ' ' + path + ' ' + requestLine[2] + "\r\n";
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray name = lines[i].left(lines[i].indexOf(':')).trimmed().toLower();
        if (name == "proxy-connection" || name == "proxy-authorization" || name == "connection")
            continue;
        forwarded += lines[i] + "\r\n";
    }
    // One request per connection: once piping, later client bytes go unparsed to this same target,
    // even if a reused connection asked for another host.
    forwarded += "Connection: close\r\n\r\n";
    m_pendingForUpstream = forwarded + rest;
    connectUpstream(url.host().toStdString(), quint16(url.port(80)));
}

void MixedConnection::connectUpstream(const std::string &host, quint16 port)
{
    m_stage = Stage::Connecting;
    m_host = host;
    m_port = port;
    m_upstream = new QTcpSocket(this);
    connect(m_upstream, &QTcpSocket::connected, this, &MixedConnection::onUpstreamConnected);
    connect(m_upstream, &QTcpSocket::readyRead, this, &MixedConnection::onUpstreamData);
    connect(m_upstream, &QTcpSocket::disconnected, this, &MixedConnection::closeBoth);
    // Before the target is connected the client still awaits a handshake answer, so it gets an
    // error in its own protocol. Later an error reply would corrupt the stream, so both sides are
    // just closed.
    connect(m_upstream, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_stage == Stage::Connecting)
            fail(m_socks ? QByteArray::fromHex("05050001000000000000")
                         : QByteArray("HTTP/1.1 502 Bad Gateway\r\nConnection: close\r\n\r\n"));
        else
            closeBoth();
    });
    m_upstream->connectToHost(QString::fromStdString(host), port);
}

void MixedConnection::onUpstreamConnected()
{
    m_stage = Stage::Piping;
    // The answer has to precede any relayed data. A plain HTTP request gets none here, as the
    // target's own response is the answer.
    if (m_socks) {
        m_client->write(QByteArray::fromHex("05000001000000000000"));
    } else if (m_connectMethod) {
        m_client->write("HTTP/1.1 200 Connection established\r\n\r\n");
    }
    if (m_opened)
        m_opened(m_socks ? "socks5" : "http", *m_client, m_host, m_port);
    if (!m_pendingForUpstream.isEmpty()) {
        forwardToUpstream(m_pendingForUpstream);
        m_pendingForUpstream.clear();
    }
    if (m_client->bytesAvailable() > 0)
        onClientData();
}

void MixedConnection::onUpstreamData()
{
    const QByteArray bytes = m_upstream->readAll();
    m_counters.down += std::uint64_t(bytes.size());
    m_client->write(bytes);
}

void MixedConnection::forwardToUpstream(const QByteArray &bytes)
{
    // Handshake bytes exchanged with the client are not counted, only what is passed on.
    m_counters.up += std::uint64_t(bytes.size());
    m_upstream->write(bytes);
}

void MixedConnection::fail(const QByteArray &reply)
{
    if (m_client)
        m_client->write(reply);
    closeBoth();
}

MixedListener::MixedListener(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket *client = m_server.nextPendingConnection())
            new MixedConnection(client, m_counters, m_opened, this);
    });
}

bool MixedListener::start(quint16 port)
{
    // Asking for the current port again changes nothing. For another port the old one is closed
    // first, while existing connections carry on; if the new port cannot be bound, nothing
    // listens.
    if (m_server.isListening()) {
        if (m_server.serverPort() == port)
            return true;
        m_server.close();
    }
    return m_server.listen(QHostAddress::LocalHost, port);
}

void MixedListener::stop()
{
    m_server.close();
    closeConnections();
}

void MixedListener::closeConnections()
{
    // closeBoth defers deletion, so the list stays valid during the loop.
    for (auto *connection : findChildren<MixedConnection *>(Qt::FindDirectChildrenOnly))
        connection->closeBoth();
}
