/*
 * Stands in for the system with answers held in public fields, logging each call before acting on
 * it. Authorisation feeds the other queries: success makes later admin checks true, and an error
 * sets the text that lastAuthorizeError returns.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "system_facade.h"

// Elevation answers are set by the test; back and exit are recorded, exit runs onExit when set.
class RecordingSystem final : public SystemFacade
{
public:
    QCoro::Task<bool> checkIsAdmin() override
    {
        calls.push_back("checkIsAdmin");
        co_return admin;
    }
    QCoro::Task<AuthorizeCode> authorizeCore() override
    {
        calls.push_back("authorizeCore");
        // Cleared before anything can throw, so an earlier attempt's error never shows up as this
        // one's.
        m_lastError.reset();
        // Wins over `authorizeAnswer`; the call is already logged, and `admin` stays unchanged.
        if (authorizeThrows)
            throw AppError("authorize exploded");
        if (authorizeAnswer == AuthorizeCode::error)
            m_lastError = kRegisterServiceFailed;
        else if (authorizeAnswer == AuthorizeCode::success)
            admin = true;
        co_return authorizeAnswer;
    }
    std::optional<std::string> lastAuthorizeError() const override { return m_lastError; }
    QCoro::Task<void> back() override
    {
        calls.push_back("back");
        co_return;
    }
    QCoro::Task<void> exit() override
    {
        calls.push_back("exit");
        // Runs after the call is logged, so the callback already finds "exit" in `calls`.
        if (onExit)
            onExit();
        co_return;
    }

    std::vector<std::string> calls;
    bool admin = false;
    AuthorizeCode authorizeAnswer = AuthorizeCode::none;
    bool authorizeThrows = false;
    std::function<void()> onExit;

private:
    std::optional<std::string> m_lastError;
};
