/*
 * Builds one of four managers, chosen by kind, from the running services and feeds it events from
 * Qt. build() is tried when the QML component is complete and again on a later change of kind,
 * until one attempt succeeds; after that the manager stays. For the AppState kind, window
 * visibility, application state and palette changes are passed on as well, with reportLifecycle()
 * dropping repeats. The other kinds need nothing more from this class once they are built.
 */
#include "desktop_manager.h"

#include <QEvent>
#include <QGuiApplication>

#include "controller/app_controller.h"
#include "ddns/ddns_smart_detection.h"
#include "manager/app_state_manager.h"
#include "manager/connectivity_manager.h"
#include "manager/hot_key_manager.h"
#include "manager/tray_manager.h"
#include "plugins/connectivity.h"
#include "plugins/hot_key_backend.h"
#include "plugins/local_tray.h"
#include "plugins/window.h"
#include "shell/app_services.h"

DesktopManager::DesktopManager(QObject *parent) : QObject(parent) {}

DesktopManager::~DesktopManager()
{
    // The application object may already be gone at shutdown. Removing a filter that was never
    // installed does nothing, so the kind need not be checked.
    if (auto *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void DesktopManager::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
    // Before completion QML may still be assigning properties, so the build is left to
    // componentComplete(). Once a manager is active, a new kind is stored and announced but builds
    // nothing.
    if (m_complete)
        build();
}

void DesktopManager::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    // Drops the old window's connections to this object, so that its visibility no longer triggers
    // reports.
    if (m_window)
        QObject::disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    emit windowChanged();
    // This covers a window that arrives after the manager was built; build() connects one that was
    // set earlier. The report follows at once because the new window can change the lifecycle by
    // itself.
    if (m_window && m_appState) {
        QObject::connect(m_window, &QWindow::visibilityChanged, this, [this] { reportLifecycle(); });
        reportLifecycle();
    }
}

void DesktopManager::componentComplete()
{
    m_complete = true;
    build();
}

void DesktopManager::build()
{
    if (m_active)
        return;
    AppServices *services = AppServices::current();
    // Leaves m_active false, so a later change of kind can try again.
    if (!services || !services->isLoaded())
        return;
    auto &container = services->container();
    AppController &controller = services->controller();
    switch (m_kind) {
    case None:
        return;
    case Tray:
        // The cast yields null when the tray is not a LocalTray, and the manager is then built
        // with that null.
        m_tray = std::make_unique<TrayManager>(container, controller, dynamic_cast<LocalTray *>(tray()));
        break;
    case HotKeys:
        m_hotKeys = std::make_unique<HotKeyManager>(container, hotKeyBackend(),
                                                    HotKeyManager::controllerActions(controller));
        break;
    case AppState: {
        AppStateManager::Dependencies deps;
        deps.container = &container;
        deps.controller = &controller;
        // The detection loop is looked up at each resume rather than captured, since it may be
        // absent.
        deps.onResumed = [services] {
            if (auto *loop = services->ddnsSmartDetection())
                loop->_onAppResumedDdns();
        };
        // The leading :: picks the global window() function instead of this class's window
        // property.
        deps.hasWindow = ::window() != nullptr;
        m_appState = std::make_unique<AppStateManager>(std::move(deps));
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { reportLifecycle(); });
        // The palette follows the desktop's light or dark scheme.
        qApp->installEventFilter(this);
        if (m_window)
            QObject::connect(m_window, &QWindow::visibilityChanged, this, [this] { reportLifecycle(); });
        // The state found at creation is the starting point, not a change.
        m_lastLifecycle = static_cast<int>(currentLifecycle());
        break;
    }
    case Connectivity:
        m_connectivity = std::make_unique<ConnectivityManager>(
            connectivity(), ConnectivityCallback::forController(controller));
        break;
    }
    m_active = true;
    emit activeChanged();
}

AppLifecycle DesktopManager::currentLifecycle() const
{
    // Without a window both flags are false. The QPointer turns null by itself when the window is
    // destroyed.
    const bool visible = m_window && m_window->isVisible();
    const bool minimised = m_window && m_window->visibility() == QWindow::Minimized;
    return AppStateManager::lifecycleOf(visible, minimised, QGuiApplication::applicationState() == Qt::ApplicationActive);
}

void DesktopManager::reportLifecycle()
{
    if (!m_appState)
        return;
    const auto state = currentLifecycle();
    // One user action can raise both the visibility and the application state signal; only a state
    // that differs from the last one reaches the manager.
    if (static_cast<int>(state) == m_lastLifecycle)
        return;
    m_lastLifecycle = static_cast<int>(state);
    m_appState->onLifecycle(state);
}

bool DesktopManager::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application object sees the events of every object in its thread, so the
    // target is checked to react once per palette change rather than once per receiver. The event
    // is passed on, not consumed.
    if (m_appState && watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        m_appState->onBrightnessChanged();
    return QObject::eventFilter(watched, event);
}

void DesktopManager::pointerActivity()
{
    if (m_appState)
        m_appState->onPointerActivity();
}
