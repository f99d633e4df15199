#pragma once

#include <memory>
#include <string>

#include <QString>

#include <qcoro/qcorotask.h>

// Launch at login. The three operations catch their own failures, log them and give false.
class AutoLaunch
{
public:
    virtual ~AutoLaunch() = default;

    // True when the system will start this executable at login.
    virtual QCoro::Task<bool> isEnabled() = 0;
    virtual QCoro::Task<bool> enable() = 0;
    virtual QCoro::Task<bool> disable() = 0;
    // Enables or disables launch at login when the wanted value differs from the current one; a
    // failure is only logged, the next update tries again.
    virtual QCoro::Task<void> updateStatus(bool wanted);
};

// The command that starts the executable: its path in double quotes, so that a path with blanks
// cannot be read as a shorter path followed by arguments (which could start another program).
std::string launchCommand(const std::string &executable);

// The platform's launch at login for `executable`: the registry on Windows, an autostart entry
// (FileAutoLaunch::defaultEntryPath) elsewhere.
std::unique_ptr<AutoLaunch> createPlatformAutoLaunch(const QString &executable);

AutoLaunch *autoLaunch();
void setAutoLaunch(AutoLaunch *replacement);
