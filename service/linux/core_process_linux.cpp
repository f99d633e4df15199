// Core processes on this machine: fork and exec from the descriptor that was digested.
#include "hub/core_process.h"

#include "hub/stderr_line_splitter.h"

#include <openssl/evp.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace hub {

namespace {

std::string osErrorText(int code)
{
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

class LinuxCoreExecutable : public CoreExecutable
{
public:
    LinuxCoreExecutable(int fd, std::string path)
        : fd_(fd)
        , path_(std::move(path))
    {
    }
    ~LinuxCoreExecutable() override { ::close(fd_); }

    int fd() const { return fd_; }
    const std::string &path() const { return path_; }

    std::string sha256Hex() override
    {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
            EVP_MD_CTX_free(ctx);
            return {};
        }
        char buffer[4096];
        off_t offset = 0;
        for (;;) {
            const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                EVP_MD_CTX_free(ctx);
                return {};
            }
            if (n == 0)
                break;
            EVP_DigestUpdate(ctx, buffer, std::size_t(n));
            offset += n;
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx, digest, &length);
        EVP_MD_CTX_free(ctx);
        static const char hex[] = "0123456789abcdef";
        std::string out;
        for (unsigned i = 0; i < length; ++i) {
            out.push_back(hex[digest[i] >> 4]);
            out.push_back(hex[digest[i] & 15]);
        }
        return out;
    }

private:
    int fd_;
    std::string path_;
};

class LinuxCoreChild : public CoreChild
{
public:
    explicit LinuxCoreChild(pid_t pid)
        : pid_(pid)
    {
    }

    void terminateAndWait() override
    {
        // There is no exit code to impose from outside here: the core is killed.
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }

    long processId() const override { return pid_; }

private:
    pid_t pid_;
};

void readLines(int fd, std::function<void(std::string)> onLine)
{
    StderrLineSplitter splitter(std::move(onLine));
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        splitter.feed(std::string_view(buffer, std::size_t(n)));
    }
    splitter.finish();
    ::close(fd);
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(int exeFd, int stderrWrite, int errorReport, char *const *argv)
{
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dfl, nullptr);

    if (::dup2(stderrWrite, STDERR_FILENO) < 0) {
        const int code = errno;
        (void)!::write(errorReport, &code, sizeof code);
        ::_exit(127);
    }
    // Nothing else of the helper (listening socket, connections) may leak into the core; the
    // executable and the error report pipe close themselves at exec.
    const int keepLow = exeFd < errorReport ? exeFd : errorReport;
    const int keepHigh = exeFd < errorReport ? errorReport : exeFd;
    if (keepLow > 3)
        ::syscall(SYS_close_range, 3u, unsigned(keepLow - 1), 0u);
    if (keepHigh > keepLow + 1)
        ::syscall(SYS_close_range, unsigned(keepLow + 1), unsigned(keepHigh - 1), 0u);
    ::syscall(SYS_close_range, unsigned(keepHigh + 1), ~0u, 0u);

    ::syscall(SYS_execveat, exeFd, "", argv, environ, AT_EMPTY_PATH);
    const int code = errno;
    (void)!::write(errorReport, &code, sizeof code);
    ::_exit(127);
}

} // namespace

std::unique_ptr<CoreExecutable> openCoreExecutable(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::make_unique<LinuxCoreExecutable>(fd, path);
}

CoreLaunch launchCore(CoreExecutable &file, const std::string &arg, std::function<void(std::string)> onLine)
{
    auto &executable = static_cast<LinuxCoreExecutable &>(file);
    const int exeFd = executable.fd();
    int errPipe[2], reportPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
        return {nullptr, osErrorText(errno)};
    if (::pipe2(reportPipe, O_CLOEXEC) != 0) {
        const int code = errno;
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        return {nullptr, osErrorText(code)};
    }

    std::string program = executable.path();
    std::string argument = arg;
    char *argv[] = {program.data(), argument.data(), nullptr};

    const pid_t pid = ::fork();
    if (pid == 0)
        execChild(exeFd, errPipe[1], reportPipe[1], argv);
    const int forkError = errno;
    ::close(errPipe[1]);
    ::close(reportPipe[1]);
    if (pid < 0) {
        ::close(errPipe[0]);
        ::close(reportPipe[0]);
        return {nullptr, osErrorText(forkError)};
    }

    // The report pipe closes at a successful exec; an error code arrives when exec failed.
    int code = 0;
    ssize_t n;
    while ((n = ::read(reportPipe[0], &code, sizeof code)) < 0 && errno == EINTR) {
    }
    ::close(reportPipe[0]);
    if (n == sizeof code) {
        ::close(errPipe[0]);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return {nullptr, osErrorText(code)};
    }

    try {
        std::thread(readLines, errPipe[0], std::move(onLine)).detach();
    } catch (const std::system_error &error) {
        // Without a reader the core would block on a full pipe: do not keep it.
        ::close(errPipe[0]);
        LinuxCoreChild(pid).terminateAndWait();
        return {nullptr, osErrorText(error.code().value())};
    }
    return {std::make_unique<LinuxCoreChild>(pid), {}};
}

} // namespace hub
