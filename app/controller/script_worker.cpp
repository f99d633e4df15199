/*
 * Runs queued jobs one by one on a detached thread and reports each finished job to the receiver
 * object's thread. The worker and its thread share one reference-counted block, whose mutex guards
 * the queue, the receiver pointer and the quit flag. A job goes from post through the deque to
 * serve, which runs it and then queues its completion. Destruction clears the queue, raises quit
 * and returns without joining, so the block lives on until the thread drops its own reference.
 */
#include "script_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <QMetaObject>
#include <QObject>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

struct ScriptWorker::Shared
{
    struct Job
    {
        std::function<void()> run;
        std::function<void()> done;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    // Null once the worker was abandoned: nothing is reported any more.
    QObject *receiver = nullptr;
    bool quit = false;
    std::function<void()> teardown;

    void serve()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return quit || !jobs.empty(); });
                if (quit)
                    break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs with the mutex released, so post and the destructor never wait for a long job.
            job.run();
            // The lock covers both the test and the call: the destructor cannot clear the receiver
            // and schedule its deletion in between.
            std::lock_guard lock(mutex);
            if (receiver)
                QMetaObject::invokeMethod(receiver, std::move(job.done), Qt::QueuedConnection);
        }
        if (teardown)
            teardown();
    }
};

namespace {

// The thread holds its own reference to what it shares with the worker, and drops it when it ends.
#ifdef _WIN32
DWORD WINAPI threadMain(LPVOID argument)
#else
void *threadMain(void *argument)
#endif
{
    // The thread start takes one raw pointer, so the shared_ptr travels in a heap holder that this
    // thread must free.
    auto *held = static_cast<std::shared_ptr<ScriptWorker::Shared> *>(argument);
    (*held)->serve();
    delete held;
#ifdef _WIN32
    return 0;
#else
    return nullptr;
#endif
}

} // namespace

ScriptWorker::ScriptWorker(std::size_t stackBytes, std::function<void()> teardown)
    : m_shared(std::make_shared<Shared>()), m_receiver(new QObject)
{
    m_shared->receiver = m_receiver;
    m_shared->teardown = std::move(teardown);
    auto *held = new std::shared_ptr<Shared>(m_shared);
#ifdef _WIN32
    // Without the reservation flag, stackBytes would set the initially committed size instead of
    // the reserved one.
    HANDLE thread = ::CreateThread(nullptr, stackBytes, threadMain, held, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    m_started = thread != nullptr;
    if (thread)
        ::CloseHandle(thread);
#else
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    m_started = pthread_create(&thread, &attributes, threadMain, held) == 0;
    pthread_attr_destroy(&attributes);
#ifdef __linux__
    if (m_started)
        pthread_setname_np(thread, "script-engine");
#endif
#endif
    // No thread took over the holder, so it is freed here.
    if (!m_started)
        delete held;
}

ScriptWorker::~ScriptWorker()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->receiver = nullptr;
        m_shared->quit = true;
        m_shared->jobs.clear();
    }
    m_shared->wake.notify_one();
    *m_abandoned = true;
    m_receiver->deleteLater();
}

bool ScriptWorker::post(std::function<void()> job, std::function<void()> done)
{
    if (!m_started)
        return false;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->jobs.push_back({std::move(job), [abandoned = m_abandoned, done = std::move(done)] {
                                      if (!*abandoned)
                                          done();
                                  }});
    }
    m_shared->wake.notify_one();
    return true;
}
