/*
 * Checks what attaching the controller does at start-up: bringing up the core, the first setup,
 * the auto-run, TUN authorisation, and the state of window, tray and auto-launch. Recorders stand
 * in for the desktop parts and note each call, and the settings are put into the store before
 * attach because start-up reads them then. A controller can be attached once, so each case builds
 * a fresh fixture. The later tests cover a start that must not be lost or doubled, and preferences
 * that cannot be read.
 */
#include <gtest/gtest.h>

#include "common/file_ext.h"
#include "l10n/app_localizations.h"
#include "plugins/recording_auto_launch.h"
#include "plugins/recording_proxy_platform.h"
#include "plugins/recording_tray.h"
#include "plugins/recording_window.h"

#include "controller_fixture.h"

namespace {

// Adds recorders for the desktop parts that start-up touches. They are installed as plain pointers
// to members, so they are valid only while the fixture lives.
struct AttachFixture : ControllerFixture
{
    RecordingWindow recordingWindow;
    RecordingTray recordingTray;
    RecordingAutoLaunch recordingLaunch;
    RecordingProxyPlatform proxyPlatform;
    AttachFixture()
    {
        setWindow(&recordingWindow);
        setTray(&recordingTray);
        setAutoLaunch(&recordingLaunch);
        setProxyPlatform(&proxyPlatform);
    }
    ~AttachFixture()
    {
        // The destructor's body runs before the members are destroyed, so the shared pointers are
        // cleared while the recorders still exist.
        setWindow(nullptr);
        setTray(nullptr);
        setAutoLaunch(nullptr);
        setProxyPlatform(nullptr);
    }
};

} // namespace

TEST(AppControllerAttach, StartUpOrderAndItsOutcomes)
{
    // The first fields are the settings and answers that start-up meets, the later ones what it
    // must leave behind; proxying stands for a run time being set.
    struct Case
    {
        const char *name;
        bool autoRun;
        bool silent;
        std::string preload; // the core's start failure, empty when it starts
        bool tunSetting;
        AuthorizeCode authorize;
        bool proxying;
        int setups;
        std::vector<std::string> window;
        bool realTun;
    };
    // Without a core the auto-run neither sets up nor starts, but the window still appears. A
    // refused TUN costs only TUN itself: the setup is still made once.
    const std::vector<Case> cases{
        {"auto-run", true, false, "", false, AuthorizeCode::none, true, 1, {"show"}, false},
        {"apply only, silent", false, true, "", false, AuthorizeCode::none, false, 1, {"hide"}, false},
        {"no core", true, false, "Core startup failed: missing executable", false, AuthorizeCode::none, false, 0, {"show"}, false},
        {"TUN authorised", false, false, "", true, AuthorizeCode::none, false, 1, {"show"}, true},
        {"TUN refused", false, false, "", true, AuthorizeCode::error, false, 1, {"show"}, false},
    };
    for (const auto &c : cases) {
        AttachFixture f;
        f.store->app.autoRun = c.autoRun;
        f.store->app.silentLaunch = c.silent;
        // The same in every case, so the auto-launch status must be passed on as true whatever
        // else fails.
        f.store->app.autoLaunch = true;
        f.store->patch.tun.enable = c.tunSetting;
        f.system.authorizeAnswer = c.authorize;
        f.core->preloadAnswer = c.preload;
        f.drive(f.controller->attach());
        EXPECT_TRUE(f.controller->isAttached()) << c.name;
        EXPECT_TRUE(f.store->init) << c.name; // in every case
        EXPECT_EQ(f.store->runTime.has_value(), c.proxying) << c.name;
        EXPECT_EQ(f.core->count("setupConfig"), c.setups) << c.name;
        EXPECT_EQ(f.recordingWindow.calls, c.window) << c.name;
        EXPECT_EQ(f.recordingTray.calls, std::vector<std::string>{"update"}) << c.name;
        EXPECT_EQ(f.recordingLaunch.calls, std::vector<std::string>{"updateStatus(true)"}) << c.name;
        EXPECT_EQ(f.store->realTun, c.realTun) << c.name;
        EXPECT_EQ(f.store->patch.tun.enable, c.realTun) << c.name; // a refused TUN is switched off
        // Authorisation is asked for only when the TUN setting is on; in the other cases the
        // system must not be called at all.
        EXPECT_TRUE(f.system.calls.empty() || c.tunSetting) << c.name;
        if (!c.preload.empty()) {
            EXPECT_EQ(f.global->notices, std::vector<std::string>{c.preload}) << c.name;
        }
    }
}

TEST(AppControllerAttach, SecondAttachFailsAndAStartDuringStartUpIsNotRepeated)
{
    AttachFixture f;
    f.store->app.autoRun = true;
    f.global->pending = false; // the start button was pressed while start-up ran
    f.drive(f.controller->attach());
    EXPECT_FALSE(f.store->runTime.has_value());
    // With the start already taken over by the button, start-up leaves the setup to it as well.
    EXPECT_EQ(f.core->count("setupConfig"), 0);
    EXPECT_THROW(f.drive(f.controller->attach()), AppError);
    // The second attach is refused before it reaches the core, so the count is still that of the
    // first.
    EXPECT_EQ(f.core->count("preload"), 1);
}

// A first setup that never reaches the core (the profile's document cannot be read) must not lose the
// auto-run start for the whole session: the next setup that reaches the core starts proxying, once,
// unless the user started or stopped in between.
TEST(AppControllerAttach, AnAutoRunWhoseFirstSetupFailedStartsWithTheNextSetup)
{
    for (const bool userStopsFirst : {false, true}) {
        AttachFixture f;
        f.store->app.autoRun = true;
        f.store->profile = Profile::normal("main");
        // The setup reads the config first, so this failure ends it before anything is sent to the
        // core.
        f.core->getConfigThrows = true;
        f.drive(f.controller->attach());
        EXPECT_EQ(f.core->count("setupConfig"), 0);
        EXPECT_FALSE(f.store->runTime.has_value());

        f.core->getConfigThrows = false;
        // A stop by the user counts as a decision and cancels the start that auto-run still had
        // open.
        if (userStopsFirst)
            f.drive(f.controller->updateStatus(false));
        f.drive(f.controller->applyProfile(true));
        // The second apply shows that the start is used up: two setups reach the core, but
        // handleStart is called once.
        f.drive(f.controller->applyProfile(true));
        EXPECT_EQ(f.core->count("setupConfig"), 2) << userStopsFirst;
        EXPECT_EQ(f.store->runTime.has_value(), !userStopsFirst) << userStopsFirst;
        EXPECT_EQ(std::count(f.global->calls.begin(), f.global->calls.end(), "handleStart"), userStopsFirst ? 0 : 1)
            << userStopsFirst;
    }
}

// The question about an unreadable store ends the application whatever the answer.
TEST(AppControllerAttach, UnreadablePreferencesAskAndEnd)
{
    for (const bool confirmed : {true, false}) {
        AttachFixture f;
        f.preferencesReadable = false;
        f.global->messageAnswer = confirmed;
        const QString store = runTask(appPath().sharedPreferencesPath());
        // The file has to exist beforehand, or the check on its deletion would pass without
        // anything being deleted.
        FileExt::safeWriteAsString(store, "{broken");
        std::vector<std::string> exits;
        // Records the exit, so that its number can be checked after the attach has ended.
        f.system.onExit = [&] { exits.push_back("exit"); };
        f.drive(f.controller->attach());
        EXPECT_EQ(f.global->messages, std::vector<std::string>{"tip: " + appLocalizations().cacheCorrupt()});
        // Only a confirmed question deletes the store; a refusal leaves the file as it was.
        EXPECT_EQ(QFile::exists(store), !confirmed);
        EXPECT_EQ(exits, std::vector<std::string>{"exit"});
        // The start-up ends with the question: no core is brought up for an application that is
        // on its way out.
        EXPECT_EQ(f.core->count("preload") + f.core->count("getIsInit") + f.core->count("init"), 0) << confirmed;
    }
}
