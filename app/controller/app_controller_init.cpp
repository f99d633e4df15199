// Start-up: attaching the controller to the running application.
#include "app_controller.h"

#include <QFile>

#include "common/app_path.h"
#include "common/common_print.h"
#include "l10n/app_localizations.h"
#include "plugins/auto_launch.h"
#include "plugins/tray.h"
#include "plugins/window.h"

namespace {

// Started without waiting: a failure becomes a debug line instead of escaping into the loop.
QCoro::Task<void> detached(QCoro::Task<void> task, std::string what)
{
    try {
        co_await std::move(task);
    } catch (...) {
        commonPrint().log(what + " failed: " + describeException(std::current_exception()));
    }
}

} // namespace

QCoro::Task<void> AppController::attach()
{
    if (m_attachStarted)
        throw AppError("AppController is already attached");
    m_attachStarted = true;
    auto run = init();
    co_await std::move(run);
    m_attached = true;
}

QCoro::Task<void> AppController::updateTray()
{
    if (auto *t = tray()) {
        auto update = t->update(m_deps.stores.runState->trayState());
        co_await std::move(update);
    }
}

QCoro::Task<void> AppController::init()
{
    detached(updateTray(), "Tray update");
    const auto app = m_deps.stores.settings->appSetting();
    if (auto *launch = autoLaunch())
        detached(launch->updateStatus(app.autoLaunch), "Launch at login");
    if (auto *w = window())
        detached(app.silentLaunch ? w->hide() : w->show(), "Window");
    if (!co_await handleFailedPreference())
        co_return;
    co_await m_lifecycle.restoreTunStateBeforeCoreStart();
    // A stop signal during any step ends the start-up there: no core is started for an
    // application on its way out.
    if (m_exitStarted)
        co_return;
    if (co_await m_lifecycle.connectCore() && !m_exitStarted) {
        if (co_await m_lifecycle.initCore() && !m_exitStarted)
            co_await initStatus();
    }
    m_deps.stores.runState->setInit(true);
}

QCoro::Task<bool> AppController::handleFailedPreference()
{
    auto readable = m_deps.preferencesReadable();
    if (co_await std::move(readable))
        co_return true;
    auto dialog = m_deps.global->showMessage(appLocalizations().tip(), appLocalizations().cacheCorrupt());
    const auto answer = co_await std::move(dialog);
    // Ended meanwhile (a stop signal while the question was open, which closes it unanswered):
    // the exit sequence already runs, and an unanswered question clears nothing.
    if (m_exitStarted)
        co_return false;
    // The damaged file was left as it was found: only a confirmation removes it, so the next
    // start begins with a fresh store; any other answer keeps it for a later start to ask again.
    if (answer == true) {
        const QString path = co_await m_deps.paths->sharedPreferencesPath();
        if (QFile::exists(path) && !QFile::remove(path))
            commonPrint().log("Removing the damaged settings file failed: " + path.toStdString());
    }
    co_await handleExit();
    co_return false;
}

QCoro::Task<void> AppController::initStatus()
{
    if (!m_deps.global->initialStartPending()) {
        commonPrint().log("Initial start already requested; start-up leaves proxying as it is");
        co_return;
    }
    if (m_deps.global->startTime() || m_deps.stores.settings->appSetting().autoRun) {
        co_await updateStatus(true, true);
        co_return;
    }
    co_await applyProfile(true);
}
