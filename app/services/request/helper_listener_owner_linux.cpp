// The listener's owner from the kernel's socket tables and the processes' descriptor tables.
#ifndef _WIN32

#include "request/helper_listener_owner.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "linux/socket_table_linux.h"

namespace HelperListener {

namespace {

std::string canonical(const std::string &path)
{
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// Listening sockets on the port whose address takes connections to 127.0.0.1: the loopback
// address itself or the wildcard (IPv4, or IPv6 without v6-only, which the table does not show).
std::vector<socket_table::TcpSocket> listenersOn(int port)
{
    char portText[8];
    std::snprintf(portText, sizeof portText, "%04X", unsigned(port));
    const std::set<std::string> reachable = {
        std::string("0100007F:") + portText,
        std::string("00000000:") + portText,
        std::string("00000000000000000000000000000000:") + portText,
        std::string("0000000000000000FFFF00000100007F:") + portText,
    };
    std::vector<socket_table::TcpSocket> found;
    for (auto &socket : socket_table::tcpSockets(true)) {
        if (socket.state == socket_table::kListenState && reachable.count(socket.local))
            found.push_back(std::move(socket));
    }
    return found;
}

} // namespace

Owner ownerOf(int port, const Registration &registration)
{
    const auto listeners = listenersOn(port);
    if (listeners.empty())
        return Owner::none;
    const std::string helper = canonical(registration.executable);
    for (const auto &listener : listeners) {
        // Only root can own a socket as root; but when we run as root ourselves, so does every
        // program started beside us, and only the executable tells them apart.
        if (listener.uid == 0 && ::geteuid() != 0)
            continue;
        const std::vector<long> holders = socket_table::socketHolders(listener.inode);
        // Held by a process whose descriptors we may not read: not one we can vouch for.
        if (holders.empty() || helper.empty())
            return Owner::foreign;
        for (long pid : holders) {
            if (socket_table::processExecutable(pid) != helper)
                return Owner::foreign;
        }
    }
    return Owner::helper;
}

} // namespace HelperListener

#endif
