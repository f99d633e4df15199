#pragma once

#include <memory>

#include "plugins/desktop_facade_set.h"

class AppPath;
class Connectivity;
class DialogPicker;
class HotKeyBackend;
class LocalTray;
class QtConnectivity;
class QtFileDialogs;
class QtTrayBackend;

// This desktop's tray, global hot keys, connectivity and file dialogs, for the set of facades the
// host hands to the application services. The tray icon shows once the desktop has a tray host (at
// start or later); the hot keys only on X11 (and Windows). The file dialogs open in the downloads
// folder of the run's file locations, which outlive the facades.
class DesktopFacades
{
public:
    explicit DesktopFacades(AppPath &paths);
    ~DesktopFacades();
    DesktopFacades(const DesktopFacades &) = delete;
    DesktopFacades &operator=(const DesktopFacades &) = delete;

    // The tray, the hot keys, the connectivity and the picker; the rest of the set is the host's.
    DesktopFacadeSet facades() const;
    // The system's network reachability joins the interface scan (see QtConnectivity).
    void watchReachability();

private:
    std::unique_ptr<QtTrayBackend> m_trayBackend;
    std::unique_ptr<LocalTray> m_tray;
    std::unique_ptr<HotKeyBackend> m_hotKeys;
    std::unique_ptr<QtConnectivity> m_connectivity;
    std::unique_ptr<QtFileDialogs> m_dialogs;
    std::unique_ptr<DialogPicker> m_picker;
};
