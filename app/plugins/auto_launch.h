#pragma once

#include <qcoro/qcorotask.h>

// Launch at login.
class AutoLaunch
{
public:
    virtual ~AutoLaunch() = default;

    virtual QCoro::Task<bool> isEnabled() = 0;
    // Enables or disables launch at login when the wanted value differs from the current one.
    virtual QCoro::Task<void> updateStatus(bool enabled) = 0;
};

AutoLaunch *autoLaunch();
void setAutoLaunch(AutoLaunch *replacement);
