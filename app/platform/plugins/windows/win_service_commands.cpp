/*
 * Starts programs in two ways: one runs hidden, has its output collected through a pipe and is
 * waited for; the other goes to the shell's elevation verb and is not waited for. Callers pass
 * UTF-8, Win32 gets UTF-16, and captured output is converted from the ANSI code page.
 */
#ifdef _WIN32

#include "win_service_commands.h"

#include <stdexcept>

#include "win_text.h"

#include <shellapi.h>

namespace WinServiceCommands {

namespace {

// One command-line argument by the rules CommandLineToArgvW reads back.
std::wstring quoteArgument(const std::wstring &argument)
{
    // An empty argument still needs quotes, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        // Backslashes are counted until the next character shows their meaning. Before a quote
        // they are doubled and one more escapes the quote, so one backslash and a quote become
        // three backslashes and a quote; elsewhere they stay as they are.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Doubled so that the last one does not escape the closing quote: a path ending in one
    // backslash ends in two inside the quotes.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::string fromCodePage(const std::string &bytes)
{
    if (bytes.empty())
        return {};
    // This first call only measures; the second fills the buffer.
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring wide(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), wide.data(), size);
    return narrow(wide);
}

struct Handle
{
    HANDLE h = nullptr;
    ~Handle()
    {
        if (h)
            CloseHandle(h);
    }
};

} // namespace

std::string systemProgram(const std::string &relative)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more means no usable path.
    if (length == 0 || length >= MAX_PATH)
        throw std::runtime_error("Unable to locate the Windows folder");
    return narrow(std::wstring(folder, length)) + "\\" + relative;
}

Output run(const std::string &program, const std::vector<std::string> &arguments)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd;
    Handle writeEnd;
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 0))
        throw std::runtime_error("Unable to create a pipe for " + program);
    // The child must inherit the write end only.
    SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);

    std::wstring commandLine = quoteArgument(widen(program));
    for (const auto &argument : arguments)
        commandLine += L" " + quoteArgument(widen(argument));

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd.h;
    startup.hStdError = writeEnd.h;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    const std::wstring wideProgram = widen(program);
    // CreateProcessW may modify the command line, hence the writable buffer.
    if (!CreateProcessW(wideProgram.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process))
        throw std::runtime_error("Unable to start " + program + " (error " + std::to_string(GetLastError()) + ")");
    Handle processHandle{process.hProcess};
    Handle threadHandle{process.hThread};
    // ReadFile reports the end only once every write handle is closed, so keeping this one would
    // make the loop below wait forever. Clearing the field stops the destructor from closing it
    // again.
    CloseHandle(writeEnd.h);
    writeEnd.h = nullptr;

    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    // Output is drained before waiting for the exit: a child blocked on a full pipe would never
    // end.
    while (ReadFile(readEnd.h, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    return Output{int(exitCode), fromCodePage(bytes)};
}

long shellRunas(const std::string &program, const std::string &parameters)
{
    const std::wstring verb = L"runas";
    const std::wstring wideProgram = widen(program);
    const std::wstring wideParameters = widen(parameters);
    const HINSTANCE result = ShellExecuteW(nullptr, verb.c_str(), wideProgram.c_str(), wideParameters.c_str(), nullptr,
                                           SW_SHOWNORMAL);
    // ShellExecuteW returns a number in the guise of a handle; above 32 means success.
    return long(reinterpret_cast<INT_PTR>(result));
}

} // namespace WinServiceCommands

#endif
