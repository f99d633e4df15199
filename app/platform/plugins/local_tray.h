#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/completer.h"
#include "tray.h"
#include "tray_backend.h"
#include "tray_menu.h"

// The tray on a backend: every update builds icon, tool tip and menu from one state, after the
// update before it has finished (whether it worked or not), so the states reach the tray in the
// order they were asked for and the last one stays.
class LocalTray final : public Tray
{
public:
    explicit LocalTray(TrayBackend &backend, TrayActions actions = {});

    // The menu's actions from the next update on (the tray manager hands in the controller's).
    void setActions(TrayActions actions) { m_actions = std::move(actions); }

    // Completes when this state is shown, with the backend's error if it failed; a failure never
    // holds up the next update.
    QCoro::Task<void> update(TrayState state) override;
    // Lets every queued update finish, then removes the icon.
    QCoro::Task<void> destroy() override;

    TrayBackend &backend() { return m_backend; }
    // Runs the action of the current menu's item with this id; false when there is none.
    bool runMenuItem(std::int64_t id);
    const std::vector<TrayMenuItem> &currentMenu() const { return m_menu; }

private:
    QCoro::Task<void> perform(TrayState state);
    static Future<void> completed();

    TrayBackend &m_backend;
    TrayActions m_actions;
    // Complete once the last requested update has finished; never carries an error.
    Future<void> m_tail;
    std::vector<TrayMenuItem> m_menu;
};
