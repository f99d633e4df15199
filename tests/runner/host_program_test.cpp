// The host program run as a user runs it: the real `orvane` with a private home, the stand-in
// cloud program serving its sample subscription, and the stand-in core it starts.
#include <csignal>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "core/core_process_guard.h"
#include "endless_chunked_server.h"
#include "host_process.h"
#include "models/copy_with.h"
#include "providers/settings_providers.h"
#include "shell/headless_host.h"
#include "state/provider_container.h"
#include "support/async_test.h"
#include "support/peak_resident.h"

namespace {

class HostProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_cloudBase = startSampleCloud(m_cloud);
        ASSERT_FALSE(m_cloudBase.isEmpty());
    }

    void TearDown() override
    {
        if (m_host.state() != QProcess::NotRunning) {
            m_host.kill();
            m_host.waitForFinished();
        }
        stopProcess(m_cloud);
    }

    // Every folder the host may touch lies in the temporary home.
    void startHost(const QStringList &arguments, QString home = {}, const QStringList &extraEnvironment = {})
    {
        if (home.isEmpty())
            home = m_home.path();
        QProcessEnvironment env = hostEnvironment(home);
        for (const QString &entry : extraEnvironment)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        m_host.setProcessEnvironment(env);
        m_host.setProcessChannelMode(QProcess::MergedChannels);
        m_host.setProgram(binDir() + QStringLiteral("/orvane"));
        // The screens-free run; the windowed run has tests of its own.
        m_host.setArguments(QStringList{QStringLiteral("--headless")} + arguments);
        m_host.start();
        ASSERT_TRUE(m_host.waitForStarted());
    }

    bool printed(const QString &text)
    {
        return waitUntil(
            [&] {
                m_output += QString::fromUtf8(m_host.readAll());
                return m_output.contains(text);
            },
            std::chrono::seconds(60));
    }

    // A stand-in core that holds the mixed listener on `port` without any host, carrying the owner
    // mark of the instance that started it.
    void startLoneCore(QProcess &core, quint16 port, const QString &ownerMark)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("VANTOR_STANDIN_MODE"),
                   QStringLiteral("never-connect\nlisten-at-start=%1").arg(port));
        env.insert(QString::fromLatin1(CoreProcessGuard::kOwnerVariable), ownerMark);
        core.setProcessEnvironment(env);
        core.start(binDir() + QStringLiteral("/VantorCore"), {QStringLiteral("1")});
        ASSERT_TRUE(core.waitForStarted());
        ASSERT_TRUE(waitUntil([&] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            return probe.waitForConnected(1000);
        }));
    }
    bool statusShows(const QString &pattern)
    {
        const QRegularExpression expression(pattern);
        return waitUntil(
            [&] {
                m_output += QString::fromUtf8(m_host.readAll());
                return expression.match(m_output).hasMatch();
            },
            std::chrono::seconds(60));
    }

    // The first start of a home has no profile, so its core gets a configuration without a mixed
    // port; the port the stand-in once took then by default is held here (or by someone else
    // already), as it often was on a busy machine, where the start failed.
    QTcpServer m_formerDefaultPort;
    void holdFormerDefaultPort() { m_formerDefaultPort.listen(QHostAddress::LocalHost, 7890); }

    QTemporaryDir m_home;
    QProcess m_cloud;
    QProcess m_host;
    QString m_cloudBase;
    QString m_output;
};

TEST_F(HostProgram, RunsTheAddedSubscriptionAndStopsOnSigterm)
{
    holdFormerDefaultPort();
    startHost({QStringLiteral("--add-subscription"), m_cloudBase + QStringLiteral("/sample"),
               QStringLiteral("--no-system-proxy"), QStringLiteral("--auto-run"), QStringLiteral("--mixed-port"),
               QString::number(freePort())});
    ASSERT_TRUE(printed(QStringLiteral("profile added: Orvane Sample"))) << m_output.toStdString();
    // The profile becomes the running one: the core connected, proxying on, its group shown.
    const QRegularExpression running(
        QStringLiteral("core=connected started=yes runTime=\\d+s up=\\d+B down=\\d+B groups=[1-9]\\d* "
                       "profile=Orvane Sample"));
    ASSERT_TRUE(waitUntil(
        [&] {
            m_output += QString::fromUtf8(m_host.readAll());
            return running.match(m_output).hasMatch();
        },
        std::chrono::seconds(60)))
        << m_output.toStdString();
    EXPECT_FALSE(coresOfHome(m_home.path()).isEmpty());

    signalProcess(m_host, SIGTERM);
    ASSERT_TRUE(m_host.waitForFinished(20000));
    m_output += QString::fromUtf8(m_host.readAll());
    EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_host.exitCode(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("\nstopped\n"))) << m_output.toStdString();
    EXPECT_TRUE(waitUntil([&] { return coresOfHome(m_home.path()).isEmpty(); }));
}

// A host killed outright (no exit sequence at all) takes its core with it, even a core that ignores
// SIGTERM and the end of its control channel.
TEST_F(HostProgram, AKilledHostTakesItsCoreWithIt)
{
    startHost({QStringLiteral("--no-system-proxy"), QStringLiteral("--mixed-port"), QString::number(freePort())}, {},
              {QStringLiteral("VANTOR_STANDIN_MODE=ignore-term")});
    ASSERT_TRUE(statusShows(QStringLiteral("core=connected"))) << m_output.toStdString();
    ASSERT_FALSE(coresOfHome(m_home.path()).isEmpty());
    m_host.kill();
    ASSERT_TRUE(m_host.waitForFinished(20000));
    EXPECT_TRUE(waitUntil([&] { return coresOfHome(m_home.path()).isEmpty(); }, std::chrono::seconds(20)));
}

// A core of a run that is gone still holds the mixed port: the next start ends it and proxies. A
// core whose owner still runs is left alone, and the start says why it could not proxy.
TEST_F(HostProgram, AStaleCoreOnTheMixedPortIsEndedOnlyWhenItsOwnerIsGone)
{
    // A first run stores the subscription, so the kernel configuration of the next ones names the
    // mixed port.
    startHost({QStringLiteral("--add-subscription"), m_cloudBase + QStringLiteral("/sample"),
               QStringLiteral("--no-system-proxy"), QStringLiteral("--mixed-port"), QString::number(freePort()),
               QStringLiteral("--seconds"), QStringLiteral("1")});
    ASSERT_TRUE(m_host.waitForFinished(60000));
    ASSERT_TRUE(QString::fromUtf8(m_host.readAll()).contains(QStringLiteral("profile added")));
    for (const bool ownerGone : {true, false}) {
        const quint16 port = freePort();
        QProcess lone;
        startLoneCore(lone, port, ownerGone ? QStringLiteral("999999999:1") : CoreProcessGuard::ownerMark());
        m_output.clear();
        startHost({QStringLiteral("--no-system-proxy"), QStringLiteral("--auto-run"), QStringLiteral("--mixed-port"),
                   QString::number(port), QStringLiteral("--seconds"), QStringLiteral("3")});
        ASSERT_TRUE(m_host.waitForFinished(60000));
        m_output += QString::fromUtf8(m_host.readAll());
        if (ownerGone) {
            EXPECT_TRUE(lone.waitForFinished(5000)) << "the stale core was ended";
            EXPECT_TRUE(m_output.contains(QStringLiteral("started=yes"))) << m_output.toStdString();
        } else {
            EXPECT_EQ(lone.state(), QProcess::Running) << "another instance's core is not ours to end";
            EXPECT_TRUE(m_output.contains(QStringLiteral("notice: Proxy not started: port %1 is already in use").arg(port)))
                << m_output.toStdString();
            lone.kill();
            lone.waitForFinished();
        }
    }
}

TEST_F(HostProgram, PrintsAFailedAddAndEndsAfterItsSeconds)
{
    startHost({QStringLiteral("--add-subscription"), m_cloudBase + QStringLiteral("/missing?token=secret-token"),
               QStringLiteral("--no-system-proxy"), QStringLiteral("--mixed-port"), QString::number(freePort()),
               QStringLiteral("--seconds"), QStringLiteral("2")});
    ASSERT_TRUE(m_host.waitForFinished(60000));
    m_output += QString::fromUtf8(m_host.readAll());
    EXPECT_EQ(m_host.exitCode(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("\ndialog: "))) << m_output.toStdString();
    EXPECT_FALSE(m_output.contains(QStringLiteral("profile added")));
    EXPECT_TRUE(m_output.contains(QStringLiteral("t=2s core=connected"))) << m_output.toStdString();
    // The address's token is never printed.
    EXPECT_FALSE(m_output.contains(QStringLiteral("secret-token"))) << m_output.toStdString();
    EXPECT_TRUE(waitUntil([&] { return coresOfHome(m_home.path()).isEmpty(); }));
}

TEST_F(HostProgram, AnAddWhoseServerDripsEndsAtItsSeconds)
{
    // The subscription's server answers one byte a second, never silent long enough for the
    // receive time-out.
    QTcpServer drip;
    ASSERT_TRUE(drip.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> clients;
    QObject::connect(&drip, &QTcpServer::newConnection, &drip, [&] {
        while (QTcpSocket *client = drip.nextPendingConnection()) {
            clients.append(client);
            client->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100000\r\n\r\n");
        }
    });
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, &drip, [&] {
        for (QTcpSocket *client : clients)
            if (client->state() == QAbstractSocket::ConnectedState)
                client->write("x");
    });
    pace.start(1000);

    startHost({QStringLiteral("--add-subscription"), QStringLiteral("http://127.0.0.1:%1/sub").arg(drip.serverPort()),
               QStringLiteral("--no-system-proxy"), QStringLiteral("--mixed-port"), QString::number(freePort()),
               QStringLiteral("--seconds"), QStringLiteral("3")});
    // The download alone may take two minutes; the host's seconds end it far sooner.
    ASSERT_TRUE(waitUntil(
        [&] {
            m_output += QString::fromUtf8(m_host.readAll());
            return m_host.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(45)))
        << m_output.toStdString();
    m_output += QString::fromUtf8(m_host.readAll());
    EXPECT_FALSE(clients.isEmpty()) << "the download never started";
    EXPECT_EQ(m_host.exitCode(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("t=3s core=connected"))) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("\ndialog: "))) << m_output.toStdString();
    EXPECT_FALSE(m_output.contains(QStringLiteral("profile added")));
    EXPECT_TRUE(m_output.contains(QStringLiteral("\nstopped\n"))) << m_output.toStdString();
}

// The subscription's server sends one chunk announced as 1 GiB, as fast as the host takes it: the
// download is refused with the cap's text once 32 MiB arrived, and the host stays small.
TEST_F(HostProgram, AnEndlessSubscriptionIsRefusedAsItArrives)
{
    EndlessChunkedServer server(EndlessChunkedServer::Framing::oneEndlessChunk, "text/plain");
    server.letGo();
    startHost({QStringLiteral("--add-subscription"), QStringLiteral("http://127.0.0.1:%1/sub").arg(server.port()),
               QStringLiteral("--no-system-proxy"), QStringLiteral("--mixed-port"), QString::number(freePort()),
               QStringLiteral("--seconds"), QStringLiteral("120")});
    const qint64 pid = m_host.processId();
    ASSERT_TRUE(printed(QStringLiteral("The subscription is larger than 32 MiB and was not downloaded")))
        << m_output.toStdString();
    const qint64 peak = PeakResident::peakBytesOf(pid);
    EXPECT_GT(server.mostSent(), 32LL * 1024 * 1024) << (server.mostSent() >> 20) << " MiB taken";
    EXPECT_LT(server.mostSent(), 64LL * 1024 * 1024) << (server.mostSent() >> 20) << " MiB taken";
    ASSERT_GT(peak, 0);
    if (kPeakResidentMeaningful) {
        EXPECT_LT(peak, 100LL * 1024 * 1024) << "peak " << (peak >> 20) << " MiB";
    }
    EXPECT_FALSE(m_output.contains(QStringLiteral("profile added")));
    signalProcess(m_host, SIGTERM);
    ASSERT_TRUE(m_host.waitForFinished(30000));
}

TEST_F(HostProgram, AFailedAddThatWasTheWholeErrandEndsWithAnError)
{
    startHost({QStringLiteral("--add-subscription"), m_cloudBase + QStringLiteral("/missing"),
               QStringLiteral("--no-system-proxy"), QStringLiteral("--mixed-port"), QString::number(freePort())});
    ASSERT_TRUE(m_host.waitForFinished(60000));
    m_output += QString::fromUtf8(m_host.readAll());
    EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_host.exitCode(), 1) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("\nstopped\n"))) << m_output.toStdString();
    // The address is shown with its port, so the reader can tell which server failed.
    EXPECT_TRUE(m_output.contains(m_cloudBase + QStringLiteral("/missing"))) << m_output.toStdString();
}

TEST_F(HostProgram, StoredSwitchesAreUndoneByTheirOptions)
{
    holdFormerDefaultPort();
    const QString port = QString::number(freePort());
    startHost({QStringLiteral("--add-subscription"), m_cloudBase + QStringLiteral("/sample"),
               QStringLiteral("--no-system-proxy"), QStringLiteral("--auto-run"), QStringLiteral("--mixed-port"), port});
    ASSERT_TRUE(printed(QStringLiteral("started=yes"))) << m_output.toStdString();
    signalProcess(m_host, SIGTERM);
    ASSERT_TRUE(m_host.waitForFinished(20000));

    // The second run turns auto-run off again: the stored profile is there, proxying is not.
    m_output.clear();
    startHost({QStringLiteral("--no-system-proxy"), QStringLiteral("--no-auto-run"), QStringLiteral("--seconds"),
               QStringLiteral("2")});
    ASSERT_TRUE(m_host.waitForFinished(60000));
    m_output += QString::fromUtf8(m_host.readAll());
    EXPECT_EQ(m_host.exitCode(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("t=2s core=connected started=no"))) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("profile=Orvane Sample"))) << m_output.toStdString();
    EXPECT_FALSE(m_output.contains(QStringLiteral("started=yes"))) << m_output.toStdString();
}

TEST_F(HostProgram, ADownloadThatNeverEndsHoldsNeitherTheStartUpNorTheStop)
{
    startHost({QStringLiteral("--add-subscription"), m_cloudBase + QStringLiteral("/sample"),
               QStringLiteral("--no-system-proxy"), QStringLiteral("--mixed-port"), QString::number(freePort())});
    ASSERT_TRUE(printed(QStringLiteral("profile added: Orvane Sample"))) << m_output.toStdString();
    signalProcess(m_host, SIGTERM);
    ASSERT_TRUE(m_host.waitForFinished(20000));

    // The subscription's server now takes the connection and never answers.
    const QUrl base(m_cloudBase);
    m_cloud.terminate();
    ASSERT_TRUE(m_cloud.waitForFinished(10000));
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, static_cast<quint16>(base.port())));
    QList<QTcpSocket *> held;
    auto heldOpen = [&] {
        while (silent.hasPendingConnections())
            held.append(silent.nextPendingConnection());
        return !held.isEmpty() && held.back()->state() == QAbstractSocket::ConnectedState;
    };

    m_output.clear();
    startHost({QStringLiteral("--no-system-proxy")});
    // The start-up update is downloading, and the host is already started.
    ASSERT_TRUE(waitUntil(
        [&] {
            m_output += QString::fromUtf8(m_host.readAll());
            return heldOpen() && m_output.contains(QStringLiteral("\nstarted: "));
        },
        std::chrono::seconds(60)))
        << m_output.toStdString();
    ASSERT_TRUE(heldOpen()) << "the download ended before the start-up did";

    // The stop cuts the download short.
    signalProcess(m_host, SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return m_host.state() == QProcess::NotRunning; }, std::chrono::seconds(15)))
        << m_output.toStdString();
    m_output += QString::fromUtf8(m_host.readAll());
    EXPECT_EQ(m_host.exitCode(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("\nstopped\n"))) << m_output.toStdString();
}

TEST_F(HostProgram, AFailedStartUpEndsWithItsError)
{
    // A home that is a file: no folder of the application can be made.
    QFile blocker(m_home.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    startHost({QStringLiteral("--no-system-proxy"), QStringLiteral("--mixed-port"), QString::number(freePort())},
              blocker.fileName());
    ASSERT_TRUE(m_host.waitForFinished(60000));
    m_output += QString::fromUtf8(m_host.readAll());
    EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_host.exitCode(), 1) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("\nstart-up failed: "))) << m_output.toStdString();
}

TEST(HostOptions, RejectsWhatItCannotRun)
{
    const struct
    {
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {{QStringLiteral("--seconds"), QStringLiteral("-1")}, 2},
        {{QStringLiteral("--seconds"), QStringLiteral("soon")}, 2},
        {{QStringLiteral("--mixed-port"), QStringLiteral("70000")}, 2},
        {{QStringLiteral("--unknown")}, 2},
        {{QStringLiteral("stray")}, 2},
        {{QStringLiteral("--help")}, 0},
        {{QStringLiteral("--auto-run"), QStringLiteral("--no-auto-run")}, 2},
        {{QStringLiteral("--system-proxy"), QStringLiteral("--no-system-proxy")}, 2},
    };
    for (const auto &c : cases) {
        int code = -1;
        EXPECT_FALSE(HeadlessHost::parse(QStringList{QStringLiteral("orvane")} + c.arguments, code))
            << c.arguments.join(' ').toStdString();
        EXPECT_EQ(code, c.exitCode) << c.arguments.join(' ').toStdString();
    }

    int code = -1;
    const auto options = HeadlessHost::parse(
        {QStringLiteral("orvane"), QStringLiteral("--add-subscription"), QStringLiteral("http://127.0.0.1:1/s"),
         QStringLiteral("--seconds"), QStringLiteral("3"), QStringLiteral("--no-system-proxy"),
         QStringLiteral("--mixed-port"), QStringLiteral("7999")},
        code);
    ASSERT_TRUE(options);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(options->addSubscription, "http://127.0.0.1:1/s");
    EXPECT_EQ(options->seconds, 3);
    EXPECT_EQ(options->systemProxy, false);
    EXPECT_EQ(options->autoRun, std::nullopt);
    EXPECT_EQ(options->mixedPort, 7999);

    // The undo options store the switch the other way; none of them leaves the stored value.
    const struct
    {
        QStringList arguments;
        std::optional<bool> systemProxy;
        std::optional<bool> autoRun;
    } switches[] = {
        {{}, std::nullopt, std::nullopt},
        {{QStringLiteral("--system-proxy"), QStringLiteral("--no-auto-run")}, true, false},
        {{QStringLiteral("--auto-run")}, std::nullopt, true},
    };
    for (const auto &c : switches) {
        const auto parsed = HeadlessHost::parse(QStringList{QStringLiteral("orvane")} + c.arguments, code);
        ASSERT_TRUE(parsed) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed->systemProxy, c.systemProxy) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed->autoRun, c.autoRun) << c.arguments.join(' ').toStdString();
    }
}

// Both hosts store what the command line gives. A switch not given leaves the stored setting: the
// window once read a missing --system-proxy as --no-system-proxy, turned the stored setting off at
// every start and never touched the desktop's proxy, and read --no-auto-run as --auto-run.
TEST(HostOptions, StoreOnlyTheSwitchesGiven)
{
    int code = 0;
    const struct
    {
        QStringList arguments;
        bool systemProxy;
        bool autoRun;
        bool leavesDesktop;
    } cases[] = {
        {{}, true, true, false},
        {{QStringLiteral("--no-system-proxy"), QStringLiteral("--no-auto-run")}, false, false, true},
        {{QStringLiteral("--system-proxy")}, true, true, false},
        {{QStringLiteral("--auto-run")}, true, true, false},
    };
    for (const auto &c : cases) {
        const std::string given = c.arguments.join(' ').toStdString();
        const auto options = HeadlessHost::parse(QStringList{QStringLiteral("orvane")} + c.arguments, code);
        ASSERT_TRUE(options) << given;
        state::ProviderContainer container;
        // Stored: both switches on, and a bypass list that no option may touch.
        container.notifier(networkSettingProvider).update([](const NetworkProps &props) {
            return copyWith(props, [](NetworkProps &p) {
                p.systemProxy = true;
                p.bypassDomain = {"stored.example"};
            });
        });
        container.notifier(appSettingProvider).update([](const AppSettingProps &props) {
            return copyWith(props, [](AppSettingProps &p) { p.autoRun = true; });
        });
        HeadlessHost::applyOptions(container, *options);
        EXPECT_EQ(container.read(networkSettingProvider).systemProxy, c.systemProxy) << given;
        EXPECT_EQ(container.read(networkSettingProvider).bypassDomain, std::vector<std::string>{"stored.example"}) << given;
        EXPECT_EQ(container.read(appSettingProvider).autoRun, c.autoRun) << given;
        EXPECT_EQ(HeadlessHost::leavesDesktopProxy(*options), c.leavesDesktop) << given;
    }
}

} // namespace
