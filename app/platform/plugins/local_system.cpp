/*
 * Answers whether the program has administrator rights, tries to gain them by registering the
 * helper service, and hides or ends the application.
 */
#include "local_system.h"

#include <QCoreApplication>

#include "window.h"
#include "windows_facade.h"

QCoro::Task<bool> LocalSystem::checkIsAdmin()
{
    // With the Windows facade present, a running helper service stands for the rights and
    // m_adminCheck is not consulted.
    if (m_windows)
        co_return co_await m_windows->checkService() == WindowsHelperServiceStatus::running;
    if (!m_adminCheck)
        co_return false;
    try {
        co_return co_await m_adminCheck();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<AuthorizeCode> LocalSystem::authorizeCore()
{
    // Cleared first, so an error from an earlier attempt does not outlast a success.
    m_lastError.reset();
    if (co_await checkIsAdmin())
        co_return AuthorizeCode::none;
    if (m_windows) {
        const bool registered = co_await m_windows->registerService();
        if (registered)
            co_return AuthorizeCode::success;
    }
    m_lastError = kRegisterServiceFailed;
    co_return AuthorizeCode::error;
}

QCoro::Task<void> LocalSystem::back()
{
    if (auto *w = window())
        co_await w->hide();
}

QCoro::Task<void> LocalSystem::exit()
{
    if (auto *w = window())
        co_await w->hide();
    // Only asks the event loop to end, after the window is hidden.
    QCoreApplication::exit(0);
}
