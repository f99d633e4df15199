#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// Cancels the requests that carry it. Copies share one state; cancelling twice does nothing.
class CancelToken
{
public:
    CancelToken() : m_state(std::make_shared<State>()) {}

    void cancel();
    bool isCancelled() const { return m_state->cancelled; }

    // Runs fn on cancellation (at once when already cancelled). Returns an id for unsubscribe.
    std::uint64_t subscribe(std::function<void()> fn);
    void unsubscribe(std::uint64_t id);

private:
    struct State
    {
        bool cancelled = false;
        std::uint64_t nextId = 1;
        std::map<std::uint64_t, std::function<void()>> listeners;
    };
    std::shared_ptr<State> m_state;
};
