#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "common/scheduler.h"
#include "request/cancel_token.h"
#include "request/http_error.h"

struct HttpRequestOptions;

// The time-outs and the cancel token of one request, however it is read: each ends the request
// through `end` with its kind. The connect time-out runs until the request is on the wire or an
// answer arrives; the receive time-out is the longest silence after that; the total one covers
// everything.
class TransferWatch
{
public:
    TransferWatch(const HttpRequestOptions &options, std::function<void(HttpErrorKind)> end);
    ~TransferWatch();
    TransferWatch(const TransferWatch &) = delete;
    TransferWatch &operator=(const TransferWatch &) = delete;

    // The request went out, or something of the answer arrived.
    void progressed();
    void stop();

private:
    std::function<void(HttpErrorKind)> m_end;
    std::optional<Millis> m_receiveLimit;
    TimerHandle m_connect;
    TimerHandle m_receive;
    TimerHandle m_total;
    std::optional<CancelToken> m_cancel;
    std::uint64_t m_cancelSubscription = 0;
};
