#pragma once

#include <chrono>
#include <string>

#include <qcoro/qcorotask.h>

#include "app_error.h"
#include "scheduler.h"

// Runs task again, after delay, while shouldRetry(result) asks for it, at most maxAttempts times;
// returns the last result. A task that throws ends the retries at once.
template<typename Predicate, typename TaskFactory>
auto retry(Predicate shouldRetry, TaskFactory task, int maxAttempts = 3, Millis delay = Millis(200))
    -> decltype(task())
{
    if (maxAttempts < 1)
        throw AppError("Invalid argument (maxAttempts): must be positive: " + std::to_string(maxAttempts));
    for (int attempt = 1;; ++attempt) {
        auto result = co_await task();
        if (!shouldRetry(result) || attempt == maxAttempts)
            co_return result;
        co_await sleepFor(delay);
    }
}
