#pragma once

#include <cstddef>
#include <functional>
#include <memory>

class QObject;

// A thread of its own for one script evaluation's engine, so that nothing a script does (a
// regular expression that backtracks for ever, a native call that takes long) can hold the event
// loop. Jobs run on the thread one after another; each job's `done` runs on the event loop after
// the job returned.
//
// Destroying the worker abandons it: jobs not yet begun are dropped, no `done` runs any more, and
// the thread ends by itself once its current job returns, then runs its `teardown` and frees what
// it holds. The thread is detached, so neither a stuck job nor the end of the process waits for it.
class ScriptWorker
{
public:
    // The thread's stack is `stackBytes`; `teardown` runs on it last (the engine is freed there,
    // on the thread that made it).
    ScriptWorker(std::size_t stackBytes, std::function<void()> teardown);
    ~ScriptWorker();
    ScriptWorker(const ScriptWorker &) = delete;
    ScriptWorker &operator=(const ScriptWorker &) = delete;

    // Event loop only. False when the thread could not be started (then no job ever runs).
    bool post(std::function<void()> job, std::function<void()> done);

    // What the thread and the worker share; the thread keeps it alive until it ends.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    // Lives on the event loop's thread; the jobs' `done` calls are queued to it. Deleted later
    // than the worker: the worker may be destroyed inside one of those calls.
    QObject *m_receiver = nullptr;
    // Event loop only: set when the worker is abandoned, so a `done` already queued does nothing.
    std::shared_ptr<bool> m_abandoned = std::make_shared<bool>(false);
    bool m_started = false;
};
