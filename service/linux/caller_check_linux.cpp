// Who is on the other end of a loopback connection: the kernel's TCP table gives the socket's
// inode, the processes' descriptor tables give its owners, and their executables tell who they are.
#include "hub/caller_check.h"

#include "hub/core_process.h"

#include <arpa/inet.h>

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace hub {

namespace {

std::string readLink(const std::string &path)
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || std::size_t(n) >= buffer.size())
        return {};
    return std::string(buffer.data(), std::size_t(n));
}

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
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, localField, remoteField, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        if (!(fields >> slot >> localField >> remoteField >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        if (localField == local && remoteField == remote)
            return inode;
    }
    return 0;
}

std::vector<long> socketOwners(unsigned long inode)
{
    const std::string target = "socket:[" + std::to_string(inode) + "]";
    std::vector<long> owners;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return owners;
    while (dirent *entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string fdDir = "/proc/" + pid + "/fd";
        DIR *fds = ::opendir(fdDir.c_str());
        if (!fds)
            continue;
        bool holds = false;
        while (dirent *fd = ::readdir(fds)) {
            if (fd->d_name[0] != '.' && readLink(fdDir + "/" + fd->d_name) == target) {
                holds = true;
                break;
            }
        }
        ::closedir(fds);
        if (holds)
            owners.push_back(std::stol(pid));
    }
    ::closedir(proc);
    return owners;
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
    return inode == 0 ? std::vector<long>{} : socketOwners(inode);
}

bool isHostProgramPeer(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort)
{
    const std::vector<long> owners = peerProcessIds(peerAddress, peerPort, localAddress, localPort);
    const std::string host = hostProgramPath();
    if (owners.empty() || host.empty())
        return false;
    // A socket shared with any other program does not count as the host's.
    for (long pid : owners) {
        if (readLink("/proc/" + std::to_string(pid) + "/exe") != host)
            return false;
    }
    return true;
}

} // namespace hub
