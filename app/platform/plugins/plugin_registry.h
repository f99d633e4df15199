#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <vector>

// The platform plug-ins the host registers with the application before it runs, in this fixed
// order on every system (the Windows host registers its native ones; this machine records the
// Qt-side equivalents under the same names).
namespace PluginRegistry {

inline constexpr std::array<std::string_view, 15> kOrder{
    "ConnectivityPlusPlugin",   // network connectivity events
    "WebViewWindowPlugin",      // separate web-view windows
    "DynamicColorPlugin",       // system accent colour
    "FileSelectorPlugin",       // file open and save dialogs
    "CloudServicesCorePlugin",  // cloud-services SDK core (registered, never called)
    "ScriptEnginePlugin",       // the JavaScript engine for override scripts
    "SecureStoragePlugin",      // secure storage
    "HotkeyManagerPlugin",      // global hotkeys
    "ProxyPluginCApi",          // system proxy (our own `proxy`)
    "ScreenRetrieverPlugin",    // display enumeration
    "SqliteLibraryPlugin",      // the SQLite library provider
    "TrayManagerPlugin",        // system tray icon and menu
    "UrlLauncherPlugin",        // opening URLs
    "WindowExtPluginCApi",      // window extension (our own `window_ext`)
    "WindowManagerPlugin",      // window manager
};

// Calls `registerOne` with every name in order.
void registerPlatformPlugins(const std::function<void(std::string_view name)> &registerOne);

// The names registered in this process so far, in registration order.
const std::vector<std::string_view> &registered();
void recordRegistration(std::string_view name);

} // namespace PluginRegistry
