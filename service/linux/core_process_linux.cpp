// Core processes on this machine. The asked-for file is copied into a sealed in-memory file, that
// copy is digested and exactly that copy is executed, so nothing done to the file on disk after
// the copy can change what runs. The core dies with the helper (parent-death signal).
#include "hub/core_process.h"

#include "hub/stderr_line_splitter.h"
#include "linux/socket_table_linux.h"

#include <openssl/evp.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace hub {

namespace {

// Newer kernels may refuse to execute in-memory files unless they are created executable; older
// ones do not know the flag (and then refuse it with EINVAL).
constexpr unsigned kMemfdExec = 0x0010U;

std::string osErrorText(int code)
{
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// A sealed in-memory copy of the open file, or -1.
int sealedCopy(int source, mode_t mode)
{
    int memfd = int(::syscall(SYS_memfd_create, "VantorCore", MFD_CLOEXEC | MFD_ALLOW_SEALING | kMemfdExec));
    if (memfd < 0 && errno == EINVAL)
        memfd = int(::syscall(SYS_memfd_create, "VantorCore", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (memfd < 0)
        return -1;
    Descriptor copy(memfd);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(source, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        if (!writeAll(copy.get(), buffer, std::size_t(n)))
            return -1;
    }
    // The copy may be executed only as far as the file itself may be.
    if (::fchmod(copy.get(), mode & 0777) != 0)
        return -1;
    if (::fcntl(copy.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return -1;
    return copy.release();
}

class LinuxCoreExecutable : public CoreExecutable
{
public:
    LinuxCoreExecutable(int memfd, std::string path)
        : fd_(memfd)
        , path_(std::move(path))
    {
    }

    int fd() const { return fd_.get(); }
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
            const ssize_t n = ::pread(fd_.get(), buffer, sizeof buffer, offset);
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
    Descriptor fd_;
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

void reportAndExit(int errorReport)
{
    const int code = errno;
    (void)!::write(errorReport, &code, sizeof code);
    ::_exit(127);
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(pid_t helper, int exeFd, int stderrWrite, int errorReport, char *const *argv)
{
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dfl, nullptr);

    // The core must not outlive the helper, whatever ends the helper (a kill included). The signal
    // follows the forking thread: the helper forks only on its server's workers, which live as long
    // as the server. A helper that died before this line would never send it.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        reportAndExit(errorReport);
    if (::getppid() != helper)
        ::_exit(127);

    if (::dup2(stderrWrite, STDERR_FILENO) < 0)
        reportAndExit(errorReport);
    // Nothing else of the helper (listening socket, connections) may leak into the core; the
    // executable and the error report pipe close themselves at exec.
    const int keepLow = exeFd < errorReport ? exeFd : errorReport;
    const int keepHigh = exeFd < errorReport ? errorReport : exeFd;
    if (keepLow > 3)
        ::syscall(SYS_close_range, 3u, unsigned(keepLow - 1), 0u);
    if (keepHigh > keepLow + 1)
        ::syscall(SYS_close_range, unsigned(keepLow + 1), unsigned(keepHigh - 1), 0u);
    ::syscall(SYS_close_range, unsigned(keepHigh + 1), ~0u, 0u);

    ::fexecve(exeFd, argv, environ);
    reportAndExit(errorReport);
    ::_exit(127);
}

} // namespace

std::string helperFolder()
{
    const std::string self = socket_table::readLink("/proc/self/exe");
    const std::size_t slash = self.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : self.substr(0, slash);
}

std::string canonicalFolder(const std::string &folder)
{
    char *resolved = ::realpath(folder.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string out(resolved);
    std::free(resolved);
    struct stat info{};
    if (::stat(out.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    return out;
}

OpenedCore openCoreExecutable(const std::string &path, const std::string &folder)
{
    // A path-only descriptor: opening it touches nothing (a device, a FIFO or a folder stays
    // unopened), and it pins the file that later checks and the read refer to.
    Descriptor pinned(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (pinned.get() < 0)
        return {nullptr, OpenRefusal::unreadable};
    struct stat info{};
    if (::fstat(pinned.get(), &info) != 0)
        return {nullptr, OpenRefusal::unreadable};
    if (!S_ISREG(info.st_mode))
        return {nullptr, OpenRefusal::notRegularFile};

    const std::string self = "/proc/self/fd/" + std::to_string(pinned.get());
    const std::string real = socket_table::readLink(self);
    const std::size_t slash = real.rfind('/');
    if (real.empty() || real.front() != '/' || slash == std::string::npos)
        return {nullptr, OpenRefusal::unreadable};
    const std::string parent = slash == 0 ? std::string("/") : real.substr(0, slash);
    if (parent != folder)
        return {nullptr, OpenRefusal::outsideFolder};

    // The same file, now opened for reading.
    Descriptor readable(::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (readable.get() < 0)
        return {nullptr, OpenRefusal::unreadable};
    const int copy = sealedCopy(readable.get(), info.st_mode);
    if (copy < 0)
        return {nullptr, OpenRefusal::unreadable};
    return {std::make_unique<LinuxCoreExecutable>(copy, path), OpenRefusal::none};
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

    const pid_t helper = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
        execChild(helper, exeFd, errPipe[1], reportPipe[1], argv);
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
