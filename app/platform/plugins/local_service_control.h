#pragma once

#include <functional>
#include <string>

#include "service_control.h"

// The helper service on this machine: registered and running means the helper executable beside
// the host listens on its loopback port; the service-control answers are composed from that in
// the service manager's own words. Elevation goes through pkexec when it is installed and is
// otherwise unsupported.
class LocalServiceControl final : public ServiceControl
{
public:
    using Ping = std::function<QCoro::Task<bool>()>;
    static constexpr const char *kElevationProgram = "/usr/bin/pkexec";
    static constexpr const char *kPowerShell = "/usr/bin/pwsh";

    // port: the helper's loopback port; helperPath: the registered helper executable.
    LocalServiceControl(int port, std::string helperPath, Ping ping, std::string elevationProgram = kElevationProgram);

    QCoro::Task<Result> serviceQuery(const std::vector<std::string> &arguments) override;
    bool runElevated(const std::string &program, const std::string &parameters) override;
    QCoro::Task<bool> pingHelper() override;
    std::string powerShellPath() const override { return kPowerShell; }

private:
    int m_port;
    std::string m_helperPath;
    Ping m_ping;
    std::string m_elevationProgram;
};
