#include "single_instance_guard.h"

#include <thread>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "host_launch.h"

namespace {

// The longest name a local socket can have (the socket address holds 108 bytes with the ending
// zero); a longer one cannot listen, and a later start would wait for an answer that never comes.
constexpr qsizetype kMaxSocketPathBytes = 107;

QString socketPathIn(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(HostLaunch::kGuardName);
}

// Whether only this user can enter the folder: made 0700 when it is missing, and otherwise a real
// folder (not a link) of this user that nobody else may enter. A folder found is never changed:
// one of another user's, or one opened to others, is not taken for ours.
bool isPrivateFolder(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return true;
#else
    const QByteArray native = QFile::encodeName(path);
    struct stat st{};
    if (::lstat(native.constData(), &st) != 0) {
        const QString parent = QFileInfo(path).path();
        if (!QFileInfo::exists(parent))
            QDir().mkpath(parent);
        ::mkdir(native.constData(), 0700);
        if (::lstat(native.constData(), &st) != 0)
            return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
#endif
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(Options options) : m_options(std::move(options))
{
    m_options.folder = chooseFolder(m_options.folder.isEmpty() ? defaultFolders() : QStringList{m_options.folder});
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_server)
        m_server->close();
}

QStringList SingleInstanceGuard::defaultFolders()
{
#ifdef Q_OS_WIN
    // The temporary folder is the user's own there.
    return {QDir::tempPath()};
#else
    QStringList folders;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        folders << runtime;
    // The shared temporary folder only through a folder named after the user, which anyone could
    // have made first; the user's cache folder then.
    folders << QDir::tempPath() + QStringLiteral("/orvane-%1").arg(::geteuid());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        folders << cache + QStringLiteral("/orvane-instance");
    return folders;
#endif
}

QString SingleInstanceGuard::chooseFolder(const QStringList &candidates)
{
    for (const QString &folder : candidates) {
        if (folder.isEmpty() || QFile::encodeName(socketPathIn(folder)).size() > kMaxSocketPathBytes)
            continue;
        if (isPrivateFolder(folder))
            return folder;
    }
    return {};
}

QString SingleInstanceGuard::lockPath() const
{
    return m_options.folder + QLatin1Char('/') + QLatin1String(HostLaunch::kGuardName) + QStringLiteral(".lock");
}

QString SingleInstanceGuard::socketPath() const
{
    return socketPathIn(m_options.folder);
}

bool SingleInstanceGuard::takeLock()
{
    // No folder of our own: the start goes on unguarded rather than trust another user's files.
    if (m_options.folder.isEmpty())
        return true;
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
    if (m_options.folder.isEmpty())
        return;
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
                if (!m_onActivate) {
                    peer->write("windowless\n");
                    peer->flush();
                    return;
                }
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
        if (const auto answer = askRunningInstance())
            return *answer;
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

std::optional<SingleInstanceGuard::Outcome> SingleInstanceGuard::askRunningInstance()
{
    if (m_options.folder.isEmpty())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(m_options.intervalMs))
        return std::nullopt;
    socket.write("show\n");
    if (!socket.waitForBytesWritten(m_options.intervalMs))
        return std::nullopt;
    // The first instance answers once its window was asked to show; a window that does not exist
    // yet is shown by that instance as soon as it does.
    QByteArray answer;
    while (socket.waitForReadyRead(m_options.intervalMs * 5)) {
        answer += socket.readAll();
        if (answer.contains("windowless"))
            return Outcome::Windowless;
        if (answer.contains("shown"))
            return Outcome::Activated;
    }
    return std::nullopt;
}
