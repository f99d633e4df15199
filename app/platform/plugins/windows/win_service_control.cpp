/*
 * Connects the awaitable service interface to the blocking Win32 helpers. A query runs sc.exe on a
 * pool thread and hands its exit code and text back to the awaiting caller, while elevation goes
 * straight to the shell on the calling thread and tells only whether the program was started.
 */
#ifdef _WIN32

#include "win_service_control.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "common/app_error.h"
#include "request/helper_ping.h"
#include "win_service_commands.h"

QCoro::Task<ServiceControl::Result> WinServiceControl::serviceQuery(const std::vector<std::string> &arguments)
{
    struct Answer
    {
        WinServiceCommands::Output output;
        std::string error;
    };
    // Started in a statement of its own: the capturing lambda inside the co_await expression would
    // be destroyed twice (common/await_temporaries.h).
    auto running = QtConcurrent::run([arguments] {
        // An exception is carried back as text and thrown as AppError after the co_await. A
        // non-zero exit code is not an error here: it reaches the caller in the Result.
        try {
            return Answer{WinServiceCommands::run(WinServiceCommands::systemProgram("System32\\sc.exe"), arguments), {}};
        } catch (const std::exception &error) {
            return Answer{{}, error.what()};
        }
    });
    const Answer answer = co_await running;
    if (!answer.error.empty())
        throw AppError(answer.error);
    co_return Result{answer.output.exitCode, answer.output.text};
}

bool WinServiceControl::runElevated(const std::string &program, const std::string &parameters)
{
    return WinServiceCommands::shellRunas(program, parameters) > 32;
}

QCoro::Task<bool> WinServiceControl::pingHelper()
{
    co_return co_await helperPing().ping();
}

std::string WinServiceControl::powerShellPath() const
{
    return WinServiceCommands::systemProgram("System32\\WindowsPowerShell\\v1.0\\powershell.exe");
}

#endif
