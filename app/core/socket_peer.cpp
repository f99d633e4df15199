/*
 * Traces a loopback TCP connection to the process that holds it, using Linux's /proc. A port pair
 * leads to a socket inode, and the inode to a process whose descriptor links name it; from a
 * process id the executable and the parent can be read. Each call reads /proc afresh, so an answer
 * may be outdated once a process exits or a socket closes.
 */
#include "socket_peer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <unistd.h>

namespace SocketPeer {

namespace {
// /proc/net/tcp writes addresses as the 32-bit value in host byte order, then the port, in hex.
QString loopbackEndpoint(quint16 port)
{
    // On a little-endian host this gives 0x0100007F, so port 8080 yields "0100007F:1F90".
    const quint32 loopback = qToBigEndian<quint32>(0x7F000001);
    return QStringLiteral("%1:%2")
        .arg(loopback, 8, 16, QLatin1Char('0'))
        .arg(port, 4, 16, QLatin1Char('0'))
        .toUpper();
}
} // namespace

std::optional<quint64> loopbackSocketInode(quint16 localPort, quint16 remotePort)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString local = loopbackEndpoint(localPort);
    const QString remote = loopbackEndpoint(remotePort);
    table.readLine(); // header
    while (!table.atEnd()) {
        const QStringList fields = QString::fromLatin1(table.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The inode is the tenth field, so shorter rows are skipped.
        if (fields.size() < 10)
            continue;
        // Each end of a loopback connection has its own row with the ports swapped; the argument
        // order selects the end.
        if (fields[1].toUpper() == local && fields[2].toUpper() == remote) {
            bool ok = false;
            const quint64 inode = fields[9].toULongLong(&ok);
            if (ok && inode != 0)
                return inode;
        }
    }
    return std::nullopt;
}

bool processHoldsSocket(qint64 pid, quint64 inode)
{
    if (pid <= 0)
        return false;
    const QByteArray wanted = QStringLiteral("socket:[%1]").arg(inode).toLatin1();
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // The descriptor links point to no real file, and QDir lists such broken links only with the
    // System flag.
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char buffer[64] = {};
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        // readlink adds no terminator, so the returned length bounds the comparison.
        const ssize_t length = ::readlink(link.constData(), buffer, sizeof(buffer) - 1);
        if (length > 0 && QByteArray(buffer, int(length)) == wanted)
            return true;
    }
    return false;
}

std::optional<qint64> socketOwner(quint64 inode)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && processHoldsSocket(pid, inode))
            return pid;
    }
    return std::nullopt;
}

QString processExecutable(qint64 pid)
{
    // Empty when the link cannot be resolved.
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
    // After the parenthesis come state and parent: "42 (a) b) S 7" gives 7.
    const qint64 parent = fields.size() > 1 ? fields[1].toLongLong(&ok) : 0;
    if (!ok || parent <= 0)
        return std::nullopt;
    return parent;
}

} // namespace SocketPeer
