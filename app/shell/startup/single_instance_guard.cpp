#include "single_instance_guard.h"

#include <thread>

#include <QDir>
#include <QLocalSocket>

#include "host_launch.h"

SingleInstanceGuard::SingleInstanceGuard(Options options) : m_options(std::move(options))
{
    if (m_options.folder.isEmpty())
        m_options.folder = defaultFolder();
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_server)
        m_server->close();
}

QString SingleInstanceGuard::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QString SingleInstanceGuard::lockPath() const
{
    return m_options.folder + QLatin1Char('/') + QLatin1String(HostLaunch::kGuardName) + QStringLiteral(".lock");
}

QString SingleInstanceGuard::socketPath() const
{
    return m_options.folder + QLatin1Char('/') + QLatin1String(HostLaunch::kGuardName);
}

bool SingleInstanceGuard::takeLock()
{
    QDir().mkpath(m_options.folder);
    m_lock = std::make_unique<QLockFile>(lockPath());
    m_lock->setStaleLockTime(0);
    // A lock that cannot be made at all never blocks a start.
    if (m_lock->tryLock(0) || m_lock->error() == QLockFile::PermissionError || m_lock->error() == QLockFile::UnknownError)
        return true;
    // A start killed between making the lock file and writing its owner into it leaves a file
    // that never reads as stale, and every later start of the session would give way to nobody.
    // The dead start's lock on the file went with it: removing fails while a live instance holds
    // that lock, so only an abandoned file goes.
    qint64 ownerPid = 0;
    QString ownerHost;
    QString ownerApp;
    if (m_lock->error() == QLockFile::LockFailedError && !m_lock->getLockInfo(&ownerPid, &ownerHost, &ownerApp)
        && m_lock->removeStaleLockFile() && m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}

void SingleInstanceGuard::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath());
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                const QByteArray request = peer->readAll();
                if (!request.startsWith("show"))
                    return;
                if (m_onActivate)
                    m_onActivate();
                peer->write("shown\n");
                peer->flush();
            });
        }
    });
    m_server->listen(socketPath());
}

SingleInstanceGuard::Outcome SingleInstanceGuard::acquire()
{
    if (takeLock()) {
        listen();
        return Outcome::First;
    }
    for (int i = 0; i < m_options.tries; ++i) {
        if (askRunningInstance())
            return Outcome::Activated;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.intervalMs));
    }
    return Outcome::NoAnswer;
}

bool SingleInstanceGuard::tryAcquire()
{
    if (!takeLock())
        return false;
    listen();
    return true;
}

bool SingleInstanceGuard::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(m_options.intervalMs))
        return false;
    socket.write("show\n");
    if (!socket.waitForBytesWritten(m_options.intervalMs))
        return false;
    // The first instance answers once its window was asked to show; a window that does not exist
    // yet is shown by that instance as soon as it does.
    while (socket.waitForReadyRead(m_options.intervalMs * 5)) {
        if (socket.readAll().contains("shown"))
            return true;
    }
    return false;
}
