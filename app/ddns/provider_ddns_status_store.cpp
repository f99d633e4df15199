/*
 * Keeps no copy of the DDNS status: reads and updates both go straight to
 * ddnsSmartDetectionProvider in the container.
 */
#include "provider_ddns_status_store.h"

#include "providers/app_state_providers.h"

DdnsDetectionStatus ProviderDdnsStatusStore::ddnsDetectionStatus() const
{
    return m_container.read(ddnsSmartDetectionProvider).status;
}
void ProviderDdnsStatusStore::setDdnsDetection(DdnsDetectionStatus status, const std::string &message)
{
    m_container.notifier(ddnsSmartDetectionProvider).update(status, message);
}
