#pragma once

#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

// What registering the helper service needs of the operating system: the service-control
// program's answers, an elevated start, and the helper's own check. Programs are named by absolute
// path, never looked up on the search path (a planted "sc" or "powershell" would run elevated).
class ServiceControl
{
public:
    struct Result
    {
        int exitCode = -1;
        std::string output; // standard output as text
    };

    virtual ~ServiceControl() = default;

    // Runs the service-control program with the arguments ("qc" or "query", then the service
    // name) and waits for it. Throws when the program cannot be started at all.
    virtual QCoro::Task<Result> serviceQuery(const std::vector<std::string> &arguments) = 0;
    // Starts `program` with administrator rights behind the system's elevation prompt; does not
    // wait for it. False when the user declines, the start fails or elevation is unsupported.
    virtual bool runElevated(const std::string &program, const std::string &parameters) = 0;
    // The helper answers its check with this installation's core digest.
    virtual QCoro::Task<bool> pingHelper() = 0;
    // The absolute path of the shell that runs the registration script.
    virtual std::string powerShellPath() const = 0;
};
