#pragma once
// The Windows side of the host program `orvane` (GUI subsystem): console choice, the
// single-instance guard on the session's mutex, the arguments for the application library and
// the frame's light or dark mode. The application library (app.dll, loaded beside the
// executable) creates and shows the main window itself.
#ifdef _WIN32
#include <string>
#include <vector>

#include <windows.h>

namespace Win32Host {

std::string WideToUtf8(const wchar_t *text);
std::string ReadEnvironment(const std::string &name);
// The arguments after the program path, as UTF-8; invalid UTF-16 gives an empty text.
std::vector<std::string> CollectEntryArguments();
bool IsDevelopmentLaunch();
void OpenDebugConsole();
// The callback of the top-level window enumeration: stops at the first window titled "OV".
BOOL CALLBACK MatchWindowTitle(HWND window, LPARAM slot);
// True: first instance. False: another one runs (its window was activated, or the user was told).
bool AcquireSingleInstance();
// Dark frame when the user's apps use the dark mode; unchanged when the value cannot be read.
void ApplySystemTheme(HWND window);
// The host's entry: returns the process exit code.
int Run();

} // namespace Win32Host
#endif
