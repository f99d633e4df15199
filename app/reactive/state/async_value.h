#pragma once

#include <exception>
#include <optional>
#include <string>

#include "common/app_error.h"
#include "state/state_equality.h"

namespace state {

// The state of an asynchronous provider: loading, data or error. Loading and error may carry the
// data of before, so a screen can keep showing it.
template<typename T>
class AsyncValue
{
public:
    using Data = T;
    enum class Kind { loading, data, error };

    static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_value = std::move(previous);
        return v;
    }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_kind = Kind::data;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue failure(std::exception_ptr error, std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_kind = Kind::error;
        v.m_error = error;
        v.m_errorText = describeException(error);
        v.m_value = std::move(previous);
        return v;
    }

    Kind kind() const { return m_kind; }
    bool isLoading() const { return m_kind == Kind::loading; }
    bool hasError() const { return m_kind == Kind::error; }
    bool hasData() const { return m_kind == Kind::data; }
    // Data, or the data carried through loading or an error.
    bool hasValue() const { return m_value.has_value(); }
    const std::optional<T> &valueOrNone() const { return m_value; }
    const T *valueOrNull() const { return m_value ? &*m_value : nullptr; }
    // The data; rethrows the error; throws while loading without data.
    const T &requireValue() const
    {
        if (m_kind == Kind::error)
            std::rethrow_exception(m_error);
        if (!m_value)
            throw AppError("value not loaded yet");
        return *m_value;
    }
    std::exception_ptr error() const { return m_error; }
    const std::string &errorText() const { return m_errorText; }

    // Same kind, same error object, and equal values (the value's own equality).
    bool operator==(const AsyncValue &o) const
    {
        return m_kind == o.m_kind && m_error == o.m_error && m_value == o.m_value;
    }

private:
    Kind m_kind = Kind::loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::string m_errorText;
};

// A notifier holding an asynchronous value publishes by the kind, the error and the carried value's
// own publication rule (a new collection is always a change).
template<typename T>
struct StateEq<AsyncValue<T>>
{
    static bool equal(const AsyncValue<T> &a, const AsyncValue<T> &b)
    {
        if (a.kind() != b.kind() || a.error() != b.error() || a.hasValue() != b.hasValue())
            return false;
        return !a.hasValue() || StateEq<T>::equal(*a.valueOrNull(), *b.valueOrNull());
    }
};

} // namespace state
