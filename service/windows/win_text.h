#pragma once

#include <windows.h>

#include <string>

namespace hub {

std::wstring widen(const std::string &utf8);
std::string narrow(const std::wstring &utf16);
// The system's message for a Win32 error code, then " (os error N)".
std::string osErrorText(DWORD code);
// Two non-empty paths that name the same file on a case-insensitive file system, as spelled.
bool samePath(const std::wstring &a, const std::wstring &b);

} // namespace hub
