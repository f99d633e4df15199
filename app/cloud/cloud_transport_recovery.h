/*
 * Awaits the action and, when it fails in a recoverable way, runs it again: at most once because
 * the request had used an outdated base URL, and at most once after _recoverBaseUrl has led to a
 * different origin. These two flags bound the loop to three runs; otherwise the result is returned
 * or the latest failure rethrown.
 */
#pragma once

// The failover of CloudTransport, a template over the action's result (included by cloud_transport.h).

#include "cloud/cloud_errors.h"
#include "common/common_print.h"
#include "l10n/fixed_texts.h"

template<typename T>
QCoro::Task<T> CloudTransport::_withBaseUrlRecovery(std::function<QCoro::Task<T>()> action, bool idempotent)
{
    bool rerun = false;
    bool failedOver = false;
    while (true) {
        // C++ forbids co_await inside a catch handler, so the exception is kept here and the
        // recovery runs after it.
        std::exception_ptr failure;
        try {
            auto task = action();
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                co_return;
            } else {
                co_return co_await std::move(task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // A call that creates something goes elsewhere only when it never left.
        if (!_isRecoverableBaseUrlFailure(failure) || (!idempotent && !_requestNeverSent(failure)))
            std::rethrow_exception(failure);
        if (!rerun && _failedRequestUsesStaleBaseUrl(failure)) {
            commonPrint().log(FixedText::cloudLogRetryWithCurrent);
            rerun = true;
            continue;
        }
        if (failedOver)
            std::rethrow_exception(failure);
        const auto *http = asCloudHttpFailure(failure);
        const std::optional<std::string> failedOrigin = http ? _uriOrigin(http->requestUrl) : std::nullopt;
        if (_isAuthenticatedForbiddenFailure(failure))
            commonPrint().log(FixedText::cloudLogAuthForbidden);
        co_await _recoverBaseUrl(failedOrigin);
        // Without a failed origin, a non-empty base URL is enough for another run.
        if (!baseUrl.empty() && (!failedOrigin || _uriOrigin(baseUrl) != failedOrigin)) {
            failedOver = true;
            continue;
        }
        commonPrint().log(FixedText::cloudLogNoOtherBaseUrl);
        std::rethrow_exception(failure);
    }
}
