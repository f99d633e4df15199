// Who is on the other end of a loopback connection: the kernel's TCP table gives the socket's
// inode, the processes' descriptor tables give its owners, and their executables tell who they are.
#include "hub/caller_check.h"

#include "hub/core_process.h"
#include "linux/socket_table_linux.h"

#include <arpa/inet.h>

#include <cstdio>
#include <vector>

namespace hub {

namespace {

// The kernel writes an IPv4 endpoint as the address word in host byte order and the port, in hex.
std::string endpointKey(const std::string &address, int port)
{
    in_addr addr{};
    if (::inet_pton(AF_INET, address.c_str(), &addr) != 1)
        return {};
    char key[32];
    std::snprintf(key, sizeof key, "%08X:%04X", unsigned(addr.s_addr), unsigned(port));
    return key;
}

// The inode of the socket whose local end is `local` and remote end is `remote`; 0 if none.
unsigned long socketInode(const std::string &local, const std::string &remote)
{
    for (const auto &socket : socket_table::tcpSockets(false)) {
        if (socket.local == local && socket.remote == remote)
            return socket.inode;
    }
    return 0;
}

} // namespace

std::string hostProgramPath()
{
    const std::string folder = helperFolder();
    if (folder.empty())
        return {};
    return (folder == "/" ? folder : folder + "/") + ORVANE_HOST_PROGRAM_NAME;
}

std::vector<long> peerProcessIds(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort)
{
    const std::string peer = endpointKey(peerAddress, peerPort);
    const std::string local = endpointKey(localAddress, localPort);
    if (peer.empty() || local.empty())
        return {};
    const unsigned long inode = socketInode(peer, local);
    return inode == 0 ? std::vector<long>{} : socket_table::socketHolders(inode);
}

bool isHostProgramPeer(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort)
{
    const std::vector<long> owners = peerProcessIds(peerAddress, peerPort, localAddress, localPort);
    const std::string host = hostProgramPath();
    if (owners.empty() || host.empty())
        return false;
    // A socket shared with any other program does not count as the host's.
    for (long pid : owners) {
        if (socket_table::processExecutable(pid) != host)
            return false;
    }
    return true;
}

} // namespace hub
