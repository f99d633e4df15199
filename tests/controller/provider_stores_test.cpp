#include <gtest/gtest.h>

#include "controller/provider_stores.h"
#include "database/database.h"
#include "database/profiles_dao.h"
#include "database/rules_dao.h"
#include "providers/app_state_providers.h"
#include "providers/database_providers.h"
#include "providers/family_providers.h"
#include "providers/settings_providers.h"
#include "providers/tray_state_providers.h"
#include "support/async_test.h"
#include "support/temp_app_path.h"

#include "controller_fixture.h"
#include "support/controller_wiring.h"

// The controller on the application's real providers and a real database file: what it writes is
// what the screens read.
TEST(ProviderStores, ControllerStateReachesTheProviders)
{
    ScopedVirtualScheduler time; // outlives every timer the providers start
    ScopedTempAppPath env;
    Database db{env.paths()};
    Profile profile = Profile::normal("main");
    profile.selectedMap = {{"Proxy", "hk"}};
    runTask(db.profilesDao().setAll({profile}));
    runTask(db.rulesDao()._put(Rule{8, "DOMAIN,added.example,DIRECT", std::nullopt}));
    state::ProviderContainer c{{databaseProvider.overrideWithValue(&db), appPathProvider.overrideWithValue(&env.paths()),
                                currentProfileIdProvider.overrideWithValue(profile.id)}};
    auto keepProfiles = c.listen(profilesProvider, [](const auto &) {});
    ControllerStores stores = providerStores(c);
    ASSERT_TRUE(waitUntil([&] {
        c.flush();
        return stores.profiles->currentProfile().has_value();
    }));

    auto core = std::make_shared<ScriptedCore>();
    core->configPath = env.home() + "/config.yaml";
    core->profileConfig = Json::parse(R"({"proxies":[],"rules":["MATCH,DIRECT"]})");
    Group selector;
    selector.name = "Proxy";
    selector.all = {Proxy{"hk", "Shadowsocks", std::nullopt, std::nullopt}};
    core->groups = {selector};
    auto global = std::make_shared<RecordingGlobal>();
    AppController::Dependencies deps;
    deps.core = core;
    deps.stores = stores;
    deps.global = global;
    deps.defaultUA = "UA";
    AppController controller(withInstalledPreferences(std::move(deps)));

    // Connected and initialised: the status the dashboard shows.
    EXPECT_TRUE(driveOnVirtualTime(*time, controller.coreLifecycle().restartCore()));
    EXPECT_EQ(c.read(coreStatusProvider), CoreStatus::connected);
    // The restart applied the profile with its selections and the rule added in the database.
    ASSERT_EQ(core->seenConfigs.size(), 1u);
    EXPECT_NE(core->seenConfigs[0].find("DOMAIN,added.example,DIRECT"), std::string::npos) << core->seenConfigs[0];
    EXPECT_EQ(core->lastParams.selectedMap, profile.selectedMap);
    ASSERT_TRUE(global->last.has_value());
    EXPECT_EQ(global->last->addedRules.size(), 1u);
    EXPECT_EQ(c.read(checkIpNumProvider), 1);
    EXPECT_EQ(c.read(groupsProvider), core->groups);

    // Started, then stopped: run time, traffic and the derived start flag follow.
    runTask(controller.updateStatus(true, true));
    EXPECT_TRUE(c.read(isStartProvider));
    EXPECT_EQ(c.read(trafficsProvider).list().size(), 1u);
    runTask(controller.updateStatus(false));
    EXPECT_FALSE(c.read(isStartProvider));
    EXPECT_TRUE(c.read(trafficsProvider).list().empty());
    EXPECT_EQ(c.read(totalTrafficProvider), Traffic{});

    // A refused TUN authorisation switches TUN off in the kernel settings.
    c.notifier(patchClashConfigProvider).update([](const ClashConfig &p) {
        auto next = p;
        next.tun.enable = true;
        return next;
    });
    RecordingSystem system;
    system.authorizeAnswer = AuthorizeCode::error;
    setSystemFacade(&system);
    EXPECT_FALSE(runTask(controller.coreLifecycle().requestAdmin(true)).isSuccess());
    setSystemFacade(nullptr);
    EXPECT_FALSE(c.read(patchClashConfigProvider).tun.enable);
    EXPECT_FALSE(c.read(realTunEnableProvider));
}
