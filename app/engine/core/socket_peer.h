#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QtGlobal>

class QTcpSocket;

// Who is on the other end of a loopback TCP connection, from the kernel's socket table. Used to
// accept the control connection only from the core process the application started.
namespace SocketPeer {

// The inode of the IPv4 socket bound to 127.0.0.1:localPort and connected to
// 127.0.0.1:remotePort (the peer's own end of our accepted connection), or nothing.
std::optional<quint64> loopbackSocketInode(quint16 localPort, quint16 remotePort);

// Whether the process holds a descriptor of the socket with that inode.
bool processHoldsSocket(qint64 pid, quint64 inode);

// The first process holding the socket, among those whose descriptors we may read.
std::optional<qint64> socketOwner(quint64 inode);

// Canonical path of the process's executable, or empty when unreadable.
QString processExecutable(qint64 pid);

// The process's parent, from its status in /proc, or nothing.
std::optional<qint64> parentProcess(qint64 pid);

// Whether the other end of an accepted control connection is the core the application started:
// the process `startedPid` runs itself (0 when none), or, while `helperCore`, a core the helper
// service runs: the executable `corePath()` names, or the helper's sealed copy of it.
bool isStartedCore(const QTcpSocket &socket, qint64 startedPid, bool helperCore,
                   const std::function<QString()> &corePath);

} // namespace SocketPeer
