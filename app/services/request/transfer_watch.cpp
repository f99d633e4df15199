/*
 * Ends a request through one callback when a timer runs out or its token is cancelled;
 * progressed() moves it from connecting to receiving, and stop() disarms everything.
 */
#include "request/transfer_watch.h"

#include "request/http_client.h"

TransferWatch::TransferWatch(const HttpRequestOptions &options, std::function<void(HttpErrorKind)> end)
    : m_end(std::move(end)), m_receiveLimit(options.receiveTimeout), m_cancel(options.cancelToken)
{
    // The timers call a copy of `end`: a time-out may end the request and with it this watch.
    if (options.connectTimeout)
        m_connect = scheduler().singleShot(*options.connectTimeout,
                                           [end = m_end]() { end(HttpErrorKind::connectionTimeout); });
    if (options.totalTimeout)
        m_total = scheduler().singleShot(*options.totalTimeout, [end = m_end]() { end(HttpErrorKind::receiveTimeout); });
    if (m_cancel)
        m_cancelSubscription = m_cancel->subscribe([end = m_end]() { end(HttpErrorKind::cancel); });
}

TransferWatch::~TransferWatch()
{
    stop();
}

void TransferWatch::progressed()
{
    m_connect.cancel();
    m_receive.cancel();
    // Each sign of progress starts the silence limit afresh: with 20 seconds, data at second 15
    // allows silence until second 35.
    if (m_receiveLimit)
        m_receive = scheduler().singleShot(*m_receiveLimit, [end = m_end]() { end(HttpErrorKind::receiveTimeout); });
}

void TransferWatch::stop()
{
    m_connect.cancel();
    m_receive.cancel();
    m_total.cancel();
    if (m_cancel) {
        m_cancel->unsubscribe(m_cancelSubscription);
        // Without the token a second stop(), such as the destructor's, does not unsubscribe again.
        m_cancel.reset();
    }
}
