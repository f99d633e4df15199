// The windowed host as a user meets it: one instance per session (a second start shows the
// running window and ends with 0), the guard's message when the first never answers, and the
// exit sequence on SIGTERM that leaves no core behind.
#include <csignal>

#include <gtest/gtest.h>

#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "host_process.h"
#include "shell/startup/host_launch.h"
#include "support/async_test.h"

namespace {

class WindowedHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        QDir().mkpath(runtimeDir());
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override
    {
        for (QProcess *p : {&m_first, &m_second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
    }
    QString runtimeDir() const { return m_home.path() + QStringLiteral("/runtime"); }

    void start(QProcess &process, const QStringList &arguments = {}, const QList<QPair<QString, QString>> &extra = {})
    {
        const QString home = m_home.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        for (const char *windowsOnly : {"APPDATA", "LOCALAPPDATA", "USERPROFILE"})
            env.remove(QString::fromLatin1(windowsOnly));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const auto &[name, value] : extra)
            env.insert(name, value);
        process.setProcessEnvironment(env);
        process.setProgram(binDir() + QStringLiteral("/orvane"));
        process.setArguments(QStringList{QStringLiteral("--no-system-proxy"), QStringLiteral("--mixed-port"),
                                         QString::number(freePort())}
                             + arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }

    bool printed(QProcess &process, QString &output, const QString &text)
    {
        return waitUntil(
            [&] {
                output += QString::fromUtf8(process.readAllStandardOutput());
                return output.contains(text);
            },
            std::chrono::seconds(90));
    }

    QTemporaryDir m_home;
    QProcess m_first;
    QProcess m_second;
    QString m_firstOut;
};

TEST_F(WindowedHost, ASecondStartShowsTheRunningWindowAndEndsWithZero)
{
    start(m_first);
    ASSERT_TRUE(printed(m_first, m_firstOut, QStringLiteral("controller: attached")))
        << m_firstOut.toStdString() << m_first.readAllStandardError().toStdString();
    EXPECT_TRUE(m_firstOut.contains(QStringLiteral("bootstrap: ready")));
    EXPECT_FALSE(coresOfHome(m_home.path()).isEmpty());

    start(m_second);
    ASSERT_TRUE(m_second.waitForFinished(60000));
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_second.exitCode(), 0);
    EXPECT_TRUE(printed(m_first, m_firstOut, QStringLiteral("window: shown for a second start"))) << m_firstOut.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);

    // The exit sequence ends the core with the application.
    ::kill(static_cast<pid_t>(m_first.processId()), SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(30000));
    EXPECT_EQ(m_first.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return coresOfHome(m_home.path()).isEmpty(); }));
}

TEST_F(WindowedHost, AFirstInstanceThatNeverAnswersGetsTheGuardsMessage)
{
    // A live process (this test) holds the guard's lock and nobody listens on its socket.
    QLockFile lock(runtimeDir() + QLatin1Char('/') + QLatin1String(HostLaunch::kGuardName) + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    ASSERT_TRUE(lock.tryLock(0));
    start(m_second);
    ASSERT_TRUE(m_second.waitForFinished(120000));
    EXPECT_EQ(m_second.exitCode(), 0);
    const QString errors = QString::fromUtf8(m_second.readAllStandardError());
    EXPECT_TRUE(errors.contains(QLatin1String(HostLaunch::kGuardMessage))) << errors.toStdString();
    EXPECT_TRUE(coresOfHome(m_home.path()).isEmpty());
}

TEST_F(WindowedHost, DevelopmentLaunchesSkipTheGuard)
{
    QLockFile lock(runtimeDir() + QLatin1Char('/') + QLatin1String(HostLaunch::kGuardName) + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    ASSERT_TRUE(lock.tryLock(0));
    start(m_first, {}, {{QLatin1String(HostLaunch::kSwitchCountVariable), QStringLiteral("1")},
                        {QLatin1String(HostLaunch::kSwitchVariablePrefix) + QStringLiteral("1"),
                         QStringLiteral("--vm-service-port=0")}});
    ASSERT_TRUE(printed(m_first, m_firstOut, QStringLiteral("bootstrap: ready"))) << m_firstOut.toStdString();
    ::kill(static_cast<pid_t>(m_first.processId()), SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(30000));
    EXPECT_TRUE(waitUntil([&] { return coresOfHome(m_home.path()).isEmpty(); }));
}

} // namespace
