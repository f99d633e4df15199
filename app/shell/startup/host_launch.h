#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The host's start-up rules that are the same on every system: development launches (which skip
// the single-instance guard), the main window's constants and the DPI arithmetic.
namespace HostLaunch {

// The name of the guard: the Windows mutex in the session's namespace; on this machine the lock
// file and the local socket are named after it.
inline constexpr const char *kMutexName = "Local\\OV_Vantor_SingleInstance_Mutex";
inline constexpr const char *kGuardName = "OV_Vantor_SingleInstance_Mutex";
inline constexpr const char *kWindowTitle = "OV";
inline constexpr const char *kWindowClassName = "ORVANE_MAIN_WINDOW";
inline constexpr int kWindowX = 10;
inline constexpr int kWindowY = 10;
inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 720;
inline constexpr int kGuardTries = 50;
inline constexpr int kGuardIntervalMs = 200;
inline constexpr const char *kGuardMessage =
    "The app may still be starting. Wait a few seconds and try again, or check Task Manager for a stuck process.";

// A run without screens while another instance runs.
inline constexpr const char *kRunningMessage =
    "Another instance of the app is running for this user; it keeps the settings and the database until it ends.";

// A start with a window while a run without screens holds the user's instance.
inline constexpr const char *kWindowlessMessage =
    "The app is already running without a window for this user (orvane --headless); end it to open the window.";

// The UI engine's switch variables (a count, then one variable per switch, numbered from 1)
// and the switches that mark a development launch.
inline constexpr const char *kSwitchCountVariable = "ORVANE_ENGINE_SWITCHES";
inline constexpr const char *kSwitchVariablePrefix = "ORVANE_ENGINE_SWITCH_";

// True when the text contains a development switch anywhere (case-sensitive); false for none.
bool hasDevelopmentSwitch(const char *text);
// The C runtime's atoi: leading blanks, a sign, digits; no digits give 0.
long long atoiLike(const std::string &text);
// Switch variables first (when the count variable is set), then every argument.
bool isDevelopmentLaunch(const std::function<std::string(const std::string &name)> &readEnvironment,
                         const std::vector<std::string> &arguments);

// Logical pixels to physical ones at a monitor's DPI, truncated toward zero.
int scaleForDpi(int logical, unsigned dpi);

} // namespace HostLaunch
