#pragma once

#include <string>
#include <vector>

// The kernel's TCP sockets (from its socket diagnostics, or the tables in /proc) and the processes
// holding a socket, read from /proc. Plain C++ without Qt: the helper service and the application
// (its core channel's peer check, and who listens on the helper's port) share it.
namespace socket_table {

// One row of /proc/net/tcp or /proc/net/tcp6, its endpoints as the kernel writes them: the address
// in hex (IPv4: one word in host byte order), a colon and the port in hex.
struct TcpSocket
{
    std::string local;
    std::string remote;
    std::string state; // "0A" is listening
    unsigned long uid = 0;
    unsigned long inode = 0;
};

constexpr const char *kListenState = "0A";

// Every socket of the IPv4 table, then (with `withIpv6`) of the IPv6 one; unreadable tables and
// rows are skipped.
std::vector<TcpSocket> tcpSockets(bool withIpv6);

// The inode of the IPv4 TCP socket whose own end is localAddress:localPort and whose other end is
// remoteAddress:remotePort (dotted quads); 0 when there is none or it has no inode yet.
unsigned long ipv4SocketInode(const std::string &localAddress, int localPort, const std::string &remoteAddress,
                              int remotePort);

// Whether the process's descriptor table holds the socket with this inode (false when we may not
// read it).
bool processHoldsSocket(long pid, unsigned long inode);

// The descriptors through which the process holds the socket with this inode (none when we may not
// read its table).
std::vector<int> socketDescriptors(long pid, unsigned long inode);

// Whether the process's descriptor is close-on-exec (the "flags" of /proc/<pid>/fdinfo/<fd>);
// false when that cannot be read.
bool isCloseOnExec(long pid, int fd);

// The processes whose descriptor tables hold the socket with this inode (only those we may read).
std::vector<long> socketHolders(unsigned long inode);

// The processes running this executable (by "/proc/<pid>/exe", only those we may read).
std::vector<long> processesRunning(const std::string &executable);

// Returns once an exec the process may be in the middle of has finished (its descriptors marked
// close-on-exec are closed by then): opening its memory-backed files waits for the exec's lock.
void awaitExec(long pid);

// The target of a symbolic link; empty when it cannot be read.
std::string readLink(const std::string &path);

// The executable a process runs ("/proc/<pid>/exe"); empty when it cannot be read.
std::string processExecutable(long pid);

} // namespace socket_table
