// The Windows entry of the host program; see win32_host.h.
#ifdef _WIN32
#include "win32_host.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    return Win32Host::Run();
}
#endif
