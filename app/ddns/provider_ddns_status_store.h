#pragma once

#include "ddns/ddns_status_store.h"
#include "state/provider_container.h"

// The DDNS detection status held in the provider the dashboard reads.
class ProviderDdnsStatusStore final : public DdnsStatusStore
{
public:
    explicit ProviderDdnsStatusStore(state::ProviderContainer &container) : m_container(container) {}

    DdnsDetectionStatus ddnsDetectionStatus() const override;
    void setDdnsDetection(DdnsDetectionStatus status, const std::string &message) override;

private:
    state::ProviderContainer &m_container;
};
