/*
 * Forwards the admin check to the system facade and the start and stop of the core to the Request
 * client.
 */
#include "request_helper_service_client.h"

#include "plugins/system_facade.h"
#include "request/request.h"

// An empty function falls back to systemFacade. The Request is held by reference and must outlive
// this object.
RequestHelperServiceClient::RequestHelperServiceClient(Request &request, std::function<SystemFacade *()> system)
    : m_request(request), m_system(system ? std::move(system) : std::function<SystemFacade *()>(&systemFacade))
{
}

QCoro::Task<bool> RequestHelperServiceClient::checkIsAdmin()
{
    // Looked up on each call; without a facade the answer is false.
    SystemFacade *system = m_system();
    if (!system)
        co_return false;
    co_return co_await system->checkIsAdmin();
}

QCoro::Task<bool> RequestHelperServiceClient::startCoreByHelper(QString arg)
{
    return m_request.startCoreByHelper(std::move(arg));
}

QCoro::Task<bool> RequestHelperServiceClient::stopCoreByHelper()
{
    return m_request.stopCoreByHelper();
}
