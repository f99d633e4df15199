#pragma once

#include <memory>
#include <set>

#include <QProcess>

#include <qcoro/qcorotask.h>

#include "common/scheduler.h"

// The cores the channel started directly: the one that runs, and those whose stop still waits
// for them to end. Stops them, and kills them all as the application's last step (killAll: the
// destructor only deletes them).
class StartedCores
{
public:
    static constexpr Millis kExitWait{3000};

    StartedCores() = default;
    ~StartedCores();
    StartedCores(const StartedCores &) = delete;
    StartedCores &operator=(const StartedCores &) = delete;

    // Takes a core process just created, as the one that runs.
    void adopt(QProcess *process) { m_running = process; }
    QProcess *running() const { return m_running; }
    // Terminates the running core, kills it when it does not end in time, and deletes it. It is
    // taken out of running() at once.
    QCoro::Task<void> stopRunning();
    // Kills every started core that may still run (also one whose stop is still waiting for it
    // to end) and waits briefly for each.
    void killAll();

private:
    QProcess *m_running = nullptr;
    // Cores taken out of m_running whose stop still waits for them to end.
    std::set<QProcess *> m_stopping;
    // A stop that resumes after the destructor (which killed its core) touches nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
