/*
 * Switches launch at login only when the current state differs, and quotes the executable's path.
 */
#include "auto_launch.h"

QCoro::Task<void> AutoLaunch::updateStatus(bool wanted)
{
    if (co_await isEnabled() == wanted)
        co_return;
    if (wanted)
        co_await enable();
    else
        co_await disable();
}

std::string launchCommand(const std::string &executable)
{
    return '"' + executable + '"';
}
