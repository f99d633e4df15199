#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "enum/enums.h"

// The platform: elevation through the helper service, hiding to the tray and ending the process.
// Reached through systemFacade() (a free function named "system" would clash with the C library).
class SystemFacade
{
public:
    virtual ~SystemFacade() = default;

    // True only when the helper service is registered beside the host, runs, and vouches for
    // the core executable.
    virtual QCoro::Task<bool> checkIsAdmin() = 0;
    // none: elevation is in place already; success: the helper service was just registered;
    // error: it could not be, see lastAuthorizeError().
    virtual QCoro::Task<AuthorizeCode> authorizeCore() = 0;
    virtual std::optional<std::string> lastAuthorizeError() const = 0;
    // Hides the main window.
    virtual QCoro::Task<void> back() = 0;
    // Closes the main window and ends the process with exit code 0.
    virtual QCoro::Task<void> exit() = 0;
};

// The message left by a refused registration of the helper service.
inline constexpr const char *kRegisterServiceFailed = "Unable to register the Windows core service";

SystemFacade *systemFacade();
void setSystemFacade(SystemFacade *replacement);
