#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

// The entry point's error hooks. Everything the application does not catch ends in the start-up
// crash log (common/uncaught_errors.h, which also holds the writer tests replace): failures of
// guarded tasks and event handlers (the guarded zone) and std::terminate for the whole run;
// toolkit errors (QML and Qt warnings, criticals, fatals) only until the controller attaches,
// after which they are only logged. Qt debug output is discarded.
namespace ErrorHooks {

// Installs the Qt message handler and the terminate handler. Once per process.
void install();

// The controller's own hook from now on: toolkit errors are logged, no longer written.
void controllerAttached();
bool toolkitErrorsReachCrashLog();
// Handles one toolkit message as the installed handler does (tests call it directly).
void handleToolkitMessage(int type, const char *category, const std::string &message);

// Runs a task inside the guarded zone: a failure becomes a crash-log entry.
void runGuarded(QCoro::Task<void> task);

// The title-bar mode of the web-view window plug-in: "web_view_title_bar", the web view's id and
// an optional top inset (0 when missing or not a number). None for every other command line.
struct TitleBarRequest
{
    long long webViewId = 0;
    int topInset = 0;
};
std::optional<TitleBarRequest> titleBarRequest(const std::vector<std::string> &arguments);
// How many leading arguments are the plug-in's words of a title-bar command line that is not a
// request (its id no integer): "web_view_title_bar" and up to two words after it that are not
// options. Such a command line starts the application normally, without those words.
std::size_t titleBarWordCount(const std::vector<std::string> &arguments);

} // namespace ErrorHooks
