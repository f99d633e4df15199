// The windowed host as a user meets it: one instance per session (a second start shows the
// running window and ends with 0; beside a run without screens it says why no window opens), the
// guard's message when the first never answers, and the
// exit sequence on SIGTERM that leaves no core behind.
#include <csignal>

#include <gtest/gtest.h>

#include <QLockFile>

#include "shell/startup/host_launch.h"
#include "windowed_host_fixture.h"

namespace {

using WindowedHost = WindowedHostTest;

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
    signalProcess(m_first, SIGTERM);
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

TEST_F(WindowedHost, AStartWithAWindowBesideARunWithoutOneSaysWhyItDoesNotOpen)
{
    // The run without screens holds the user's instance and has no window to show.
    start(m_first, {QStringLiteral("--headless")});
    ASSERT_TRUE(printed(m_first, m_firstOut, QStringLiteral("started=")))
        << m_firstOut.toStdString() << m_first.readAllStandardError().toStdString();
    start(m_second);
    ASSERT_TRUE(m_second.waitForFinished(60000));
    EXPECT_EQ(m_second.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(m_second.exitCode(), 0);
    const QString errors = QString::fromUtf8(m_second.readAllStandardError());
    EXPECT_TRUE(errors.contains(QLatin1String(HostLaunch::kWindowlessMessage))) << errors.toStdString();
    m_firstOut += QString::fromUtf8(m_first.readAllStandardOutput());
    EXPECT_FALSE(m_firstOut.contains(QStringLiteral("shown"))) << m_firstOut.toStdString();
    EXPECT_EQ(m_first.state(), QProcess::Running);
    signalProcess(m_first, SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(30000));
    EXPECT_EQ(m_first.exitCode(), 0);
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
    signalProcess(m_first, SIGTERM);
    ASSERT_TRUE(m_first.waitForFinished(30000));
    EXPECT_TRUE(waitUntil([&] { return coresOfHome(m_home.path()).isEmpty(); }));
}

// The web view's title-bar words with an id that is no integer are not a title-bar process: the
// application starts as usual and ends after its seconds, as any start with that option does.
TEST_F(WindowedHost, ATitleBarCommandLineWithoutAnIntegerIdStartsTheApplication)
{
    m_first.setProcessEnvironment(hostEnvironment(m_home.path()));
    m_first.setProcessChannelMode(QProcess::MergedChannels);
    m_first.setProgram(binDir() + QStringLiteral("/orvane"));
    m_first.setArguments({QStringLiteral("web_view_title_bar"), QStringLiteral("x"), QStringLiteral("--no-system-proxy"),
                          QStringLiteral("--mixed-port"), QString::number(freePort()), QStringLiteral("--seconds"),
                          QStringLiteral("3")});
    m_first.start();
    ASSERT_TRUE(m_first.waitForFinished(90000));
    const QString output = QString::fromUtf8(m_first.readAll());
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(m_first.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("unexpected argument"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("bootstrap: ready"))) << output.toStdString();
}

} // namespace
