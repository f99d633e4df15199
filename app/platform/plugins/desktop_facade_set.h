#pragma once

class AutoLaunch;
class Connectivity;
class HotKeyBackend;
class Picker;
class ProxyPlatform;
class SystemFacade;
class Tray;
class Window;

// The desktop facades of a run as its host built them. There is one desktop per process: the
// set is installed as the process's facades (window(), tray(), ...), where the controller and the
// managers find them. A null facade is absent (no window, no tray icon); a null proxy platform is
// the desktop's own.
struct DesktopFacadeSet
{
    Window *window = nullptr;
    Tray *tray = nullptr;
    SystemFacade *system = nullptr;
    AutoLaunch *autoLaunch = nullptr;
    ProxyPlatform *proxyPlatform = nullptr;
    Picker *picker = nullptr;
    HotKeyBackend *hotKeys = nullptr;
    Connectivity *connectivity = nullptr;
};

// Installs a set for the life of the object; at its end every facade is uninstalled (the proxy
// platform is the desktop's own again). The owner of the facades outlives it.
class InstalledDesktopFacades
{
public:
    explicit InstalledDesktopFacades(const DesktopFacadeSet &set);
    ~InstalledDesktopFacades();
    InstalledDesktopFacades(const InstalledDesktopFacades &) = delete;
    InstalledDesktopFacades &operator=(const InstalledDesktopFacades &) = delete;

    // The window, which the windowed host has only once its engine built it.
    void installWindow(Window *window);
};
