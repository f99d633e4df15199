#pragma once

// What the host-program tests share: where the programs are, a free port, and the stand-in cores
// that belong to a test's private home.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <csignal>
#include <string>

#include "support/async_test.h"
#include "support/test_ports.h"

// Sends `signal` to the process while it runs. A process that has ended has the id 0, and a
// signal to 0 reaches the whole process group: the test runner and everything it started.
inline void signalProcess(const QProcess &process, int signal)
{
    const qint64 pid = process.processId();
    if (pid > 0 && process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(pid), signal);
}

// The first file of this name anywhere under the folder; empty when there is none.
inline QString findUnder(const QString &folder, const QString &name)
{
    QDirIterator it(folder, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

inline QString binDir()
{
    if (!qEnvironmentVariableIsEmpty("ORVANE_BIN_DIR"))
        return qEnvironmentVariable("ORVANE_BIN_DIR");
    return QCoreApplication::applicationDirPath();
}

// The environment of a run whose every folder lies in `home`: the XDG folders and the runtime
// folder (so its single-instance guard is the home's alone), no Windows variables.
inline QProcessEnvironment privateHomeEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    for (const char *windowsOnly : {"APPDATA", "LOCALAPPDATA", "USERPROFILE"})
        env.remove(QString::fromLatin1(windowsOnly));
    return env;
}

// The same on the offscreen platform: a host run of a test.
inline QProcessEnvironment hostEnvironment(const QString &home)
{
    QProcessEnvironment env = privateHomeEnvironment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The home's runtime folder made beforehand, private as a session's is.
inline void makeRuntimeFolder(const QString &home)
{
    const QString folder = home + QStringLiteral("/runtime");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Starts the stand-in cloud serving the sample subscription at "/sample"; its origin
// ("http://127.0.0.1:PORT"), or nothing when it did not start or name its port.
inline QString startSampleCloud(QProcess &cloud)
{
    cloud.setProgram(binDir() + QStringLiteral("/orvane-cloud-standin"));
    cloud.setArguments({QStringLiteral("--sample"), QStringLiteral("/sample")});
    cloud.start();
    if (!cloud.waitForStarted() || !waitUntil([&] { return cloud.canReadLine(); }))
        return {};
    return QStringLiteral("http://127.0.0.1:%1").arg(QString::fromUtf8(cloud.readLine()).trimmed());
}

// Writes `document` to `file` and starts the stand-in cloud serving it at "/big"; its address, or
// nothing when the file could not be written or the cloud did not start or name its port.
inline QString serveDocument(QProcess &cloud, const QString &file, const std::string &document)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::fromStdString(document)) != qint64(document.size()))
        return {};
    out.close();
    cloud.setProgram(binDir() + QStringLiteral("/orvane-cloud-standin"));
    cloud.setArguments({QStringLiteral("--doc"), QStringLiteral("/big"), file});
    cloud.start();
    if (!cloud.waitForStarted() || !waitUntil([&] { return cloud.canReadLine(); }))
        return {};
    return QStringLiteral("http://127.0.0.1:%1/big").arg(QString::fromUtf8(cloud.readLine()).trimmed());
}

// Starts `orvane --headless` in `environment` (a private home's), adding the subscription at `url`.
inline bool startHeadlessAdding(QProcess &host, const QProcessEnvironment &environment, const QString &url)
{
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.setProgram(binDir() + QStringLiteral("/orvane"));
    host.setArguments({QStringLiteral("--headless"), QStringLiteral("--no-system-proxy"), QStringLiteral("--mixed-port"),
                       QString::number(freePort()), QStringLiteral("--add-subscription"), url});
    host.start();
    return host.waitForStarted();
}

// Reads the headless host's output into `output` until its status line shows at least `groups`
// groups with a profile current; whether it did within the limit.
inline bool waitForGroupsShown(QProcess &host, QString &output, int groups, std::chrono::milliseconds limit)
{
    const QRegularExpression shown(QStringLiteral("groups=(\\d+) profile=[^-]"));
    return waitUntil(
        [&] {
            output += QString::fromUtf8(host.readAll());
            auto matches = shown.globalMatch(output);
            int last = 0;
            while (matches.hasNext())
                last = matches.next().captured(1).toInt();
            return last >= groups;
        },
        limit);
}

// Ends a process a test left running, at once (a failed case's tear-down).
inline void killProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished();
}

inline void stopProcess(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
}

// Stand-in core processes (not zombies) started with this home, whoever their parent is now.
inline QList<qint64> coresOfHome(const QString &home)
{
    const QString core = QFileInfo(binDir() + QStringLiteral("/VantorCore")).canonicalFilePath();
    const QByteArray marker = "HOME=" + home.toUtf8();
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).canonicalFilePath() != core)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!environ.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        if (fields.size() > 2 && fields[2] == "Z")
            continue;
        if (environ.readAll().split('\0').contains(marker))
            found.append(pid);
    }
    return found;
}
