// Durability under kill -9 (label "durability", program durability_tests): the real `orvane
// --headless` on one private home, killed outright at random moments of its start-up, the
// start-up update of the stored subscription, the add of a new one and the settings writes, 100
// times. Every start afterwards must be sound and nothing committed may be lost: the settings file
// is a sound JSON object holding one of the ports asked for, the database passes SQLite's own
// check, a profile once stored stays stored with exactly its document, and nothing was found
// damaged (no kept-aside copies, no "cache is corrupt" question). Runs in about two minutes.
#include <csignal>
#include <random>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include "host_process.h"
#include "support/async_test.h"

namespace {

constexpr int kKills = 100;
constexpr int kCheckEvery = 20;

class KillNineDurability : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        const QString origin = startSampleCloud(m_cloud);
        ASSERT_FALSE(origin.isEmpty());
        m_subscription = origin + QStringLiteral("/sample");
    }
    void TearDown() override
    {
        if (m_host.state() != QProcess::NotRunning) {
            m_host.kill();
            m_host.waitForFinished();
        }
        stopProcess(m_cloud);
    }

    void start(const QStringList &arguments)
    {
        m_host.setProcessEnvironment(hostEnvironment(m_home.path()));
        m_host.setProcessChannelMode(QProcess::MergedChannels);
        m_host.setProgram(binDir() + QStringLiteral("/orvane"));
        m_host.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--no-system-proxy"),
                                        QStringLiteral("--no-auto-run")}
                            + arguments);
        m_host.start();
        ASSERT_TRUE(m_host.waitForStarted());
    }

    // A run that is left to end by itself; what it printed.
    QString runToEnd(const QStringList &arguments)
    {
        start(arguments);
        EXPECT_TRUE(m_host.waitForFinished(60000));
        const QString output = QString::fromUtf8(m_host.readAll());
        EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(m_host.exitCode(), 0) << output.toStdString();
        return output;
    }

    // A start after the kills: sound, and the stored files hold what was committed.
    void checkSound(const std::string &when)
    {
        SCOPED_TRACE(when);
        const QString output = runToEnd({QStringLiteral("--seconds"), QStringLiteral("1")});
        EXPECT_TRUE(output.contains(QStringLiteral("started: core connected"))) << output.toStdString();
        for (const char *bad : {"start-up failed", "dialog: ", "damaged", "database is locked"})
            EXPECT_FALSE(output.contains(QLatin1String(bad))) << bad << "\n" << output.toStdString();
        if (m_profileStored) {
            EXPECT_TRUE(output.contains(QStringLiteral("profile=Orvane Sample"))) << output.toStdString();
        }

        const QString preferences = findUnder(m_home.path(), QStringLiteral("shared_preferences.json"));
        ASSERT_FALSE(preferences.isEmpty());
        QFile file(preferences);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto stored = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << "the settings file is damaged";
        ASSERT_TRUE(stored.contains("orvane.config"));
        const auto config = nlohmann::json::parse(stored["orvane.config"].get<std::string>(), nullptr, false);
        ASSERT_TRUE(config.is_object());
        const int port = config["patchClashConfig"]["mixed-port"].get<int>();
        EXPECT_TRUE(port == m_ports[0] || port == m_ports[1]) << "stored mixed port " << port;

        const QString databasePath = findUnder(m_home.path(), QStringLiteral("database.sqlite"));
        ASSERT_FALSE(databasePath.isEmpty());
        SQLite::Database database(databasePath.toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(database.execAndGet("PRAGMA integrity_check").getString(), "ok");
        const int rows = database.execAndGet("SELECT count(*) FROM profiles").getInt();
        EXPECT_LE(rows, 1);
        if (m_profileStored) {
            EXPECT_EQ(rows, 1) << "a stored profile was lost";
        }
        // Exactly the stored profiles' documents: none lost, none left over.
        // Profile documents carry hashed names (the geodata beside them does not).
        const QRegularExpression hashed(QStringLiteral("^[0-9a-f]{32}\\.dat$"));
        int documents = 0;
        for (QDirIterator it(QFileInfo(databasePath).path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            documents += hashed.match(QFileInfo(it.next()).fileName()).hasMatch() ? 1 : 0;
        EXPECT_EQ(documents, rows);
        for (const char *kept : {"*.bak", "*.damaged*"})
            EXPECT_TRUE(findUnder(m_home.path(), QLatin1String(kept)).isEmpty()) << kept;
        m_profileStored = m_profileStored || rows == 1;
    }

    QTemporaryDir m_home;
    QProcess m_cloud;
    QProcess m_host;
    QString m_subscription;
    const int m_ports[2] = {freePort(), freePort()};
    bool m_profileStored = false;
};

TEST_F(KillNineDurability, HundredKillsDuringAddsUpdatesAndSettingsWritesLoseNothing)
{
    // The first run, undisturbed, stores the settings and a profile; its length spans the moments
    // the kills are spread over (start-up, start-up update, add, settings writes).
    QElapsedTimer clock;
    clock.start();
    const QString first = runToEnd({QStringLiteral("--mixed-port"), QString::number(m_ports[0]),
                                    QStringLiteral("--add-subscription"), m_subscription, QStringLiteral("--seconds"),
                                    QStringLiteral("1")});
    ASSERT_TRUE(first.contains(QStringLiteral("profile added: Orvane Sample"))) << first.toStdString();
    const qint64 span = std::max<qint64>(clock.elapsed() - 1000, 300);
    checkSound("after the first run");

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<qint64> moment(0, span + span / 3);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kills spread over " + std::to_string(span) + " ms");
    for (int kill = 1; kill <= kKills; ++kill) {
        QStringList arguments{QStringLiteral("--mixed-port"), QString::number(m_ports[kill % 2])};
        if (kill % 3 == 0)
            arguments << QStringLiteral("--add-subscription") << m_subscription;
        start(arguments);
        const qint64 at = moment(random);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < at && m_host.state() == QProcess::Running)
            m_host.waitForFinished(static_cast<int>(std::max<qint64>(1, at - waited.elapsed())));
        signalProcess(m_host, SIGKILL);
        // A run that ended before its kill gave up by itself (waitForFinished is then false at
        // once): no kill may cause that, and its output says why.
        ASSERT_NE(m_host.state(), QProcess::NotRunning)
            << "run " << kill << " ended by itself after " << waited.elapsed() << " ms, exit code "
            << m_host.exitCode() << ":\n"
            << QString::fromUtf8(m_host.readAll()).toStdString();
        ASSERT_TRUE(m_host.waitForFinished(20000)) << "run " << kill << " outlived its kill";
        m_host.readAll();
        if (kill % kCheckEvery == 0) {
            checkSound("after kill " + std::to_string(kill) + " at " + std::to_string(at) + " ms");
            if (HasFatalFailure() || HasFailure())
                return;
        }
    }
    // The killed runs' cores went with them.
    EXPECT_TRUE(waitUntil([&] { return coresOfHome(m_home.path()).isEmpty(); }, std::chrono::seconds(20)));
}

} // namespace
