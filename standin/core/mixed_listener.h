#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// Counters of the bytes that went through the listener.
struct TrafficCounters
{
    std::uint64_t up = 0;
    std::uint64_t down = 0;
};

// One client of the mixed port: HTTP CONNECT, plain HTTP forwarding or SOCKS5 CONNECT, always
// forwarded directly to the target.
class MixedConnection : public QObject
{
    Q_OBJECT
public:
    using Opened = std::function<void(const std::string &network, const QTcpSocket &client, const std::string &host,
                                      quint16 port)>;

    MixedConnection(QTcpSocket *client, TrafficCounters &counters, Opened opened, QObject *parent);
    void closeBoth();

private:
    enum class Stage { Sniff, SocksGreeting, SocksRequest, HttpHead, Connecting, Piping, Closed };

    void onClientData();
    void handleSocksGreeting();
    void handleSocksRequest();
    void handleHttpHead();
    void connectUpstream(const std::string &host, quint16 port);
    void onUpstreamConnected();
    void onUpstreamData();
    void fail(const QByteArray &reply);
    void forwardToUpstream(const QByteArray &bytes);

    QPointer<QTcpSocket> m_client;
    QPointer<QTcpSocket> m_upstream;
    TrafficCounters &m_counters;
    Opened m_opened;
    Stage m_stage = Stage::Sniff;
    bool m_socks = false;
    bool m_connectMethod = false;
    QByteArray m_buffer;
    QByteArray m_pendingForUpstream;
    std::string m_host;
    quint16 m_port = 0;
};

class MixedListener : public QObject
{
    Q_OBJECT
public:
    explicit MixedListener(QObject *parent = nullptr);

    // Listens on 127.0.0.1:port; false when the port cannot be bound.
    bool start(quint16 port);
    void stop();
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    void closeConnections();

    TrafficCounters &counters() { return m_counters; }
    void setOpened(MixedConnection::Opened opened) { m_opened = std::move(opened); }

private:
    QTcpServer m_server;
    TrafficCounters m_counters;
    MixedConnection::Opened m_opened;
};
