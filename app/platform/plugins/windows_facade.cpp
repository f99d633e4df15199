/*
 * Finds out whether the helper service is installed, points to this installation and answers, and
 * repairs it with an elevated PowerShell script when it does not. registerService lets overlapping
 * callers wait for one attempt, registerOnce makes the attempt, and checkService serves both as
 * its early exit and as the test polled afterwards. The script is built as text, encoded for the
 * command line and started through runas, which tells only whether the program started, so success
 * is judged by the state of the service.
 */
#include "windows_facade.h"

#include <QFileInfo>
#include <QString>

#include "common/common_print.h"
#include "common/retry.h"

WindowsFacade::WindowsFacade(ServiceControl &control, std::string helperPath, std::string corePath)
    : m_control(control), m_helperPath(std::move(helperPath)), m_corePath(std::move(corePath))
{
}

// The answer is none when either sc call exits with a non-zero code. It is presence when the
// service has another path, is not running or does not answer the ping, and running only when
// path, state and ping all fit.
QCoro::Task<WindowsHelperServiceStatus> WindowsFacade::checkService()
{
    const std::vector<std::string> configQuery{"qc", kServiceName};
    const auto config = co_await m_control.serviceQuery(configQuery);
    if (config.exitCode != 0)
        co_return WindowsHelperServiceStatus::none;
    // A plain substring test, so the quotes around the path in the answer do not matter; Windows
    // paths ignore letter case.
    const QString configured = QString::fromStdString(config.output).toLower();
    if (!configured.contains(QString::fromStdString(m_helperPath).toLower())) {
        commonPrint().log("Windows helper service path is stale; expected " + m_helperPath);
        co_return WindowsHelperServiceStatus::presence;
    }
    const std::vector<std::string> stateQuery{"query", kServiceName};
    const auto state = co_await m_control.serviceQuery(stateQuery);
    if (state.exitCode != 0)
        co_return WindowsHelperServiceStatus::none;
    if (state.output.find("RUNNING") != std::string::npos && co_await m_control.pingHelper())
        co_return WindowsHelperServiceStatus::running;
    co_return WindowsHelperServiceStatus::presence;
}

QCoro::Task<bool> WindowsFacade::registerService()
{
    // No co_await lies between this test and the assignment of m_registration, so two callers on
    // the same thread cannot both start an attempt.
    if (m_registration) {
        const auto shared = m_registration->future();
        co_return co_await shared;
    }
    auto mine = std::make_shared<Completer<bool>>();
    m_registration = mine;
    bool usable = false;
    std::exception_ptr failure;
    try {
        usable = co_await registerOnce();
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the completer finishes, so a waiter that calls registerService again starts a
    // new attempt instead of joining the finished one. The local pointer keeps the completer alive
    // until the result or the exception has been passed on.
    if (m_registration == mine)
        m_registration.reset();
    if (failure) {
        mine->completeError(failure);
        std::rethrow_exception(failure);
    }
    mine->complete(usable);
    co_return usable;
}

QCoro::Task<bool> WindowsFacade::registerOnce()
{
    // Tested first, so that no elevation prompt appears for an installation that lacks one of its
    // executables.
    if (!QFileInfo::exists(QString::fromStdString(m_helperPath)) || !QFileInfo::exists(QString::fromStdString(m_corePath))) {
        commonPrint().log("Windows TUN components are missing: helper=" + m_helperPath + ", core=" + m_corePath);
        co_return false;
    }
    if (co_await checkService() == WindowsHelperServiceStatus::running)
        co_return true;
    const std::string encoded = encodePowerShellCommand(registrationScript(kServiceName, m_helperPath));
    // Base64 holds no spaces or quotes, so the script needs no further quoting on the command
    // line. A refused prompt ends the attempt here with false.
    if (!runas(m_control.powerShellPath(),
               "-NoProfile -NonInteractive -ExecutionPolicy Bypass -EncodedCommand " + encoded))
        co_return false;
    co_await sleepFor(kSettleDelay);
    // The script is still running when runas returns, hence the delay and the repeated checks. The
    // predicate is true for a status that is not yet good enough.
    const auto status = co_await retry([](WindowsHelperServiceStatus s) { return s != WindowsHelperServiceStatus::running; },
                                       [this] { return checkService(); }, kServiceChecks, kServiceCheckInterval);
    co_return status == WindowsHelperServiceStatus::running;
}

bool WindowsFacade::runas(const std::string &program, const std::string &parameters)
{
    const bool started = m_control.runElevated(program, parameters);
    commonPrint().log("windows runas: " + program + " " + parameters + " started:" + (started ? "true" : "false"));
    return started;
}

// The path C:\it's here becomes C:\it''s here, which PowerShell reads back as one quote inside the
// literal.
std::string WindowsFacade::powerShellLiteral(const std::string &text)
{
    std::string literal;
    for (const char c : text) {
        if (c == '\'')
            literal += '\'';
        literal += c;
    }
    return literal;
}

std::string WindowsFacade::registrationScript(const std::string &serviceName, const std::string &helperPath)
{
    // A PowerShell expression, evaluated when the script runs, that puts double quotes around the
    // path so that one with spaces is stored as a single program path.
    const std::string quotedHelper = "('\"' + $helperPath + '\"')";
    std::string script;
    const auto line = [&script](int level, const std::string &text) {
        script += std::string(std::size_t(level) * 2, ' ') + text + '\n';
    };
    // Makes a failing cmdlet end the script before Start-Service is reached. It does not cover the
    // exit code of a native program, which is why $LASTEXITCODE is tested after sc.exe.
    line(0, "$ErrorActionPreference = 'Stop'");
    line(0, "$serviceName = '" + powerShellLiteral(serviceName) + "'");
    line(0, "$helperPath = '" + powerShellLiteral(helperPath) + "'");
    line(0, "$service = Get-Service -Name $serviceName -ErrorAction SilentlyContinue");
    line(0, "if ($null -eq $service) {");
    line(1, "New-Service -Name $serviceName -BinaryPathName " + quotedHelper + " -StartupType Automatic | Out-Null");
    line(0, "} else {");
    line(1, "if ($service.Status -ne [System.ServiceProcess.ServiceControllerStatus]::Stopped) {");
    line(2, "Stop-Service -Name $serviceName -Force -ErrorAction Stop");
    line(2, "$service.WaitForStatus([System.ServiceProcess.ServiceControllerStatus]::Stopped, "
            "[TimeSpan]::FromSeconds(10))");
    line(1, "}");
    line(1, "Get-Process -Name $serviceName -ErrorAction SilentlyContinue | Stop-Process -Force -ErrorAction "
            "SilentlyContinue");
    line(1, "$quotedPath = '\"' + $helperPath + '\"'");
    // By absolute path: an elevated script must not run whatever "sc.exe" the search path finds.
    line(1, "& (Join-Path $env:SystemRoot 'System32\\sc.exe') config $serviceName binPath= $quotedPath start= auto "
            "| Out-Null");
    line(1, "if ($LASTEXITCODE -ne 0) { throw 'Unable to configure helper service' }");
    line(0, "}");
    line(0, "Start-Service -Name $serviceName");
    return script;
}

std::string WindowsFacade::encodePowerShellCommand(const std::string &script)
{
    const QString text = QString::fromStdString(script);
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // The low byte goes first: "A" (0x41) gives the bytes 41 00 and the Base64 text QQA=. A
    // character beyond 16 bits is two units here and so takes four bytes.
    for (const QChar unit : text) {
        bytes.append(char(unit.unicode() & 0xff));
        bytes.append(char(unit.unicode() >> 8));
    }
    return bytes.toBase64().toStdString();
}

namespace {
// Not owned: replacing the pointer deletes nothing, so whoever sets it must keep the object alive
// while it is in use.
WindowsFacade *g_windows = nullptr;
}

WindowsFacade *windowsFacade() { return g_windows; }
void setWindowsFacade(WindowsFacade *replacement) { g_windows = replacement; }
