#include "socket_peer.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

#include "common/app_path.h"

#include "linux/socket_table_linux.h"

namespace SocketPeer {

std::optional<quint64> loopbackSocketInode(quint16 localPort, quint16 remotePort)
{
    const unsigned long inode = socket_table::ipv4SocketInode("127.0.0.1", localPort, "127.0.0.1", remotePort);
    if (inode == 0)
        return std::nullopt;
    return quint64(inode);
}

bool processHoldsSocket(qint64 pid, quint64 inode)
{
    return pid > 0 && socket_table::processHoldsSocket(long(pid), static_cast<unsigned long>(inode));
}

std::optional<qint64> socketOwner(quint64 inode)
{
    const std::vector<long> holders = socket_table::socketHolders(static_cast<unsigned long>(inode));
    if (holders.empty())
        return std::nullopt;
    return qint64(holders.front());
}

QString processExecutable(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

std::optional<qint64> parentProcess(qint64 pid)
{
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so the fields are
    // read after its last closing parenthesis.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    bool ok = false;
    const qint64 parent = fields.size() > 1 ? fields[1].toLongLong(&ok) : 0;
    if (!ok || parent <= 0)
        return std::nullopt;
    return parent;
}

bool isStartedCore(const QTcpSocket &socket, qint64 startedPid, bool helperCore,
                   const std::function<QString()> &corePath)
{
    if (startedPid == 0 && !helperCore)
        return false;
    const auto inode = loopbackSocketInode(socket.peerPort(), socket.localPort());
    if (!inode)
        return false;
    if (startedPid != 0 && processHoldsSocket(startedPid, *inode))
        return true;
    if (!helperCore)
        return false;
    const auto owner = socketOwner(*inode);
    if (!owner)
        return false;
    const QString core = QFileInfo(corePath()).canonicalFilePath();
    if (!core.isEmpty() && processExecutable(*owner) == core)
        return true;
    // The helper runs a sealed in-memory copy of the core, which has no path: such a core counts
    // when its parent runs the helper beside the host.
    const QString helper = QFileInfo(appPath().helperPath()).canonicalFilePath();
    const auto parent = parentProcess(*owner);
    return parent && !helper.isEmpty() && processExecutable(*parent) == helper;
}

} // namespace SocketPeer
