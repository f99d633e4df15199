#pragma once

#include <functional>

#include "completer.h"
#include "scheduler.h"

namespace FutureExt {

namespace detail {
template<typename T, typename Awaitable>
QCoro::Task<void> forwardInto(Awaitable source, Completer<T> target)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(source);
            if (!target.isCompleted())
                target.complete();
        } else {
            auto value = co_await std::move(source);
            if (!target.isCompleted())
                target.complete(std::move(value));
        }
    } catch (...) {
        if (!target.isCompleted())
            target.completeError(std::current_exception());
    }
}
} // namespace detail

// Bounds a pending result by a time limit. When the limit passes first, the result is onTimeout()
// and the source's own outcome is ignored. onLate runs limit + 300 ms after the call whatever
// happened, so callers can clean up after a request whose answer never came.
template<typename T, typename Awaitable>
QCoro::Task<T> withTimeout(Awaitable source, Millis limit, std::function<T()> onTimeout,
                           std::function<void()> onLate = {})
{
    static constexpr Millis kLateCleanup{300};
    Completer<T> result;
    detail::forwardInto<T>(std::move(source), result);
    scheduler().singleShot(limit, [result, onTimeout]() mutable {
        if (result.isCompleted())
            return;
        try {
            if constexpr (std::is_void_v<T>) {
                onTimeout();
                result.complete();
            } else {
                result.complete(onTimeout());
            }
        } catch (...) {
            result.completeError(std::current_exception());
        }
    });
    if (onLate)
        scheduler().singleShot(limit + kLateCleanup, std::move(onLate));
    if constexpr (std::is_void_v<T>)
        co_await result.future();
    else
        co_return co_await result.future();
}

} // namespace FutureExt
