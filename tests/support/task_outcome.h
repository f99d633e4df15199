#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "common/app_error.h"

// The outcome of a task started in the background, for tests that run several at once.
template<typename T>
struct Outcome
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    std::string errorText() const { return error ? describeException(error) : std::string(); }
};

template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

// Starts the task; its outcome shows once it ends.
template<typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    capture(std::move(task), out);
    return out;
}
