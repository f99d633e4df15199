/*
 * Answers service-manager questions from who is listening on the helper's port, and starts
 * programs through the elevation tool. serviceQuery looks the owner up afresh on each call and
 * words its reply like the real tool's output; callers have to pass exactly a verb, "qc" or
 * "query", and a service name. Anything else throws.
 */
#include "local_service_control.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "common/app_error.h"
#include "common/common_print.h"
#include "request/helper_listener_owner.h"

namespace {
// The service manager's answer for a name it does not know.
constexpr int kServiceDoesNotExist = 1060;
} // namespace

LocalServiceControl::LocalServiceControl(int port, std::string helperPath, Ping ping, std::string elevationProgram)
    : m_port(port), m_helperPath(std::move(helperPath)), m_ping(std::move(ping)),
      m_elevationProgram(std::move(elevationProgram))
{
}

QCoro::Task<ServiceControl::Result> LocalServiceControl::serviceQuery(const std::vector<std::string> &arguments)
{
    if (arguments.size() != 2)
        throw AppError("Unsupported service query");
    const std::string &name = arguments[1];
    const auto owner = HelperListener::ownerOf(m_port, {m_helperPath, name});
    if (arguments[0] == "qc") {
        if (owner == HelperListener::Owner::none)
            co_return Result{kServiceDoesNotExist, "[SC] OpenService FAILED 1060:\n"};
        // Another program on the port stands for a service left by another installation.
        const std::string binary = owner == HelperListener::Owner::helper ? m_helperPath : "(another program)";
        co_return Result{0, "SERVICE_NAME: " + name + "\n        BINARY_PATH_NAME   : \"" + binary + "\"\n"};
    }
    if (arguments[0] == "query") {
        // Any listener counts as running, even a foreign one; the "qc" answer tells them apart by
        // the path. With no listener this still returns code 0 and STOPPED, while "qc" returns
        // 1060.
        const bool running = owner != HelperListener::Owner::none;
        co_return Result{0, "SERVICE_NAME: " + name + "\n        STATE              : " +
                                (running ? "4  RUNNING\n" : "1  STOPPED\n")};
    }
    throw AppError("Unsupported service query: " + arguments[0]);
}

bool LocalServiceControl::runElevated(const std::string &program, const std::string &parameters)
{
    if (!QFileInfo(QString::fromStdString(m_elevationProgram)).isExecutable()) {
        commonPrint().log("Elevation unsupported: " + m_elevationProgram + " is not installed");
        return false;
    }
    QStringList arguments{QString::fromStdString(program)};
    // Splits at spaces but keeps quoted parts together: install "my dir" becomes two arguments.
    arguments += QProcess::splitCommand(QString::fromStdString(parameters));
    // True means the elevation tool was started, not that the user agreed or that the program
    // succeeded.
    return QProcess::startDetached(QString::fromStdString(m_elevationProgram), arguments);
}

QCoro::Task<bool> LocalServiceControl::pingHelper()
{
    // Calling an empty function would throw, so having no ping counts as no answer.
    if (!m_ping)
        co_return false;
    co_return co_await m_ping();
}
