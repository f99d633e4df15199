// Two QML engines in one process, each with the services of its own running application: every
// view-model QML creates finds its engine's services, also for what it builds when QML begins it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../dashboard_fixture.h"
#include "cloud/vip_state.h"
#include "dashboard_screen_support.h"
#include "support/qt_printers.h"
#include "support/temp_app_path.h"

namespace {

// One view-model of each way of taking the services: a card that subscribes (traffic), one that
// builds its state (outbound mode), a cloud page that watches the plan (store) and one that reads
// the sign-in once (tools).
constexpr const char *kModels = R"(
import QtQuick
import Orvane.Dashboard
import Orvane.CloudStore
import Orvane.Tools
Item {
    property TrafficUsageViewModel traffic: TrafficUsageViewModel {}
    property OutboundModeViewModel mode: OutboundModeViewModel {}
    property CloudVipStoreViewModel store: CloudVipStoreViewModel {}
    property ToolsViewModel tools: ToolsViewModel {}
}
)";

struct Application
{
    Application(DashboardWorld &world, double up, Mode mode, const std::string &plan, bool signedIn) : world(world)
    {
        auto &c = *world.container;
        c.notifier(totalTrafficProvider).setState(Traffic{up, 0});
        c.notifier(patchClashConfigProvider).update([mode](const ClashConfig &old) {
            ClashConfig next = old;
            next.mode = mode;
            return next;
        });
        VipModel vip;
        vip.state = VipState::normal;
        vip.planName = plan;
        c.notifier(vipProvider).setState(vip);
        world.login.setValue(signedIn);
        c.flush();
    }
    DashboardWorld &world;
};

// The settings and profile pages' view-models: a field that binds when QML completes it, a dialog
// that reads its texts when QML begins it, and the profiles list that subscribes then.
constexpr const char *kPages = R"(
import QtQuick
import Orvane.Config
import Orvane.Profiles
Item {
    property SettingFieldViewModel port: SettingFieldViewModel { section: "patchClashConfig"; path: "/mixed-port" }
    property PortDialogViewModel ports: PortDialogViewModel {}
    property ProfilesViewModel profiles: ProfilesViewModel {}
}
)";

QObject *model(const ScreenKit::Scene &scene, const char *name)
{
    return qvariant_cast<QObject *>(scene.page()->property(name));
}

TEST(ScreenServicesEngines, EachEnginesViewModelsRunOnThatEnginesServices)
{
    ScreenKit::WarningTrap trap;
    DashboardScreen::prepare(QStringLiteral("light"));
    DashboardWorld first;
    QTemporaryDir secondRoot;
    AppPath secondPaths(std::make_shared<TempAppPathPlatform>(secondRoot.path()));
    DashboardWorld second(std::nullopt, &secondPaths);
    const Application one(first, 1000, Mode::global, "Gold", true);
    const Application two(second, 2000, Mode::direct, "Silver", false);

    // Attached first and second, then created first and second: the last attach must not win.
    ScreenKit::Scene a({400, 300});
    ScreenKit::Scene b({400, 300});
    ScreenServices::attach(a.engine(), [&] { return first.services; });
    ScreenServices::attach(b.engine(), [&] { return second.services; });
    ASSERT_TRUE(a.loadSource(kModels)) << a.errors().join('\n').toStdString();
    ASSERT_TRUE(b.loadSource(kModels)) << b.errors().join('\n').toStdString();

    // Nothing is installed: only a view-model that has its engine when QML begins it (classBegin)
    // can show these.
    EXPECT_EQ(model(a, "traffic")->property("up").toDouble(), 1000);
    EXPECT_EQ(model(b, "traffic")->property("up").toDouble(), 2000);
    EXPECT_EQ(model(a, "mode")->property("mode").toString(), "global");
    EXPECT_EQ(model(b, "mode")->property("mode").toString(), "direct");
    EXPECT_EQ(model(a, "store")->property("planName").toString(), "Gold");
    EXPECT_EQ(model(b, "store")->property("planName").toString(), "Silver");
    EXPECT_TRUE(model(a, "tools")->property("signedIn").toBool());
    EXPECT_FALSE(model(b, "tools")->property("signedIn").toBool());

    // What they subscribed to is their own application's: a change in one reaches only its own
    // engine's view-models, and a choice goes to the engine's own controller.
    first.container->notifier(totalTrafficProvider).setState(Traffic{1500, 0});
    first.container->flush();
    EXPECT_EQ(model(a, "traffic")->property("up").toDouble(), 1500);
    EXPECT_EQ(model(b, "traffic")->property("up").toDouble(), 2000);
    QMetaObject::invokeMethod(model(b, "mode"), "choose", Q_ARG(QString, QStringLiteral("rule")));
    second.container->flush();
    EXPECT_EQ(second.container->read(patchClashConfigProvider).mode, Mode::rule);
    EXPECT_EQ(first.container->read(patchClashConfigProvider).mode, Mode::global);
    EXPECT_EQ(model(b, "mode")->property("mode").toString(), "rule");
    EXPECT_EQ(model(a, "mode")->property("mode").toString(), "global");
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

QStringList profileLabels(QObject *profiles)
{
    QStringList labels;
    for (const QVariant &card : profiles->property("profiles").toList())
        labels.append(card.toMap().value(QStringLiteral("label")).toString());
    return labels;
}

TEST(ScreenServicesEngines, TheSettingsAndProfilePagesRunOnTheirEnginesServices)
{
    ScreenKit::WarningTrap trap;
    DashboardScreen::prepare(QStringLiteral("light"));
    DashboardWorld first(Profile::normal("First"));
    QTemporaryDir secondRoot;
    AppPath secondPaths(std::make_shared<TempAppPathPlatform>(secondRoot.path()));
    DashboardWorld second(Profile::normal("Second"), &secondPaths);
    for (auto [world, port] : {std::pair{&first, 7001}, std::pair{&second, 7002}}) {
        world->container->notifier(patchClashConfigProvider).update([port](const ClashConfig &old) {
            ClashConfig next = old;
            next.mixedPort = port;
            return next;
        });
        world->container->flush();
    }
    // The process-wide container is the last application's, as the running program leaves it:
    // a view-model that took that one would show the second application on both engines.
    struct LastGlobal
    {
        explicit LastGlobal(state::ProviderContainer *c) { state::ProviderContainer::setGlobal(c); }
        ~LastGlobal() { state::ProviderContainer::setGlobal(nullptr); }
    } last(second.container.get());

    ScreenKit::Scene a({400, 300});
    ScreenKit::Scene b({400, 300});
    ScreenKit::Scene bare({400, 300});
    ScreenServices::attach(a.engine(), [&] { return first.services; });
    ScreenServices::attach(b.engine(), [&] { return second.services; });
    for (ScreenKit::Scene *scene : {&a, &b, &bare})
        ASSERT_TRUE(scene->loadSource(kPages)) << scene->errors().join('\n').toStdString();

    EXPECT_EQ(model(a, "port")->property("value").toInt(), 7001);
    EXPECT_EQ(model(b, "port")->property("value").toInt(), 7002);
    EXPECT_EQ(model(a, "ports")->property("initialTexts").toStringList().value(0), "7001");
    EXPECT_EQ(model(b, "ports")->property("initialTexts").toStringList().value(0), "7002");
    EXPECT_EQ(profileLabels(model(a, "profiles")), QStringList{"First"});
    EXPECT_EQ(profileLabels(model(b, "profiles")), QStringList{"Second"});

    // A change of one application's setting reaches only its own engine's field, and a field
    // stores into its own application.
    second.container->notifier(patchClashConfigProvider).update([](const ClashConfig &old) {
        ClashConfig next = old;
        next.mixedPort = 7003;
        return next;
    });
    second.container->flush();
    EXPECT_EQ(model(a, "port")->property("value").toInt(), 7001);
    EXPECT_EQ(model(b, "port")->property("value").toInt(), 7003);
    QMetaObject::invokeMethod(model(a, "port"), "set", Q_ARG(QVariant, 7004));
    first.container->flush();
    EXPECT_EQ(first.container->read(patchClashConfigProvider).mixedPort, 7004);
    EXPECT_EQ(second.container->read(patchClashConfigProvider).mixedPort, 7003);

    // Without services of its own an engine's pages are empty.
    EXPECT_FALSE(model(bare, "port")->property("value").isValid());
    EXPECT_TRUE(model(bare, "ports")->property("initialTexts").toStringList().isEmpty());
    EXPECT_TRUE(profileLabels(model(bare, "profiles")).isEmpty());
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

// An engine without services, beside one with: its view-models show the not-ready values (the
// services of the other engine are not theirs).
TEST(ScreenServicesEngines, AnEngineWithoutServicesShowsNothingReady)
{
    ScreenKit::WarningTrap trap;
    DashboardScreen::prepare(QStringLiteral("light"));
    DashboardWorld world;
    const Application application(world, 1000, Mode::global, "Gold", true);
    ScreenKit::Scene attached({400, 300});
    ScreenKit::Scene bare({400, 300});
    ScreenServices::attach(attached.engine(), [&] { return world.services; });
    ASSERT_TRUE(attached.loadSource(kModels)) << attached.errors().join('\n').toStdString();
    ASSERT_TRUE(bare.loadSource(kModels)) << bare.errors().join('\n').toStdString();
    EXPECT_EQ(model(attached, "traffic")->property("up").toDouble(), 1000);
    EXPECT_EQ(model(bare, "traffic")->property("up").toDouble(), 0);
    EXPECT_EQ(model(bare, "mode")->property("mode").toString(), "rule");
    EXPECT_EQ(model(bare, "store")->property("planName").toString(), "");
    EXPECT_FALSE(model(bare, "tools")->property("signedIn").toBool());
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();
}

} // namespace
