/*
 * Links the tray with the controller in both directions. Changes of the tray state become
 * updateTray() calls, while clicks and menu choices come back through the listener and the
 * installed actions. Asynchronous work is started without being awaited, so each such task goes
 * through unattended(), which catches and reports its failure.
 */
#include "tray_manager.h"

#include <exception>

#include <QClipboard>
#include <QGuiApplication>

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/render.h"
#include "common/uncaught_errors.h"
#include "controller/app_controller.h"
#include "plugins/local_tray.h"
#include "plugins/window.h"
#include "providers/tray_state_providers.h"

namespace {

// Detached work whose failure nobody awaits: it goes to the handler of uncaught errors.
QCoro::Task<void> unattended(QCoro::Task<void> task, const char *what)
{
    // The text is kept as a bare pointer until the task ends, so callers must pass a string
    // literal or something that lives as long.
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        commonPrint().log(std::string("[TrayManager] ") + what + " failed: " + describeException(failure));
        UncaughtErrors::report(failure);
    }
}

void showWindow()
{
    if (auto *w = window()) {
        auto shown = unattended(w->show(), "show window");
        (void)shown;
    }
}

} // namespace

TrayManager::TrayManager(state::ProviderContainer &container, AppController &controller, LocalTray *tray)
    : m_controller(controller), m_tray(tray)
{
    if (!m_tray)
        return;
    m_tray->setActions(actionsFor(controller));
    m_tray->backend().setListener(this);
    // Read before listening, so that only a state differing from the one at construction asks for
    // an update.
    m_previous = container.read(trayStateProvider);
    m_subscription = container.listen(trayStateProvider, [this](const TrayState &next) {
        if (m_previous == next)
            return;
        m_previous = next;
        auto update = unattended(m_controller.updateTray(), "tray update");
        (void)update;
    });
}

TrayManager::~TrayManager()
{
    // The backend holds a plain pointer to this object, which must be withdrawn before the object
    // is gone.
    if (m_tray)
        m_tray->backend().setListener(nullptr);
}

void TrayManager::onTrayClick(Click click)
{
    if (click == Click::leftDown)
        showWindow();
    else if (click == Click::rightDown && m_tray) {
        auto open = unattended(m_tray->backend().popUpContextMenu(), "tray menu");
        (void)open;
    }
}

void TrayManager::onTrayMenuItem(std::int64_t id)
{
    // Rendering is woken only when the tray reports that it ran an item for this id.
    if (m_tray && m_tray->runMenuItem(id))
        render().active();
}

TrayActions TrayManager::actionsFor(AppController &controller)
{
    // The actions capture the controller and not the manager. They stay set on the tray after the
    // manager ends, so the controller must remain valid for as long as they can run.
    AppController *c = &controller;
    TrayActions actions;
    actions.show = [] { showWindow(); };
    actions.toggleStart = [c] { c->updateStart(); };
    actions.changeMode = [c](Mode mode) { c->changeMode(mode); };
    actions.toggleTun = [c] { c->updateTun(); };
    actions.toggleSystemProxy = [c] { c->updateSystemProxy(); };
    actions.toggleAutoLaunch = [c] { c->updateAutoLaunch(); };
    actions.copyText = [](const std::string &text) {
        if (auto *clipboard = QGuiApplication::clipboard())
            clipboard->setText(QString::fromStdString(text));
    };
    actions.exit = [c] {
        auto exit = unattended(c->handleExit(), "exit");
        (void)exit;
    };
    return actions;
}
