/*
 * Starts the Windows host process: sets up a console when one is needed, keeps ordinary launches
 * to one instance, then loads app.dll from the executable's folder and returns its exit code. Run
 * drives the sequence, and the order matters, since a second instance must leave before COM is
 * initialised or the library loaded. Command line and environment text passes through WideToUtf8,
 * so the library and the launch checks see UTF-8. The instance guard pairs a named mutex with a
 * window search, which lets a later launch bring the running window forward.
 */
#ifdef _WIN32
#include "win32_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>

#include <io.h>

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include "shell/startup/host_launch.h"

namespace Win32Host {

namespace {

// Tries the window class first, then the exact title, then a walk over the top-level windows;
// gives null when all three fail.
HWND FindRunningWindow()
{
    const std::wstring className(HostLaunch::kWindowClassName, HostLaunch::kWindowClassName + std::strlen(HostLaunch::kWindowClassName));
    if (HWND w = FindWindowW(className.c_str(), nullptr))
        return w;
    if (HWND w = FindWindowW(nullptr, L"OV"))
        return w;
    HWND found = nullptr;
    EnumWindows(MatchWindowTitle, reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

std::string WideToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    // A length of -1 makes the count include the terminator: "ab" gives 3, so the string below
    // holds 2 bytes. An empty text gives 1 and an unpaired surrogate gives 0; both end as an empty
    // result.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<std::size_t>(size - 1), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(wcslen(text)),
                                            out.data(), size - 1, nullptr, nullptr);
    if (written == 0)
        return {};
    return out;
}

std::string ReadEnvironment(const std::string &name)
{
    std::wstring wide(name.begin(), name.end());
    // This call counts the terminator, the next one does not: for "abc" size is 4 and got is 3. If
    // got reaches size, the value grew between the calls and the buffer is not usable.
    const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    const DWORD got = GetEnvironmentVariableW(wide.c_str(), value.data(), size);
    if (got == 0 || got >= size)
        return {};
    value.resize(got);
    return WideToUtf8(value.c_str());
}

std::vector<std::string> CollectEntryArguments()
{
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return {};
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program path. An argument that cannot be converted stays as an
    // empty string, so later ones keep their positions.
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(argv[i]));
    LocalFree(argv);
    return arguments;
}

bool IsDevelopmentLaunch()
{
    return HostLaunch::isDevelopmentLaunch(ReadEnvironment, CollectEntryArguments());
}

void OpenDebugConsole()
{
    if (!AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

BOOL CALLBACK MatchWindowTitle(HWND window, LPARAM slot)
{
    wchar_t title[512];
    const int length = GetWindowTextW(window, title, 512);
    if (length <= 0)
        return TRUE;
    if (std::wcscmp(title, L"OV") == 0) {
        *reinterpret_cast<HWND *>(slot) = window;
        // FALSE ends the enumeration, so the first match is the one kept in the slot.
        return FALSE;
    }
    return TRUE;
}

bool AcquireSingleInstance()
{
    SetLastError(0);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\OV_Vantor_SingleInstance_Mutex");
    // Only the existence of the name counts; the mutex is never waited on. If it cannot be
    // created, the launch goes ahead.
    if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS)
        return true; // kept open for the life of the process
    // The first instance may own the mutex before its window exists, so the search is repeated
    // with a pause between tries.
    for (int attempt = 0; attempt < HostLaunch::kGuardTries; ++attempt) {
        if (HWND window = FindRunningWindow()) {
            ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
            SetForegroundWindow(window);
        }
        if (FindRunningWindow()) {
            CloseHandle(mutex);
            return false;
        }
        Sleep(HostLaunch::kGuardIntervalMs);
    }
    const std::string message = HostLaunch::kGuardMessage;
    MessageBoxW(nullptr, std::wstring(message.begin(), message.end()).c_str(), L"OV", MB_ICONINFORMATION | MB_OK);
    CloseHandle(mutex);
    return false;
}

void ApplySystemTheme(HWND window)
{
    DWORD light = 1;
    DWORD size = sizeof light;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return;
    // A stored 0 means dark; if the value cannot be read, the window is left as it is.
    BOOL dark = light == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, 20 /* DWMWA_USE_IMMERSIVE_DARK_MODE */, &dark, sizeof dark);
}

int Run()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && (IsDevelopmentLaunch() || IsDebuggerPresent()))
        OpenDebugConsole();
    if (!IsDevelopmentLaunch() && !AcquireSingleInstance())
        return 0;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<std::string> arguments = CollectEntryArguments();
    // The application library beside the executable runs the application and its main window.
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // Keeps the trailing separator: "C:\x\orvane.exe" has its last one at index 4, so 5 characters
    // remain.
    folder.resize(folder.find_last_of(L"\\/") + 1);
    HMODULE app = LoadLibraryW((folder + L"app.dll").c_str());
    using Entry = int (*)(int, char **);
    auto entry = app ? reinterpret_cast<Entry>(reinterpret_cast<void *>(GetProcAddress(app, "orvane_app_run"))) : nullptr;
    if (!entry)
        return 1; // the main window cannot be opened
    std::string program = "orvane.exe";
    std::vector<char *> argv{program.data()};
    // argv points into the strings of arguments and program, so neither may change or go away
    // before entry returns.
    for (auto &argument : arguments)
        argv.push_back(argument.data());
    const int code = entry(static_cast<int>(argv.size()), argv.data());
    CoUninitialize();
    return code;
}

} // namespace Win32Host

#endif
