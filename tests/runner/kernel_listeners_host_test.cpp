// What a subscription may open on the machine, seen from outside: the real `orvane` adds a
// subscription served by the stand-in cloud program, and the configuration the stand-in core is
// handed (kept by it, as the app deletes its own copy at once) is read back.
#include <csignal>

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

#include "common/preference_file_store.h"
#include "host_process.h"
#include "support/async_test.h"
#include "support/test_ports.h"

namespace {

// A subscription that asks for listeners on every address and controllers without a secret.
constexpr const char *kDocument = R"(proxies:
  - {name: "Line A", type: ss, server: 127.0.0.1, port: 9, cipher: aes-128-gcm, password: sample}
proxy-groups:
  - {name: Lines, type: select, proxies: ["Line A", DIRECT]}
listeners:
  - {name: wide, type: mixed, port: 17001, listen: 0.0.0.0}
  - {name: unaddressed, type: socks, port: 17002}
tunnels:
  - tcp/udp,0.0.0.0:16553,1.1.1.1:53,Lines
  - {network: [tcp], address: ":17777", target: "t.example:80"}
external-controller-tls: 0.0.0.0:19443
external-controller-unix: mihomo.sock
secret: ""
rules:
  - MATCH,DIRECT
)";

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool isLoopbackHost(const std::string &host)
{
    return host.rfind("127.", 0) == 0 || host == "::1" || host == "localhost";
}

std::string hostOf(const std::string &address)
{
    return address.substr(0, address.rfind(':'));
}

class KernelListenersHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        const QString document = m_home.filePath(QStringLiteral("listeners.yaml"));
        ASSERT_TRUE(putFile(document, kDocument));
        m_cloud.setProgram(binDir() + QStringLiteral("/orvane-cloud-standin"));
        m_cloud.setArguments({QStringLiteral("--doc"), QStringLiteral("/listeners"), document});
        m_cloud.start();
        ASSERT_TRUE(m_cloud.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return m_cloud.canReadLine(); }));
        m_url = QStringLiteral("http://127.0.0.1:%1/listeners").arg(QString::fromUtf8(m_cloud.readLine()).trimmed());
    }

    void TearDown() override
    {
        if (m_host.state() != QProcess::NotRunning) {
            m_host.kill();
            m_host.waitForFinished();
        }
        stopProcess(m_cloud);
    }

    // Runs the host until the core has been handed the subscription's configuration; that
    // configuration.
    YAML::Node runUntilHandedOver(const QStringList &arguments)
    {
        QFile::remove(kept());
        QProcessEnvironment env = hostEnvironment(m_home.path());
        env.insert(QStringLiteral("VANTOR_STANDIN_MODE"), QStringLiteral("keep-config=") + kept());
        m_host.setProcessEnvironment(env);
        m_host.setProcessChannelMode(QProcess::MergedChannels);
        m_host.setProgram(binDir() + QStringLiteral("/orvane"));
        m_host.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--no-system-proxy"),
                                        QStringLiteral("--mixed-port"), QString::number(freePort())} +
                            arguments);
        m_host.start();
        EXPECT_TRUE(m_host.waitForStarted());
        QString output;
        // The first setup of a run may still be the one without a profile.
        const bool handedOver = waitUntil(
            [&] {
                output += QString::fromUtf8(m_host.readAll());
                return QFile::exists(kept()) && fileBytes(kept()).contains("\nlisteners:");
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(handedOver) << output.toStdString();
        signalProcess(m_host, SIGTERM);
        EXPECT_TRUE(m_host.waitForFinished(20000));
        return handedOver ? YAML::LoadFile(kept().toStdString()) : YAML::Node();
    }

    // The stored kernel settings with the external controller switched on.
    void openControllerInStoredSettings()
    {
        QString file;
        QDirIterator it(m_home.path(), {QStringLiteral("shared_preferences.json")}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        if (it.hasNext())
            file = it.next();
        ASSERT_FALSE(file.isEmpty());
        auto preferences = nlohmann::ordered_json::parse(fileBytes(file).toStdString());
        const std::string key = std::string(PreferenceFileStore::kPrefix) + "config";
        ASSERT_TRUE(preferences.contains(key) && preferences[key].is_string());
        auto settings = nlohmann::ordered_json::parse(preferences[key].get<std::string>());
        settings["patchClashConfig"]["external-controller"] = "127.0.0.1:9090";
        preferences[key] = settings.dump();
        ASSERT_TRUE(putFile(file, QByteArray::fromStdString(preferences.dump())));
    }

    QString kept() const { return m_home.filePath(QStringLiteral("kept-config.yaml")); }

    QTemporaryDir m_home;
    QProcess m_cloud;
    QProcess m_host;
    QString m_url;
};

// Every listener the profile names is on the loopback address, no controller of the profile's is
// left, and the one controller the user may open asks for the app's secret (the same in both runs).
TEST_F(KernelListenersHost, ASubscriptionOpensNothingBeyondLoopbackAndNoControllerWithoutTheSecret)
{
    const YAML::Node closed = runUntilHandedOver({QStringLiteral("--add-subscription"), m_url});
    ASSERT_TRUE(closed.IsMap());
    EXPECT_EQ(closed["allow-lan"].as<bool>(), false);
    ASSERT_TRUE(closed["listeners"].IsSequence());
    ASSERT_EQ(closed["listeners"].size(), 2u);
    for (const auto &listener : closed["listeners"])
        EXPECT_TRUE(isLoopbackHost(listener["listen"].as<std::string>(""))) << YAML::Dump(listener);
    ASSERT_TRUE(closed["tunnels"].IsSequence());
    ASSERT_EQ(closed["tunnels"].size(), 2u);
    EXPECT_EQ(closed["tunnels"][0].as<std::string>(), "tcp/udp,127.0.0.1:16553,1.1.1.1:53,Lines");
    EXPECT_EQ(closed["tunnels"][1]["address"].as<std::string>(), "127.0.0.1:17777");
    EXPECT_TRUE(isLoopbackHost(hostOf(closed["dns"]["listen"].as<std::string>("127.0.0.1:53"))));
    EXPECT_FALSE(closed["external-controller-tls"]);
    EXPECT_FALSE(closed["external-controller-unix"]);
    EXPECT_EQ(closed["external-controller"].as<std::string>(), "");
    const std::string secret = closed["secret"].as<std::string>("");
    EXPECT_GE(secret.size(), 32u);

    openControllerInStoredSettings();
    const YAML::Node open = runUntilHandedOver({});
    ASSERT_TRUE(open.IsMap());
    EXPECT_EQ(open["external-controller"].as<std::string>(), "127.0.0.1:9090");
    EXPECT_EQ(open["secret"].as<std::string>(""), secret);
    EXPECT_FALSE(open["external-controller-tls"]);
    EXPECT_FALSE(open["external-controller-unix"]);
    for (const auto &listener : open["listeners"])
        EXPECT_TRUE(isLoopbackHost(listener["listen"].as<std::string>(""))) << YAML::Dump(listener);
}

} // namespace
