/*
 * Converts text by calling the system function twice: first without a buffer to learn the length,
 * then to fill a string of that length.
 */
#pragma once

#ifdef _WIN32

#include <string>

#include <windows.h>

// UTF-8 <-> UTF-16 for the wide Win32 functions.
inline std::wstring widen(const std::string &text)
{
    // Handled apart because the conversion functions reject a length of zero.
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    return wide;
}

inline std::string narrow(const std::wstring &wide)
{
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

#endif
