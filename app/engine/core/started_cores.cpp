/*
 * Stops the core processes, either one at a time in a coroutine or all at once while blocking the
 * caller. stopRunning moves its process from m_running to m_stopping before it first waits, so
 * killAll and the destructor can still find it during the wait.
 */
#include "started_cores.h"

#include <vector>

#include "common/common_print.h"
#include "common/future_ext.h"

namespace {
QCoro::Task<bool> exitsWithin(Future<void> exited, Millis limit)
{
    co_return co_await FutureExt::withTimeout<bool>(
        [](Future<void> f) -> QCoro::Task<bool> {
            co_await f;
            co_return true;
        }(std::move(exited)),
        limit, []() { return false; });
}
} // namespace

StartedCores::~StartedCores()
{
    *m_alive = false;
    // Disconnected first, so that a process ended by its own deletion no longer signals the stop
    // waiting on it.
    for (QProcess *process : std::exchange(m_stopping, {})) {
        process->disconnect();
        delete process;
    }
    if (m_running) {
        m_running->disconnect();
        delete m_running;
    }
}

void StartedCores::killAll()
{
    // Works on a copy, because waitForFinished can emit finished, which may resume a stop that
    // erases from m_stopping.
    std::vector<QProcess *> processes(m_stopping.begin(), m_stopping.end());
    if (m_running)
        processes.push_back(m_running);
    for (QProcess *process : processes) {
        if (process->state() == QProcess::NotRunning)
            continue;
        commonPrint().log("Killing the core before the application ends");
        process->kill();
        process->waitForFinished(int(kExitWait.count()));
    }
}

QCoro::Task<void> StartedCores::stopRunning()
{
    QProcess *process = std::exchange(m_running, nullptr);
    if (!process)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    m_stopping.insert(process);
    if (process->state() != QProcess::NotRunning) {
        Completer<void> exited;
        // Connected before terminate(), so a quick exit cannot be missed.
        QObject::connect(process, &QProcess::finished, process, [exited]() mutable { exited.safeComplete(); });
        process->terminate();
        if (!co_await exitsWithin(exited.future(), kExitWait)) {
            commonPrint().log("Core process did not exit within 3 s after terminate; killing it");
            process->kill();
            co_await exitsWithin(exited.future(), kExitWait);
        }
    }
    if (!*alive)
        co_return; // the destructor killed it
    m_stopping.erase(process);
    process->disconnect();
    // This may be running inside the process's own finished signal, where a direct delete would
    // destroy the sender.
    process->deleteLater();
}
