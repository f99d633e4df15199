#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include "common/scheduler.h"
#include "controller/package_info.h"
#include "controller/screen_host.h"
#include "controller/script_evaluator.h"
#include "models/setup_state.h"
#include "models/view_records.h"

class CoreCalls;
class CommonTheme;
namespace state {
class ProviderContainer;
}

// The run's service for what is neither a setting nor observable state: the start time of
// proxying and its one-second update loop, dialogs and notices for code without a screen, and
// the evaluation of override scripts. The application services own one per run and hand it on.
class GlobalState
{
public:
    using UpdateTask = std::function<QCoro::Task<void>()>;
    static constexpr Millis kUpdateInterval{1000};

    GlobalState() = default;
    GlobalState(const GlobalState &) = delete;
    GlobalState &operator=(const GlobalState &) = delete;

    // The screens attach themselves; nullptr detaches.
    void setScreenHost(ScreenHost *host) { m_screenHost = host; }
    ScreenHost *screenHost() const { return m_screenHost; }
    // The core whose listeners start and stop with proxying.
    void setCore(CoreCalls *core) { m_core = core; }
    // How scripts reach the network (the application's own HTTP client).
    void setScriptFetcher(ScriptFetcher fetcher) { m_scriptFetcher = std::move(fetcher); }
    // Where failures of the update loop go (the application's error handler).
    void setErrorHandler(std::function<void(std::exception_ptr)> handler) { m_errorHandler = std::move(handler); }

    // The application-state initialisation: the composition root installs the steps; init runs
    // them at most once per success. Every call while one runs, and every call after a success,
    // gets the same container; a failure is passed on and the next call starts afresh.
    using Initializer = std::function<QCoro::Task<state::ProviderContainer *>(int version)>;
    void setInitializer(Initializer initializer) { m_initializer = std::move(initializer); }
    QCoro::Task<state::ProviderContainer *> init(int version);

    // The derived colours of the current theme, published by the theme manager for code without
    // a screen; none until the first theme is built.
    void setCommonTheme(std::shared_ptr<CommonTheme> theme) { m_commonTheme = std::move(theme); }
    CommonTheme *commonTheme() const { return m_commonTheme.get(); }
    // Whether the developer page offers the crash test (cleared by every initialisation).
    bool showCrashTest = false;

    bool beforeInit = true;
    PackageInfo packageInfo;
    bool initialStartPending = true;
    std::optional<QDateTime> startTime;
    // The setup state of the last profile setup that got as far as reading it.
    std::optional<SetupState> lastSetupState;

    QCoro::Task<std::optional<QVariant>> showCommonDialog(CommonDialogRequest request);
    QCoro::Task<std::optional<bool>> showMessage(std::string message, std::optional<std::string> title = {},
                                                 std::optional<std::string> confirmText = {}, bool cancelable = true,
                                                 bool dismissible = true);
    QCoro::Task<std::optional<bool>> showAllUpdatingMessagesDialog(std::vector<UpdatingMessage> messages);
    void showNotifier(const std::string &text, const QVariant &actionState = {});
    QCoro::Task<void> openUrl(std::string url);
    // Closes everything above the root page of the screens.
    void popToRoot();

    QCoro::Task<void> handleStart(std::vector<UpdateTask> tasks = {});
    QCoro::Task<void> handleStop();
    QCoro::Task<void> handleCrashStop();
    bool isStart() const;

    QCoro::Task<void> startUpdateTasks(std::optional<std::vector<UpdateTask>> tasks = std::nullopt);
    QCoro::Task<void> executorUpdateTask();
    void stopUpdateTasks();
    bool updateLoopActive() const { return m_updateTimer.isActive() || m_tickRunning; }

    QCoro::Task<nlohmann::ordered_json> handleEvaluate(std::string script, nlohmann::ordered_json config);

    // Stops the update loop and forgets the run's core, screens, start time, pending initial start
    // and finished initialisation. The application services call it when they go, before the
    // parts it reaches.
    void endRun();

private:
    struct InitRun;
    std::shared_ptr<InitRun> m_initRun;
    Initializer m_initializer;
    std::shared_ptr<CommonTheme> m_commonTheme;
    ScreenHost *m_screenHost = nullptr;
    CoreCalls *m_core = nullptr;
    ScriptFetcher m_scriptFetcher;
    std::function<void(std::exception_ptr)> m_errorHandler;

    TimerHandle m_updateTimer;
    std::vector<UpdateTask> m_updateTasks;
    bool m_tickRunning = false;
    bool m_stopDuringTick = false;
};

// The run's, for the two leaves of the cloud layer that no owner hands it to (the link-failure
// dialog of the cloud's free functions, the current version of the update check's static
// members): installed by the application services for their life; none installed: it throws.
GlobalState &globalState();
// Installs the given one (nullptr: none); returns the one installed before.
GlobalState *setGlobalState(GlobalState *state);
