#pragma once

#include "controller/run_state_store.h"
#include "state/provider_container.h"

// The run's state (core status, run time, traffic, loading marks, delays, logs and requests) held in
// the application's providers of the same names.
class ProviderRunStateStore final : public RunStateStore
{
public:
    explicit ProviderRunStateStore(state::ProviderContainer &container) : m_container(container) {}

    CoreStatus coreStatus() const override;
    void setCoreStatus(CoreStatus status) override;
    void setRunTime(std::optional<std::int64_t> runTime) override;
    bool isStart() const override;
    bool realTunEnable() const override;
    void setRealTunEnable(bool enable) override;
    bool isInit() const override;
    void setInit(bool init) override;
    std::int64_t version() const override;
    TrayState trayState() const override;
    void addTraffic(Traffic traffic) override;
    void clearTraffics() override;
    void setTotalTraffic(Traffic traffic) override;
    void startLoading(LoadingTag tag) override;
    void stopLoading(LoadingTag tag) override;
    void resetDelaysLogsAndRequests(std::size_t bound) override;
    void addCheckIp() override;

private:
    state::ProviderContainer &m_container;
};
