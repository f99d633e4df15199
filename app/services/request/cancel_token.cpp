#include "cancel_token.h"

void CancelToken::cancel()
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // Listeners resume coroutines that may unsubscribe or cancel again: run a detached copy.
    auto listeners = std::move(m_state->listeners);
    m_state->listeners.clear();
    for (auto &[id, fn] : listeners)
        fn();
}

std::uint64_t CancelToken::subscribe(std::function<void()> fn)
{
    if (m_state->cancelled) {
        fn();
        return 0;
    }
    const auto id = m_state->nextId++;
    m_state->listeners.emplace(id, std::move(fn));
    return id;
}

void CancelToken::unsubscribe(std::uint64_t id)
{
    m_state->listeners.erase(id);
}
