#pragma once

#include <string>
#include <vector>

#include "window.h"

// A window that only records what it was asked, for headless runs and tests.
class RecordingWindow final : public Window
{
public:
    QCoro::Task<void> show() override
    {
        calls.push_back("show");
        visible = true;
        co_return;
    }
    QCoro::Task<void> hide() override
    {
        calls.push_back("hide");
        visible = false;
        co_return;
    }
    QCoro::Task<std::optional<bool>> isVisible() override { co_return std::optional<bool>(visible); }

    std::vector<std::string> calls;
    std::optional<bool> visible = false;
};
