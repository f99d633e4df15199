#pragma once

#include <optional>
#include <string>
#include <utility>

#include "enum/enums.h"

// Outcome of an operation: success with optional data, or an error with its message.
template <typename T>
struct Result
{
    std::optional<T> data;
    ResultType type = ResultType::success;
    std::string message;

    bool operator==(const Result &) const = default;

    static Result success(T value) { return {std::move(value), ResultType::success, {}}; }
    static Result error(std::string text) { return {std::nullopt, ResultType::error, std::move(text)}; }

    bool isSuccess() const { return type == ResultType::success; }
};
