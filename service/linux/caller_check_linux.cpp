// Who is on the other end of a loopback connection: the kernel's socket diagnostics give the
// socket's inode, the processes' descriptor tables give its owners, and their executables tell
// who they are.
#include "hub/caller_check.h"

#include "hub/core_process.h"
#include "linux/socket_table_linux.h"

#include <algorithm>
#include <vector>

namespace hub {

namespace {

enum class Holding { none, genuine, foreign };

// How the process holds the socket: a process of the host program holds it genuinely only through
// descriptors it created itself (close-on-exec; one carried through an exec cannot be).
Holding holdingOf(long pid, unsigned long inode, const std::string &host)
{
    const std::vector<int> fds = socket_table::socketDescriptors(pid, inode);
    if (fds.empty())
        return Holding::none;
    if (socket_table::processExecutable(pid) != host)
        return Holding::foreign;
    const bool ownSocket = std::all_of(fds.begin(), fds.end(), [&](int fd) { return socket_table::isCloseOnExec(pid, fd); });
    return ownSocket ? Holding::genuine : Holding::foreign;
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
    const unsigned long inode = socket_table::ipv4SocketInode(peerAddress, peerPort, localAddress, localPort);
    return inode == 0 ? std::vector<long>{} : socket_table::socketHolders(inode);
}

PeerVerdict judgePeer(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort)
{
    const std::string host = hostProgramPath();
    // No inode: the caller has closed its socket (what is left of it belongs to the kernel alone),
    // or it never was a loopback socket. The connecting process holds its socket from before the
    // connect, so a live caller is always found here: nothing to wait for.
    const unsigned long inode = socket_table::ipv4SocketInode(peerAddress, peerPort, localAddress, localPort);
    if (inode == 0 || host.empty())
        return PeerVerdict::other;

    // Cheap first: unless a process of the host program holds the socket, the caller is someone
    // else, found after one look at each process's executable (a flood of foreign connections
    // costs little each).
    const std::vector<long> hosts = socket_table::processesRunning(host);
    if (std::none_of(hosts.begin(), hosts.end(), [&](long pid) { return socket_table::processHoldsSocket(pid, inode); }))
        return PeerVerdict::other;

    // Then every holder, from all processes: a socket shared with another program (a forked
    // parent keeping a copy could still write to it) is not the host's.
    const std::vector<long> holders = socket_table::socketHolders(inode);
    if (holders.empty()
        || !std::all_of(holders.begin(), holders.end(), [&](long pid) { return holdingOf(pid, inode, host) == Holding::genuine; }))
        return PeerVerdict::other;
    // A process caught in the middle of an exec already shows the new program while it still
    // holds the close-on-exec descriptors of the old one. Once any such exec has finished, each
    // holder must still hold the socket genuinely (or have let it go), and one must remain.
    for (long pid : holders)
        socket_table::awaitExec(pid);
    bool held = false;
    for (long pid : holders) {
        const Holding holding = holdingOf(pid, inode, host);
        if (holding == Holding::foreign)
            return PeerVerdict::other;
        held = held || holding == Holding::genuine;
    }
    return held ? PeerVerdict::host : PeerVerdict::other;
}

} // namespace hub
