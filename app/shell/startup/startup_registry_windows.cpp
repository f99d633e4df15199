// The registry reads of the bootstrap on Windows (local machine hive, read-only).
#ifdef _WIN32
#include "startup_registry.h"

#include <windows.h>

namespace {

std::optional<std::string> readText(HKEY key, const wchar_t *name)
{
    wchar_t buffer[64];
    // In bytes, not characters: 64 two-byte characters make 128, terminator included. A longer
    // value makes the call fail and so reads as none.
    DWORD size = sizeof buffer;
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::string text;
    // The call terminates the string it returns, so the loop can run to the zero. A non-ASCII
    // character becomes '?', which parseBuildNumber then refuses.
    for (const wchar_t *c = buffer; *c; ++c)
        text.push_back(*c < 128 ? static_cast<char>(*c) : '?');
    return text;
}

class WindowsStartupRegistry final : public StartupRegistry
{
public:
    std::optional<long long> windowsBuildNumber() override
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key)
            != ERROR_SUCCESS)
            return std::nullopt;
        auto text = readText(key, L"CurrentBuildNumber");
        // The second name is tried only when the first cannot be read; a first value that is read
        // but is not a number ends as none.
        if (!text)
            text = readText(key, L"CurrentBuild");
        RegCloseKey(key);
        if (!text)
            return std::nullopt;
        return StartupRegistryText::parseBuildNumber(*text);
    }

    bool vcRuntimeLikelyInstalled() override
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\VisualStudio\\14.0\\VC\\Runtimes\\x64", 0,
                          KEY_READ, &key)
            != ERROR_SUCCESS)
            return false;
        bool installed = false;
        // Wide enough for either accepted type, and zeroed because a DWORD fills only four of the
        // eight bytes.
        ULONGLONG value = 0;
        DWORD size = sizeof value;
        // On success `size` holds the bytes stored: 4 selects the low half of `value`, 8 compares
        // all of it.
        if (RegGetValueW(key, nullptr, L"Installed", RRF_RT_REG_DWORD | RRF_RT_REG_QWORD, nullptr, &value, &size)
            == ERROR_SUCCESS)
            installed = (size == sizeof(DWORD) ? (value & 0xffffffffULL) : value) == 1;
        RegCloseKey(key);
        return installed;
    }
};

} // namespace

std::shared_ptr<StartupRegistry> platformStartupRegistry()
{
    return std::make_shared<WindowsStartupRegistry>();
}
#endif
