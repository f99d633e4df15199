/*
 * Builds the client around one transport shared by all parts, and lets the remote configuration
 * feed that transport.
 */
#include "cloud_request.h"

CloudRequest::CloudRequest() : CloudRequest(Options{}) {}

// The parts keep references to m_transport, so it must stay declared before them.
CloudRequest::CloudRequest(Options options)
    : m_transport(std::move(options)), m_remoteConfig(m_transport), m_account(m_transport), m_planStore(m_transport),
      m_ticketsReferral(m_transport), baseUrl(m_transport.baseUrl),
      lastDdnsFetchSucceeded(m_remoteConfig.lastDdnsFetchSucceeded)
{
    // The base address candidates come from the remote configuration.
    m_transport.setConfigurationSource([this] { return m_remoteConfig.fetchAndKeepVersion(); });
}

CloudRequest::~CloudRequest() = default;
