#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// Runs fn on a background worker and hands its result back by move. Awaiting a QFuture directly
// copies the result on the event loop, which for a large configuration is itself a stall; here
// the input (captured by fn) is also destroyed on the worker.
template<typename Fn>
QCoro::Task<std::invoke_result_t<Fn &>> runInBackground(Fn fn)
{
    using Result = std::invoke_result_t<Fn &>;
    auto slot = std::make_shared<std::optional<Result>>();
    auto error = std::make_shared<std::exception_ptr>();
    // Built in its own statement: g++ 12 frees captured values twice when QtConcurrent::run is
    // awaited inside the same full expression.
    QFuture<void> done = QtConcurrent::run([work = std::move(fn), slot, error]() mutable {
        try {
            slot->emplace(work());
        } catch (...) {
            *error = std::current_exception();
        }
        // Free the captured input here, not on the event loop.
        auto finished = std::move(work);
    });
    co_await done;
    if (*error)
        std::rethrow_exception(*error);
    co_return std::move(**slot);
}

// Frees values on a background worker, without waiting: a container of thousands of nodes freed
// node by node on the event loop is itself a stall.
template<typename... T>
void discardInBackground(T &&...values)
{
    static_assert((!std::is_lvalue_reference_v<T> && ...), "hand the values over by move");
    QFuture<void> done = QtConcurrent::run([... owned = std::move(values)]() mutable {
        // Taken out of the task here, so they are freed on the worker whoever destroys the task.
        std::tuple<std::decay_t<T>...> gone(std::move(owned)...);
    });
    (void)done;
}
