/*
 * Builds the desktop's plug-in objects once and lends them out as plain pointers. The tray and the
 * picker each work on a backend made before them. A set from facades() points into this object, so
 * it must not be used after the object ends.
 */
#include "desktop_facades.h"

#include <QCoreApplication>
#include <QDir>

#include "common/app_path.h"
#include "plugins/dialog_picker.h"
#include "plugins/hot_key_backend.h"
#include "plugins/local_tray.h"
#include "plugins/qt_connectivity.h"
#include "plugins/qt_file_dialogs.h"
#include "plugins/qt_tray_backend.h"
#include "plugins/tray.h"
#if defined(_WIN32)
#include "plugins/windows/win_hot_key_backend.h"
#elif defined(__linux__)
#include "plugins/x11_hot_key_backend.h"
#endif

DesktopFacades::DesktopFacades(AppPath &paths)
{
    // Made whether or not a tray host runs now: the icon docks when one appears later (a panel
    // that starts after the application).
    m_trayBackend = std::make_unique<QtTrayBackend>(QCoreApplication::applicationDirPath());
    m_tray = std::make_unique<LocalTray>(*m_trayBackend);
#if defined(_WIN32)
    m_hotKeys = std::make_unique<WinHotKeyBackend>();
#elif defined(__linux__)
    m_hotKeys = X11HotKeyBackend::fromApplication();
#endif
    m_connectivity = std::make_unique<QtConnectivity>();
    m_dialogs = std::make_unique<QtFileDialogs>();
    // The folder is asked for when the picker calls this, not at construction.
    m_picker = std::make_unique<DialogPicker>(*m_dialogs, [&paths]() -> QCoro::Task<QString> {
        auto folder = paths.downloadDirPath();
        co_return co_await std::move(folder);
    });
}

void DesktopFacades::watchReachability()
{
    m_connectivity->watchReachability();
}

// Defined here, where the member types are complete and can be deleted. Members go in reverse
// order, so the picker and the tray end before their backends.
DesktopFacades::~DesktopFacades() = default;

DesktopFacadeSet DesktopFacades::facades() const
{
    DesktopFacadeSet set;
    set.tray = m_tray.get();
    // Null on a platform that has neither hot-key branch.
    set.hotKeys = m_hotKeys.get();
    set.connectivity = m_connectivity.get();
    set.picker = m_picker.get();
    return set;
}
