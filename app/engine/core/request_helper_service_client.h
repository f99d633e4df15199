#pragma once

#include <functional>

#include "core/helper_service_client.h"

class Request;
class SystemFacade;

// The helper service as the application reaches it: the system facade decides whether it is
// installed, running and healthy; the HTTP client asks it to start and stop the core.
class RequestHelperServiceClient final : public HelperServiceClient
{
public:
    explicit RequestHelperServiceClient(Request &request, std::function<SystemFacade *()> system = {});

    QCoro::Task<bool> checkIsAdmin() override;
    QCoro::Task<bool> startCoreByHelper(QString arg) override;
    QCoro::Task<bool> stopCoreByHelper() override;

private:
    Request &m_request;
    std::function<SystemFacade *()> m_system;
};
