#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "enum/enums.h"
#include "models/selector_states.h"
#include "models/traffic.h"

// The running state the controller keeps in step with the core: its status, whether proxying
// runs, TUN, the traffic figures and the busy flags. The provider container implements it with
// the state providers of the same names.
class RunStateStore
{
public:
    virtual ~RunStateStore() = default;

    virtual CoreStatus coreStatus() const = 0;
    virtual void setCoreStatus(CoreStatus status) = 0;
    // Nothing: proxying is not running.
    virtual void setRunTime(std::optional<std::int64_t> runTime) = 0;
    virtual bool isStart() const = 0;
    virtual bool realTunEnable() const = 0;
    virtual void setRealTunEnable(bool enable) = 0;
    virtual bool isInit() const = 0;
    virtual void setInit(bool init) = 0;
    virtual std::int64_t version() const = 0;
    virtual TrayState trayState() const = 0;

    // The traffic history (newest 30 samples) and the totals since the start.
    virtual void addTraffic(Traffic traffic) = 0;
    virtual void clearTraffics() = 0;
    virtual void setTotalTraffic(Traffic traffic) = 0;
    // The busy flag of a screen; stopping keeps it visible at least a second after the start.
    virtual void startLoading(LoadingTag tag) = 0;
    virtual void stopLoading(LoadingTag tag) = 0;
    // A full setup starts with an empty delay table and empty log and connection lists of
    // the given bound.
    virtual void resetDelaysLogsAndRequests(std::size_t bound) = 0;
    // Asks the network-detection card to look the public address up again.
    virtual void addCheckIp() = 0;
};
