#pragma once

#ifdef _WIN32

#include <string>
#include <vector>

// The Win32 side of registering the helper service, in plain C++ (cross-compiled without Qt).
namespace WinServiceCommands {

struct Output
{
    int exitCode = -1;
    std::string text; // standard output, from the system's default code page to UTF-8
};

// A program under the Windows folder by absolute path, e.g. "System32\\sc.exe".
std::string systemProgram(const std::string &relative);
// Runs the program without a window and waits for it; throws std::runtime_error when it cannot be
// started.
Output run(const std::string &program, const std::vector<std::string> &arguments);
// ShellExecuteW with the verb "runas" and a normal window; the shell's result code (> 32: started).
long shellRunas(const std::string &program, const std::string &parameters);

} // namespace WinServiceCommands

#endif
