/*
 * Folds a burst of requests into one queued call on the owner's event loop.
 */
#include "coalesced_signal.h"

#include <QMetaObject>
#include <QObject>

CoalescedSignal::CoalescedSignal(QObject *owner, std::function<void()> notify)
    : m_owner(owner), m_notify(std::move(notify))
{
}

void CoalescedSignal::request()
{
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(
        m_owner,
        [this] {
            // Cleared first, so a request made during m_notify queues another call.
            m_queued = false;
            m_notify();
        },
        Qt::QueuedConnection);
}
