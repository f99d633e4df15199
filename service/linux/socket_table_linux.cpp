#include "linux/socket_table_linux.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace socket_table {

std::vector<TcpSocket> tcpSockets(bool withIpv6)
{
    std::vector<TcpSocket> sockets;
    for (const char *path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        if (!withIpv6 && std::string(path).ends_with('6'))
            break;
        std::ifstream table(path);
        std::string line;
        std::getline(table, line); // the header
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, queues, timer, retransmits, timeout;
            TcpSocket socket;
            if (fields >> slot >> socket.local >> socket.remote >> socket.state >> queues >> timer >> retransmits >>
                socket.uid >> timeout >> socket.inode)
                sockets.push_back(std::move(socket));
        }
    }
    return sockets;
}

std::vector<long> socketHolders(unsigned long inode)
{
    const std::string target = "socket:[" + std::to_string(inode) + "]";
    std::vector<long> holders;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return holders;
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
            holders.push_back(std::stol(pid));
    }
    ::closedir(proc);
    return holders;
}

std::string readLink(const std::string &path)
{
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || std::size_t(n) >= buffer.size())
        return {};
    return std::string(buffer.data(), std::size_t(n));
}

std::string processExecutable(long pid)
{
    return readLink("/proc/" + std::to_string(pid) + "/exe");
}

} // namespace socket_table
