/*
 * Keeps the auto-launch state in a single flag and leaves the system alone. Only updateStatus is
 * logged, with the value wanted; enable and disable just set the flag and answer true.
 */
#pragma once

#include <string>
#include <vector>

#include "auto_launch.h"

class RecordingAutoLaunch final : public AutoLaunch
{
public:
    QCoro::Task<bool> isEnabled() override { co_return enabled; }
    QCoro::Task<bool> enable() override
    {
        enabled = true;
        co_return true;
    }
    QCoro::Task<bool> disable() override
    {
        enabled = false;
        co_return true;
    }
    QCoro::Task<void> updateStatus(bool wanted) override
    {
        calls.push_back(wanted ? "updateStatus(true)" : "updateStatus(false)");
        enabled = wanted;
        co_return;
    }

    std::vector<std::string> calls;
    bool enabled = false;
};
