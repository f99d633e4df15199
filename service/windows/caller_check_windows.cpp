// Who is on the other end of a loopback connection: the system's TCP table names the process
// owning the peer's endpoint, and its image path tells what program it is.
#include "hub/caller_check.h"

#include "windows/win_text.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <algorithm>
#include <vector>

namespace hub {

namespace {

std::wstring moduleFolder()
{
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    std::wstring path(buffer.data(), n);
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring processImage(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return {};
    std::vector<wchar_t> buffer(32768);
    DWORD size = DWORD(buffer.size());
    std::wstring image;
    if (QueryFullProcessImageNameW(process, 0, buffer.data(), &size))
        image.assign(buffer.data(), size);
    CloseHandle(process);
    return image;
}

} // namespace

std::string hostProgramPath()
{
    return narrow(moduleFolder()) + ORVANE_HOST_PROGRAM_NAME ".exe";
}

std::vector<long> peerProcessIds(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort)
{
    IN_ADDR peer{}, local{};
    if (inet_pton(AF_INET, peerAddress.c_str(), &peer) != 1 || inet_pton(AF_INET, localAddress.c_str(), &local) != 1)
        return {};
    ULONG size = 0;
    std::vector<unsigned char> buffer;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    for (int attempt = 0; attempt < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size);
        result = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    }
    if (result != NO_ERROR)
        return {};
    const auto *table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(buffer.data());
    std::vector<long> owners;
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID &row = table->table[i];
        // The caller's row: its local end is the peer we see, its remote end is us.
        if (row.dwLocalAddr == peer.S_un.S_addr && ntohs(u_short(row.dwLocalPort)) == peerPort
            && row.dwRemoteAddr == local.S_un.S_addr && ntohs(u_short(row.dwRemotePort)) == localPort)
            owners.push_back(long(row.dwOwningPid));
    }
    return owners;
}

PeerVerdict judgePeer(const std::string &peerAddress, int peerPort, const std::string &localAddress, int localPort)
{
    // Right after the accept, some systems (wine) do not name the connecting process yet (no
    // owner, or process id 0, which no program has): the server asks again shortly.
    const std::vector<long> owners = peerProcessIds(peerAddress, peerPort, localAddress, localPort);
    if (owners.empty() || std::find(owners.begin(), owners.end(), 0L) != owners.end())
        return PeerVerdict::unnamed;
    const std::wstring host = widen(hostProgramPath());
    for (long pid : owners) {
        if (!samePath(processImage(DWORD(pid)), host))
            return PeerVerdict::other;
    }
    return PeerVerdict::host;
}

} // namespace hub
