// What the application services own and install as the process's for exactly their life: the
// run's file locations and debouncer (handed to the controller, its core gateway and the screens),
// the HTTP layer, the helper's ping on it, the secrets' store and the run's global state (handed to
// the controller and the screens). What was installed before is back once they are gone, so no
// leaf can reach a run that has ended.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "common/app_error.h"
#include "common/debouncer.h"
#include "common/secure_store.h"
#include "controller/app_controller.h"
#include "controller/controller_global.h"
#include "controller/global_state.h"
#include "controller/screen_host.h"
#include "request/helper_ping.h"
#include "request/request.h"
#include "screen_services/screen_services.h"
#include "shell/app_services.h"
#include "support/async_test.h"
#include "support/temp_app_path.h"
TEST(AppServicesInstalls, TheRunsFileLocationsAndDebouncerForTheirLife)
{
    ScopedTempAppPath env;
    InMemorySecureStore secrets;
    AppPath *before = &appPath();
    Debouncer *debouncerBefore = &debouncer();
    QTemporaryDir runRoot;
    AppPath runPaths(std::make_shared<TempAppPathPlatform>(runRoot.path()));
    {
        AppServices::Options options{&runPaths, nullptr, {}};
        options.secureStore = &secrets;
        AppServices services(std::move(options));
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
    EXPECT_THROW(globalState(), AppError);
    EXPECT_THROW(ScreenServices{}.startDebouncer(), AppError);
    setDebouncer(debounce);
    setAppPath(paths);
}

TEST(AppServicesInstalls, TheHttpLayerHelperPingAndSecretsAreTheServicesForTheirLife)
{
    ScopedTempAppPath env;
    InMemorySecureStore secrets;
    {
        AppServices::Options options{&env.paths(), nullptr, {}};
        options.secureStore = &secrets;
        AppServices services(std::move(options));
        EXPECT_EQ(&request(), &services.request());
        EXPECT_EQ(&helperPing(), &services.helperPing());
        EXPECT_EQ(&secureStore(), &secrets);
        EXPECT_EQ(&services.secureStore(), &secrets);
        // Until the load hands it the controller's decision, the layer goes direct.
        EXPECT_FALSE(services.request().overrides());
        EXPECT_EQ(services.request().proxyFor(QUrl("http://sub.example/doc")).type(), QNetworkProxy::NoProxy);
    }
    EXPECT_THROW(request(), AppError);
    EXPECT_THROW(helperPing(), AppError);
    EXPECT_THROW(secureStore(), AppError);
}

TEST(AppServicesInstalls, ServicesHandedNoSecretsStoreUseThisMachinesFileStore)
{
    ScopedTempAppPath env;
    AppServices services(AppServices::Options{&env.paths(), nullptr, {}});
    auto *machine = dynamic_cast<FileSecureStore *>(&secureStore());
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->filePath(), FileSecureStore(FileSecureStore::defaultFolder()).filePath());
}

namespace {

// The notices a run's screens were asked to show.
class NoticeHost final : public ScreenHost
{
public:
    bool hasMountedContext() const override { return true; }
    QCoro::Task<std::optional<QVariant>> showCommonDialog(CommonDialogRequest) override { co_return std::nullopt; }
    void showNotifier(const std::string &text, const QVariant &) override { notices.push_back(text); }
    void launchUrl(const std::string &) override {}
    std::vector<std::string> notices;
};

} // namespace

TEST(AppServicesInstalls, TheRunsGlobalStateIsItsOwnHandedOnAndInstalledForItsLife)
{
    ScopedTempAppPath env;
    InMemorySecureStore secrets;
    NoticeHost host;
    {
        AppServices::Options options{&env.paths(), &host, {}};
        options.secureStore = &secrets;
        AppServices services(std::move(options));
        EXPECT_EQ(&globalState(), &services.global());
        runTask(services.load());
        EXPECT_FALSE(services.global().beforeInit);
        EXPECT_EQ(services.global().screenHost(), &host);
        // The controller and the screens tell the user through this run's global state.
        services.controller().global().showNotifier("from the controller");
        const ScreenServices screens = services.screenServices();
        screens.tell("from the screens");
        EXPECT_EQ(host.notices, (std::vector<std::string>{"from the controller", "from the screens"}));
        ASSERT_TRUE(screens.packageInfo);
        EXPECT_EQ(screens.packageInfo, &services.global().packageInfo);
        EXPECT_EQ(screens.version(), services.global().packageInfo.version);
    }
    EXPECT_THROW(globalState(), AppError);
}
