#pragma once

#include <optional>

#include "models/selector_states.h"
#include "plugins/tray_backend.h"
#include "plugins/tray_menu.h"
#include "state/provider_container.h"
#include "state/subscription.h"

class AppController;
class LocalTray;

// Keeps the tray in step with the application and answers its clicks: a change of the tray
// state asks the controller for a tray update (the first one comes from the controller's own
// start-up), a left click shows the window, a right click opens the menu, and a chosen menu
// item runs its action and keeps rendering alive for a while.
class TrayManager final : public TrayListener
{
public:
    // `tray` null (no tray on this desktop): nothing is done.
    TrayManager(state::ProviderContainer &container, AppController &controller, LocalTray *tray);
    ~TrayManager() override;
    TrayManager(const TrayManager &) = delete;
    TrayManager &operator=(const TrayManager &) = delete;

    void onTrayClick(Click click) override;
    void onTrayMenuItem(std::int64_t id) override;

    // The menu actions on the controller and the installed window.
    static TrayActions actionsFor(AppController &controller);

private:
    AppController &m_controller;
    LocalTray *m_tray;
    std::optional<TrayState> m_previous;
    state::Subscription m_subscription;
};
