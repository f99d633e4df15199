/*
 * Checks how the controller answers events from the window and the pages: going back or exiting,
 * saving settings, pruning files, view facts, address lookups and applying a profile after an
 * edit. Each test prepares the in-memory store, calls one controller method and reads the effect
 * from the store, the recorded system calls, the saved configurations or the scripted core. Many
 * of these effects are delayed on purpose, so tests step the virtual clock to just before a
 * deadline and then onto it. Where a worker takes part, the event loop is turned as well.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "common/file_ext.h"
#include "plugins/recording_proxy_platform.h"

#include "controller_fixture.h"

TEST(AppControllerView, BackOrExitHidesWithMinimizeOnExitAndExitsOtherwise)
{
    struct Case
    {
        const char *name;
        bool blocked;
        bool minimizeOnExit;
        bool trayHost;
        // The exact calls the system side must receive, in order; an empty list means the action
        // was swallowed.
        std::vector<std::string> system;
        std::size_t saves;
        // Also decides whether the core must still be attached at the end: it is when this is 0.
        int destroys;
    };
    const std::vector<Case> cases{
        // The settings are saved, the window hidden, the core left running.
        {"minimize on exit", false, true, true, {"back"}, 1, 0},
        // Settings still waiting for their write are written before the exit.
        {"exit", false, false, true, {"exit"}, 1, 1},
        // A hidden window nothing holds could not come back: closing it quits.
        {"minimize on exit without a tray host", false, true, false, {"exit"}, 1, 1},
        {"blocked", true, true, true, {}, 0, 0},
        {"blocked, exit", true, false, true, {}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        RecordingProxyPlatform proxy;
        setProxyPlatform(&proxy);
        f.store->app.minimizeOnExit = c.minimizeOnExit;
        const bool trayHost = c.trayHost;
        // The check is static and outlives the loop's fixture, so it holds its own copy of the
        // flag and is removed again at the end of each round.
        AppController::setTrayHostCheck([trayHost] { return trayHost; });
        // A marker value: finding 7222 in the saved configuration proves it was built from the
        // store's present state.
        f.store->patch.mixedPort = 7222;
        f.core->attached = true;
        if (c.blocked)
            f.controller->backBlock();

        f.drive(f.controller->handleBackOrExit());

        EXPECT_EQ(f.system.calls, c.system);
        // Has to stop the test on a mismatch, because the first entry is indexed right after.
        ASSERT_EQ(f.savedConfigs.size(), c.saves);
        if (c.saves) {
            EXPECT_EQ(f.savedConfigs[0].second.patchClashConfig.mixedPort, 7222);
        }
        EXPECT_EQ(f.core->count("destroy"), c.destroys);
        // The scripted core clears `attached` in destroy(), so a window that is only hidden must
        // leave it true.
        EXPECT_EQ(f.core->attached, c.destroys == 0);
        AppController::setTrayHostCheck({});
        setProxyPlatform(nullptr);
    }
    // Unblocked again, the back action works.
    ControllerFixture f;
    f.controller->backBlock();
    f.controller->unBackBlock();
    f.drive(f.controller->handleBackOrExit());
    EXPECT_EQ(f.system.calls, std::vector<std::string>{"back"});
}

// The first request is made at 0 ms and the second at 100 ms. The second restarts the 600 ms wait,
// so the write is due at 700 ms and not at 600.
TEST(AppControllerView, SettingsChangesInABurstAreWrittenOnceAfterTheLast)
{
    ControllerFixture f;
    const qint64 begin = f.time->monotonicMs();
    f.store->app.autoRun = true;
    f.controller->savePreferencesDebounce();
    f.time->advance(Millis(100));
    f.store->app.autoRun = false;
    f.store->app.silentLaunch = true;
    f.controller->savePreferencesDebounce();

    // Brings the clock to 699 ms, already past the 600 ms at which the first request alone would
    // have been written.
    f.time->advance(Millis(599));
    EXPECT_TRUE(f.savedConfigs.empty());
    f.time->advance(Millis(1));
    ASSERT_EQ(f.savedConfigs.size(), 1u);
    EXPECT_EQ(f.savedConfigs[0].first - begin, 700);
    // The document as it was when the write ran.
    EXPECT_FALSE(f.savedConfigs[0].second.appSettingProps.autoRun);
    EXPECT_TRUE(f.savedConfigs[0].second.appSettingProps.silentLaunch);
    // Goes far beyond another full wait, to show that the replaced first request does not lead to
    // a late second write.
    f.time->advance(Millis(5000));
    EXPECT_EQ(f.savedConfigs.size(), 1u);
}

TEST(AppControllerView, PruningDeletesUnreferencedFilesAndFailsWithTheFirstRefusal)
{
    ControllerFixture f;
    const Profile kept = Profile::normal("kept");
    f.store->profile = kept;
    // Script 7 is the only one the store knows, so script 8 is the stray.
    f.store->scripts = {7};
    AppPath &paths = appPath();
    auto path = [&](QCoro::Task<QString> &&task) { return f.drive(std::move(task)); };
    const QString keptProfile = path(paths.getProfilePath(QString::number(kept.id)));
    const QString strayProfile = path(paths.getProfilePath("111"));
    const QString keptProvider = path(paths.getProvidersDirPath(QString::number(kept.id)));
    // A plain file directly under the providers root, while the kept entry there is a directory
    // with a nested file; the pruning has to tell both kinds apart by their id.
    const QString strayProviderFile = path(paths.getProvidersRootPath()) + "/222";
    const QString keptScript = path(paths.getScriptPath("7"));
    const QString strayScript = path(paths.getScriptPath("8"));
    for (const auto &file : {keptProfile, strayProfile, keptProvider + "/proxies/x", strayProviderFile, keptScript,
                             strayScript})
        FileExt::safeWriteAsString(file, "data");

    f.drive(f.controller->profileList().shakingStore());

    std::vector<QString> deleted = f.core->deletedFiles;
    // Both lists are sorted because this part checks which paths were deleted, not the order of
    // deletion.
    std::sort(deleted.begin(), deleted.end());
    std::vector<QString> expected{strayProfile, strayProviderFile, strayScript};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(deleted, expected);
    for (const auto &file : {keptProfile, keptProvider + "/proxies/x", keptScript})
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

    // Two refusals: every deletion still runs, the run fails with the first refusal's text.
    for (const auto &file : {strayProfile, strayProviderFile, strayScript})
        FileExt::safeWriteAsString(file, "data");
    f.core->deletedFiles.clear();
    // For these two paths the scripted core returns the text and leaves the file in place; the
    // provider file has no entry and is really removed.
    f.core->deleteFileAnswers = {{strayProfile, "profile busy"}, {strayScript, "script busy"}};
    std::string error;
    try {
        f.drive(f.controller->profileList().shakingStore());
    } catch (const AppError &e) {
        error = e.what();
    }
    // The core records a path before it decides to refuse, so three entries mean that all three
    // deletions were tried despite the first refusal.
    EXPECT_EQ(f.core->deletedFiles.size(), 3u);
    EXPECT_FALSE(QFile::exists(strayProviderFile));
    // The scan lists the profile store before the scripts, so its refusal comes first.
    EXPECT_EQ(error, "profile busy");
}

TEST(AppControllerView, ViewFactsArriveAfterTheCurrentEvent)
{
    ControllerFixture f;
    f.controller->updateViewSize(QSizeF(800, 600));
    f.controller->updateBrightness();
    EXPECT_FALSE(f.store->viewSize.has_value());
    EXPECT_FALSE(f.store->brightness.has_value());
    // Moving by 0 ms runs what is due now without letting time pass, which stands for the end of
    // the current event.
    f.time->advance(Millis(0));
    EXPECT_EQ(f.store->viewSize, QSizeF(800, 600));
    EXPECT_TRUE(f.store->brightness.has_value());
}

TEST(AppControllerView, LocalAddressIsClearedThenReadAfterTheDelay)
{
    ControllerFixture f;
    bool done = false;
    auto run = markDone(f.controller->updateLocalIp(), done);
    // The old address is cleared inside the call itself, before any time has passed, so a stale
    // one is not shown during the wait.
    EXPECT_EQ(f.store->localIpEvents, std::vector<std::optional<std::string>>{std::nullopt});
    f.time->advance(Millis(299));
    EXPECT_FALSE(done);
    // 299 ms plus 1 ms: the new address is read at 300 ms.
    f.time->advance(Millis(1));
    EXPECT_TRUE(done);
    ASSERT_EQ(f.store->localIpEvents.size(), 2u);
    EXPECT_TRUE(f.store->localIpEvents[1].has_value());
    f.drive(std::move(run));
}

TEST(AppControllerView, AddressCheckOnlyWhenNoneIsKnownAndNoneRuns)
{
    struct Case
    {
        const char *name;
        // The first value tells whether a lookup is running, the second holds the address found,
        // if any. Either one is enough to prevent a new check.
        NetworkDetectionState state;
        int checks;
    };
    const std::vector<Case> cases{
        {"lookup running", {true, std::nullopt}, 0},
        {"address shown", {false, IpInfo{}}, 0},
        {"nothing known", {false, std::nullopt}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        f.store->detection = c.state;
        f.controller->tryCheckIp();
        EXPECT_EQ(f.store->checkIpNum, c.checks);
    }
}

TEST(AppControllerView, PagesAndAutoApply)
{
    ControllerFixture f;
    f.controller->toPage(PageLabel::profiles);
    EXPECT_EQ(f.store->page, PageLabel::profiles);
    f.controller->toPage(PageLabel::tools);
    EXPECT_EQ(f.store->page, PageLabel::tools);

    // After an edit the apply waits for the current event to end, then applies unforced.
    f.store->profile = Profile::normal("edited");
    f.global->last = SetupState{};
    f.controller->profileList().autoApplyProfile();
    EXPECT_TRUE(f.core->calls.empty());
    f.time->advance(Millis(0));
    // The setup passes through a worker that reports back by a real event, so the clock alone is
    // not enough and the event loop has to turn until the call arrives.
    EXPECT_TRUE(waitUntil([&] { return f.core->count("setupConfig") == 1; }));
    // Not silent: the proxies page shows its busy indicator.
    EXPECT_EQ(f.store->loadingEvents.front(), "start");
}
