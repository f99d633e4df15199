#pragma once

#ifdef _WIN32

#include "../service_control.h"

// The helper service through the service-control program and the shell's elevation prompt. The
// queries run on a worker thread so the window keeps drawing while "sc" answers.
class WinServiceControl final : public ServiceControl
{
public:
    QCoro::Task<Result> serviceQuery(const std::vector<std::string> &arguments) override;
    bool runElevated(const std::string &program, const std::string &parameters) override;
    QCoro::Task<bool> pingHelper() override;
    std::string powerShellPath() const override;
};

#endif
