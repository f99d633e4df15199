#include "local_tray.h"

#include <exception>

#include "l10n/app_localizations.h"

LocalTray::LocalTray(TrayBackend &backend, TrayActions actions)
    : m_backend(backend), m_actions(std::move(actions)), m_tail(completed())
{
}

Future<void> LocalTray::completed()
{
    Completer<void> done;
    done.complete();
    return done.future();
}

QCoro::Task<void> LocalTray::update(TrayState state)
{
    // The tail moves on before the first suspension, so the order of the calls is the order of
    // the updates.
    const Future<void> previous = m_tail;
    Completer<void> finished;
    m_tail = finished.future();
    co_await previous;
    std::exception_ptr error;
    try {
        auto applying = perform(std::move(state));
        co_await std::move(applying);
    } catch (...) {
        error = std::current_exception();
    }
    finished.complete();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<void> LocalTray::perform(TrayState state)
{
    auto icon = m_backend.setIcon(TrayMenu::iconPath(state.isStart, state.mode, state.systemProxy, state.tunEnable));
    co_await std::move(icon);
    auto tip = m_backend.setToolTip("OV");
    co_await std::move(tip);
    auto menu = TrayMenu::build(state, appLocalizations(), m_actions);
    auto shown = m_backend.setContextMenu(menu);
    co_await std::move(shown);
    // Chosen items come back by the ids the tray shows.
    m_menu = std::move(menu);
}

QCoro::Task<void> LocalTray::destroy()
{
    const Future<void> pending = m_tail;
    co_await pending;
    auto removal = m_backend.destroy();
    co_await std::move(removal);
}

bool LocalTray::runMenuItem(std::int64_t id)
{
    for (const auto &item : m_menu) {
        if (item.id != id)
            continue;
        // A copy: the action may start an update that replaces the menu.
        const auto action = item.action;
        if (action)
            action();
        return true;
    }
    return false;
}
