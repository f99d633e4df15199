#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/json_reader.h"
#include "models/setup_state.h"

// What the controller uses of the global state service: notices and dialogs, the start time of
// proxying with its one-second update tasks, the last setup and script evaluation. The global
// state implements it; headless runs and tests record it.
class ControllerGlobal
{
public:
    using UpdateTask = std::function<QCoro::Task<void>()>;

    virtual ~ControllerGlobal() = default;

    // Whether the application's tree is still mounted (notices need it).
    virtual bool isMounted() const = 0;
    // A short notice; an empty text shows nothing.
    virtual void showNotifier(const std::string &text) = 0;
    // The notice only while the tree is mounted (nothing shows it during the exit).
    void notifyWhileMounted(const std::string &text)
    {
        if (isMounted())
            showNotifier(text);
    }
    // A message dialog: true when confirmed, false when cancelled, nothing when dismissed.
    virtual QCoro::Task<std::optional<bool>> showMessage(std::string title, std::string message) = 0;

    // Records the start time, starts the core's listeners and runs the tasks every second.
    virtual QCoro::Task<void> handleStart(std::vector<UpdateTask> tasks) = 0;
    virtual QCoro::Task<void> handleStop() = 0;
    // Stops the update loop after the core went away (no request to the core).
    virtual QCoro::Task<void> handleCrashStop() = 0;
    // Milliseconds since the epoch when proxying was started; nothing while stopped.
    virtual std::optional<std::int64_t> startTime() const = 0;
    virtual bool initialStartPending() const = 0;
    virtual void setInitialStartPending(bool pending) = 0;

    // The setup state of the last setup that reached the core.
    virtual std::optional<SetupState> lastSetupState() const = 0;
    virtual void setLastSetupState(SetupState state) = 0;

    // Runs an override script's main on the configuration.
    virtual QCoro::Task<Json> handleEvaluate(std::string script, Json config) = 0;

    // Closes every route above the root page (dialogs, sheets, sub-pages).
    virtual void popToRoot() = 0;
};
