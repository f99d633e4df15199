#pragma once

// A debug aid for a stall the heartbeat cannot explain by itself: what the event loop's thread is
// doing while a beat is late. Switched on by ORVANE_STALL_WATCH=<ms>; a thread of its own wakes
// every millisecond and, while the last beat is older than that, samples the loop's thread: the
// system call it sits in, its kernel wait channel and kernel stack (readable by root only), and
// its own stack, taken by a signal whose handler records the return addresses. Each sample goes to
// standard error as one block; the addresses are printed as module+offset, for addr2line.
//
// The signal interrupts the thread's blocking call; with SA_RESTART most calls carry on, and the
// sampling only runs inside a gap, so the measurement around it is the one being explained.
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <QtGlobal>

class StallWatchdog
{
public:
    // Null unless ORVANE_STALL_WATCH is set. Call from the thread to watch.
    static std::unique_ptr<StallWatchdog> fromEnvironment()
    {
        const char *ms = std::getenv("ORVANE_STALL_WATCH");
        if (!ms || std::atof(ms) <= 0)
            return nullptr;
        return std::unique_ptr<StallWatchdog>(new StallWatchdog(qint64(std::atof(ms) * 1e6)));
    }
    ~StallWatchdog()
    {
        m_stop = true;
        m_thread.join();
    }
    // On every heartbeat, from the watched thread.
    void beat() { m_lastBeatNs.store(nowNs(), std::memory_order_release); }
    // Where a measured stretch starts or ends, so samples can be told apart by phase.
    static void mark(const char *what)
    {
        std::fprintf(stderr, "stall-watch mark=%s t=%.6f\n", what, double(nowNs()) / 1e9);
    }

private:
    explicit StallWatchdog(qint64 lateNs)
        : m_lateNs(lateNs), m_tid(pid_t(::syscall(SYS_gettid)))
    {
        // backtrace() loads its unwinder on first use: not something to do inside a handler.
        void *warm[4];
        ::backtrace(warm, 4);
        struct sigaction action{};
        action.sa_handler = &StallWatchdog::onSignal;
        action.sa_flags = SA_RESTART;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(signalNumber(), &action, nullptr);
        beat();
        m_thread = std::thread([this] { watch(); });
    }

    static int signalNumber() { return SIGRTMIN + 7; }
    static qint64 nowNs()
    {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    // The handler's only output: the frames and a flag the watchdog waits on.
    static inline void *s_frames[64];
    static inline std::atomic<int> s_frameCount{-1};
    static void onSignal(int)
    {
        const int saved = errno;
        s_frameCount.store(::backtrace(s_frames, 64), std::memory_order_release);
        errno = saved;
    }

    std::string readProc(const char *leaf) const
    {
        const std::string path = "/proc/self/task/" + std::to_string(m_tid) + "/" + leaf;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return "?";
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, std::size_t(n));
        ::close(fd);
        while (!text.empty() && (text.back() == '\n' || text.back() == 0))
            text.pop_back();
        return text;
    }

    void sample(qint64 lateNs)
    {
        const qint64 at = nowNs();
        // Kernel side first: the signal below ends (or restarts) the very call being sampled.
        const std::string syscallText = readProc("syscall");
        const std::string wchan = readProc("wchan");
        const std::string kernelStack = readProc("stack");
        const std::string stat = readProc("stat");
        const std::size_t close = stat.rfind(')');
        const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
        s_frameCount.store(-1, std::memory_order_relaxed);
        ::syscall(SYS_tgkill, ::getpid(), m_tid, signalNumber());
        // A thread in an uninterruptible wait (an fsync) takes the signal only when the wait ends,
        // still inside the caller of that call.
        const qint64 giveUp = nowNs() + 500000000;
        while (s_frameCount.load(std::memory_order_acquire) < 0 && nowNs() < giveUp)
            std::this_thread::yield();
        std::string text = "stall-watch t=" + std::to_string(double(at) / 1e9) +
                           " late_ms=" + std::to_string(double(lateNs) / 1e6) + " state=" + state +
                           " syscall=" + syscallText + " wchan=" + wchan + "\n";
        if (!kernelStack.empty() && kernelStack != "?")
            text += "  kernel:\n    " + replaceAll(kernelStack, "\n", "\n    ") + "\n";
        const int frames = s_frameCount.load(std::memory_order_acquire);
        if (frames < 0)
            text += "  user: (signal not taken within 500 ms)\n";
        for (int i = 0; i < frames; ++i) {
            Dl_info info{};
            char line[512];
            if (::dladdr(s_frames[i], &info) && info.dli_fname) {
                const auto offset = reinterpret_cast<std::uintptr_t>(s_frames[i]) -
                                    reinterpret_cast<std::uintptr_t>(info.dli_fbase);
                std::snprintf(line, sizeof line, "  user: %s+0x%zx %s\n", info.dli_fname, std::size_t(offset),
                              info.dli_sname ? info.dli_sname : "");
            } else {
                std::snprintf(line, sizeof line, "  user: %p\n", s_frames[i]);
            }
            text += line;
        }
        std::fputs(text.c_str(), stderr);
    }

    static std::string replaceAll(std::string text, const std::string &from, const std::string &to)
    {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    }

    void watch()
    {
        const timespec oneMs{0, 1000000};
        while (!m_stop) {
            ::clock_nanosleep(CLOCK_MONOTONIC, 0, &oneMs, nullptr);
            const qint64 late = nowNs() - m_lastBeatNs.load(std::memory_order_acquire);
            if (late > m_lateNs)
                sample(late);
        }
    }

    const qint64 m_lateNs;
    const pid_t m_tid;
    std::atomic<qint64> m_lastBeatNs{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
