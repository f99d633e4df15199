#pragma once

#include <memory>
#include <string>

#include "common/completer.h"
#include "common/scheduler.h"
#include "enum/enums.h"
#include "service_control.h"

// Registers and checks the privileged helper service that starts the core for TUN mode. The
// registration runs an elevated script and then watches the service come up; overlapping calls
// share one registration (one elevation prompt).
class WindowsFacade
{
public:
    static constexpr const char *kServiceName = "VantorHelperService";
    static constexpr Millis kSettleDelay{500};
    static constexpr int kServiceChecks = 20;
    static constexpr Millis kServiceCheckInterval{1000};

    // helperPath / corePath: the helper and core executables of this installation.
    WindowsFacade(ServiceControl &control, std::string helperPath, std::string corePath);

    QCoro::Task<WindowsHelperServiceStatus> checkService();
    // True when the service is usable afterwards.
    QCoro::Task<bool> registerService();
    // Logs the attempt and its outcome.
    bool runas(const std::string &program, const std::string &parameters);

    // The script that creates or re-points the service and starts it.
    static std::string registrationScript(const std::string &serviceName, const std::string &helperPath);
    // A text for a single-quoted script literal: every single quote doubled.
    static std::string powerShellLiteral(const std::string &text);
    // UTF-8 text as UTF-16LE (no byte-order mark) in standard Base64, for -EncodedCommand.
    static std::string encodePowerShellCommand(const std::string &script);

    const std::string &helperPath() const { return m_helperPath; }

private:
    QCoro::Task<bool> registerOnce();

    ServiceControl &m_control;
    std::string m_helperPath;
    std::string m_corePath;
    // The registration in progress, shared by every caller while it runs.
    std::shared_ptr<Completer<bool>> m_registration;
};

// nullptr when the platform has no helper service to register.
WindowsFacade *windowsFacade();
void setWindowsFacade(WindowsFacade *replacement);
