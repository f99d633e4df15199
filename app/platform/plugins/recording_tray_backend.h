/*
 * Calls that change the tray go through one helper that logs them, then fails or holds them; the
 * fields below change only afterwards. So `calls` shows what was asked for, in order, and the
 * fields show what took effect.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/app_error.h"
#include "held_calls.h"
#include "tray_backend.h"

// Records what the tray was told. A call can be made to fail (`failNext`) or to wait until the
// test releases it (`holdNext`), so the order of overlapping updates shows.
class RecordingTrayBackend final : public TrayBackend, public HeldCalls
{
public:
    QCoro::Task<void> setIcon(std::string path) override
    {
        auto step = call("icon " + path);
        co_await std::move(step);
        icon = path;
    }
    QCoro::Task<void> setToolTip(std::string text) override
    {
        auto step = call("tip " + text);
        co_await std::move(step);
        toolTip = text;
    }
    QCoro::Task<void> setContextMenu(std::vector<TrayMenuItem> items) override
    {
        auto step = call("menu");
        co_await std::move(step);
        menu = std::move(items);
    }
    QCoro::Task<void> popUpContextMenu() override
    {
        // Logged directly, so a pop-up neither uses up `failNext` nor waits.
        calls.push_back("popUp");
        co_return;
    }
    QCoro::Task<void> destroy() override
    {
        auto step = call("destroy");
        co_await std::move(step);
        // Nothing here sets it back, and the icon, tip and menu keep their last values.
        removed = true;
    }
    void setListener(TrayListener *l) override { listener = l; }

    std::vector<std::string> calls;
    std::string icon;
    std::string toolTip;
    std::vector<TrayMenuItem> menu;
    bool removed = false;
    // Only stored here; a test reaches it through this field to play a click or a menu choice.
    TrayListener *listener = nullptr;
    bool failNext = false;

private:
    QCoro::Task<void> call(std::string what)
    {
        calls.push_back(what);
        if (failNext) {
            // Cleared before the throw, so exactly one call fails and the next goes through. The
            // failing call is logged but never held.
            failNext = false;
            throw AppError("tray refused " + what);
        }
        auto held = waitIfHeld();
        co_await std::move(held);
    }
};
