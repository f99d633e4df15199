/*
 * Lets the controller reach GlobalState through its own interface, keeping no state here. Calls go
 * on to the service; what changes on the way is the argument order of messages and the form of the
 * start time.
 */
#include "global_state_adapter.h"

// Every call builds its task in a statement of its own before awaiting it (g++ 12 and
// temporaries inside co_await).

bool GlobalStateAdapter::isMounted() const
{
    return m_state.screenHost() && m_state.screenHost()->hasMountedContext();
}

void GlobalStateAdapter::showNotifier(const std::string &text)
{
    m_state.showNotifier(text);
}

QCoro::Task<std::optional<bool>> GlobalStateAdapter::showMessage(std::string title, std::string message)
{
    // The service takes the message first and the title second, both from strings, so a swap here
    // would still compile. Confirm text, cancelable and dismissible keep their defaults.
    auto shown = m_state.showMessage(std::move(message), std::move(title));
    co_return co_await std::move(shown);
}

QCoro::Task<void> GlobalStateAdapter::handleStart(std::vector<UpdateTask> tasks)
{
    auto started = m_state.handleStart(std::move(tasks));
    co_await std::move(started);
}

QCoro::Task<void> GlobalStateAdapter::handleStop()
{
    auto stopped = m_state.handleStop();
    co_await std::move(stopped);
}

QCoro::Task<void> GlobalStateAdapter::handleCrashStop()
{
    auto stopped = m_state.handleCrashStop();
    co_await std::move(stopped);
}

std::optional<std::int64_t> GlobalStateAdapter::startTime() const
{
    if (!m_state.startTime)
        return std::nullopt;
    // Milliseconds since the Unix epoch in UTC, whatever time zone the QDateTime carries.
    return m_state.startTime->toMSecsSinceEpoch();
}

QCoro::Task<Json> GlobalStateAdapter::handleEvaluate(std::string script, Json config)
{
    auto evaluated = m_state.handleEvaluate(std::move(script), std::move(config));
    co_return co_await std::move(evaluated);
}
