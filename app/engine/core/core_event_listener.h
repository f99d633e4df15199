#pragma once

#include <string>

#include <qcoro/qcorotask.h>

#include "models/core_messages.h"
#include "models/log.h"
#include "models/tracker_info.h"

// Receives the core's events, one handler per event type; a handler may finish later.
class CoreEventListener
{
public:
    virtual ~CoreEventListener() = default;

    virtual QCoro::Task<void> onLog(Log log) = 0;
    virtual QCoro::Task<void> onDelay(Delay delay) = 0;
    virtual QCoro::Task<void> onRequest(TrackerInfo connection) = 0;
    // The name of an external provider the core has loaded.
    virtual QCoro::Task<void> onLoaded(std::string providerName) = 0;
    virtual QCoro::Task<void> onCrash(std::string message) = 0;
};
