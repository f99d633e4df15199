#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace servicetest {

std::filesystem::path binDir();
std::filesystem::path helperExecutable();
std::filesystem::path coreExecutable();
std::string sha256OfFile(const std::filesystem::path &file);

// Spins until the condition holds or the real-time limit passes (for real processes and sockets).
bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit = std::chrono::seconds(10));
bool processExists(pid_t pid);

class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct HttpRequest
{
    using Headers = std::vector<std::pair<std::string, std::string>>;

    HttpRequest(std::string method = "GET", std::string target = "/", Headers headers = {},
                std::optional<std::string> body = std::nullopt, bool sendHost = true)
        : method(std::move(method))
        , target(std::move(target))
        , headers(std::move(headers))
        , body(std::move(body))
        , sendHost(sendHost)
    {
    }

    std::string method;
    std::string target;
    Headers headers;
    std::optional<std::string> body; // sent with Content-Length
    bool sendHost;                   // "Host: 127.0.0.1:<port>" unless a Host is among headers
};

struct HttpResponse
{
    int status = 0;
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;

    std::string header(const std::string &lowerName) const;
};

// One request on a fresh connection ("Connection: close"), read until the server closes it.
HttpResponse exchange(int port, const HttpRequest &request);
HttpResponse postStart(int port, const std::string &body, std::optional<std::string> contentType = std::nullopt);
std::string startBody(const std::string &path, const std::string &arg);

// A client program run as a host would be (SERVICE_TEST_CLIENT_PORT names the helper's port): what
// it printed, and how long the helper took to answer it (from its connection on, as the client
// measured it and wrote to its error output; -1 when it did not say).
struct ClientRun
{
    std::string output;
    long long answerMs = -1;
};
ClientRun runAsClient(const std::filesystem::path &program, int port);
// The environment that makes this program act as that client (a start instead of the ping when
// `startBody` is given, and staying alive `lingerMs` after the answer), as "NAME=value " words for
// a shell command line.
std::string clientEnvironment(int port, const std::string &startBody = {}, int lingerMs = 0);

// The loopback connection to the port as a descriptor (-1 when refused): close-on-exec unless
// `inheritable`.
int connectTo(int port, bool inheritable = false);

// The helper program running in the foreground on a free port.
class HelperProcess
{
public:
    struct Options
    {
        std::vector<std::string> args{"--no-caller-check"};
        std::vector<std::string> env;
        std::filesystem::path executable = helperExecutable();
        int port = 0;
    };

    HelperProcess();
    explicit HelperProcess(Options options);
    ~HelperProcess();

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // Sends the signal and waits for the end: the exit code, or 128 + signal when killed.
    int stopWith(int signal);
    // For a helper expected to end on its own.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::string errorOutput() const;

private:
    TempDir dir_;
    pid_t pid_ = -1;
    int port_ = -1;
    std::optional<int> exitCode_;
};

// A helper installed in a folder of its own, the way the application installs it: its caller check
// on, the host program "orvane" beside it (this test program under that name, a plain client when
// run through runAsClient) and the core beside it too.
class HostInstall
{
public:
    HostInstall();
    const std::filesystem::path &folder() const { return dir_.path(); }
    std::filesystem::path helper() const { return folder() / "VantorHelperService"; }
    std::filesystem::path host() const { return folder() / "orvane"; }
    std::filesystem::path core() const { return folder() / "VantorCore"; }
    HelperProcess::Options options() const;

private:
    TempDir dir_;
};

// The helper's resident memory, its peak so far ("VmHWM" of /proc/<pid>/status) in bytes.
long long peakResidentBytes(pid_t pid);

// A control port for the stand-in core: it connects here and lives until the connection closes.
class ControlListener
{
public:
    ControlListener();
    ~ControlListener();

    int port() const { return port_; }
    // The core's connection; -1 when none arrived in time.
    int acceptCore(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The process on the other end of an accepted connection.
    static pid_t peerProcess(int connection);
    // Whether the other end closed the connection within the limit (data read meanwhile is dropped).
    static bool waitClosed(int connection, std::chrono::milliseconds limit = std::chrono::seconds(10));
    static bool isOpen(int connection);

private:
    int fd_ = -1;
    int port_ = -1;
    std::vector<int> accepted_;
};

} // namespace servicetest
