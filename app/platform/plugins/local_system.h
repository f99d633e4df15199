#pragma once

#include <functional>

#include "system_facade.h"

class WindowsFacade;

// Elevation through the helper service. Given the helper-service facade, the service is usable
// when its check reports it running, and authorisation registers it (errors of the check and the
// registration reach the caller). Given only a check, elevation is available when the check
// vouches for it and authorisation never registers anything. Exit closes the window and quits the
// event loop with code 0.
class LocalSystem final : public SystemFacade
{
public:
    using AdminCheck = std::function<QCoro::Task<bool>()>;

    explicit LocalSystem(AdminCheck adminCheck = {}) : m_adminCheck(std::move(adminCheck)) {}
    explicit LocalSystem(WindowsFacade &windows) : m_windows(&windows) {}

    QCoro::Task<bool> checkIsAdmin() override;
    QCoro::Task<AuthorizeCode> authorizeCore() override;
    std::optional<std::string> lastAuthorizeError() const override { return m_lastError; }
    QCoro::Task<void> back() override;
    QCoro::Task<void> exit() override;

private:
    AdminCheck m_adminCheck;
    WindowsFacade *m_windows = nullptr;
    std::optional<std::string> m_lastError;
};
