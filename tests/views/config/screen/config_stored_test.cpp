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
#include "common/preference_file_store.h"
#include "common/secure_store.h"
#include "common/profile_cipher.h"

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
    PreferenceFileStore::waitForSharedWrites();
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

// On the open list (or map) page: Add, fill the dialog, Confirm.
void addOnListPage(ScreenKit::Scene &scene, const QString &value, const QString &key = {})
{
    QQuickItem *page = scene.find(QStringLiteral("ListInputPage"));
    if (!page)
        page = scene.find(QStringLiteral("MapInputPage"));
    ASSERT_TRUE(page);
    QMetaObject::invokeMethod(child(page, QStringLiteral("addButton")), "clicked");
    scene.settle(50, 2000);
    QQuickItem *dialog = scene.find(QStringLiteral("AddDialog"));
    ASSERT_TRUE(dialog);
    if (!key.isEmpty())
        child(dialog, QStringLiteral("keyField"))->setProperty("text", key);
    child(dialog, QStringLiteral("valueField"))->setProperty("text", value);
    QMetaObject::invokeMethod(dialog, "confirm");
    scene.settle(50, 2000);
    ASSERT_FALSE(scene.find(QStringLiteral("AddDialog")));
}

// Opens a list row's page, edits it and leaves it with the back action.
void editList(ScreenKit::Scene &scene, const QString &rowName, const std::function<void()> &edit)
{
    const int before = depth(scene);
    tap(scene.find(rowName));
    scene.settle(50, 2000);
    ASSERT_EQ(depth(scene), before + 1) << rowName.toStdString();
    edit();
    dismiss(scene);
    scene.settle(50, 2000);
    ASSERT_EQ(depth(scene), before);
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

        // A map page: the hosts keep the order they were entered in (b before a).
        editList(scene, QStringLiteral("HostsItem"), [&] {
            addOnListPage(scene, QStringLiteral("10.0.0.2"), QStringLiteral("b.example"));
            addOnListPage(scene, QStringLiteral("10.0.0.1"), QStringLiteral("a.example"));
        });

        // A list page: the bypass list of the network page, one added and the first removed.
        QMetaObject::invokeMethod(navigator(scene), "push", Q_ARG(QVariant, QStringLiteral("qrc:/Orvane/Config/NetworkPage.qml")),
                                  Q_ARG(QVariantMap, {}), Q_ARG(QJSValue, QJSValue()));
        scene.settle(50, 2000);
        editList(scene, QStringLiteral("BypassDomainItem"), [&] {
            addOnListPage(scene, QStringLiteral("*.corp.example"));
            QObject *editModel = scene.find(QStringLiteral("ListInputPage"))->property("editModel").value<QObject *>();
            QMetaObject::invokeMethod(editModel, "toggleSelected", Q_ARG(QString, QStringLiteral("localhost")));
            QMetaObject::invokeMethod(child(scene.find(QStringLiteral("ListInputPage")), QStringLiteral("deleteButton")), "clicked");
            scene.settle(50, 2000);
        });
        dismiss(scene);
        scene.settle(50, 2000);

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
        // A DNS list and a DNS map.
        editList(scene, QStringLiteral("NameserverItem"), [&] { addOnListPage(scene, QStringLiteral("tls://9.9.9.9")); });
        editList(scene, QStringLiteral("NameserverPolicyItem"), [&] {
            addOnListPage(scene, QStringLiteral("10.0.0.53"), QStringLiteral("+.corp.example"));
        });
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
    EXPECT_EQ(stored.patchClashConfig.hosts, (TextMap{{"b.example", "10.0.0.2"}, {"a.example", "10.0.0.1"}}));
    std::vector<std::string> bypass = NetworkProps{}.bypassDomain;
    bypass.erase(bypass.begin());
    bypass.push_back("*.corp.example");
    EXPECT_EQ(stored.networkProps.bypassDomain, bypass);
    std::vector<std::string> nameservers = Dns{}.nameserver;
    nameservers.push_back("tls://9.9.9.9");
    EXPECT_EQ(stored.patchClashConfig.dns.nameserver, nameservers);
    TextMap policy = Dns{}.nameserverPolicy;
    policy.emplace_back("+.corp.example", "10.0.0.53");
    EXPECT_EQ(stored.patchClashConfig.dns.nameserverPolicy, policy);

    const YAML::Node kernel = keptKernelConfig(kept);
    EXPECT_TRUE(kernel["ipv6"].as<bool>(false));
    EXPECT_EQ(kernel["keep-alive-interval"].as<int>(0), 45);
    EXPECT_EQ(kernel["global-ua"].as<std::string>(""), "Mihomo");
    EXPECT_EQ(kernel["dns"]["listen"].as<std::string>(""), "127.0.0.1:5353");
    std::vector<std::string> hostKeys;
    for (const auto &host : kernel["hosts"])
        hostKeys.push_back(host.first.as<std::string>());
    EXPECT_EQ(hostKeys, (std::vector<std::string>{"b.example", "a.example"}));
    EXPECT_EQ(kernel["hosts"]["a.example"].as<std::string>(""), "10.0.0.1");
    // The kernel configuration also asks the system's resolver last.
    nameservers.push_back("system://");
    EXPECT_EQ(kernel["dns"]["nameserver"].as<std::vector<std::string>>(std::vector<std::string>{}), nameservers);
    EXPECT_EQ(kernel["dns"]["nameserver-policy"]["+.corp.example"].as<std::string>(""), "10.0.0.53");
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
    ASSERT_TRUE(secureStore().read(ProfileCipher::kSecretItem).has_value());
    const QByteArray keyBefore = ProfileCipher::deviceKey();

    prepare(QStringLiteral("en"));
    ScreenKit::Scene scene({900, 900});
    ASSERT_TRUE(loadInNavigator(scene, QStringLiteral("qrc:/Orvane/Config/DeveloperPage.qml")));
    scene.settle(50, 2000);
    tap(scene.find(QStringLiteral("clearDataRow")));
    scene.settle(50, 2000);
    ASSERT_TRUE(scene.find(QStringLiteral("ConfirmDialog")));
    answerMessage(scene, true);
    ASSERT_TRUE(h.until([&] {
        return std::count(h.system.calls.begin(), h.system.calls.end(), std::string("exit")) > 0;
    }));

    EXPECT_EQ(filesUnder(QStringLiteral(".internal")), QStringList());
    EXPECT_EQ(filesUnder(QStringLiteral("profiles")), QStringList());
    EXPECT_EQ(filesUnder(QStringLiteral("scripts")), QStringList());
    EXPECT_FALSE(QFile::exists(h.home() + QStringLiteral("/database.sqlite")));
    EXPECT_FALSE(secureStore().read(ProfileCipher::kSecretItem).has_value());
    // Whatever is sealed from now on uses a new secret, which the store then holds.
    EXPECT_NE(ProfileCipher::deviceKey(), keyBefore);
    EXPECT_TRUE(secureStore().read(ProfileCipher::kSecretItem).has_value());
    // No settings document is left to read at the next start.
    EXPECT_EQ(storedConfig(h.home()), Config{});
    // The process is still here and the scene still answers.
    scene.settle(50, 2000);
    EXPECT_TRUE(scene.find(QStringLiteral("DeveloperView")));
}

} // namespace
