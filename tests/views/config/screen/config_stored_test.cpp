// The configuration pages on the running application (real settings providers, a private home,
// the real stand-in core): a change on each kind of row is stored, is what the next start reads,
// and reaches the kernel configuration the core receives at the next apply.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

#include <yaml-cpp/yaml.h>

#include "config_screen_support.h"
#include "e2e/harness.h"
#include "providers/settings_providers.h"
#include "common/secure_store.h"
#include "profile/profile_storage.h"

#include <QDirIterator>

namespace {

using namespace ConfigScreen;

std::string subscription()
{
    return "proxies:\n"
           "  - {name: hk, type: ss, server: 127.0.0.1, port: 9, cipher: aes-128-gcm, password: x}\n"
           "proxy-groups:\n"
           "  - {name: Lines, type: select, proxies: [hk]}\n"
           "rules:\n"
           "  - MATCH,Lines\n";
}

// What the next start reads: the settings document in the preference file of the home.
Config storedConfig(const QString &home)
{
    QFile file(home + QStringLiteral("/shared_preferences.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const Json all = Json::parse(file.readAll().toStdString());
    Json config = all.value("orvane.config", Json());
    if (config.is_string())
        config = Json::parse(config.get<std::string>());
    return Config::realFromJson(config);
}

YAML::Node keptKernelConfig(const QString &path)
{
    return YAML::LoadFile(path.toStdString());
}

class ConfigStored : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kept = QDir::temp().filePath(QStringLiteral("orvane-kept-%1.yaml").arg(QCoreApplication::applicationPid()));
        QFile::remove(kept);
        qputenv("VANTOR_STANDIN_MODE", ("keep-config=" + kept).toUtf8());
    }
    void TearDown() override
    {
        QFile::remove(kept);
        qunsetenv("VANTOR_STANDIN_MODE");
    }
    QString kept;
};

TEST_F(ConfigStored, EachKindOfRowIsStoredSurvivesARestartAndReachesTheCore)
{
    Harness h;
    h.seedProfile(h.serveSubscription("/sub", subscription()));
    h.boot();
    prepare(QStringLiteral("en"));
    ScreenKit::WarningTrap trap;
    {
        ScreenKit::Scene scene({900, 900});
        ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/BasicConfigPage.qml")))
            << scene.errors().join('\n').toStdString();
        scene.settle(50, 2000);

        // Switch.
        tap(scene.find(QStringLiteral("Ipv6Item")));
        // Input: the keep-alive interval.
        tap(scene.find(QStringLiteral("KeepAliveIntervalItem")));
        scene.settle(50, 2000);
        ASSERT_TRUE(submitInput(scene, QStringLiteral(" 45 ")));
        // Options: the User-Agent.
        tap(scene.find(QStringLiteral("UaItem")));
        scene.settle(50, 2000);
        ASSERT_TRUE(chooseOption(scene, 1));
        scene.settle(50, 2000);
        EXPECT_EQ(subtitleOf(scene.find(QStringLiteral("UaItem"))), QStringLiteral("Mihomo"));
        EXPECT_EQ(subtitleOf(scene.find(QStringLiteral("KeepAliveIntervalItem"))), QStringLiteral("45 Seconds"));
        EXPECT_TRUE(switchOf(scene.find(QStringLiteral("Ipv6Item"))));

        // The DNS page: an input and a switch inside the DNS section.
        QMetaObject::invokeMethod(navigator(scene), "push", Q_ARG(QVariant, QStringLiteral("qrc:/Orvane/Config/DnsPage.qml")),
                                  Q_ARG(QVariantMap, {}), Q_ARG(QJSValue, QJSValue()));
        scene.settle(50, 2000);
        tap(scene.find(QStringLiteral("ListenItem")));
        scene.settle(50, 2000);
        ASSERT_TRUE(submitInput(scene, QStringLiteral("127.0.0.1:5353")));
        tap(scene.find(QStringLiteral("OverrideItem")));
        scene.settle(50, 2000);
        EXPECT_TRUE(switchOf(scene.find(QStringLiteral("OverrideItem"))));
    }
    EXPECT_TRUE(trap.warnings().isEmpty()) << trap.warnings().join('\n').toStdString();

    // Saved after the settings debounce; the override switch re-applies the profile.
    h.advance(std::chrono::seconds(3));
    ASSERT_TRUE(h.until([&] { return QFile::exists(kept) && keptKernelConfig(kept)["dns"]["listen"].as<std::string>("") == "127.0.0.1:5353"; }));

    const Config stored = storedConfig(h.home());
    EXPECT_TRUE(stored.patchClashConfig.ipv6);
    EXPECT_EQ(stored.patchClashConfig.keepAliveInterval, 45);
    EXPECT_EQ(stored.patchClashConfig.globalUa, std::optional<std::string>("Mihomo"));
    EXPECT_EQ(stored.patchClashConfig.dns.listen, "127.0.0.1:5353");
    EXPECT_TRUE(stored.overrideDns);

    const YAML::Node kernel = keptKernelConfig(kept);
    EXPECT_TRUE(kernel["ipv6"].as<bool>(false));
    EXPECT_EQ(kernel["keep-alive-interval"].as<int>(0), 45);
    EXPECT_EQ(kernel["global-ua"].as<std::string>(""), "Mihomo");
    EXPECT_EQ(kernel["dns"]["listen"].as<std::string>(""), "127.0.0.1:5353");
    h.exit();
}

TEST_F(ConfigStored, ClearDataLeavesNoProfileScriptSecretOrStoreFileAndTheAppRuns)
{
    Harness h;
    h.seedProfile(h.serveSubscription("/sub", subscription()));
    h.boot();
    // Something of each kind in the home: the stored profile document, a script, the device secret.
    auto filesUnder = [&](const QString &folder) {
        QStringList found;
        QDirIterator it(h.home() + QLatin1Char('/') + folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.push_back(it.next());
        return found;
    };
    ASSERT_TRUE(h.until([&] { return !filesUnder(QStringLiteral(".internal")).isEmpty(); }));
    QDir(h.home()).mkpath(QStringLiteral("scripts"));
    QFile script(h.home() + QStringLiteral("/scripts/1.js"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("const main = (config) => config;\n");
    script.close();
    ASSERT_TRUE(secureStore().read(ProfileStorage::kSecretItem).has_value());

    prepare(QStringLiteral("en"));
    ScreenKit::Scene scene({900, 900});
    ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/DeveloperPage.qml")));
    scene.settle(50, 2000);
    tap(scene.find(QStringLiteral("clearDataRow")));
    scene.settle(50, 2000);
    ASSERT_TRUE(scene.find(QStringLiteral("MessageDialog")));
    answerMessage(scene, true);
    ASSERT_TRUE(h.until([&] {
        return std::count(h.system.calls.begin(), h.system.calls.end(), std::string("exit")) > 0;
    }));

    EXPECT_EQ(filesUnder(QStringLiteral(".internal")), QStringList());
    EXPECT_EQ(filesUnder(QStringLiteral("profiles")), QStringList());
    EXPECT_EQ(filesUnder(QStringLiteral("scripts")), QStringList());
    EXPECT_FALSE(QFile::exists(h.home() + QStringLiteral("/database.sqlite")));
    EXPECT_FALSE(secureStore().read(ProfileStorage::kSecretItem).has_value());
    // No settings document is left to read at the next start.
    EXPECT_EQ(storedConfig(h.home()), Config{});
    // The process is still here and the scene still answers.
    scene.settle(50, 2000);
    EXPECT_TRUE(scene.find(QStringLiteral("DeveloperView")));
}

} // namespace
