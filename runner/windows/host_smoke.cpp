// Smoke checks of the Windows host's pure parts under wine: UTF-16 to UTF-8 (an unpaired
// surrogate gives an empty text), the arguments after the program path, the development switches
// and the DPI arithmetic. Prints "host smoke: ok" or the first failure; exit code 0 on success.
#ifdef _WIN32
#include <cstdio>
#include <string>

#include "shell/startup/host_launch.h"
#include "win32_host.h"

namespace {
int g_failures = 0;
void check(bool ok, const char *what)
{
    if (!ok) {
        std::printf("host smoke: FAILED %s\n", what);
        ++g_failures;
    }
}
} // namespace

int main()
{
    using Win32Host::WideToUtf8;
    check(WideToUtf8(nullptr).empty(), "null text");
    check(WideToUtf8(L"").empty(), "empty text");
    check(WideToUtf8(L"--mixed-port") == "--mixed-port", "ascii");
    check(WideToUtf8(L"\u6b63\u5728") == "\xe6\xad\xa3\xe5\x9c\xa8", "chinese");
    const wchar_t unpaired[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    check(WideToUtf8(unpaired).empty(), "unpaired surrogate");
    const auto args = Win32Host::CollectEntryArguments();
    check(args.size() == 2 && args[0] == "--auto-run" && args[1] == "\xc3\xa9t\xc3\xa9", "arguments after the program");
    check(!Win32Host::IsDevelopmentLaunch(), "not a development launch");
    check(HostLaunch::scaleForDpi(10, 144) == 15 && HostLaunch::scaleForDpi(1280, 144) == 1920, "dpi scaling");
    if (g_failures == 0)
        std::printf("host smoke: ok\n");
    return g_failures == 0 ? 0 : 1;
}
#endif
