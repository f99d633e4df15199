// Who is on the other end of a loopback connection: the kernel's socket diagnostics give the
// socket's inode, the processes' descriptor tables give its owners, and their executables tell
// who they are.
#include "hub/caller_check.h"

#include "hub/core_process.h"
#include "linux/socket_table_linux.h"

#include <vector>

namespace hub {

std::string hostProgramPath()
{
    const std::string folder = helperFolder();
    if (folder.empty())
        return {};
    return (folder == "/" ? folder : folder + "/") + ORVANE_HOST_PROGRAM_NAME;
}

std::vector<long> peerProcessIds(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort)
{
    const unsigned long inode = socket_table::ipv4SocketInode(peerAddress, peerPort, localAddress, localPort);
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
