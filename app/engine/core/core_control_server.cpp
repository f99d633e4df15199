/*
 * Binding runs as a coroutine that the constructor starts without waiting, and its outcome is
 * published once through m_bound, as a server or null. Each attempt builds a fresh QTcpServer and
 * keeps it only if it listens. From then on its newConnection signal passes pending sockets
 * through the peer check, to the attach hook or to an abort.
 */
#include "core_control_server.h"

#include <QHostAddress>

#include "common/common_print.h"
#include "common/retry.h"
#include "common/app_error.h"

CoreControlServer::CoreControlServer(Hooks hooks) : m_hooks(std::move(hooks))
{
    bind();
}

CoreControlServer::~CoreControlServer()
{
    *m_alive = false;
}

QCoro::Task<void> CoreControlServer::bind()
{
    // This copy lives in the coroutine's frame, so the flag can still be read after the object is
    // gone; check it after the co_await, before touching a member.
    const std::shared_ptr<bool> alive = m_alive;
    try {
        // Named: a capturing closure created inside a co_await expression is destroyed twice by
        // this compiler (see docs/architecture.md).
        auto attempt = [this, alive]() { return bindAttemptTask(alive); };
        auto noServer = [](QTcpServer *server) { return server == nullptr; };
        QTcpServer *server = co_await retry(noServer, attempt);
        if (!*alive)
            co_return;
        if (!m_bound.isCompleted())
            m_bound.complete(server);
    } catch (...) {
        if (!*alive)
            co_return;
        commonPrint().log("Core server initialization failed: " + describeException(std::current_exception()));
        if (!m_bound.isCompleted())
            m_bound.complete(nullptr);
    }
}

QCoro::Task<QTcpServer *> CoreControlServer::bindAttemptTask(std::shared_ptr<bool> alive)
{
    QTcpServer *server = nullptr;
    // An attempt may run after destruction, and bindAttempt() writes m_server.
    if (*alive)
        server = bindAttempt();
    co_return server;
}

QTcpServer *CoreControlServer::bindAttempt()
{
    auto server = std::make_unique<QTcpServer>();
    if (!listen(*server))
        return nullptr;
    // The raw pointer stays valid after the move into m_server, which changes only the owner.
    QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [this, raw = server.get()]() {
        // One signal may cover several waiting connections, so take them until null.
        while (QTcpSocket *socket = raw->nextPendingConnection())
            onNewConnection(socket);
    });
    m_server = std::move(server);
    return m_server.get();
}

bool CoreControlServer::listen(QTcpServer &server)
{
    return m_hooks.listen ? m_hooks.listen(server) : server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
}

void CoreControlServer::onNewConnection(QTcpSocket *socket)
{
    if (!m_hooks.isStartedCore(*socket)) {
        // Not the core we started: it must not read paths or forge answers.
        commonPrint().log("Core connection refused: the peer is not the started core");
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_hooks.attach(socket);
}
