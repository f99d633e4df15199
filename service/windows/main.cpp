// The helper as a Windows service: the service manager starts it, it serves the loopback API
// until it is stopped, and a stop ends the running core before the process ends.
#include "hub/core_slot.h"
#include "hub/helper_options.h"
#include "hub/helper_server.h"
#include "windows/win_text.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

wchar_t kServiceName[] = L"VantorHelperService";

SERVICE_STATUS_HANDLE statusHandle = nullptr;
hub::HelperOptions options;

bool reportStatus(DWORD state, DWORD win32ExitCode = NO_ERROR)
{
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    status.dwWin32ExitCode = win32ExitCode;
    return SetServiceStatus(statusHandle, &status) != FALSE;
}

DWORD WINAPI service_control_handler(DWORD control, DWORD, LPVOID, LPVOID)
{
    switch (control) {
    case SERVICE_CONTROL_STOP:
        // No core may outlive the service.
        hub::stop_core();
        reportStatus(SERVICE_STOPPED);
        ExitProcess(0);
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void run_service()
{
    statusHandle = RegisterServiceCtrlHandlerExW(kServiceName, service_control_handler, nullptr);
    if (!statusHandle)
        return;
    // Running is reported only once the port is bound, so a taken port shows as a stopped service.
    hub::HelperServer server(options);
    if (server.bind() < 0) {
        reportStatus(SERVICE_STOPPED, ERROR_ADDRESS_ALREADY_ASSOCIATED);
        return;
    }
    if (!reportStatus(SERVICE_RUNNING))
        return;
    server.serve();
    hub::stop_core();
    reportStatus(SERVICE_STOPPED);
}

void WINAPI service_main(DWORD, LPWSTR *)
{
    run_service();
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    // The registered command line may carry "--port N" and "--no-caller-check" (used by tests).
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(hub::narrow(argv[i]));
    std::vector<const char *> argp;
    for (const std::string &arg : args)
        argp.push_back(arg.c_str());
    std::string error;
    const std::optional<hub::HelperOptions> parsed = hub::parseHelperOptions(argc, argp.data(), error);
    if (!parsed) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        return 1;
    }
    options = *parsed;

    SERVICE_TABLE_ENTRYW table[] = {{kServiceName, service_main}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherW(table)) {
        const DWORD code = GetLastError();
        std::fprintf(stderr, "Error: %s\n", hub::osErrorText(code).c_str());
        return 1;
    }
    return 0;
}
