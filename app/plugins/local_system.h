#pragma once

#include <functional>

#include "system_facade.h"

// This machine has no Windows helper service to register: elevation is available only when the
// given check (the helper-service ping) vouches for it; otherwise authorisation fails with the
// registration message. Exit closes the window and quits the event loop with code 0.
class LocalSystem final : public SystemFacade
{
public:
    using AdminCheck = std::function<QCoro::Task<bool>()>;

    explicit LocalSystem(AdminCheck adminCheck = {}) : m_adminCheck(std::move(adminCheck)) {}

    QCoro::Task<bool> checkIsAdmin() override;
    QCoro::Task<AuthorizeCode> authorizeCore() override;
    std::optional<std::string> lastAuthorizeError() const override { return m_lastError; }
    QCoro::Task<void> back() override;
    QCoro::Task<void> exit() override;

private:
    AdminCheck m_adminCheck;
    std::optional<std::string> m_lastError;
};
