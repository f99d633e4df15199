/*
 * Tests GlobalState against scripted screens and a scripted core: its dialogs, notices and links,
 * and its start, stop and one-second update loop. The loop tests create a virtual scheduler before
 * the state and advance it by hand, so tick counts are exact and no real time passes.
 */
#include <deque>

#include <gtest/gtest.h>

#include "common/completer.h"
#include "controller/global_state.h"
#include "core/core_calls.h"
#include "support/async_test.h"

using namespace std::chrono_literals;

namespace {

// Screens that record what code asked them to show and answer dialogs from a script.
class RecordingScreenHost : public ScreenHost
{
public:
    bool mounted = true;
    // Used up front first, one per dialog; once empty, a dialog reports no answer, as if it had
    // been closed.
    std::deque<std::optional<QVariant>> answers;
    std::vector<CommonDialogRequest> dialogs;
    std::vector<std::string> notices;
    std::vector<std::string> launched;

    bool hasMountedContext() const override { return mounted; }
    // Finishes without suspending, so runTask returns with the scripted answer straight away.
    QCoro::Task<std::optional<QVariant>> showCommonDialog(CommonDialogRequest request) override
    {
        dialogs.push_back(request);
        auto answer = answers.empty() ? std::nullopt : answers.front();
        if (!answers.empty())
            answers.pop_front();
        co_return answer;
    }
    void showNotifier(const std::string &text, const QVariant &) override { notices.push_back(text); }
    void launchUrl(const std::string &url) override { launched.push_back(url); }
    void popToRoot() override { ++popsToRoot; }
    int popsToRoot = 0;
};

// A core whose listener calls answer with a fixed boolean; counts what it was asked.
class ListenerCore : public CoreCalls
{
public:
    bool answer = true;
    std::vector<ActionMethod> calls;

    // The future is already completed with a null socket, so awaiting it does not block.
    Future<QPointer<QTcpSocket>> socketFuture() const override
    {
        Completer<QPointer<QTcpSocket>> attached;
        attached.complete(QPointer<QTcpSocket>());
        return attached.future();
    }
    // The answer travels in the result's data, so a refusal is a result holding false and not a
    // missing result.
    QCoro::Task<std::optional<ActionResult>> invokeAttached(ActionMethod method, Json, Millis, AnswerKind) override
    {
        calls.push_back(method);
        ActionResult result;
        result.method = method;
        result.data = answer;
        co_return result;
    }
};

} // namespace

TEST(GlobalStateDialogs, MessagesNoticesAndLinksGoThroughTheScreens)
{
    GlobalState state;
    RecordingScreenHost screens;
    // Without a screen host there is nobody to ask, which gives the same empty result as a closed
    // dialog.
    EXPECT_EQ(runTask(state.showMessage("no screens yet")), std::nullopt);
    state.popToRoot(); // nothing to close yet
    state.setScreenHost(&screens);
    state.popToRoot();
    EXPECT_EQ(screens.popsToRoot, 1);

    screens.answers = {QVariant(false)};
    // Declining gives false, which stays distinct from the empty result of a dialog closed
    // unanswered.
    EXPECT_EQ(runTask(state.showMessage("sure?", std::string("Title"))), false);
    // Stops the test here if no dialog was recorded, since the next lines index the list.
    ASSERT_EQ(screens.dialogs.size(), 1u);
    EXPECT_EQ(screens.dialogs[0].component, "ConfirmDialog");
    EXPECT_EQ(screens.dialogs[0].properties["title"], "Title");
    EXPECT_EQ(screens.dialogs[0].properties["confirmText"], "Confirm");
    EXPECT_EQ(screens.dialogs[0].properties["cancelable"], true);

    // Closed by the barrier: no answer.
    EXPECT_EQ(runTask(state.showMessage("info", std::nullopt, std::nullopt, false)), std::nullopt);
    EXPECT_EQ(screens.dialogs[1].properties["title"], "tip");
    EXPECT_EQ(screens.dialogs[1].properties["cancelable"], false);

    // Of three notices just the middle one arrives: empty text is dropped, and so is text sent
    // while the screens are unmounted.
    state.showNotifier("");
    state.showNotifier("saved");
    screens.mounted = false;
    state.showNotifier("while rebuilding");
    EXPECT_EQ(screens.notices, std::vector<std::string>{"saved"});
    screens.mounted = true;

    // The script holds a yes for the third link too, yet a file address is not launched; the
    // second is declined, so one launch remains.
    screens.answers = {QVariant(true), QVariant(false), QVariant(true)};
    runTask(state.openUrl("https://example.com/plan"));
    runTask(state.openUrl("https://example.com/declined"));
    runTask(state.openUrl("file:///etc/passwd"));
    EXPECT_EQ(screens.launched, std::vector<std::string>{"https://example.com/plan"});
    EXPECT_EQ(screens.dialogs.back().properties["title"], "External link");
    EXPECT_EQ(screens.dialogs.back().properties["confirmText"], "Go");
}

TEST(GlobalStateUpdateLoop, TicksOncePerSecondAndStartingTwiceRunsOneLoop)
{
    ScopedVirtualScheduler clock;
    GlobalState state;
    ListenerCore core;
    state.setCore(&core);
    int runs = 0;
    std::vector<GlobalState::UpdateTask> tasks{[&]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    }};

    // The first tick runs during the start itself, so runs is 1 before the clock moves.
    runTask(state.handleStart(tasks));
    const auto firstStart = state.startTime;
    clock->advance(500ms);
    // A second start at 500 ms asks the core again, but keeps the start time and adds no tick.
    runTask(state.handleStart(tasks));
    EXPECT_EQ(state.startTime, firstStart);
    EXPECT_EQ(runs, 1);
    // The clock goes from 500 to 3500 ms, passing the ticks at 1000, 2000 and 3000: 1 + 3 = 4. A
    // second loop would have counted more.
    clock->advance(3000ms);
    EXPECT_EQ(runs, 4);
    EXPECT_TRUE(state.isStart());

    runTask(state.handleStop());
    EXPECT_FALSE(state.startTime);
    clock->advance(5000ms);
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(core.calls, (std::vector<ActionMethod>{ActionMethod::startListener, ActionMethod::startListener,
                                                      ActionMethod::stopListener}));
}

TEST(GlobalStateUpdateLoop, StopDuringATickEndsTheLoopUnlessStartedAgainBeforeItEnds)
{
    ScopedVirtualScheduler clock;
    GlobalState state;
    int runs = 0;
    std::optional<Completer<void>> hold;
    // While hold is set, a tick suspends inside the task, which lets the test stop or restart the
    // loop in mid-tick. Captures are read through the lambda object, so it must outlive a
    // suspended tick.
    std::vector<GlobalState::UpdateTask> tasks{[&]() -> QCoro::Task<void> {
        ++runs;
        if (hold)
            co_await hold->future();
    }};

    hold.emplace();
    state.startUpdateTasks(tasks);
    state.stopUpdateTasks();
    // Completing releases the waiting tick; the reset then lets later ticks run straight through.
    hold->complete();
    hold.reset();
    clock->advance(5000ms);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(state.updateLoopActive());

    // Restarting before the held tick ends keeps the existing loop going. The count goes from 1 to
    // 2 with the held tick, then three more seconds give 5; a second loop beside it would push the
    // count higher.
    hold.emplace();
    state.startUpdateTasks(tasks);
    state.stopUpdateTasks();
    state.startUpdateTasks(tasks);
    hold->complete();
    hold.reset();
    clock->advance(3000ms);
    EXPECT_EQ(runs, 5);
}

TEST(GlobalStateUpdateLoop, AFailingTaskEndsTheLoopAndReachesTheErrorHandler)
{
    ScopedVirtualScheduler clock;
    GlobalState state;
    std::vector<std::string> errors;
    state.setErrorHandler([&](std::exception_ptr e) { errors.push_back(describeException(e)); });
    int runs = 0;
    // The co_return makes this lambda a coroutine, so the exception is stored in the task and
    // surfaces where the loop awaits it.
    state.startUpdateTasks(std::vector<GlobalState::UpdateTask>{[&]() -> QCoro::Task<void> {
        if (++runs == 2)
            throw AppError("traffic failed");
        co_return;
    }});
    // The first run is immediate and the second, at one second, throws. The remaining nine seconds
    // add no run, and the error is reported once.
    clock->advance(10s);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(errors, std::vector<std::string>{"traffic failed"});
}

TEST(GlobalStateUpdateLoop, ListenersThatFailToStartLeaveProxyingStopped)
{
    ScopedVirtualScheduler clock;
    GlobalState state;
    ListenerCore core;
    // The core replies, but with false, so the start must leave the start time empty and run no
    // task.
    core.answer = false;
    state.setCore(&core);
    int runs = 0;
    runTask(state.handleStart({[&]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    }}));
    EXPECT_FALSE(state.startTime);
    EXPECT_FALSE(state.isStart());
    clock->advance(3s);
    EXPECT_EQ(runs, 0);
}

TEST(GlobalStateUpdateLoop, StartTimeInTheFutureIsNotStarted)
{
    ScopedVirtualScheduler clock;
    GlobalState state;
    // Having a start time is not enough: one 60 seconds ahead of the virtual clock still counts as
    // not started.
    state.startTime = scheduler().now().addSecs(60);
    EXPECT_FALSE(state.isStart());
}
