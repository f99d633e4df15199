#pragma once

// The windowed host started as a real process in a private home (its own XDG folders and runtime
// folder, so its single-instance guard and settings are the test's alone).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "host_process.h"
#include "support/async_test.h"

class WindowedHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        makeRuntimeFolder(m_home.path());
    }
    void TearDown() override
    {
        for (QProcess *p : {&m_first, &m_second})
            killProcess(*p);
    }
    QString runtimeDir() const { return m_home.path() + QStringLiteral("/runtime"); }

    // Starts the windowed host in the test's private home, on the offscreen platform unless the
    // extra variables choose another.
    void start(QProcess &process, const QStringList &arguments = {}, const QList<QPair<QString, QString>> &extra = {})
    {
        startIn(m_home.path(), process, arguments, extra);
    }
    // The same in another home (its runtime folder made), for a case that starts afresh.
    void startIn(const QString &home, QProcess &process, const QStringList &arguments = {},
                 const QList<QPair<QString, QString>> &extra = {})
    {
        QProcessEnvironment env = hostEnvironment(home);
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
