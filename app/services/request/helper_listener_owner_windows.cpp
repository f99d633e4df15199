// The listener's owner from the system's TCP tables, and the service's process from the service
// manager.
#ifdef _WIN32

#include "request/helper_listener_owner.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstring>
#include <vector>

namespace HelperListener {

namespace {

// Converts in two calls: the first has no output buffer and returns the length needed, the second
// fills a string of that length.
std::wstring widen(const std::string &utf8)
{
    // MultiByteToWideChar treats an input length of zero as an error, so empty text returns early.
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

// The process of the running service, or 0.
DWORD serviceProcess(const std::string &name)
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return 0;
    DWORD pid = 0;
    if (SC_HANDLE service = OpenServiceW(manager, widen(name).c_str(), SERVICE_QUERY_STATUS)) {
        SERVICE_STATUS_PROCESS status{};
        DWORD needed = 0;
        // A service that is stopped or still starting leaves pid at 0, just as a failed query
        // does.
        if (QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status, &needed)
            && status.dwCurrentState == SERVICE_RUNNING)
            pid = status.dwProcessId;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return pid;
}

// Returns the raw bytes of one address family's listener table, or an empty vector on failure. The
// first call offers no room and only learns the size; as listeners can appear between two calls
// and enlarge the table, the fetch is tried up to four times.
template<typename Table>
std::vector<unsigned char> listenerTable(ULONG family)
{
    ULONG size = 0;
    std::vector<unsigned char> buffer;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    for (int attempt = 0; attempt < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size);
        result = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
    }
    if (result != NO_ERROR || buffer.size() < sizeof(Table))
        return {};
    return buffer;
}

// The processes owning listeners that take connections to 127.0.0.1:port.
std::vector<DWORD> listenerProcesses(int port)
{
    std::vector<DWORD> owners;
    const auto v4 = listenerTable<MIB_TCPTABLE_OWNER_PID>(AF_INET);
    if (!v4.empty()) {
        const auto *table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(v4.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const MIB_TCPROW_OWNER_PID &row = table->table[i];
            // The table holds addresses in network byte order, so the constants are converted to
            // match. A listener bound to another local address is skipped.
            const bool reachable = row.dwLocalAddr == htonl(INADDR_LOOPBACK) || row.dwLocalAddr == htonl(INADDR_ANY);
            // The port is in the low 16 bits in network order: 8080 is 0x1F90, reads as 0x901F on
            // a little-endian machine, and ntohs turns it back.
            if (reachable && ntohs(u_short(row.dwLocalPort)) == port)
                owners.push_back(row.dwOwningPid);
        }
    }
    const auto v6 = listenerTable<MIB_TCP6TABLE_OWNER_PID>(AF_INET6);
    if (!v6.empty()) {
        static const unsigned char any[16] = {};
        const auto *table = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID *>(v6.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const MIB_TCP6ROW_OWNER_PID &row = table->table[i];
            // A wildcard IPv6 socket can also take IPv4 connections when it is dual-stack, so it
            // counts as reachable here.
            if (std::memcmp(row.ucLocalAddr, any, sizeof any) == 0 && ntohs(u_short(row.dwLocalPort)) == port)
                owners.push_back(row.dwOwningPid);
        }
    }
    return owners;
}

} // namespace

Owner ownerOf(int port, const Registration &registration)
{
    const std::vector<DWORD> owners = listenerProcesses(port);
    // Checked before the service is looked up, so a port without listeners gives none whether or
    // not the service runs.
    if (owners.empty())
        return Owner::none;
    const DWORD service = serviceProcess(registration.serviceName);
    // Something listens while no running service process could be found, so the listener cannot be
    // attributed to the helper.
    if (service == 0)
        return Owner::foreign;
    for (DWORD pid : owners) {
        // One mismatch decides: with owners 400 and 512 and the service at 400, the result is
        // foreign.
        if (pid != service)
            return Owner::foreign;
    }
    return Owner::helper;
}

} // namespace HelperListener

#endif
