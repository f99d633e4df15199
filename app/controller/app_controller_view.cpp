// Back and close, the settings save, page switching and the view facts the screens report.
#include "app_controller.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include "common/common_print.h"
#include "common/debouncer.h"
#include "common/scheduler.h"
#include "common/utils.h"
#include "controller/dav_password.h"
#include "plugins/system_facade.h"

// Every task is built in a statement of its own before it is awaited (g++ 12 and temporaries
// inside co_await).

namespace {

Brightness paletteBrightness()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5 ? Brightness::dark : Brightness::light;
}

} // namespace

void AppController::toPage(PageLabel label) { m_deps.stores.view->setCurrentPageLabel(label); }

void AppController::backBlock() { m_deps.stores.view->setBackBlock(true); }

void AppController::unBackBlock() { m_deps.stores.view->setBackBlock(false); }

namespace {
std::function<bool()> g_trayHostCheck;
} // namespace

void AppController::setTrayHostCheck(std::function<bool()> check)
{
    g_trayHostCheck = std::move(check);
}

QCoro::Task<void> AppController::handleBackOrExit()
{
    if (m_deps.stores.view->backBlock())
        co_return;
    // A window hidden while no tray holds the application could only come back through a second
    // start: a person who closes it means to quit.
    const bool trayHolds = !g_trayHostCheck || g_trayHostCheck();
    if (!m_deps.stores.settings->appSetting().minimizeOnExit || !trayHolds) {
        // The settings changed moments ago (the window just moved or resized) are still waiting
        // for their debounced write: write them before the exit, or they are lost.
        auto save = savePreferences();
        co_await std::move(save);
        auto exit = handleExit();
        co_await std::move(exit);
        co_return;
    }
    auto save = savePreferences();
    co_await std::move(save);
    if (auto *system = systemFacade()) {
        auto back = system->back();
        co_await std::move(back);
    }
}

QCoro::Task<void> AppController::savePreferences()
{
    Config config = m_deps.stores.settings->config();
    // The settings document never carries the WebDAV password; it lives in the secure store.
    DavPassword::store(config);
    auto save = m_deps.saveConfig(std::move(config));
    co_await std::move(save);
}

void AppController::savePreferencesDebounce()
{
    // The document is read when the timer fires, so the last of a burst of changes is written.
    debouncer().call(FunctionTag::savePreferences, [this]() -> QCoro::Task<void> { co_await savePreferences(); });
}

// Headless there is no rendered frame to wait for: a zero-delay timer lets the current event
// (the screen's change) finish first, which is what waiting for the frame is for.
void AppController::updateViewSize(QSizeF size)
{
    scheduler().singleShot(Millis(0), [this, size] { m_deps.stores.view->setViewSize(size); });
}

void AppController::updateBrightness()
{
    scheduler().singleShot(Millis(0), [this] {
        m_deps.stores.view->setSystemBrightness(m_deps.platformBrightness ? m_deps.platformBrightness()
                                                                    : paletteBrightness());
    });
}

QCoro::Task<void> AppController::updateLocalIp()
{
    m_deps.stores.view->setLocalIp(std::nullopt);
    co_await sleepFor(kLocalIpDelay);
    m_deps.stores.view->setLocalIp(m_deps.localIpAddress ? m_deps.localIpAddress() : Utils::getLocalIpAddress());
}

void AppController::tryCheckIp()
{
    const auto detection = m_deps.stores.view->networkDetection();
    if (detection.ipInfo || detection.isLoading)
        return;
    addCheckIp();
}
