#pragma once

#include <string>
#include <string_view>

namespace hub {

// One argument quoted so that the C runtime's (and CommandLineToArgvW's) parsing gives it back
// unchanged as a single argument, whatever it contains.
std::string quoteWindowsArgument(std::string_view arg);

// The command line of a program started with exactly one argument. Windows file names cannot
// contain quotes, so the program is simply enclosed in them.
std::string windowsCommandLine(std::string_view program, std::string_view arg);

} // namespace hub
