// Smoke client of the Windows helper, run under wine while the helper runs as a service:
//   helper_smoke <port> <core path> <expected digest>
// Checks the API table, starts the stand-in core (twice: the second replaces the first), then
// prints "CORE RUNNING" and waits until the core's control connection closes (the service's stop
// must end the core). Prints "N passed, M failed"; exits 0 only when nothing failed.
//   helper_smoke --kill-helper <port> <core path>
// Starts a core, kills the helper's process from outside and checks that the core ends with it.
#include <httplib.h>

#include <iphlpapi.h>

#include "request/helper_listener_owner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Both counters are changed only by check(), and the failed count decides the exit code in both
// modes.
int passed = 0;
int failed = 0;

// A failure is counted and printed but does not stop the run, so later steps must cope with
// earlier ones having failed, for example with a null process handle. The flush gets the message
// out before a later step can block.
void check(bool ok, const std::string &what, const std::string &detail = {})
{
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s %s\n", what.c_str(), detail.c_str());
        std::fflush(stdout);
    }
}

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        // Only backslash and quote are escaped, which is enough for Windows paths: C:\a becomes
        // "C:\\a". Control characters would pass through unescaped, so the text must not contain
        // them.
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// Holds the listening socket and the one connection accepted from it. WSAStartup must have run
// before one is constructed, and accept() must have succeeded before openCoreProcess() or
// waitClosed(), since both work on that connection.
class Listener
{
public:
    Listener()
    {
        sock_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in addr is still 0, so the system picks a free one, and getsockname below reads
        // it back.
        bind(sock_, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        listen(sock_, 4);
        int length = sizeof addr;
        getsockname(sock_, reinterpret_cast<sockaddr *>(&addr), &length);
        port_ = ntohs(addr.sin_port);
    }
    ~Listener()
    {
        if (conn_ != INVALID_SOCKET)
            closesocket(conn_);
        closesocket(sock_);
    }
    int port() const { return port_; }

    bool accept(int seconds)
    {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(sock_, &set);
        timeval timeout{seconds, 0};
        // Waiting in select first puts a limit on the accept, which would otherwise block for as
        // long as no core connects. Windows ignores select's first argument, hence the 0.
        if (select(0, &set, nullptr, nullptr, &timeout) != 1)
            return false;
        conn_ = ::accept(sock_, nullptr, nullptr);
        return conn_ != INVALID_SOCKET;
    }

    // The core's process, found as the owner of the far end of its control connection; opened so
    // that its exit code stays readable after it ended.
    HANDLE openCoreProcess() const
    {
        sockaddr_in peer{}, local{};
        int length = sizeof peer;
        getpeername(conn_, reinterpret_cast<sockaddr *>(&peer), &length);
        length = sizeof local;
        getsockname(conn_, reinterpret_cast<sockaddr *>(&local), &length);
        ULONG size = 0;
        GetExtendedTcpTable(nullptr, &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
        // The call above only reports the size needed. The table can grow before the second call,
        // so 4096 spare bytes are added; if even that is too little, the call fails and the result
        // is null.
        std::string buffer(size + 4096, '\0');
        size = ULONG(buffer.size());
        if (GetExtendedTcpTable(buffer.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS, 0) != NO_ERROR)
            return nullptr;
        const auto *table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(buffer.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const MIB_TCPROW_OWNER_PID &row = table->table[i];
            // Both ends of a loopback connection are in the table. The core's row is the one whose
            // local end is this socket's peer and whose remote port is this socket's own. Ports in
            // the table are in network byte order, like sin_port, so they are compared without
            // conversion.
            if (row.dwLocalAddr == peer.sin_addr.s_addr && u_short(row.dwLocalPort) == peer.sin_port
                && u_short(row.dwRemotePort) == local.sin_port)
                return OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, row.dwOwningPid);
        }
        return nullptr;
    }

    // Whether the core closed its connection within the limit.
    bool waitClosed(int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // Waits in slices of one second so that the deadline is checked regularly; the last slice
        // may overrun it by about a second. Data that arrives is read and dropped, and only a
        // close or a socket error ends the wait with true.
        while (std::chrono::steady_clock::now() < deadline) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(conn_, &set);
            timeval timeout{1, 0};
            if (select(0, &set, nullptr, nullptr, &timeout) == 1) {
                char buffer[256];
                if (recv(conn_, buffer, sizeof buffer, 0) <= 0)
                    return true;
            }
        }
        return false;
    }

private:
    SOCKET sock_ = INVALID_SOCKET;
    SOCKET conn_ = INVALID_SOCKET;
    int port_ = 0;
};

std::string coreLines(int from, int to)
{
    std::string out;
    for (int i = from; i <= to; ++i)
        out += (i > from ? "\n" : "") + std::string("stand-in core line ") + std::to_string(i) + "\n";
    return out;
}

// Whether the process ended (within the limit) with exit code 1, the helper's termination code.
bool endedWithCodeOne(HANDLE process, int seconds)
{
    // A null handle, from a process that was not found, counts as a failure here. The exit code is
    // read only after the wait succeeded, because a running process would report STILL_ACTIVE.
    if (!process || WaitForSingleObject(process, DWORD(seconds) * 1000) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code == 1;
}

// The process the system names as owner of the listener on port, or 0 (wine reports 0 for
// every listener).
DWORD listenerProcess(int port)
{
    ULONG size = 0;
    GetExtendedTcpTable(nullptr, &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0);
    std::string buffer(size + 4096, '\0');
    size = ULONG(buffer.size());
    if (GetExtendedTcpTable(buffer.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_LISTENER, 0) != NO_ERROR)
        return 0;
    const auto *table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        // The table holds the port in network byte order in the low 16 bits, so it is converted
        // before the comparison with the plain number.
        if (ntohs(u_short(table->table[i].dwLocalPort)) == port)
            return table->table[i].dwOwningPid;
    }
    return 0;
}

// The service's process as the service manager reports it, or 0.
DWORD serviceProcess()
{
    DWORD pid = 0;
    // Asks only for the right to connect and, below, to query the status. If a step fails pid
    // stays 0, and each handle that was opened is still closed.
    if (SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) {
        if (SC_HANDLE service = OpenServiceW(manager, L"VantorHelperService", SERVICE_QUERY_STATUS)) {
            SERVICE_STATUS_PROCESS status{};
            DWORD needed = 0;
            if (QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof status, &needed))
                pid = status.dwProcessId;
            CloseServiceHandle(service);
        }
        CloseServiceHandle(manager);
    }
    return pid;
}

// The helper's process is killed from outside (no service stop): its core must end with it.
int killHelper(int port, const std::string &core)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    // Listens before the start request is sent, because its port goes into that request and the
    // core may connect at once.
    Listener control;
    auto started = client.Post("/start", "[" + jsonString(core) + ",\"" + std::to_string(control.port()) + "\"]", "application/json");
    // Status 200 alone does not prove a start: a refused start also answers 200, with the reason
    // in the body. Only an empty body means success.
    check(started && started->status == 200 && started->body.empty(), "start core",
          started ? started->body : "no answer: " + httplib::to_string(started.error()));
    check(control.accept(20), "core connects");
    const DWORD helper = serviceProcess();
    // PROCESS_TERMINATE is needed for the kill and SYNCHRONIZE for the wait after it.
    HANDLE process = helper ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, helper) : nullptr;
    check(process != nullptr, "helper's process found");
    // TerminateProcess gives the helper no chance to run any shutdown code, so the core's end
    // cannot come from an orderly stop.
    check(process && TerminateProcess(process, 9), "helper killed");
    if (process)
        WaitForSingleObject(process, 30000);
    check(control.waitClosed(30), "core ended with the killed helper");
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Both forms have an argc of 4, so this mode has to be recognised by its first argument before
    // the plain form reads that argument as a port.
    if (argc == 4 && std::string(argv[1]) == "--kill-helper") {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        return killHelper(std::atoi(argv[2]), argv[3]);
    }
    if (argc != 4) {
        std::printf("usage: helper_smoke <port> <core path> <expected digest>\n"
                    "       helper_smoke --kill-helper <port> <core path>\n");
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const std::string core = argv[2];
    const std::string digest = argv[3];
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);

    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    const std::string text = "text/plain; charset=utf-8";
    const std::string notAllowed = "HTTP method not allowed";

    // Checks status and body together. With prefix set the body only has to begin with the given
    // text: rfind with position 0 can match nowhere but at the start. That suits the parse errors,
    // where the rest of the message is left open.
    auto expect = [&](const char *what, httplib::Result result, int status, const std::string &body, bool prefix = false) {
        if (!result) {
            check(false, what, "no answer: " + httplib::to_string(result.error()));
            return;
        }
        const bool bodyOk = prefix ? result->body.rfind(body, 0) == 0 : result->body == body;
        check(result->status == status && bodyOk, what, std::to_string(result->status) + " " + result->body);
    };

    expect("ping", client.Get("/ping"), 200, digest);
    expect("ping with more segments", client.Get("/ping/anything?x=1"), 200, digest);
    auto ping = client.Get("/ping");
    check(ping && ping->get_header_value("Content-Type") == text, "ping Content-Type");
    // Paths are case-sensitive, and an unknown path gets the same 405 as a wrong method, not a
    // 404.
    expect("ping in capitals", client.Get("/PING"), 405, notAllowed);
    expect("root", client.Get("/"), 405, notAllowed);
    expect("POST to ping", client.Post("/ping", "", ""), 405, notAllowed);
    expect("GET of start", client.Get("/start"), 405, notAllowed);
    expect("PUT", client.Put("/anything", "x", "text/plain"), 405, notAllowed);
    // This has to come before the first successful start, while no core has written anything yet.
    auto logs = client.Get("/logs");
    check(logs && logs->status == 200 && logs->body.empty() && logs->get_header_value("Content-Type") == "text/plain", "empty logs");
    // A stop with nothing to stop is expected to succeed with an empty body.
    expect("stop without core", client.Post("/stop", "", ""), 200, "");
    // No hash exists for a missing file, so the expected text has nothing between "is: " and the
    // full stop. The refusal still comes with status 200.
    const std::string missing = "C:\\no\\such\\file.exe";
    expect("missing file", client.Post("/start", "{\"path\":" + jsonString(missing) + ",\"arg\":\"1\"}", "application/json; charset=utf-8"), 200,
           "The SHA256 hash of the program requesting execution is: . The helper program only allows execution of applications with the SHA256 hash: "
               + digest + ".");
    expect("text/plain body", client.Post("/start", "{}", "text/plain"), 415, "The request's content-type is not supported");
    expect("empty body", client.Post("/start", "", ""), 400, "Request body deserialize error: EOF while parsing a value", true);
    expect("missing arg", client.Post("/start", "{\"path\":\"x\"}", "application/json"), 400, "Request body deserialize error: missing field `arg`", true);
    httplib::Headers origin{{"Origin", "http://example.com"}};
    expect("Origin", client.Get("/ping", origin), 403, "Requests from web pages are not accepted");
    // 64 * 1024 + 1 is 65537 bytes, one more than the limit of 65536 named in the answer.
    expect("oversized body", client.Post("/start", std::string(64 * 1024 + 1, ' '), ""), 413, "Request body larger than 65536 bytes");

    // The core: started, its error output in the ring, then replaced by a second start.
    Listener first;
    // This start sends path and port as a JSON array, the second one below as an object with named
    // fields, so both body forms are covered.
    expect("start core", client.Post("/start", "[" + jsonString(core) + ",\"" + std::to_string(first.port()) + "\"]", "application/json"), 200, "");
    check(first.accept(20), "first core connects");
    // Opened while the first core is still running: the second start ends it, and its exit code is
    // read through this handle afterwards.
    HANDLE firstCore = first.openCoreProcess();
    check(firstCore != nullptr, "first core's process found");
    std::string ring;
    for (int i = 0; i < 200 && ring != coreLines(2, 101); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (auto answer = client.Get("/logs"))
            ring = answer->body;
    }
    check(ring == coreLines(2, 101), "logs hold lines 2 to 101", ring.substr(0, 200));

    Listener second;
    expect("second start", client.Post("/start", "{\"path\":" + jsonString(core) + ",\"arg\":\"" + std::to_string(second.port()) + "\"}", "application/json"), 200, "");
    // The first core's end is checked in two ways: its connection closes, and its exit code is 1.
    // The code tells a termination by the helper apart from a core that ended on its own with
    // another code.
    check(first.waitClosed(10), "first core ended by the second start");
    check(endedWithCodeOne(firstCore, 10), "first core terminated with exit code 1");
    check(second.accept(20), "second core connects");
    // Taken now, so that the exit code can still be read after the service stop at the end.
    HANDLE secondCore = second.openCoreProcess();
    check(secondCore != nullptr, "second core's process found");

    // Who listens: the service's own process on its port; this program on its listeners.
    const HelperListener::Registration registration{"", "VantorHelperService"};
    using HelperListener::Owner;
    // Where the system reports process 0 for listeners, the service cannot be recognised as the
    // owner, so this check is skipped with a message and not counted as failed.
    if (listenerProcess(port) != 0) {
        check(HelperListener::ownerOf(port, registration) == Owner::helper, "the helper port's listener is the service",
              HelperListener::ownerName(HelperListener::ownerOf(port, registration)));
    } else {
        std::printf("this system names no owner of listening sockets: the positive owner check is skipped\n");
    }
    // This socket belongs to the test program itself, so its owner is a real process but not the
    // registered service.
    Listener impostor;
    check(HelperListener::ownerOf(impostor.port(), registration) == Owner::foreign, "another program's listener is foreign");
    check(HelperListener::ownerOf(1, registration) == Owner::none, "nothing listens on port 1");

    // The start rules hold on this system too.
    expect("bad argument", client.Post("/start", "[" + jsonString(core) + ",\"-d C:\\\\\"]", "application/json"), 200,
           "The argument of the program requesting execution must be a port number from 1 to 65535.");
    // NUL is a device name that Windows resolves without a file on disk, so it gets past a mere
    // existence test and must be refused for its kind.
    expect("a device", client.Post("/start", "[\"NUL\",\"1\"]", "application/json"), 200,
           "The program requesting execution is not a regular file.");

    std::printf("CORE RUNNING\n");
    // When output goes to a pipe or file it is buffered; without the flush the line could stay
    // unseen while the program waits below for the stop that it announces.
    std::fflush(stdout);
    // The service's stop must end the core; the test script stops the service now.
    check(second.waitClosed(90), "core ended by the service stop");
    // The closed connection alone would also fit a core that quit by itself; exit code 1 shows
    // that it was terminated.
    check(endedWithCodeOne(secondCore, 10), "core terminated with exit code 1 by the service stop");

    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
