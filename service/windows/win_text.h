#pragma once

#include <windows.h>

#include <string>

namespace hub {

std::wstring widen(const std::string &utf8);
std::string narrow(const std::wstring &utf16);
// The system's message for a Win32 error code, then " (os error N)".
std::string osErrorText(DWORD code);

} // namespace hub
