/*
 * Logs updates and destroys by name and keeps each state handed in; the n-th entry of `states`
 * belongs to the n-th "update" in `calls`.
 */
#pragma once

#include <string>
#include <vector>

#include "tray.h"

class RecordingTray final : public Tray
{
public:
    QCoro::Task<void> update(TrayState state) override
    {
        calls.push_back("update");
        states.push_back(std::move(state));
        co_return;
    }
    QCoro::Task<void> destroy() override
    {
        calls.push_back("destroy");
        co_return;
    }

    std::vector<std::string> calls;
    std::vector<TrayState> states;
};
