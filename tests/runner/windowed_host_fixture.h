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

    // Starts the windowed host in the test's private home, on the offscreen platform unless the
    // extra variables choose another.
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
