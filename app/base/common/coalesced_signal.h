#pragma once

#include <functional>

class QObject;

// Providers may report a change while QML is reading a property. The owner's notification then
// runs on the next turn of the event loop, once however many reports came in before it; a
// notification still queued when the owner is destroyed is dropped.
class CoalescedSignal
{
public:
    CoalescedSignal(QObject *owner, std::function<void()> notify);

    void request();

private:
    QObject *m_owner;
    std::function<void()> m_notify;
    bool m_queued = false;
};
