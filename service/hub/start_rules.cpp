/*
 * Checks the port argument of a start request and words the refusals, without keeping any state.
 */
#include "start_rules.h"

namespace hub {

bool isPortArgument(std::string_view arg)
{
    // Five digits at most keep value at 99999 or below, so it cannot overflow. 080 is refused here
    // for its leading zero, while 65536 gets through the loop and fails the range check.
    if (arg.empty() || arg.size() > 5 || arg.front() == '0')
        return false;
    long value = 0;
    for (char c : arg) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

std::string badArgumentText()
{
    return "The argument of the program requesting execution must be a port number from 1 to 65535.";
}

std::string notRegularFileText()
{
    return "The program requesting execution is not a regular file.";
}

std::string outsideFolderText(const std::string &folder)
{
    return "The helper program only allows execution of programs in the folder " + folder + ".";
}

std::string digestMismatchText(std::string_view expected)
{
    return "The SHA256 hash of the program requesting execution is: . The helper program only allows execution of "
           "applications with the SHA256 hash: "
        + std::string(expected) + ".";
}

} // namespace hub
