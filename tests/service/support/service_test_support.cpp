/*
 * Runs the helper as a real child process and talks to it over loopback TCP, so that tests see its
 * actual answers, output and exit code. HelperProcess spawns the program with its output
 * redirected into a temporary folder and learns the port from a line the child prints; exchange()
 * then sends requests to that port. ControlListener is the far end of a core's control connection,
 * whose closing tells a test that the core has gone. Exits and closed connections are awaited by
 * polling through waitFor.
 */
#include "support/service_test_support.h"

#include "hub/caller_check.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace servicetest {

namespace {

// A file that cannot be opened reads as an empty string, without an error, so callers can poll a
// file that may not exist yet.
std::string readFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

sockaddr_in loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

std::string lower(std::string text)
{
    // std::tolower is undefined for negative values, which a plain char above 0x7F may have, hence
    // the cast to unsigned char.
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string endpointAddress(const sockaddr_in &addr)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return text;
}

} // namespace

std::filesystem::path binDir()
{
    const char *dir = std::getenv("ORVANE_BIN_DIR");
    // An empty value counts as unset; otherwise the program paths would silently become relative
    // to the working directory.
    if (!dir || !*dir)
        throw std::runtime_error("ORVANE_BIN_DIR is not set");
    return dir;
}

std::filesystem::path helperExecutable()
{
    return binDir() / "VantorHelperService";
}

std::filesystem::path coreExecutable()
{
    return binDir() / "VantorCore";
}

std::string sha256OfFile(const std::filesystem::path &file)
{
    const std::string content = readFile(file);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Each byte gives two digits, high half first: 0xA3 gives 10 and 3, so "a3". The 32 bytes of a
    // SHA-256 digest become 64 characters.
    for (unsigned i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so even a zero limit tests it at least once. It is
    // tested again after the deadline, so a change during the last sleep still counts. It may run
    // many times and must tolerate that.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool processExists(pid_t pid)
{
    // Signal 0 delivers nothing and only checks the target. An error other than ESRCH, such as
    // EPERM, still means that the process is there, and so does a child that ended but was not yet
    // reaped.
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

TempDir::TempDir()
{
    // mkdtemp overwrites the six X characters in place, so afterwards the pattern holds the real
    // folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "helper-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string HttpResponse::header(const std::string &lowerName) const
{
    // exchange() stores names in lower case, so the lookup name must be lower case too. A missing
    // header and an empty one both give an empty string.
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

HttpResponse exchange(int port, const HttpRequest &request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in addr = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect to the helper");
    }
    // Limits each recv to 20 seconds. When it runs out the read loop ends, so a server that goes
    // silent before finishing its headers gives an "incomplete answer" error instead of a hang.
    timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    std::string text = request.method + " " + request.target + " HTTP/1.1\r\n";
    bool hasHost = false;
    for (const auto &[name, value] : request.headers) {
        // A Host in any letter case suppresses the automatic one, which lets a test send a Host of
        // its own choice.
        hasHost = hasHost || lower(name) == "host";
        text += name + ": " + value + "\r\n";
    }
    if (request.sendHost && !hasHost)
        text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    if (request.body)
        text += "Content-Length: " + std::to_string(request.body->size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    if (request.body)
        text += *request.body;
    for (std::size_t sent = 0; sent < text.size();) {
        // send may take only part of the text, so the loop continues from the count already sent.
        // MSG_NOSIGNAL turns a closed connection into an error return; without it SIGPIPE would
        // end the test program.
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // the server may answer (413) before taking the whole body
        sent += std::size_t(n);
    }

    std::string raw;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        raw.append(buffer, std::size_t(n));
    }
    ::close(fd);

    HttpResponse response;
    const std::size_t headEnd = raw.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        throw std::runtime_error("incomplete answer: " + raw);
    std::istringstream head(raw.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    // In "HTTP/1.1 200 OK" the first space is at index 8, so the three characters from index 9 are
    // "200".
    response.status = std::stoi(line.substr(line.find(' ') + 1, 3));
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string value = line.substr(colon + 1);
        // For a value of spaces only, find_first_not_of returns npos and erase clears the whole
        // string. When a header name repeats, the last value is the one kept.
        value.erase(0, value.find_first_not_of(' '));
        response.headers[lower(line.substr(0, colon))] = value;
    }
    response.body = raw.substr(headEnd + 4);
    return response;
}

std::string startBody(const std::string &path, const std::string &arg)
{
    return nlohmann::ordered_json{{"path", path}, {"arg", arg}}.dump();
}

HttpResponse postStart(int port, const std::string &body, std::optional<std::string> contentType)
{
    HttpRequest request{"POST", "/start", {}, body};
    if (contentType)
        request.headers.emplace_back("Content-Type", *contentType);
    return exchange(port, request);
}

HelperProcess::HelperProcess()
    : HelperProcess(Options{})
{
}

HelperProcess::HelperProcess(Options options)
{
    std::vector<std::string> args{options.executable.string()};
    args.insert(args.end(), options.args.begin(), options.args.end());
    // With port 0 and a "--port" among the caller's arguments nothing is added, so the caller's
    // value stands alone. With neither, "--port 0" is passed and the real port is read from the
    // output below.
    if (options.port != 0 || std::find(args.begin(), args.end(), "--port") == args.end()) {
        args.push_back("--port");
        args.push_back(std::to_string(options.port));
    }
    // The pointers refer into the strings of args, so args must not change from here until the
    // spawn. The closing null marks the end of the array.
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char **e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), options.env.begin(), options.env.end());
    std::vector<char *> envp;
    for (std::string &e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string out = (dir_.path() / "stdout").string();
    const std::string err = (dir_.path() / "stderr").string();
    // The file actions take effect in the child only, leaving this program's own streams alone.
    // Files rather than pipes mean that the child cannot block on unread output, and that the text
    // can be read repeatedly.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start the helper");

    const std::string marker = "listening on 127.0.0.1:";
    waitFor([&] {
        const std::string text = readFile(out);
        const std::size_t at = text.find(marker);
        // The line must be complete before the port is parsed: a half-written "8080" could
        // otherwise be read as 80. If the child ends first, the wait stops early and port_ stays
        // -1, leaving the exit code and error output for the test to look at.
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            port_ = std::stoi(text.substr(at + marker.size()));
            return true;
        }
        return waitForExit(std::chrono::milliseconds(0)).has_value();
    });
}

HelperProcess::~HelperProcess()
{
    // The destructor body runs before dir_ is destroyed, so the child is stopped before its folder
    // is removed.
    if (!exitCode_)
        stopWith(SIGTERM);
}

std::optional<int> HelperProcess::waitForExit(std::chrono::milliseconds limit)
{
    // A child can be reaped only once, so its exit code is kept here and later calls return it
    // without another waitpid.
    if (exitCode_)
        return exitCode_;
    waitFor([&] {
        int status = 0;
        // An exit with code 3 is stored as 3; an end by SIGKILL, signal 9, as 128 + 9 = 137.
        if (::waitpid(pid_, &status, WNOHANG) == pid_)
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitCode_.has_value();
    }, limit);
    return exitCode_;
}

int HelperProcess::stopWith(int signal)
{
    // Once the child is reaped its process id may be reused, so no signal is sent then. Otherwise
    // a child that ignores the signal for waitForExit's default ten seconds is killed.
    if (exitCode_)
        return *exitCode_;
    ::kill(pid_, signal);
    if (!waitForExit()) {
        ::kill(pid_, SIGKILL);
        waitForExit();
    }
    return exitCode_.value_or(-1);
}

std::string HelperProcess::errorOutput() const
{
    return readFile(dir_.path() / "stderr");
}

HostInstall::HostInstall()
{
    // /proc/self/exe is the running test program itself, copied under the host's name.
    for (const auto &[from, to] : {std::pair{helperExecutable(), helper()}, std::pair{std::filesystem::path("/proc/self/exe"), host()},
                                   std::pair{coreExecutable(), core()}}) {
        std::filesystem::copy_file(from, to);
        std::filesystem::permissions(to, std::filesystem::perms::owner_all);
    }
}

HelperProcess::Options HostInstall::options() const
{
    HelperProcess::Options options;
    // Drops the default "--no-caller-check", so that the helper runs with its check on.
    options.args = {};
    options.executable = helper();
    return options;
}

long long peakResidentBytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    long long kib = -1;
    while (status >> name) {
        // A line "VmHWM: 5120 kB" yields 5120 * 1024 = 5242880 bytes. A process whose status
        // cannot be read, or lacks this entry, gives -1.
        if (name == "VmHWM:") {
            status >> kib;
            break;
        }
    }
    return kib < 0 ? -1 : kib * 1024;
}

ControlListener::ControlListener()
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free one, which getsockname reads back after bind. From listen
    // on, connections queue up, so a core may connect before acceptCore is called.
    sockaddr_in addr = loopback(0);
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0)
        throw std::runtime_error("cannot listen for the core");
    socklen_t length = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &length);
    port_ = ntohs(addr.sin_port);
}

ControlListener::~ControlListener()
{
    for (int fd : accepted_)
        ::close(fd);
    ::close(fd_);
}

int ControlListener::acceptCore(std::chrono::milliseconds limit)
{
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, int(limit.count())) != 1)
        return -1;
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    // The descriptor stays owned by the listener, whose destructor closes it; callers only borrow
    // it.
    if (fd >= 0)
        accepted_.push_back(fd);
    return fd;
}

pid_t ControlListener::peerProcess(int connection)
{
    sockaddr_in peer{}, local{};
    socklen_t length = sizeof peer;
    ::getpeername(connection, reinterpret_cast<sockaddr *>(&peer), &length);
    length = sizeof local;
    ::getsockname(connection, reinterpret_cast<sockaddr *>(&local), &length);
    // The lookup is made from the other process's side: its own address is this socket's peer, and
    // its remote address is this socket's local one. Unless exactly one owner is found, the result
    // is -1.
    const std::vector<long> owners = hub::peerProcessIds(endpointAddress(peer), ntohs(peer.sin_port),
                                                         endpointAddress(local), ntohs(local.sin_port));
    return owners.size() == 1 ? pid_t(owners.front()) : -1;
}

bool ControlListener::waitClosed(int connection, std::chrono::milliseconds limit)
{
    return waitFor([&] { return !isOpen(connection); }, limit);
}

bool ControlListener::isOpen(int connection)
{
    char buffer[4096];
    for (;;) {
        // Reads without blocking and discards what has arrived, because a close is only seen after
        // the pending data. Zero means the other end closed; "would block" means open but quiet;
        // other errors, such as a reset, count as closed.
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

std::string clientEnvironment(int port, const std::string &startBody, int lingerMs)
{
    // Each word ends with a space so that a command can follow directly. The start body is in
    // single quotes, which keeps the shell from touching its JSON double quotes; it must therefore
    // hold no single quote itself.
    std::string words = "SERVICE_TEST_CLIENT_PORT=" + std::to_string(port) + " ";
    if (!startBody.empty())
        words += "SERVICE_TEST_CLIENT_START='" + startBody + "' ";
    if (lingerMs > 0)
        words += "SERVICE_TEST_CLIENT_LINGER_MS=" + std::to_string(lingerMs) + " ";
    return words;
}

int connectTo(int port, bool inheritable)
{
    // Without SOCK_CLOEXEC the descriptor stays open in programs this process executes.
    const int fd = ::socket(AF_INET, SOCK_STREAM | (inheritable ? 0 : SOCK_CLOEXEC), 0);
    const sockaddr_in addr = loopback(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ClientRun runAsClient(const std::filesystem::path &program, int port)
{
    TempDir scratch;
    const auto timing = scratch.path() / "answer-ms";
    // The client's error output goes to a file, keeping the measured time apart from the printed
    // answer that comes through the pipe.
    const std::string command = clientEnvironment(port) + "'" + program.string() + "' 2>'" + timing.string() + "'";
    ClientRun run;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            run.output += buffer;
        ::pclose(pipe);
    }
    // Read only after pclose, which waits for the command to end, so the file is complete. An
    // empty file leaves answerMs at -1.
    std::ifstream in(timing);
    in >> run.answerMs;
    return run;
}

} // namespace servicetest
