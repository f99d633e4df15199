/*
 * Converts text between UTF-8 and UTF-16, measuring first and then filling a string of exactly
 * that size; error messages are fetched as UTF-16 and go out through the same conversion.
 */
#include "win_text.h"

#include <cwctype>

namespace hub {

std::wstring widen(const std::string &utf8)
{
    // The Win32 call treats a length of 0 as an error, so empty text returns before it.
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring &utf16)
{
    if (utf16.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string osErrorText(DWORD code)
{
    wchar_t *buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring message = n && buffer ? std::wstring(buffer, n) : L"";
    if (buffer)
        LocalFree(buffer);
    // On an English system code 5 gives "Access is denied." and a line break, which ends up as
    // "Access is denied (os error 5)".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    return narrow(message) + " (os error " + std::to_string(code) + ")";
}

bool samePath(const std::wstring &a, const std::wstring &b)
{
    // Two empty paths do not match, so an unknown path never equals another unknown one.
    if (a.size() != b.size() || a.empty())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}

} // namespace hub
