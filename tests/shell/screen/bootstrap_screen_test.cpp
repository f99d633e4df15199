// The start-up sequence and its four screens: the phase table, the repair rules and the texts a
// user sees, on the real QML scene.
#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "common/app_error.h"
#include "common/completer.h"
#include "common/preference_file_store.h"
#include "common/scheduler.h"
#include "database/database.h"
#include "shell/qml/bootstrap_view_model.h"
#include "shell_screen_support.h"
#include "support/async_test.h"

namespace {

using namespace ShellScreen;

// Stands in for the two start-up checks of the machine. The defaults let both pass, so a test sets
// just the value it wants to fail.
class FakeRegistry final : public StartupRegistry
{
public:
    // Empty means the build number could not be read, which the sequence treats as a pass.
    std::optional<long long> build;
    bool runtime = true;
    int runtimeChecks = 0;
    std::optional<long long> windowsBuildNumber() override { return build; }
    bool vcRuntimeLikelyInstalled() override
    {
        ++runtimeChecks;
        return runtime;
    }
};

// A bootstrap whose initialisation fails with the queued errors, one per sequence, then passes.
struct Fixture
{
    // Shared with the view model through the steps, so a test can still read the check count after
    // the sequence has run.
    std::shared_ptr<FakeRegistry> registry = std::make_shared<FakeRegistry>();
    std::vector<std::exception_ptr> initErrors;
    std::exception_ptr repairError;
    // When set, repairs wait for it (a repair that takes a while).
    std::shared_ptr<Completer<void>> repairGate;
    int repairs = 0;
    int databaseRepairs = 0;
    int inits = 0;
    QString copied;
    std::unique_ptr<BootstrapViewModel> controller;

    // Builds the view model over steps that count their calls. The lambdas capture this fixture,
    // so it must stay where it is and outlive the view model; the controller is the last member
    // and is therefore destroyed first. Call it before loading a scene, since the view model is
    // handed to the QML side through Shell.
    BootstrapViewModel &make()
    {
        BootstrapViewModel::Steps steps;
        steps.registry = registry;
        steps.initState = [this](int) -> QCoro::Task<state::ProviderContainer *> {
            ++inits;
            if (!initErrors.empty()) {
                // The error is copied out and removed before the throw, as nothing after the throw
                // runs; the next sequence then meets the next error or passes.
                auto error = initErrors.front();
                initErrors.erase(initErrors.begin());
                std::rethrow_exception(error);
            }
            // A null container is enough here: the sequence reaches Ready as long as nothing is
            // thrown.
            co_return nullptr;
        };
        steps.forceRepair = [this]() -> QCoro::Task<void> {
            // Counted before the wait, so a repair that is still held at the gate already shows in
            // the count.
            ++repairs;
            // The local copy keeps the gate alive while the coroutine is suspended on it, even if
            // the test replaces the member.
            if (auto gate = repairGate) {
                auto wait = gate->future();
                co_await wait;
            }
            if (repairError)
                std::rethrow_exception(repairError);
            co_return;
        };
        steps.repairDatabase = [this]() -> QCoro::Task<void> {
            ++databaseRepairs;
            co_return;
        };
        steps.copyText = [this](const QString &text) { copied = text; };
        controller = std::make_unique<BootstrapViewModel>(std::move(steps));
        Shell::instance()->setBootstrap(controller.get());
        return *controller;
    }

    // Waits up to twenty seconds for the phase. A failed assertion returns from this helper alone,
    // so a caller that must stop wraps the call in ASSERT_NO_FATAL_FAILURE.
    void settleOn(BootstrapViewModel::Phase phase)
    {
        ASSERT_TRUE(waitUntil([&] { return controller->phase() == phase; }, std::chrono::seconds(20)))
            << "phase " << controller->phase();
    }

    // The bootstrap screen loaded in `scene`, then the sequence started and settled on `phase`.
    void startShown(ScreenKit::Scene &scene, BootstrapViewModel::Phase phase)
    {
        ASSERT_TRUE(scene.loadType(QStringLiteral("Orvane.Shell"), QStringLiteral("ApplicationBootstrap")))
            << scene.errors().join('\n').toStdString();
        controller->start();
        settleOn(phase);
        scene.settle();
    }
};

// The warning trap is a member, so it listens from before SetUp until TearDown, where a single QML
// warning fails the test even if all its own checks passed.
class BootstrapScreen : public ::testing::Test
{
protected:
    void SetUp() override { prepare(); }
    void TearDown() override
    {
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        Shell::instance()->setBootstrap(nullptr);
    }
    ScreenKit::WarningTrap trap;
};

TEST_F(BootstrapScreen, SplashThenTheWindowsPromptForAnOldBuild)
{
    Fixture f;
    // One below the minimum of 17763, the nearest build that must be turned away.
    f.registry->build = 17762;
    auto &controller = f.make();
    ScreenKit::Scene scene({800, 600});
    // Loaded by hand rather than through startShown, because the splash can be checked only while
    // the sequence has not been started.
    ASSERT_TRUE(scene.loadType(QStringLiteral("Orvane.Shell"), QStringLiteral("ApplicationBootstrap")))
        << scene.errors().join('\n').toStdString();
    scene.settle(100, 1000);
    EXPECT_EQ(textOf(scene, QStringLiteral("splashTitle")), QStringLiteral("OV"));
    EXPECT_EQ(textOf(scene, QStringLiteral("splashMessage")), QStringLiteral("正在啟動…"));
    scene.save(screenshotDir() + QStringLiteral("/startup-splash"));

    controller.start();
    f.settleOn(BootstrapViewModel::WindowsUnsupported);
    scene.settle();
    EXPECT_EQ(textOf(scene, QStringLiteral("promptTitle")), QStringLiteral("Windows 版本过低"));
    EXPECT_TRUE(textOf(scene, QStringLiteral("promptBody")).startsWith(QStringLiteral("当前系统构建号：17762\n最低支持：Windows 10 1809 (build 17763)")));
    // The build check comes before the initialisation, so an unsupported system never gets as far
    // as opening its data.
    EXPECT_EQ(f.inits, 0);
    scene.save(screenshotDir() + QStringLiteral("/startup-windows-prompt"));
}

TEST_F(BootstrapScreen, BuildsFromTheMinimumOnAndUnreadableBuildsPass)
{
    // The minimum itself is accepted, and so is a build that cannot be read: only a known, lower
    // number stops the start.
    for (std::optional<long long> build : {std::optional<long long>(17763), std::optional<long long>()}) {
        Fixture f;
        f.registry->build = build;
        f.make().start();
        f.settleOn(BootstrapViewModel::Ready);
    }
}

TEST_F(BootstrapScreen, RuntimePromptSkipHoldsForTheRestOfTheRun)
{
    Fixture f;
    f.registry->runtime = false;
    // The queued error forces a second sequence after the skip; without it the start would reach
    // Ready at once and the retry would have nothing to prove.
    f.initErrors.push_back(std::make_exception_ptr(AppError("disk full")));
    auto &controller = f.make();
    ScreenKit::Scene scene({800, 600});
    ASSERT_NO_FATAL_FAILURE(f.startShown(scene, BootstrapViewModel::VcRequired));
    EXPECT_EQ(textOf(scene, QStringLiteral("promptTitle")), QStringLiteral("需要 Visual C++ 運行庫"));
    EXPECT_TRUE(textOf(scene, QStringLiteral("downloadButton")).endsWith(QStringLiteral("下載官方安裝套件")));
    EXPECT_EQ(textOf(scene, QStringLiteral("skipButton")), QStringLiteral("仍要嘗試啟動"));
    scene.save(screenshotDir() + QStringLiteral("/startup-runtime-prompt"));

    // The button's clicked signal is raised directly, which runs its handler without needing a
    // pointer position or window focus.
    QMetaObject::invokeMethod(scene.find(QStringLiteral("skipButton")), "clicked");
    f.settleOn(BootstrapViewModel::Error);
    // The skip goes straight on to the initialisation, which fails with the queued error, and does
    // not check the runtime again.
    EXPECT_EQ(f.registry->runtimeChecks, 1);
    controller.retry();
    f.settleOn(BootstrapViewModel::Ready);
    EXPECT_EQ(f.registry->runtimeChecks, 1) << "the skip holds after an error and a retry";
}

TEST_F(BootstrapScreen, ADamagedPreferenceFileIsRepairedSilentlyOnce)
{
    Fixture f;
    f.initErrors.push_back(std::make_exception_ptr(PreferenceFormatError("Unexpected character")));
    auto &controller = f.make();
    std::vector<BootstrapViewModel::Phase> phases;
    // Connected before the start so that no change is missed. The list must end up holding Ready
    // alone: the failed first try and its repair may not flash an error screen.
    QObject::connect(&controller, &BootstrapViewModel::phaseChanged, [&] { phases.push_back(controller.phase()); });
    controller.start();
    f.settleOn(BootstrapViewModel::Ready);
    EXPECT_EQ(f.repairs, 1);
    // The first initialisation throws the format error, the repair runs, and the second one finds
    // the queue empty and passes.
    EXPECT_EQ(f.inits, 2);
    EXPECT_EQ(phases, std::vector<BootstrapViewModel::Phase>{BootstrapViewModel::Ready});
}

// These are plain AppErrors, so the format error is recognised here by its text and not by its
// type. The first is spent on the automatic repair and the second brings up the error screen,
// which leaves the queue empty for the repair from the button.
TEST_F(BootstrapScreen, ASecondFormatErrorShowsBothButtonsAndTheRepairRetries)
{
    Fixture f;
    for (int i = 0; i < 2; ++i)
        f.initErrors.push_back(std::make_exception_ptr(AppError("FormatException: Unexpected character (at 1)")));
    auto &controller = f.make();
    ScreenKit::Scene scene({800, 600});
    ASSERT_NO_FATAL_FAILURE(f.startShown(scene, BootstrapViewModel::Error));
    EXPECT_TRUE(shown(scene, QStringLiteral("repairButton")));
    EXPECT_TRUE(shown(scene, QStringLiteral("copyDetailsButton")));
    // A double press while the repair runs starts one repair; the button shows it is busy.
    f.repairGate = std::make_shared<Completer<void>>();
    // The gate is set only now, so the automatic repair inside startShown ran through without
    // waiting. The first call is held at it and the second must find a repair under way and do
    // nothing.
    controller.repairAndRetry();
    controller.repairAndRetry();
    scene.settle();
    EXPECT_EQ(textOf(scene, QStringLiteral("repairButton")), QStringLiteral("Repairing…"));
    EXPECT_FALSE(scene.find(QStringLiteral("repairButton"))->isEnabled());
    f.repairGate->complete();
    f.settleOn(BootstrapViewModel::Ready);
    EXPECT_EQ(f.repairs, 2) << "one automatic repair, one from the button";
}

// This message is not a format error, so no repair is tried and none is offered; the user can only
// copy the details.
TEST_F(BootstrapScreen, DamagedLocalDataShowsInitFailedWithCopyDetailsOnly)
{
    Fixture f;
    f.initErrors.push_back(std::make_exception_ptr(AppError("Local data is damaged. A reset is required to fix this issue.")));
    f.make();
    ScreenKit::Scene scene({800, 600});
    ASSERT_NO_FATAL_FAILURE(f.startShown(scene, BootstrapViewModel::Error));
    EXPECT_EQ(f.repairs, 0);
    EXPECT_EQ(textOf(scene, QStringLiteral("initErrorTitle")), QStringLiteral("Init Failed"));
    EXPECT_EQ(textOf(scene, QStringLiteral("initErrorMessage")),
              QStringLiteral("The application encountered a critical error during startup and cannot continue."));
    EXPECT_EQ(textOf(scene, QStringLiteral("initErrorDetails")),
              QStringLiteral("Local data is damaged. A reset is required to fix this issue."));
    EXPECT_FALSE(shown(scene, QStringLiteral("repairButton")));
    ASSERT_TRUE(shown(scene, QStringLiteral("copyDetailsButton")));
    EXPECT_FALSE(shown(scene, QStringLiteral("copySnackBar")));
    // The notice's two seconds run on the scheduler; virtual from here on.
    ScopedVirtualScheduler clock;
    QMetaObject::invokeMethod(scene.find(QStringLiteral("copyDetailsButton")), "clicked");
    scene.settle();
    // The stack trace heading is written even when there is no trace to put under it.
    EXPECT_EQ(f.copied, QStringLiteral("=== ERROR ===\nLocal data is damaged. A reset is required to fix this issue.\n\n"
                                       "=== STACK TRACE ===\n"));
    EXPECT_TRUE(shown(scene, QStringLiteral("copySnackBar")));
    scene.save(screenshotDir() + QStringLiteral("/startup-error"));
    // A second copy within the two seconds starts them again.
    clock->advance(Millis(1500));
    QMetaObject::invokeMethod(scene.find(QStringLiteral("copyDetailsButton")), "clicked");
    // Now 3499 ms after the first press but 1999 ms after the second, so the notice is still up
    // only if the second press restarted its time.
    clock->advance(Millis(1999));
    scene.settle();
    EXPECT_TRUE(shown(scene, QStringLiteral("copySnackBar")));
    // The last millisecond completes the two seconds counted from the second press.
    clock->advance(Millis(1));
    scene.settle();
    EXPECT_FALSE(shown(scene, QStringLiteral("copySnackBar")));
}

// A damaged database is never set aside on its own: the error screen offers it, and only the
// button does it (the preferences are left alone).
TEST_F(BootstrapScreen, ADamagedDatabaseIsSetAsideOnlyFromTheErrorScreen)
{
    Fixture f;
    f.initErrors.push_back(std::make_exception_ptr(DatabaseDamagedError("The local database orvane.db is damaged: file is not a database")));
    f.make();
    ScreenKit::Scene scene({800, 600});
    ASSERT_NO_FATAL_FAILURE(f.startShown(scene, BootstrapViewModel::Error));
    EXPECT_EQ(f.databaseRepairs, 0);
    // One initialisation and no repair: unlike a preference format error, this one goes to the
    // error screen without a silent second try.
    EXPECT_EQ(f.inits, 1);
    EXPECT_TRUE(textOf(scene, QStringLiteral("initErrorDetails")).contains(QStringLiteral("file is not a database")));
    ASSERT_TRUE(shown(scene, QStringLiteral("repairButton")));
    QMetaObject::invokeMethod(scene.find(QStringLiteral("repairButton")), "clicked");
    f.settleOn(BootstrapViewModel::Ready);
    // The same button serves both kinds of damage; after a database error it runs repairDatabase
    // and leaves forceRepair uncalled.
    EXPECT_EQ(f.databaseRepairs, 1);
    EXPECT_EQ(f.repairs, 0);
    EXPECT_EQ(f.inits, 2);
}

// Just one initialisation error is queued, so a second try would pass. Ending on Error with the
// repair's own text shows that a failed repair stops the sequence and that its message replaces
// the first one.
TEST_F(BootstrapScreen, AForcedRepairThatFailsShowsItsOwnError)
{
    Fixture f;
    f.initErrors.push_back(std::make_exception_ptr(PreferenceFormatError("bad file")));
    f.repairError = std::make_exception_ptr(AppError("Cannot write shared_preferences.json"));
    auto &controller = f.make();
    controller.start();
    f.settleOn(BootstrapViewModel::Error);
    EXPECT_EQ(controller.errorText(), QStringLiteral("Cannot write shared_preferences.json"));
}

} // namespace
