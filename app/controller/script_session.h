#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <quickjs.h>

#include "controller/script_evaluator.h"

namespace script_engine {

using Clock = std::chrono::steady_clock;

// Changed by every stop of the application; an evaluation that began before it ends. Lock-free,
// so a signal handler may change it and an engine thread may read it at any time.
std::atomic<int> &stopGeneration();

// When one evaluation must end: its deadline, counted from its start, or a stop of the application
// after it began. Read from the event loop and from the engine's thread alike.
struct StopRule
{
    Clock::time_point deadline;
    std::chrono::milliseconds limit{0};
    int generation = 0;

    static StopRule startingNow(std::chrono::milliseconds limit);
    std::optional<std::string> stopReason() const;
    Clock::duration remaining() const;
    std::string timeUpText() const;
};

// One request the script made, waiting to be sent by the event loop.
struct QueuedFetch
{
    int id = 0;
    ScriptHttpRequest request;
};

// How a sent request ended, handed back to the script.
struct Completion
{
    int id = 0;
    bool ok = false;
    std::string payload; // response JSON when ok, error text otherwise
};

// The most bytes of JSON a script's result may take: the largest subscription document the
// application downloads. A real profile is far below it (40,000 proxies are about 5 MB), and the
// result is decoded outside the engine's memory limit, where a larger text would multiply.
inline constexpr std::size_t kMaxResultBytes = 32u * 1024 * 1024;

// One engine instance for one evaluation. Created, used and destroyed on one thread only: the
// engine measures its stack limit from the thread that created it.
class Session
{
public:
    Session(const ScriptLimits &limits, StopRule rule);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Installs fetch and friends, evaluates the script and calls its main with the configuration,
    // then runs the jobs that became ready. Throws AppError with the text to show.
    void start(const std::string &script, const std::string &configJson);
    // Hands finished requests back to the script and runs the jobs that became ready.
    void deliver(const std::vector<Completion> &completions);

    std::vector<QueuedFetch> takeQueued();
    bool settled() const { return m_settled; }
    // Why the script failed, once settled.
    const std::optional<std::string> &failure() const { return m_failure; }
    // The result as JSON text, once settled without failure (at most kMaxResultBytes).
    std::string takeResultJson() { return std::move(m_resultJson); }

    // Used by the native functions the script calls.
    JSContext *context() const { return m_ctx; }
    void queue(QueuedFetch fetch) { m_queued.push_back(std::move(fetch)); }
    void settleWith(JSValueConst value);
    void rejectWith(JSValueConst reason);
    std::string toText(JSValueConst value);

private:
    static int interrupt(JSRuntime *, void *opaque);
    void arm() { m_interrupted = false; }
    void runJobs();
    void callMain(const std::string &configJson);
    std::string takeException();
    void checked(JSValue value);

    ScriptLimits m_limits;
    StopRule m_rule;
    JSRuntime *m_rt = nullptr;
    JSContext *m_ctx = nullptr;
    // Set by the allocator when the memory limit refused a request.
    bool m_memoryRefused = false;
    bool m_interrupted = false;
    bool m_settled = false;
    std::optional<std::string> m_failure;
    std::string m_resultJson;
    std::vector<QueuedFetch> m_queued;

    friend struct MemoryGuard;
};

} // namespace script_engine
