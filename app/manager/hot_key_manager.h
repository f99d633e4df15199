#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "common/completer.h"
#include "models/hot_key_action.h"
#include "state/provider_container.h"
#include "state/subscription.h"

class AppController;
class HotKeyBackend;

// Registers the user's hot-key bindings system-wide and runs their actions. It listens to
// `hotKeyActionsProvider` from its creation (firing at once) and, whenever the list differs by
// value, re-registers everything: unregister all, then every binding with a key and at least one
// modifier, each under a fresh id. Passes run one after another; of the lists that arrive while a
// pass runs only the newest is applied, so the last list wins and no stale grab survives.
class HotKeyManager
{
public:
    using RunAction = std::function<void(HotAction)>;

    // `backend` null: no global hot keys on this platform, nothing is done.
    HotKeyManager(state::ProviderContainer &container, HotKeyBackend *backend, RunAction runAction);
    ~HotKeyManager();
    HotKeyManager(const HotKeyManager &) = delete;
    HotKeyManager &operator=(const HotKeyManager &) = delete;

    // The instance alive in this process (the hot-key settings page reaches it), or null.
    static HotKeyManager *current();

    // The bindings that are registered system-wide, in list order.
    static std::vector<HotKeyAction> registrable(const std::vector<HotKeyAction> &bindings);
    // start toggles proxying, view the window, mode cycles rule -> global -> direct, proxy and
    // tun turn their settings over.
    static RunAction controllerActions(AppController &controller);

    // While suspended (a recorder listening for a new combination) nothing is registered; lifting
    // it registers the current list again.
    void setSuspended(bool suspended);

    // Completes once no pass is running or waiting (tests).
    QCoro::Task<void> idle();

private:
    struct Chain
    {
        bool running = false;
        bool alive = true;
        std::optional<std::vector<HotKeyAction>> pending;
        std::vector<Completer<void>> idleWaiters;
    };

    void request(std::vector<HotKeyAction> list);
    static QCoro::Task<void> drain(HotKeyBackend *backend, RunAction run, std::shared_ptr<Chain> chain);
    static QCoro::Task<void> pass(HotKeyBackend *backend, RunAction run, std::shared_ptr<Chain> chain,
                                  std::vector<HotKeyAction> list);

    HotKeyBackend *m_backend;
    RunAction m_run;
    std::optional<std::vector<HotKeyAction>> m_previous;
    bool m_suspended = false;
    std::shared_ptr<Chain> m_chain = std::make_shared<Chain>();
    state::Subscription m_subscription;
};
