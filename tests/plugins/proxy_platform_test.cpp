/*
 * Checks that proxy settings reach the desktop through the gsettings tool and that proxyPlugin()
 * passes calls on to the installed platform. A generated shell script takes the place of the tool;
 * it writes one line per run to a file in the temporary folder and exits with a chosen code. The
 * tests compare those lines, so the order of the settings counts as well as their values.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "plugins/gsettings_proxy_platform.h"
#include "plugins/recording_proxy_platform.h"
#include "support/async_test.h"

namespace {

// A stand-in for the gsettings tool: appends its arguments to a file, fails when asked to.
QString fakeGsettings(const QTemporaryDir &dir, int exitCode)
{
    const QString path = dir.filePath("gsettings");
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    // "$@" keeps an argument with spaces in one piece, and the bar after each one makes its end
    // visible. The first arg() fills both places of %1 with the log path and the second fills %2;
    // the %s for printf is left alone because arg() replaces numbered markers.
    script.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\" >> '%1'; done\necho >> '%1'\nexit %2\n")
                     .arg(dir.filePath("calls"))
                     .arg(exitCode)
                     .toUtf8());
    // Closed before it is run: the content must be on disk, and Linux refuses to execute a file
    // that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// One entry per run of the tool. No log file means that it has not run, which gives an empty list.
QStringList calls(const QTemporaryDir &dir)
{
    QFile file(dir.filePath("calls"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(GsettingsProxyPlatformTest, PointsTheDesktopAtTheLocalProxyAndBack)
{
    QTemporaryDir dir;
    GsettingsProxyPlatform platform(fakeGsettings(dir, 0));
    EXPECT_EQ(runTask(platform.startProxy(7890, {"localhost", "*.lan", "it's"})), true);
    // The mode is switched last, when hosts, ports and exceptions are in place, so the desktop
    // does not use a half-written proxy. The exceptions form one argument, with the apostrophe in
    // it's escaped inside its quotes.
    const QStringList expected = {
        "set|org.gnome.system.proxy.http|host|127.0.0.1|",
        "set|org.gnome.system.proxy.http|port|7890|",
        "set|org.gnome.system.proxy.https|host|127.0.0.1|",
        "set|org.gnome.system.proxy.https|port|7890|",
        "set|org.gnome.system.proxy.socks|host|127.0.0.1|",
        "set|org.gnome.system.proxy.socks|port|7890|",
        "set|org.gnome.system.proxy|ignore-hosts|['localhost', '*.lan', 'it\\'s']|",
        "set|org.gnome.system.proxy|mode|manual|",
    };
    EXPECT_EQ(calls(dir), expected);
    EXPECT_EQ(runTask(platform.stopProxy()), true);
    EXPECT_EQ(calls(dir).last(), "set|org.gnome.system.proxy|mode|none|");
}

TEST(GsettingsProxyPlatformTest, FailuresAnswerFalse)
{
    QTemporaryDir dir;
    GsettingsProxyPlatform failing(fakeGsettings(dir, 1));
    EXPECT_EQ(runTask(failing.startProxy(7890, {})), false);
    // The first failing run ends the start. One line instead of eight means that the mode was not
    // switched either.
    EXPECT_EQ(calls(dir).size(), 1);
    EXPECT_EQ(runTask(failing.stopProxy()), false);

    // A tool that cannot be started is answered like one that fails, with false and no exception.
    GsettingsProxyPlatform missing(dir.filePath("no-such-tool"));
    EXPECT_EQ(runTask(missing.stopProxy()), false);
}

TEST(ProxyPluginTest, ForwardsToTheInstalledPlatformAndReturnsItsAnswer)
{
    RecordingProxyPlatform recording;
    setProxyPlatform(&recording);
    EXPECT_EQ(runTask(proxyPlugin().startProxy(7890, {"localhost", "127.0.0.1"})), true);
    // An empty answer differs from false and has to come through unchanged.
    recording.answer = std::nullopt;
    EXPECT_EQ(runTask(proxyPlugin().stopProxy()), std::nullopt);
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"StartProxy(7890, localhost, 127.0.0.1)", "StopProxy()"}));
    // The plugin was given the address of a local object, so it is taken out again before that
    // object is destroyed.
    setProxyPlatform(nullptr);
}

} // namespace
