#include "linux/socket_table_linux.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace socket_table {

namespace {

// How the text table writes an IPv4 endpoint: the address word in host byte order and the port,
// in hex.
std::string endpointKey(in_addr address, int port)
{
    char key[32];
    std::snprintf(key, sizeof key, "%08X:%04X", unsigned(address.s_addr), unsigned(port));
    return key;
}

enum class Lookup { found, absent, unanswered };

// One exact lookup in the kernel's own socket hash, through socket diagnostics: atomic, and as
// fast with a hundred thousand sockets as with ten.
Lookup askSocketDiagnostics(in_addr local, int localPort, in_addr remote, int remotePort, unsigned long &inode)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return Lookup::unanswered;
    struct Request
    {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.body.sdiag_family = AF_INET;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0u;
    request.body.id.idiag_sport = htons(uint16_t(localPort));
    request.body.id.idiag_dport = htons(uint16_t(remotePort));
    request.body.id.idiag_src[0] = local.s_addr;
    request.body.id.idiag_dst[0] = remote.s_addr;
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    Lookup result = Lookup::unanswered;
    if (::sendto(fd, &request, sizeof(request), 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof(kernel))
        == ssize_t(sizeof(request))) {
        alignas(nlmsghdr) char buffer[8192];
        const ssize_t length = ::recv(fd, buffer, sizeof(buffer), 0);
        const auto *message = reinterpret_cast<const nlmsghdr *>(buffer);
        if (length >= ssize_t(sizeof(nlmsghdr)) && message->nlmsg_len >= sizeof(nlmsghdr)
            && message->nlmsg_len <= size_t(length)) {
            if (message->nlmsg_type == SOCK_DIAG_BY_FAMILY
                && message->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                inode = static_cast<const inet_diag_msg *>(NLMSG_DATA(message))->idiag_inode;
                result = inode != 0 ? Lookup::found : Lookup::absent;
            } else if (message->nlmsg_type == NLMSG_ERROR
                       && message->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
                // "No such socket" and "no diagnostics for TCP" share one code: only the table can
                // tell them apart.
                if (static_cast<const nlmsgerr *>(NLMSG_DATA(message))->error != -ENOENT)
                    result = Lookup::absent;
            }
        }
    }
    ::close(fd);
    return result;
}

} // namespace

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

unsigned long ipv4SocketInode(const std::string &localAddress, int localPort, const std::string &remoteAddress,
                              int remotePort)
{
    in_addr local{};
    in_addr remote{};
    if (::inet_pton(AF_INET, localAddress.c_str(), &local) != 1 || ::inet_pton(AF_INET, remoteAddress.c_str(), &remote) != 1)
        return 0;
    unsigned long inode = 0;
    if (askSocketDiagnostics(local, localPort, remote, remotePort, inode) != Lookup::unanswered)
        return inode;
    // The text table is read a page at a time and each page resumes by position, so while many
    // sockets close a live row can fall between two pages: it only stands in where the kernel
    // cannot be asked.
    const std::string localKey = endpointKey(local, localPort);
    const std::string remoteKey = endpointKey(remote, remotePort);
    for (const auto &socket : tcpSockets(false)) {
        if (socket.local == localKey && socket.remote == remoteKey)
            return socket.inode;
    }
    return 0;
}

namespace {

std::vector<long> processIds()
{
    std::vector<long> pids;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (dirent *entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos)
            pids.push_back(std::stol(pid));
    }
    ::closedir(proc);
    return pids;
}

} // namespace

bool processHoldsSocket(long pid, unsigned long inode)
{
    return !socketDescriptors(pid, inode).empty();
}

std::vector<int> socketDescriptors(long pid, unsigned long inode)
{
    std::vector<int> found;
    const std::string target = "socket:[" + std::to_string(inode) + "]";
    const std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
    DIR *fds = ::opendir(fdDir.c_str());
    if (!fds)
        return found;
    while (dirent *fd = ::readdir(fds)) {
        if (fd->d_name[0] != '.' && readLink(fdDir + "/" + fd->d_name) == target)
            found.push_back(std::atoi(fd->d_name));
    }
    ::closedir(fds);
    return found;
}

bool isCloseOnExec(long pid, int fd)
{
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
    std::string name;
    while (info >> name) {
        if (name == "flags:") {
            unsigned long flags = 0;
            return bool(info >> std::oct >> flags) && (flags & O_CLOEXEC) != 0;
        }
    }
    return false;
}

std::vector<long> socketHolders(unsigned long inode)
{
    std::vector<long> holders;
    for (long pid : processIds()) {
        if (processHoldsSocket(pid, inode))
            holders.push_back(pid);
    }
    return holders;
}

std::vector<long> processesRunning(const std::string &executable)
{
    std::vector<long> running;
    for (long pid : processIds()) {
        if (processExecutable(pid) == executable)
            running.push_back(pid);
    }
    return running;
}

void awaitExec(long pid)
{
    // The kernel takes this lock (exec_update_lock) before a new program's memory replaces the old
    // and releases it only after the close-on-exec descriptors are gone; opening "environ" takes it
    // too, whether or not the open is then allowed.
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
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
