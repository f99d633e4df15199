#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGINT and SIGTERM for the life of the object, answered on the event loop: the handler stops a
// script that holds the loop and writes one byte into a self-pipe (all a handler may do), the loop
// then calls `onSignal`, with `again` true from the second signal on. One instance per process;
// the signals get their default action back at its end.
class StopSignals
{
public:
    explicit StopSignals(std::function<void(bool again)> onSignal);
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // False when the pipe could not be made: the signals then keep their default action.
    bool installed() const { return m_notifier != nullptr; }

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_signalled = false;
};
