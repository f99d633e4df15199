#pragma once

#include <vector>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "core/core_event_listener.h"
#include "models/core_messages.h"

// The process-wide fan-out of core events. Events are delivered on a later turn of the event loop
// in the order they were sent; each dispatch calls every listener registered at its start, one
// after the other. Dispatches of successive events may overlap when a handler waits.
class CoreEventHub
{
public:
    CoreEventHub() = default;
    CoreEventHub(const CoreEventHub &) = delete;
    CoreEventHub &operator=(const CoreEventHub &) = delete;

    void sendEvent(CoreEvent event);
    // A listener may be registered more than once; removal removes one registration.
    void addListener(CoreEventListener *listener);
    void removeListener(CoreEventListener *listener);

private:
    void deliverNext();
    QCoro::Task<void> dispatch(CoreEvent event);
    static QCoro::Task<void> callListener(CoreEventListener *listener, const CoreEvent &event);

    // Posted deliveries run in this object's context, so none outlives the manager.
    QObject m_context;
    std::vector<CoreEventListener *> m_listeners;
    std::vector<CoreEvent> m_queue;
};
