#pragma once

// How the API calls read their answers: shared by the account, the plan store and the tickets and
// referral calls.

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_errors.h"
#include "cloud/cloud_transport.h"
#include "cloud/model/cloud_record.h"
#include "models/cloud_format_error.h"
#include "models/json_reader.h"

namespace cloud_answers {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// An empty body counts as an empty object where the call says so.
inline Json orEmptyObject(const Json &body)
{
    return body.is_null() ? Json::object() : body;
}

// The records throw CloudParseError themselves; anything else the readers meet (a JSON type
// error) is a parse error too.
template<typename R>
R readRecord(const Json &body)
{
    try {
        return R::fromJson(body);
    } catch (const CloudParseError &) {
        throw;
    } catch (const std::exception &error) {
        throw CloudParseError(error.what());
    }
}

inline std::string numberText(const Json &number)
{
    return cloudTextForm(number);
}

// What every call does with its exchange: wait for the body and read the answer from it.
template<typename T>
QCoro::Task<T> answer(QCoro::Task<Json> exchange, T (*read)(const Json &))
{
    const Json body = co_await std::move(exchange);
    co_return read(body);
}

template<typename R>
R record(const Json &body)
{
    return readRecord<R>(body);
}

template<typename R>
R recordOrEmpty(const Json &body)
{
    return readRecord<R>(orEmptyObject(body));
}

inline bool succeeded(const Json &body)
{
    return CloudTransport::_isApiSuccess(body);
}

// The answer must be a success; anything else throws its message.
inline bool ensuredSuccess(const Json &body)
{
    CloudTransport::_ensureApiSuccess(body);
    return true;
}

} // namespace cloud_answers
