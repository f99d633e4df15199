// Smoke client of the Windows helper, run under wine while the helper runs as a service:
//   helper_smoke <port> <core path> <expected digest>
// Checks the API table, starts the stand-in core (twice: the second replaces the first), then
// prints "CORE RUNNING" and waits until the core's control connection closes (the service's stop
// must end the core). Prints "N passed, M failed"; exits 0 only when nothing failed.
#include <httplib.h>

#include <iphlpapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int passed = 0;
int failed = 0;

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
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

class Listener
{
public:
    Listener()
    {
        sock_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
        std::string buffer(size + 4096, '\0');
        size = ULONG(buffer.size());
        if (GetExtendedTcpTable(buffer.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS, 0) != NO_ERROR)
            return nullptr;
        const auto *table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(buffer.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const MIB_TCPROW_OWNER_PID &row = table->table[i];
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
    if (!process || WaitForSingleObject(process, DWORD(seconds) * 1000) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code == 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::printf("usage: helper_smoke <port> <core path> <expected digest>\n");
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

    auto expect = [&](const char *what, httplib::Result result, int status, const std::string &body, bool prefix = false) {
        if (!result) {
            check(false, what, "no answer");
            return;
        }
        const bool bodyOk = prefix ? result->body.rfind(body, 0) == 0 : result->body == body;
        check(result->status == status && bodyOk, what, std::to_string(result->status) + " " + result->body);
    };

    expect("ping", client.Get("/ping"), 200, digest);
    expect("ping with more segments", client.Get("/ping/anything?x=1"), 200, digest);
    auto ping = client.Get("/ping");
    check(ping && ping->get_header_value("Content-Type") == text, "ping Content-Type");
    expect("ping in capitals", client.Get("/PING"), 405, notAllowed);
    expect("root", client.Get("/"), 405, notAllowed);
    expect("POST to ping", client.Post("/ping", "", ""), 405, notAllowed);
    expect("GET of start", client.Get("/start"), 405, notAllowed);
    expect("PUT", client.Put("/anything", "x", "text/plain"), 405, notAllowed);
    auto logs = client.Get("/logs");
    check(logs && logs->status == 200 && logs->body.empty() && logs->get_header_value("Content-Type") == "text/plain", "empty logs");
    expect("stop without core", client.Post("/stop", "", ""), 200, "");
    const std::string missing = "C:\\no\\such\\file.exe";
    expect("missing file", client.Post("/start", "{\"path\":" + jsonString(missing) + ",\"arg\":\"1\"}", "application/json; charset=utf-8"), 200,
           "The SHA256 hash of the program requesting execution is: . The helper program only allows execution of applications with the SHA256 hash: "
               + digest + ".");
    expect("text/plain body", client.Post("/start", "{}", "text/plain"), 415, "The request's content-type is not supported");
    expect("empty body", client.Post("/start", "", ""), 400, "Request body deserialize error: EOF while parsing a value", true);
    expect("missing arg", client.Post("/start", "{\"path\":\"x\"}", "application/json"), 400, "Request body deserialize error: missing field `arg`", true);
    httplib::Headers origin{{"Origin", "http://example.com"}};
    expect("Origin", client.Get("/ping", origin), 403, "Requests from web pages are not accepted");
    expect("oversized body", client.Post("/start", std::string(64 * 1024 + 1, ' '), ""), 413, "Request body larger than 65536 bytes");

    // The core: started, its error output in the ring, then replaced by a second start.
    Listener first;
    expect("start core", client.Post("/start", "[" + jsonString(core) + ",\"" + std::to_string(first.port()) + "\"]", "application/json"), 200, "");
    check(first.accept(20), "first core connects");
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
    check(first.waitClosed(10), "first core ended by the second start");
    check(endedWithCodeOne(firstCore, 10), "first core terminated with exit code 1");
    check(second.accept(20), "second core connects");
    HANDLE secondCore = second.openCoreProcess();
    check(secondCore != nullptr, "second core's process found");

    std::printf("CORE RUNNING\n");
    std::fflush(stdout);
    // The service's stop must end the core; the test script stops the service now.
    check(second.waitClosed(90), "core ended by the service stop");
    check(endedWithCodeOne(secondCore, 10), "core terminated with exit code 1 by the service stop");

    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
