#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "app_error.h"

// A one-shot promise on top of QCoro. Any number of coroutines may await its Future; they resume
// (in the order they started waiting) inside the call that completes it. Completing twice is a
// programming error and throws; CompleterExt's safeComplete completes only when still open.
template<typename T>
class Completer;

namespace detail {
template<typename T>
struct CompleterState
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done = false;
    // The first waiter is held inline: nearly every future has exactly one (a core call's
    // caller), and a list of its own would cost an allocation per call.
    std::coroutine_handle<> first;
    std::vector<std::coroutine_handle<>> waiters;

    void wait(std::coroutine_handle<> handle)
    {
        if (!first)
            first = handle;
        else
            waiters.push_back(handle);
    }

    void finish()
    {
        done = true;
        const std::coroutine_handle<> head = std::exchange(first, nullptr);
        auto waiting = std::move(waiters);
        waiters.clear();
        if (head)
            head.resume();
        for (auto handle : waiting)
            handle.resume();
    }
};
} // namespace detail

template<typename T>
class Future
{
public:
    using State = detail::CompleterState<T>;

    explicit Future(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    bool isCompleted() const { return m_state->done; }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->wait(handle); }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
    };

    Awaiter operator co_await() const { return Awaiter{m_state}; }

    // Awaits the value and moves it out, for a future with exactly one waiter (a large value is
    // then never copied); any other waiter would see the moved-from value.
    struct TakingAwaiter : Awaiter
    {
        T await_resume() const
        {
            if (this->state->error)
                std::rethrow_exception(this->state->error);
            if constexpr (!std::is_void_v<T>)
                return std::move(*this->state->value);
        }
    };
    TakingAwaiter take() const { return TakingAwaiter{{m_state}}; }

    // The same outcome as a QCoro task (for APIs that take tasks).
    QCoro::Task<T> task() const
    {
        // Named, not braced inside the co_await: g++ 12 would destroy that temporary twice and
        // drop the state's count by one (common/await_temporaries.h).
        Awaiter awaiter{m_state};
        if constexpr (std::is_void_v<T>)
            co_await awaiter;
        else
            co_return co_await awaiter;
    }

private:
    std::shared_ptr<State> m_state;
};

template<typename T>
class Completer
{
public:
    using State = detail::CompleterState<T>;

    Completer() : m_state(std::make_shared<State>()) {}

    bool isCompleted() const { return m_state->done; }
    Future<T> future() const { return Future<T>(m_state); }

    template<typename... V>
    void complete(V &&...value)
    {
        ensureOpen();
        if constexpr (std::is_void_v<T>)
            m_state->value.emplace();
        else
            m_state->value.emplace(std::forward<V>(value)...);
        m_state->finish();
    }

    void completeError(std::exception_ptr error)
    {
        ensureOpen();
        m_state->error = std::move(error);
        m_state->finish();
    }

    // Completes with "no value" (a default-constructed T: an empty optional, an empty text)
    // unless already completed.
    void safeComplete()
    {
        if (!isCompleted())
            complete();
    }

private:
    void ensureOpen() const
    {
        if (m_state->done)
            throw AppError("Future already completed");
    }

    std::shared_ptr<State> m_state;
};

namespace CompleterExt {
template<typename T>
void safeCompleter(Completer<T> &completer)
{
    completer.safeComplete();
}
} // namespace CompleterExt
