/*
 * Keeps the run's proxying session and serves code that has no screen. handleStart asks the core
 * to listen and, once that succeeds, starts a loop in which each tick runs the stored tasks and
 * then arms a single-shot timer for the next; handleStop ends both. Concurrent init calls share
 * one run through a completer. Dialogs, notices and links go to the attached screen host and come
 * to nothing without one.
 */
#include "global_state.h"

#include <utility>

#include <QUrl>

#include "common/app_error.h"
#include "common/common_print.h"
#include "common/completer.h"
#include "theme/common_theme.h"
#include "core/core_calls.h"
#include "l10n/app_localizations.h"

struct GlobalState::InitRun
{
    // Shared by the member and the running coroutine, so callers already waiting get their answer
    // even after m_initRun has been reset.
    Completer<state::ProviderContainer *> done;
};

QCoro::Task<state::ProviderContainer *> GlobalState::init(int version)
{
    // A caller that finds a run in place joins it and its own version is ignored: after init(1),
    // init(2) yields the container made for 1.
    if (!m_initRun) {
        if (!m_initializer)
            throw AppError("The application state has no initialisation steps");
        auto run = std::make_shared<InitRun>();
        m_initRun = run;
        // Taken before the steps start, since they may finish, or fail and reset m_initRun, before
        // the call below returns.
        auto future = run->done.future();
        showCrashTest = false;
        Initializer steps = m_initializer;
        // Captures nothing because the lambda object is gone after this statement, while its
        // parameters live in the coroutine frame until the steps end. The returned task is
        // dropped, so a failure has to reach the callers through the completer.
        [](GlobalState *self, std::shared_ptr<InitRun> run, Initializer steps, int version) -> QCoro::Task<void> {
            std::exception_ptr failure;
            state::ProviderContainer *container = nullptr;
            try {
                auto pending = steps(version);
                container = co_await std::move(pending);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                // Dropped before the error goes on, so the next call starts afresh.
                if (self->m_initRun == run)
                    self->m_initRun.reset();
                run->done.completeError(failure);
            } else {
                run->done.complete(container);
            }
        }(this, run, std::move(steps), version);
        co_return co_await future;
    }
    auto future = m_initRun->done.future();
    co_return co_await future;
}

void GlobalState::endRun()
{
    stopUpdateTasks();
    m_updateTasks.clear();
    m_core = nullptr;
    m_screenHost = nullptr;
    m_scriptFetcher = {};
    m_errorHandler = {};
    // A running initialisation still reports to whoever waits for it.
    if (m_initRun && m_initRun->done.isCompleted())
        m_initRun.reset();
    beforeInit = true;
    initialStartPending = true;
    startTime.reset();
    lastSetupState.reset();
    showCrashTest = false;
}

namespace {
GlobalState *g_installed = nullptr;
}

GlobalState &globalState()
{
    if (!g_installed)
        throw AppError("No global state is installed");
    return *g_installed;
}

GlobalState *setGlobalState(GlobalState *state)
{
    return std::exchange(g_installed, state);
}

QCoro::Task<std::optional<QVariant>> GlobalState::showCommonDialog(CommonDialogRequest request)
{
    if (!m_screenHost || !m_screenHost->hasMountedContext())
        co_return std::nullopt;
    // Tasks are built in their own statements: g++ 12 mishandles temporaries inside co_await.
    auto shown = m_screenHost->showCommonDialog(std::move(request));
    co_return co_await std::move(shown);
}

QCoro::Task<std::optional<bool>> GlobalState::showMessage(std::string message, std::optional<std::string> title,
                                                          std::optional<std::string> confirmText, bool cancelable,
                                                          bool dismissible)
{
    const auto &texts = appLocalizations();
    QVariantMap properties{
        {"title", QString::fromStdString(title.value_or(texts.tip()))},
        {"message", QString::fromStdString(message)},
        {"confirmText", QString::fromStdString(confirmText.value_or(texts.confirm()))},
        {"cancelText", cancelable ? QString::fromStdString(texts.cancel()) : QString()},
        {"cancelable", cancelable},
    };
    auto shown = showCommonDialog(CommonDialogRequest{"ConfirmDialog", properties, dismissible, true});
    const auto result = co_await std::move(shown);
    // No mounted screen and a dialog that returned an invalid value both give nullopt; a valid
    // false gives false, so callers can tell a refusal from no answer.
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return result->toBool();
}

QCoro::Task<std::optional<bool>> GlobalState::showAllUpdatingMessagesDialog(std::vector<UpdatingMessage> messages)
{
    QVariantList items;
    for (const auto &m : messages)
        items.append(QVariantMap{{"label", QString::fromStdString(m.label)}, {"message", QString::fromStdString(m.message)}});
    const auto &texts = appLocalizations();
    const QVariantMap properties{{"title", QString::fromStdString(texts.tip())},
                                 {"confirmText", QString::fromStdString(texts.confirm())},
                                 {"messages", items}};
    auto shown = showCommonDialog(CommonDialogRequest{"UpdatingMessagesDialog", properties, true, true});
    const auto result = co_await std::move(shown);
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return result->toBool();
}

void GlobalState::showNotifier(const std::string &text, const QVariant &actionState)
{
    if (text.empty() || !m_screenHost || !m_screenHost->hasMountedContext())
        return;
    m_screenHost->showNotifier(text, actionState);
}

void GlobalState::popToRoot()
{
    if (m_screenHost)
        m_screenHost->popToRoot();
}

QCoro::Task<void> GlobalState::openUrl(std::string url)
{
    const auto &texts = appLocalizations();
    auto asked = showMessage(url, texts.externalLink(), texts.go());
    const auto answer = co_await std::move(asked);
    // An empty optional differs from true, so both a refusal and no answer stop here. The host is
    // checked again because it may have been detached while the dialog was open.
    if (answer != true || !m_screenHost)
        co_return;
    // Only web addresses leave the application; anything else could start a local program.
    const QUrl parsed(QString::fromStdString(url));
    if (!parsed.isValid() || (parsed.scheme() != "http" && parsed.scheme() != "https")) {
        commonPrint().log("[URL] refused to open a non-web address");
        co_return;
    }
    m_screenHost->launchUrl(url);
}

QCoro::Task<void> GlobalState::handleStart(std::vector<UpdateTask> tasks)
{
    // Set before the core answers and kept if already present, so a repeated start does not reset
    // the elapsed time. A failed start, or one without a core, clears it again.
    if (!startTime)
        startTime = scheduler().now();
    const bool started = m_core ? co_await m_core->startListener() : false;
    if (started) {
        // Not awaited: the task would last as long as the first tick. A loop already active keeps
        // its own tasks and does not take these.
        startUpdateTasks(std::move(tasks));
    } else {
        startTime.reset();
        stopUpdateTasks();
    }
}

QCoro::Task<void> GlobalState::handleStop()
{
    startTime.reset();
    if (m_core)
        co_await m_core->stopListener();
    stopUpdateTasks();
}

QCoro::Task<void> GlobalState::handleCrashStop()
{
    co_await handleStop();
}

bool GlobalState::isStart() const
{
    return startTime && *startTime < scheduler().now();
}

QCoro::Task<void> GlobalState::startUpdateTasks(std::optional<std::vector<UpdateTask>> tasks)
{
    if (m_updateTimer.isActive() || m_tickRunning) {
        // The running tick arms the next one after all.
        m_stopDuringTick = false;
        co_return;
    }
    // The timer calls without a list and reuses the stored one; a given list replaces it, and an
    // empty one means no loop.
    if (tasks)
        m_updateTasks = std::move(*tasks);
    if (m_updateTasks.empty())
        co_return;
    // During a tick the single shot has already fired, so this flag is what keeps a second call
    // from starting a parallel loop.
    m_tickRunning = true;
    m_stopDuringTick = false;
    std::exception_ptr failure;
    try {
        co_await executorUpdateTask();
    } catch (...) {
        // Returning from inside the handler is unsafe in g++ 12 coroutines; leave it first.
        failure = std::current_exception();
    }
    m_tickRunning = false;
    if (failure) {
        // A failing task ends the loop; the next start begins it again.
        m_stopDuringTick = false;
        if (m_errorHandler)
            m_errorHandler(failure);
        else
            commonPrint().log("[UPDATE_LOOP] " + describeException(failure));
        co_return;
    }
    if (m_stopDuringTick) {
        m_stopDuringTick = false;
        co_return;
    }
    // Armed only after the tick has ended, so a slow tick delays the next: one that takes 300 ms
    // comes round about every 1300 ms.
    m_updateTimer = scheduler().singleShot(kUpdateInterval, [this] { startUpdateTasks(); });
}

QCoro::Task<void> GlobalState::executorUpdateTask()
{
    // A copy: the list is only ever replaced between ticks, and a tick runs what it started with.
    const auto tasks = m_updateTasks;
    for (const auto &task : tasks)
        co_await task();
    m_updateTimer = TimerHandle();
}

void GlobalState::stopUpdateTasks()
{
    m_updateTimer.cancel();
    m_updateTimer = TimerHandle();
    // Cancelling the timer covers the pause between ticks; a tick under way is not interrupted, it
    // finishes and then finds this flag.
    if (m_tickRunning)
        m_stopDuringTick = true;
}

QCoro::Task<nlohmann::ordered_json> GlobalState::handleEvaluate(std::string script, nlohmann::ordered_json config)
{
    // Lives in this coroutine's frame, which is why the evaluation is awaited here and not
    // returned as a bare task: the evaluator would be gone before it ended.
    const ScriptEvaluator evaluator(m_scriptFetcher);
    auto evaluation = evaluator.evaluate(std::move(script), std::move(config));
    co_return co_await std::move(evaluation);
}
