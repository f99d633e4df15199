// The desktop facades a host hands to the application services are the process's for exactly the
// services' life; services handed none leave the installed ones (a test's fakes) alone.
#include <gtest/gtest.h>

#include "common/app_error.h"
#include "plugins/auto_launch.h"
#include "plugins/proxy_platform.h"
#include "plugins/recording_auto_launch.h"
#include "plugins/recording_proxy_platform.h"
#include "plugins/recording_system.h"
#include "plugins/recording_tray.h"
#include "plugins/recording_window.h"
#include "plugins/system_facade.h"
#include "plugins/tray.h"
#include "plugins/window.h"
#include "shell/app_services.h"
#include "support/temp_app_path.h"

// The recording facades are declared outside the inner block because the services hold plain
// pointers to them and must be gone first.
TEST(AppServicesDesktop, TheHostsFacadesAreInstalledForTheServicesLife)
{
    ScopedTempAppPath env;
    RecordingSystem system;
    RecordingAutoLaunch launch;
    RecordingProxyPlatform proxy;
    RecordingTray recordingTray;
    RecordingWindow recordingWindow;
    DesktopFacadeSet set;
    set.system = &system;
    set.autoLaunch = &launch;
    set.proxyPlatform = &proxy;
    // The set's window is left out: a host gets its window later and hands it over through
    // installWindow, which is checked below.
    set.tray = &recordingTray;
    {
        AppServices::Options options{&env.paths(), nullptr, {}};
        options.desktop = set;
        AppServices services(std::move(options));
        EXPECT_EQ(systemFacade(), &system);
        EXPECT_EQ(autoLaunch(), &launch);
        // This accessor returns a reference, not a pointer, so identity is checked by address, and
        // after the block the check is that it is another object rather than null.
        EXPECT_EQ(&proxyPlatform(), &proxy);
        EXPECT_EQ(tray(), &recordingTray);
        EXPECT_EQ(window(), nullptr) << "no window until the host has one";
        services.installWindow(&recordingWindow);
        EXPECT_EQ(window(), &recordingWindow);
    }
    EXPECT_EQ(systemFacade(), nullptr);
    EXPECT_EQ(autoLaunch(), nullptr);
    EXPECT_EQ(tray(), nullptr);
    EXPECT_EQ(window(), nullptr);
    EXPECT_NE(&proxyPlatform(), &proxy) << "the desktop's own proxy platform is in force again";
}

// The fakes are installed before the services start and must still be there during and after their
// life.
TEST(AppServicesDesktop, ServicesHandedNoFacadesLeaveTheInstalledOnes)
{
    ScopedTempAppPath env;
    RecordingSystem system;
    RecordingWindow recordingWindow;
    setSystemFacade(&system);
    setWindow(&recordingWindow);
    {
        AppServices services(AppServices::Options{&env.paths(), nullptr, {}});
        EXPECT_EQ(systemFacade(), &system);
        EXPECT_EQ(window(), &recordingWindow);
        // Services that were handed no desktop set refuse a window too, and the throw leaves the
        // installed one in place.
        EXPECT_THROW(services.installWindow(&recordingWindow), AppError);
    }
    EXPECT_EQ(systemFacade(), &system);
    EXPECT_EQ(window(), &recordingWindow);
    // The slots are global to the process while the fakes live on this stack, so they are emptied
    // before the fakes go; later tests would otherwise find dangling pointers.
    setWindow(nullptr);
    setSystemFacade(nullptr);
}
