#pragma once

#include <functional>
#include <memory>

#include <QTcpServer>
#include <QTcpSocket>

#include <qcoro/qcorotask.h>

#include "common/completer.h"

// The loopback server the core connects back to. Binds 127.0.0.1 on a port the system chooses
// (retried a few times), and hands on only the connections whose peer is the started core; every
// other connection is closed at once.
class CoreControlServer
{
public:
    struct Hooks
    {
        // Binds the server; the default binding when null.
        std::function<bool(QTcpServer &)> listen;
        // The peer check.
        std::function<bool(const QTcpSocket &)> isStartedCore;
        // Takes an accepted connection.
        std::function<void(QTcpSocket *)> attach;
    };

    // Starts binding at once.
    explicit CoreControlServer(Hooks hooks);
    ~CoreControlServer();
    CoreControlServer(const CoreControlServer &) = delete;
    CoreControlServer &operator=(const CoreControlServer &) = delete;

    // The bound server, or null when binding failed.
    Future<QTcpServer *> server() const { return m_bound.future(); }
    // Binds a server again (after it was closed).
    bool listen(QTcpServer &server);

private:
    QCoro::Task<void> bind();
    QCoro::Task<QTcpServer *> bindAttemptTask(std::shared_ptr<bool> alive);
    QTcpServer *bindAttempt();
    void onNewConnection(QTcpSocket *socket);

    Hooks m_hooks;
    Completer<QTcpServer *> m_bound;
    std::unique_ptr<QTcpServer> m_server;
    // The binding checks this, so a destroyed server is never touched.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
