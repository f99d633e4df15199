/*
 * Hands each pointer of a set to its process-wide setter and takes no ownership.
 */
#include "desktop_facade_set.h"

#include "auto_launch.h"
#include "connectivity.h"
#include "hot_key_backend.h"
#include "picker.h"
#include "proxy_platform.h"
#include "system_facade.h"
#include "tray.h"
#include "window.h"

namespace {

void install(const DesktopFacadeSet &set)
{
    setWindow(set.window);
    setTray(set.tray);
    setSystemFacade(set.system);
    setAutoLaunch(set.autoLaunch);
    setProxyPlatform(set.proxyPlatform);
    setPicker(set.picker);
    setHotKeyBackend(set.hotKeys);
    setConnectivity(set.connectivity);
}

} // namespace

InstalledDesktopFacades::InstalledDesktopFacades(const DesktopFacadeSet &set)
{
    install(set);
}

InstalledDesktopFacades::~InstalledDesktopFacades()
{
    // A default set holds only nulls, so this also clears a window that was installed later
    // through installWindow().
    install(DesktopFacadeSet{});
}

void InstalledDesktopFacades::installWindow(Window *window)
{
    setWindow(window);
}
