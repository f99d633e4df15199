// The file locations and the debouncer of a run are the application services' own: installed as
// the process's for exactly their life, handed to the controller, its core gateway and the screens,
// and what was installed before is back once they are gone.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "common/app_error.h"
#include "common/debouncer.h"
#include "controller/app_controller.h"
#include "screen_services/screen_services.h"
#include "shell/app_services.h"
#include "support/async_test.h"
#include "support/temp_app_path.h"

TEST(AppServicesInstalls, TheRunsFileLocationsAndDebouncerForTheirLife)
{
    ScopedTempAppPath env;
    ScopedSecureStore secrets;
    AppPath *before = &appPath();
    Debouncer *debouncerBefore = &debouncer();
    QTemporaryDir runRoot;
    AppPath runPaths(std::make_shared<TempAppPathPlatform>(runRoot.path()));
    {
        AppServices services(AppServices::Options{&runPaths, nullptr, {}});
        EXPECT_EQ(&appPath(), &runPaths);
        EXPECT_EQ(&services.paths(), &runPaths);
        EXPECT_EQ(&debouncer(), &services.debouncer());
        EXPECT_NE(&services.debouncer(), debouncerBefore);

        runTask(services.load());
        EXPECT_EQ(&services.controller().paths(), &runPaths);
        const ScreenServices screens = services.screenServices();
        EXPECT_EQ(screens.debouncer, &services.debouncer());
        EXPECT_EQ(&screens.startDebouncer(), &services.debouncer());
        // The settings and the database of this run are in its own folder.
        EXPECT_TRUE(QFileInfo::exists(runTask(runPaths.databasePath())));
        EXPECT_FALSE(QFileInfo::exists(runTask(before->databasePath())));
    }
    EXPECT_EQ(&appPath(), before);
    EXPECT_EQ(&debouncer(), debouncerBefore);
}

TEST(AppServicesInstalls, NothingInstalledIsAnErrorNotADefault)
{
    AppPath *paths = setAppPath(nullptr);
    Debouncer *debounce = setDebouncer(nullptr);
    EXPECT_THROW(appPath(), AppError);
    EXPECT_THROW(debouncer(), AppError);
    EXPECT_THROW(ScreenServices{}.startDebouncer(), AppError);
    setDebouncer(debounce);
    setAppPath(paths);
}
