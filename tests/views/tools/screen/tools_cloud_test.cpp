// The "Mine" page's cloud rows against the operator stand-in (two origins behind mirrors that
// publish the remote configuration): clearing the remote-configuration cache forgets the chosen
// line and picks one again from a fresh configuration; the update check fetches the remote
// version and opens the download page.
#include <gtest/gtest.h>

#include "cloud/cloud_version_update.h"
#include "cloud_test_support.h"
#include "controller/global_state.h"
#include "providers/settings_providers.h"
#include "screen_services/screen_services.h"
#include "state/provider_container.h"
#include "views/config/screen/config_screen_support.h"
#include "views/tools/screen/tools_page_support.h"
#include "views/tools/qml/tools_view_model.h"

namespace {

using namespace ConfigScreen;

// Records the download pages the update check opens.
class PagePresenter final : public CloudVersionUpdatePresenter
{
public:
    bool hasContext() override { return true; }
    QCoro::Task<bool> showDialog(UpdateDialogArgs args) override
    {
        dialogs.push_back(std::move(args));
        co_return false;
    }
    QCoro::Task<void> openDownloadPage(UpdateDownloadPageArgs args) override
    {
        pages.push_back(std::move(args));
        co_return;
    }
    std::vector<UpdateDialogArgs> dialogs;
    std::vector<UpdateDownloadPageArgs> pages;
};

class ToolsCloud : public CloudFixture
{
protected:
    ToolsCloud()
    {
        prepare();
        ScreenServices services;
        services.container = &container;
        ScreenServices::install(services);
        signInDemo();
        login.setValue(true);
        login.setAccountEmail(CloudOperatorApi::kDemoEmail);
        client->baseUrl = origin(1);
        store().setString("baseUrl", origin(1));
        CloudVersionUpdate::setPresenter(&presenter);
        CloudVersionUpdate::setArm64HostForTests(false);
        global.state.packageInfo.version = "6.6.1";
    }
    ~ToolsCloud() override
    {
        EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
        CloudVersionUpdate::setPresenter(nullptr);
        CloudVersionUpdate::setArm64HostForTests(std::nullopt);
        ScreenServices::install(std::nullopt);
    }
    // The page with the running program's view-model on this container, sign-in, notices, remote
    // configuration (the client's) and cloud client.
    bool loadPage(ScreenKit::Scene &scene)
    {
        auto *model = new ToolsViewModel(&container, {}, &login, &toast, &versionStorage, client.get());
        return loadToolsPage(scene, model) && scene.find(QStringLiteral("ToolsView")) != nullptr;
    }

    state::ProviderContainer container;
    PagePresenter presenter;
    ScreenKit::WarningTrap trap;
};

TEST_F(ToolsCloud, ClearingTheRemoteCacheForgetsTheLineAndPicksOneFromAFreshConfiguration)
{
    const char *intranetKey = "dashboard_intranet_ip_visible_v1";
    store().setBool(intranetKey, true);
    CloudVersionModel cached;
    cached.data = CloudVersionData{};
    cached.data->version = "v1.0.0";
    versionStorage.model = cached;
    // The fresh configuration names only the first origin.
    Json published = cloud.defaultVersionData();
    published["version"] = "v7.0.0";
    published["loginDomains"] = Json::array({origin(0)});
    published["baseUrl"] = origin(0);
    cloud.publishVersionData(published);

    ScreenKit::Scene scene({420, 1600});
    ASSERT_TRUE(loadPage(scene)) << scene.errors().join('\n').toStdString();
    QQuickItem *row = scene.find(QStringLiteral("_CloudClearRemoteCacheItem"));
    ASSERT_TRUE(row && row->isVisible());

    // Cancelled: nothing changes.
    tap(row);
    scene.settle(50, 2000);
    ASSERT_TRUE(scene.find(QStringLiteral("ConfirmDialog")));
    answerMessage(scene, false);
    scene.settle(50, 2000);
    EXPECT_EQ(client->baseUrl, origin(1));
    EXPECT_EQ(store().getString("baseUrl"), origin(1));
    EXPECT_EQ(store().getBool(intranetKey), true);
    ASSERT_TRUE(versionStorage.data());
    EXPECT_EQ(versionStorage.data()->version, "v1.0.0");

    // Confirmed: the dashboard's choice and the cached configuration go, the remembered line is
    // dropped, and the background refresh probes the fresh configuration's domains.
    tap(row);
    scene.settle(50, 2000);
    ASSERT_TRUE(scene.find(QStringLiteral("ConfirmDialog")));
    answerMessage(scene, true);
    ASSERT_TRUE(waitUntil([&] { return !text(scene.find(QStringLiteral("snackBar"))).isEmpty(); }));
    EXPECT_EQ(text(scene.find(QStringLiteral("snackBar"))),
              QString::fromStdString(appLocalizations().cloudClearRemoteCacheDone()));
    EXPECT_FALSE(store().getBool(intranetKey).has_value());
    ASSERT_TRUE(waitUntil([&] { return client->baseUrl == origin(0) && store().getString("baseUrl") == origin(0); }, std::chrono::seconds(20)))
        << client->baseUrl;
    ASSERT_TRUE(versionStorage.data());
    EXPECT_EQ(versionStorage.data()->version, "v7.0.0");
    EXPECT_TRUE(log.contains("🗑️ 已清空本地 BaseUrl 缓存"));
}

TEST_F(ToolsCloud, TheUpdateRowFetchesTheRemoteVersionAndOpensTheDownloadPage)
{
    Json published = cloud.defaultVersionData();
    published["version"] = "v7.1.0";
    cloud.publishVersionData(published);

    ScreenKit::Scene scene({420, 1600});
    ASSERT_TRUE(loadPage(scene)) << scene.errors().join('\n').toStdString();
    QQuickItem *row = scene.find(QStringLiteral("updateRow"));
    ASSERT_TRUE(row && row->isVisible());
    tap(row);
    ASSERT_TRUE(waitUntil([&] { return !presenter.pages.empty(); }));
    EXPECT_TRUE(presenter.dialogs.empty());
    EXPECT_EQ(presenter.pages[0].latestVersion, QStringLiteral("7.1.0"));
    EXPECT_EQ(presenter.pages[0].currentVersion, QStringLiteral("6.6.1"));
    EXPECT_FALSE(presenter.pages[0].alreadyLatest);
    ASSERT_TRUE(versionStorage.data());
    EXPECT_EQ(versionStorage.data()->version, "v7.1.0");
}

} // namespace
