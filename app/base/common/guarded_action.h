#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include <qcoro/qcorotask.h>

#include "app_error.h"
#include "common_print.h"

// Debounced and throttled jobs run from timers, where nobody could catch their failures: wrap an
// action (plain or returning a QCoro task) so that any failure becomes a debug line instead.
namespace detail {

template<typename T>
inline constexpr bool isTask = false;
template<typename T>
inline constexpr bool isTask<QCoro::Task<T>> = true;

// The frame keeps its own copy of the action: a coroutine lambda reads its captures while it
// runs, long after the timer that started it has dropped its copy.
template<typename F>
QCoro::Task<void> awaitLoggingFailure(F action, std::string owner)
{
    try {
        co_await action();
    } catch (...) {
        commonPrint().log(owner + " async failed: " + describeException(std::current_exception()) + "\n");
    }
}

// owner is the prefix of the debug line, e.g. "Debouncer[FunctionTag.applyProfile]".
template<typename F>
std::function<void()> guardedAction(F action, std::string owner)
{
    return [action = std::move(action), owner = std::move(owner)]() mutable {
        try {
            if constexpr (isTask<std::invoke_result_t<F &>>)
                awaitLoggingFailure(action, owner);
            else
                action();
        } catch (...) {
            commonPrint().log(owner + " failed: " + describeException(std::current_exception()) + "\n");
        }
    };
}

} // namespace detail
