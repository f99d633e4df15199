// The listener's owner from the kernel's socket tables and the processes' descriptor tables.
#ifndef _WIN32

#include "request/helper_listener_owner.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace HelperListener {

namespace {

constexpr const char *kListenState = "0A";

struct Listener
{
    unsigned long uid = 0;
    unsigned long inode = 0;
};

std::string readLink(const std::string &path)
{
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (n <= 0 || std::size_t(n) >= sizeof buffer)
        return {};
    return std::string(buffer, std::size_t(n));
}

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
std::vector<Listener> listenersOn(int port)
{
    char portText[8];
    std::snprintf(portText, sizeof portText, "%04X", unsigned(port));
    const std::set<std::string> reachable = {
        std::string("0100007F:") + portText,
        std::string("00000000:") + portText,
        std::string("00000000000000000000000000000000:") + portText,
        std::string("0000000000000000FFFF00000100007F:") + portText,
    };
    std::vector<Listener> found;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits;
            Listener listener;
            std::string timeout;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> listener.uid >> timeout >> listener.inode))
                continue;
            if (state == kListenState && reachable.count(local))
                found.push_back(listener);
        }
    }
    return found;
}

std::vector<long> holdersOf(unsigned long inode)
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
        while (dirent *fd = ::readdir(fds)) {
            if (fd->d_name[0] != '.' && readLink(fdDir + "/" + fd->d_name) == target) {
                holders.push_back(std::stol(pid));
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return holders;
}

} // namespace

Owner ownerOf(int port, const Registration &registration)
{
    const std::vector<Listener> listeners = listenersOn(port);
    if (listeners.empty())
        return Owner::none;
    const std::string helper = canonical(registration.executable);
    for (const Listener &listener : listeners) {
        // Only root can own a socket as root; but when we run as root ourselves, so does every
        // program started beside us, and only the executable tells them apart.
        if (listener.uid == 0 && ::geteuid() != 0)
            continue;
        const std::vector<long> holders = holdersOf(listener.inode);
        // Held by a process whose descriptors we may not read: not one we can vouch for.
        if (holders.empty() || helper.empty())
            return Owner::foreign;
        for (long pid : holders) {
            if (readLink("/proc/" + std::to_string(pid) + "/exe") != helper)
                return Owner::foreign;
        }
    }
    return Owner::helper;
}

} // namespace HelperListener

#endif
