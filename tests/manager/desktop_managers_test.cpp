#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <string>
#include <vector>

#include "common/render.h"
#include "desktop_fixture.h"
#include "manager/app_state_manager.h"
#include "manager/connectivity_manager.h"
#include "manager/tray_manager.h"
#include "models/copy_with.h"
#include "plugins/local_tray.h"
#include "plugins/recording_tray_backend.h"
#include "plugins/tray.h"
#include "providers/group_state_providers.h"
#include "providers/network_detection.h"
#include "providers/tray_state_providers.h"

namespace {

using T = ConnectionType;

// A connectivity facility the test drives.
class FakeConnectivity final : public Connectivity
{
public:
    void setListener(Listener l) override { listener = std::move(l); }
    // Calls the stored listener directly, so a manager must have subscribed first.
    void fire(const std::vector<ConnectionType> &types) { listener(types); }
    Listener listener;
};

// Makes its own tray the process-wide one for as long as the fixture lives. The destructor body
// resets the pointer before the members go, so it never refers to a destroyed tray.
struct TrayFixture : DesktopFixture
{
    TrayFixture() { setTray(&tray); }
    ~TrayFixture() { setTray(nullptr); }

    // Must stay above the tray, which is built on this backend and has to be destroyed before it.
    RecordingTrayBackend backend;
    LocalTray tray{backend};
};

} // namespace

TEST(TrayManager, StateChangesUpdateTheTrayAndItsEventsAct)
{
    TrayFixture f;
    TrayManager manager(*f.container, *f.controller, &f.tray);
    f.advance(Millis(10));
    EXPECT_TRUE(f.backend.calls.empty()) << "the first update is the controller's, not the listener's";
    EXPECT_EQ(f.backend.listener, &manager);

    // The controller's start-up update, then a change of the mode: the icon and menu follow.
    runTask(f.controller->updateTray());
    f.container->notifier(patchClashConfigProvider).update([](const ClashConfig &c) {
        return copyWith(c, [](ClashConfig &k) { k.mode = Mode::global; });
    });
    f.advance(Millis(10));
    // The checks below find items by position: with these 11 entries, index 4 is Global and index
    // 5 is Direct.
    ASSERT_EQ(f.backend.menu.size(), 11u);
    EXPECT_TRUE(f.backend.menu[4].checked) << "Global is checked";
    const auto calls = f.backend.calls.size();
    // Switching the language is a change of the tray state too: the menu is labelled again.
    f.container->notifier(appSettingProvider).update([](const AppSettingProps &p) {
        return copyWith(p, [](AppSettingProps &a) { a.locale = "zh_CN"; });
    });
    f.advance(Millis(10));
    EXPECT_GT(f.backend.calls.size(), calls);

    // Left click shows the window; right click opens the menu.
    f.backend.listener->onTrayClick(TrayListener::Click::leftDown);
    // The release adds nothing: pressing and releasing the left button gives a single "show" in
    // the window's calls.
    f.backend.listener->onTrayClick(TrayListener::Click::leftUp);
    f.backend.listener->onTrayClick(TrayListener::Click::rightDown);
    f.advance(Millis(10));
    EXPECT_EQ(f.window.calls, std::vector<std::string>{"show"});
    EXPECT_EQ(f.backend.calls.back(), "popUp");

    // Choosing "Direct" runs its action; an id of no current item does nothing.
    const auto direct = f.backend.menu[5];
    // The item was copied out of the menu, since running its action changes the mode and with it
    // the menu the backend holds.
    f.backend.listener->onTrayMenuItem(direct.id);
    EXPECT_EQ(f.read(patchClashConfigProvider).mode, Mode::direct);
    f.backend.listener->onTrayMenuItem(direct.id + 100000);
    EXPECT_EQ(f.read(patchClashConfigProvider).mode, Mode::direct);
    // Rendering must still be running after the window was shown.
    EXPECT_FALSE(render().isPaused());
}

TEST(TrayManager, TheCopyItemPutsTheProxyCommandOnTheClipboard)
{
    TrayFixture f;
    f.container->notifier(patchClashConfigProvider).update([](const ClashConfig &c) {
        return copyWith(c, [](ClashConfig &k) { k.mixedPort = 7890; });
    });
    TrayManager manager(*f.container, *f.controller, &f.tray);
    runTask(f.controller->updateTray());
    // Counted from the end of the menu. The label check that follows stops the test if the layout
    // shifts, before some other item's action is run.
    const auto copy = f.backend.menu[f.backend.menu.size() - 3];
    ASSERT_EQ(copy.label, "Copying environment variables");
    f.backend.listener->onTrayMenuItem(copy.id);
    // The port is the mixedPort set at the start of the test.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "set $env:all_proxy=http://127.0.0.1:7890");
}

TEST(ConnectivityManager, AddressCheckOnlyWhenVpnPresenceStaysTheSame)
{
    struct Case
    {
        const char *name;
        std::vector<std::vector<ConnectionType>> events;
        // Running totals rather than checks per event: {1, 1, 2, 2} means that the first and third
        // events raised one.
        std::vector<int> checksAfterEach;
    };
    // Before the first event the state counts as "no VPN", so plain wifi raises a check at once
    // while ethernet with a VPN does not. In the first case the second and fourth events flip VPN
    // presence and add nothing; the third repeats it and adds one. Going from ethernet to none
    // leaves the presence unchanged, so it counts.
    const std::vector<Case> cases{
        {"wifi, wifi+vpn, wifi+vpn, wifi", {{T::wifi}, {T::wifi, T::vpn}, {T::wifi, T::vpn}, {T::wifi}}, {1, 1, 2, 2}},
        {"first event with a VPN", {{T::ethernet, T::vpn}}, {0}},
        {"no VPN twice", {{T::ethernet}, {T::none}}, {1, 2}},
    };
    for (const auto &c : cases) {
        FakeConnectivity source;
        int refreshes = 0;
        int checks = 0;
        {
            // The first callback refreshes the local address, the second asks for the address
            // check. The inner scope ends the manager before the totals and the unsubscription are
            // checked.
            ConnectivityManager manager(&source, ConnectivityCallback([&] { ++refreshes; }, [&] { ++checks; }));
            ASSERT_TRUE(source.listener) << c.name;
            for (std::size_t i = 0; i < c.events.size(); ++i) {
                source.fire(c.events[i]);
                EXPECT_EQ(checks, c.checksAfterEach[i]) << c.name << " event " << i;
            }
        }
        EXPECT_EQ(refreshes, static_cast<int>(c.events.size())) << c.name << ": every event refreshes the local address";
        EXPECT_FALSE(source.listener) << c.name << ": the subscription ends with the manager";
    }
}

TEST(ConnectivityManager, TheControllerCallbackRefreshesTheLocalAddressAndRaisesTheCheck)
{
    DesktopFixture f;
    FakeConnectivity source;
    ConnectivityManager manager(&source, ConnectivityCallback::forController(*f.controller));
    // The provider holds a counter that is raised to request a check, so the test compares against
    // its starting value.
    const auto before = f.read(checkIpNumProvider);
    source.fire({T::wifi});
    EXPECT_EQ(f.read(checkIpNumProvider), before + 1);
    // The local address is not read on the spot; 400 ms of virtual time is enough for the one
    // read.
    f.advance(Millis(400));
    EXPECT_EQ(f.localIpReads, 1);
    source.fire({T::wifi, T::vpn});
    // The VPN has just appeared, so the counter stays put, yet the local address is read a second
    // time below.
    EXPECT_EQ(f.read(checkIpNumProvider), before + 1);
    f.advance(Millis(400));
    EXPECT_EQ(f.localIpReads, 2);
}

// The settings save has one listener, the application services' (both hosts build them; their
// save after a burst is shown by the end-to-end port-change tests): the manager adds no second one.
TEST(AppStateManager, LeavesTheSettingsSaveToTheServicesAndRefreshesGroupsForTheProxiesPage)
{
    DesktopFixture f;
    AppStateManager manager({f.container.get(), f.controller.get(), {}, true});
    // Four port changes, 100 ms apart, imitate a burst of edits.
    for (int port = 7891; port < 7895; ++port) {
        f.container->notifier(patchClashConfigProvider).update([port](const ClashConfig &c) {
            return copyWith(c, [port](ClashConfig &k) { k.mixedPort = port; });
        });
        f.advance(Millis(100));
    }
    // Leaves a delayed save a full second to come due, so that zero saves means none was scheduled
    // within that time.
    f.advance(Millis(1000));
    EXPECT_EQ(f.saves, 0);

    // Drops calls recorded so far, so that the count below belongs to the page change.
    f.scripted->calls.clear();
    f.container->notifier(currentPageLabelProvider).setState(PageLabel::proxies);
    f.advance(Millis(1000));
    EXPECT_EQ(std::count(f.scripted->calls.begin(), f.scripted->calls.end(), "getProxiesGroups"), 1);
}

TEST(AppStateManager, ReturnFromTheBackgroundChecksTheAddressAndRunsTheResumeHook)
{
    DesktopFixture f;
    int resumes = 0;
    AppStateManager manager({f.container.get(), f.controller.get(), [&] { ++resumes; }, true});
    // The last check found no address and none is running.
    auto keep = f.container->listen(networkDetectionProvider, [](const NetworkDetectionState &) {});
    f.container->notifier(networkDetectionProvider).setState(NetworkDetectionState{false, std::nullopt});
    const auto start = f.read(checkIpNumProvider);

    // A resume without an earlier hide only checks the address.
    manager.onLifecycle(AppLifecycle::resumed);
    EXPECT_EQ(f.read(checkIpNumProvider), start) << "after the next frame, not at once";
    f.advance(Millis(10));
    EXPECT_EQ(f.read(checkIpNumProvider), start + 1);
    EXPECT_EQ(resumes, 0);

    // Losing focus and then being hidden is one trip to the background: the hook runs once on
    // return.
    manager.onLifecycle(AppLifecycle::inactive);
    manager.onLifecycle(AppLifecycle::hidden);
    manager.onLifecycle(AppLifecycle::resumed);
    f.advance(Millis(10));
    EXPECT_EQ(f.read(checkIpNumProvider), start + 2);
    EXPECT_EQ(resumes, 1);

    // With an address known, a return from the background runs the hook but checks nothing.
    IpInfo known;
    known.ip = "198.51.100.7";
    f.container->notifier(networkDetectionProvider).setState(NetworkDetectionState{false, known});
    // Paused counts as having been in the background, just as hidden does.
    manager.onLifecycle(AppLifecycle::paused);
    manager.onLifecycle(AppLifecycle::resumed);
    f.advance(Millis(10));
    EXPECT_EQ(resumes, 2);
    EXPECT_EQ(f.read(checkIpNumProvider), start + 2);

    struct Case
    {
        bool visible, minimised, active;
        AppLifecycle state;
    };
    // Visibility is judged first: an invisible window is hidden even when active, and a minimised
    // one is hidden though it counts as visible. Only for a window that is really on screen does
    // activity choose between resumed and inactive.
    for (const auto &c : std::vector<Case>{{false, false, true, AppLifecycle::hidden},
                                           {true, true, false, AppLifecycle::hidden},
                                           {true, false, true, AppLifecycle::resumed},
                                           {true, false, false, AppLifecycle::inactive}})
        EXPECT_EQ(AppStateManager::lifecycleOf(c.visible, c.minimised, c.active), c.state);
}

TEST(AppStateManager, TheAddressCheckStartsWhenTheDashboardShowsItsCard)
{
    DesktopFixture f;
    int lookups = 0;
    // checkIp() gives access to a replaceable process-wide function. The replacement refers to the
    // local counter, so the saved one must be put back before this test returns.
    const auto saved = NetworkDetection::checkIp();
    NetworkDetection::checkIp() = [&](CancelToken) -> QCoro::Task<Result<IpInfo>> {
        ++lookups;
        co_return Result<IpInfo>{};
    };
    {
        // The network detection card is the only widget, so the card condition is met from the
        // start and initialisation is the one still open.
        f.container->notifier(appSettingProvider).update([](const AppSettingProps &p) {
            return copyWith(p, [](AppSettingProps &a) { a.dashboardWidgets = {DashboardWidget::networkDetection}; });
        });
        AppStateManager manager({f.container.get(), f.controller.get(), {}, true});
        f.controller->addCheckIp();
        f.advance(Millis(1000));
        EXPECT_EQ(lookups, 0) << "not before the application is initialised";
        // No new request is made here: becoming initialised is enough to start the first lookup.
        f.container->notifier(initProvider).setState(true);
        f.advance(Millis(1000));
        EXPECT_EQ(lookups, 1);
        f.controller->addCheckIp();
        f.advance(Millis(1000));
        EXPECT_EQ(lookups, 2);
        f.container->notifier(appSettingProvider).update([](const AppSettingProps &p) {
            return copyWith(p, [](AppSettingProps &a) { a.dashboardWidgets = {}; });
        });
        // The same request that caused a lookup a moment ago now has no effect, as the card has
        // been taken off the dashboard.
        f.controller->addCheckIp();
        f.advance(Millis(1000));
        EXPECT_EQ(lookups, 2) << "no card, no check";
    }
    // Runs after the manager's scope has closed, so the manager works with the counting function
    // for its whole life.
    NetworkDetection::checkIp() = saved;
}
